// The single-instance decision over scripted routines, the names it builds and the game's
// "already running" texts read from the 16-bit machine.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "startup/startup_instance.h"
#include "support/machine_fixture.h"

namespace {

// A scripted world: the answers of acquire and read_owner in turn (the last one repeats), and
// a log of every routine call.
struct Script {
  // An answer of 0 means another copy is running. Both 1 and -1 let this copy start, so a failing
  // acquire never blocks the program.
  std::deque<int32_t> acquire;
  std::deque<int32_t> owner;
  std::u16string image_path = u"C:\\Games\\qor64\\qor64.exe";
  std::u16string text, caption;
  int32_t same = 1;
  void* window = reinterpret_cast<void*>(0x1234);
  int32_t visible = 1;
  std::vector<std::string> calls;
  std::vector<std::u16string> boxes;
  int32_t sleeps = 0;
};
Script* script = nullptr;

// The last answer stays in the queue, so {0, 1} gives 0, 1, 1 and so on. The queue must not be
// empty, because front() on an empty deque is undefined: a test whose acquire answers 0 has to
// fill owner as well.
int32_t next(std::deque<int32_t>& answers) {
  const int32_t v = answers.front();
  if (answers.size() > 1) answers.pop_front();
  return v;
}

// The routines are lambdas without captures so that they convert to plain function pointers. They
// reach their answers and the log through the global script, which must be set before one of them
// runs.
InstanceCheck scripted(InstanceNames* names) {
  InstanceCheck c{};
  c.names = names;
  // 5000 ms in steps of 100 ms gives 50 sleeps, the count the waiting tests expect.
  c.wait_ms = 5000;
  c.step_ms = 100;
  c.acquire = [](InstanceNames*) {
    script->calls.push_back("acquire");
    return next(script->acquire);
  };
  c.read_owner = [](InstanceNames*, OwnerInfo* out) {
    script->calls.push_back("read_owner");
    const int32_t k = next(script->owner);
    // With no owner the record is left as the caller passed it, so nothing below may be taken from
    // it.
    if (k == kOwnerNone) return k;
    out->process_id = 4242;
    // copy() adds no closing zero, so the strings end correctly only in a record the caller has
    // zeroed. The path is filled for kOwnerWithPath alone, while the text and caption are filled
    // for both kinds of owner.
    if (k == kOwnerWithPath) script->image_path.copy(out->image_path, 1023);
    script->text.copy(out->text, 63);
    script->caption.copy(out->caption, 31);
    return k;
  };
  c.same_executable = [](InstanceNames*, const char16_t* path) {
    // Each UTF-16 unit is narrowed to one char, which keeps the log readable for the ASCII paths
    // used here.
    script->calls.push_back("same_executable " + std::string(path, path + std::char_traits<char16_t>::length(path)));
    return script->same;
  };
  c.find_window = [](InstanceNames*, uint32_t pid, int32_t* visible) {
    // Logging the process id shows that the 4242 given by read_owner is the one searched for.
    script->calls.push_back("find_window " + std::to_string(pid));
    *visible = script->visible;
    return script->window;
  };
  c.activate = [](InstanceNames*, void* window) {
    script->calls.push_back(window == script->window ? "activate" : "activate other");
  };
  c.message_box = [](InstanceNames*, const char16_t* text, const char16_t* caption, uint32_t flags) {
    script->calls.push_back("box " + std::to_string(flags));
    script->boxes.push_back(std::u16string(caption) + u"|" + text);
  };
  c.sleep = [](InstanceNames*, uint32_t ms) {
    EXPECT_EQ(ms, 100u);
    ++script->sleeps;
  };
  return c;
}

// check stores the address of names, so names has to be declared before it. The script is set for
// the length of one test and cleared afterwards.
struct InstanceTest : ::testing::Test {
  Script s;
  InstanceNames names{};
  InstanceCheck check = scripted(&names);
  void SetUp() override { script = &s; }
  void TearDown() override { script = nullptr; }
  int32_t run(int32_t skip = 0) { return startup_single_instance(skip, &check); }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(InstanceTest, FirstCopyOrFailureStartsAtOnce) {
  for (int32_t answer : {1, -1}) {
    s.calls.clear();
    s.acquire = {answer};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(s.calls, Calls{"acquire"});
  }
  // With skip set, even the acquire routine is not called. A null check also answers 0, so the
  // program starts.
  s.calls.clear();
  EXPECT_EQ(run(1), 0);
  EXPECT_TRUE(s.calls.empty());
  EXPECT_EQ(startup_single_instance(0, nullptr), 0);
}

TEST_F(InstanceTest, StaleOwnerWaitsFiveSecondsThenAnswersOneWithoutActivation) {
  s.acquire = {0};
  s.owner = {kOwnerNone};
  EXPECT_EQ(run(), 1);
  // One try comes before the first sleep and one after each of the 50 sleeps, which makes 51
  // acquires and 51 owner reads.
  EXPECT_EQ(s.sleeps, 50);
  EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "acquire"), 51);
  EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "read_owner"), 51);
  EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "activate"), 0);
  EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "find_window 4242"), 0);
  EXPECT_TRUE(s.boxes.empty());
}

TEST_F(InstanceTest, SameExecutableShowsTheOwnersTextThenRaisesIt) {
  s.acquire = {0};
  s.owner = {kOwnerWithPath};
  s.text = u"Qorvania is already running.";
  s.caption = u"Qorvania";
  EXPECT_EQ(run(), 1);
  // After the box closes, the owner is acquired and read again, since it may have left while the
  // box was open. The executable is not compared a second time, and a visible window ends the wait
  // at once.
  EXPECT_EQ(s.calls, (Calls{"acquire", "read_owner", "same_executable C:\\Games\\qor64\\qor64.exe", "box 16", "acquire",
                            "read_owner", "find_window 4242", "activate"}));
  EXPECT_EQ(s.boxes, std::vector<std::u16string>{u"Qorvania|Qorvania is already running."});
}

TEST_F(InstanceTest, OwnerWithoutImagePathCountsAsTheSameExecutable) {
  s.acquire = {0};
  s.owner = {kOwnerWithoutPath};
  s.text = u"running";
  EXPECT_EQ(run(), 1);
  // Without a path there is nothing to compare, so same_executable is missing from the log and the
  // rest runs as for the same executable.
  EXPECT_EQ(s.calls, (Calls{"acquire", "read_owner", "box 16", "acquire", "read_owner", "find_window 4242", "activate"}));
}

TEST_F(InstanceTest, SameExecutableWithoutTextPollsAndRaisesAtTheEnd) {
  s.acquire = {0};
  s.owner = {kOwnerWithPath};
  s.visible = 1;  // visible, but nothing was shown: keep waiting for the text
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(s.sleeps, 50);
  // The comparison is made once although the owner is read on every one of the polls.
  EXPECT_EQ(std::count(s.calls.begin(), s.calls.end(), "same_executable C:\\Games\\qor64\\qor64.exe"), 1);
  EXPECT_EQ(s.calls.back(), "activate");
  EXPECT_TRUE(s.boxes.empty());
}

TEST_F(InstanceTest, AnotherExecutableNamesItsFolderAndStartsWhenTheOwnerLeaves) {
  const std::u16string head = u"Tam Orrin's Qorvania 64bit|qor64 is already running from another folder:\n\n";
  const std::u16string tail =
      u"\n\nClose that qor64 before starting this copy. After OK, the running qor64 comes to the front.";
  // The folder is the path up to its last backslash. A drive root keeps the backslash, so
  // E:\qor64.exe gives E:\, but "1:" is not a drive letter and loses it. A path without a
  // backslash is shown whole.
  const std::pair<std::u16string, std::u16string> paths[] = {
      {u"D:\\Other\\qor64\\qor64.exe", u"D:\\Other\\qor64"},
      {u"E:\\qor64.exe", u"E:\\"},
      {u"\\\\server\\share\\qor64.exe", u"\\\\server\\share"},
      {u"qor64.exe", u"qor64.exe"},
      {u"1:\\qor64.exe", u"1:"},
  };
  for (const auto& [path, folder] : paths) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    s.calls.clear();
    s.boxes.clear();
    s.acquire = {0, 1};  // the owner is gone after the box
    s.owner = {kOwnerWithPath};
    s.image_path = path;
    s.same = 0;
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0], head + folder + tail);
    // The second acquire answers 1, so the owner is not read again and no window is looked for.
    EXPECT_EQ(s.calls, (Calls{"acquire", "read_owner", "same_executable " + std::string(path.begin(), path.end()),
                              "box 64", "acquire"}));
  }
}

TEST_F(InstanceTest, HiddenWindowIsRaisedOnlyAfterTheWait) {
  s.acquire = {0};
  s.owner = {kOwnerWithPath};
  s.text = u"running";
  // The box has been shown, but a hidden window does not end the wait. All 50 sleeps pass before
  // the window is raised, and the box is not repeated during them.
  s.visible = 0;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(s.sleeps, 50);
  EXPECT_EQ(s.boxes.size(), 1u);
  EXPECT_EQ(s.calls.back(), "activate");
}

TEST(InstanceNamesTest, InitFormatsBothNames) {
  InstanceNames names;
  // The fill makes every field non-zero, so the null handles checked below must have been written
  // by the init.
  std::memset(&names, 0x55, sizeof names);
  InstanceCheck check{};
  // A null base name selects kInstanceBaseName; the later call with "other" puts that name in its
  // place.
  instance_check_init(&check, &names, nullptr);
  EXPECT_EQ(std::u16string(names.mutex_name), std::u16string(u"Local\\") + kInstanceBaseName);
  EXPECT_EQ(std::u16string(names.block_name), std::u16string(u"Local\\") + kInstanceBaseName + u".owner");
  EXPECT_EQ(names.mutex, nullptr);
  EXPECT_EQ(names.mapping, nullptr);
  EXPECT_EQ(check.names, &names);
  EXPECT_EQ(check.wait_ms, 5000u);
  EXPECT_EQ(check.step_ms, 100u);
  EXPECT_EQ(check.acquire, &instance_acquire);
  EXPECT_EQ(check.sleep, &instance_sleep);
  instance_check_init(&check, &names, u"other");
  EXPECT_EQ(std::u16string(names.block_name), u"Local\\other.owner");
  // The GUID is eight, four, four, four and twelve upper-case hexadecimal digits in braces.
  const std::u16string base(kInstanceBaseName);
  // 32 digits, 4 dashes and 2 braces make 38 units. With the opening brace at index 0, the dashes
  // fall at 9, 14, 19 and 24, and the closing brace at 37 is outside the loop.
  const size_t open = base.find(u'{');
  ASSERT_NE(open, std::u16string::npos);
  const std::u16string guid = base.substr(open);
  ASSERT_EQ(guid.size(), 38u);
  for (size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char16_t c = guid[i];
    EXPECT_TRUE(dash ? c == u'-' : ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) << i;
  }
}

class InstanceGameTexts : public MachineTest {
 protected:
  // No closing zero is added, so a caller that wants one has to include it in the bytes.
  void plant(uint16_t offset, const std::string& bytes) {
    vm_write_bytes(vm_far(kVmDataSelector, offset), bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
};

TEST_F(InstanceGameTexts, BothTextsMustEndWithinTheirFields) {
  char text[64], caption[32];
  // The text's field starts at 0x56 and the caption's at 0x76, 32 bytes later, so a text longer
  // than 31 characters continues into the caption.
  plant(0x56, "Qorvania is already running." + std::string(1, '\0'));
  plant(0x76, std::string("Qorvania") + '\0');
  ASSERT_EQ(instance_game_texts(text, caption), 0);
  EXPECT_STREQ(text, "Qorvania is already running.");
  EXPECT_STREQ(caption, "Qorvania");

  // 63 bytes and the zero fit the text; 31 and the zero fit the caption.
  plant(0x56, std::string(32, 't'));  // the text runs on into the caption's field
  plant(0x76, std::string(31, 'c') + '\0');
  ASSERT_EQ(instance_game_texts(text, caption), 0);
  EXPECT_EQ(std::string(text), std::string(32, 't') + std::string(31, 'c'));
  EXPECT_EQ(std::string(caption), std::string(31, 'c'));

  const std::pair<std::string, std::string> bad[] = {
      {std::string(1, '\0'), std::string("c") + '\0'},            // empty text
      {std::string("t") + '\0', std::string(1, '\0')},            // empty caption
      {std::string("t") + '\0', std::string(32, 'c')},            // caption without its zero
  };
  for (const auto& [t, c] : bad) {
    // The order matters. The x fill removes zeros left by the previous case, so the 32-byte
    // caption finds no end just past its field; the text and the caption are then written over it.
    plant(0x76, std::string(64, 'x'));
    plant(0x56, t);
    plant(0x76, c);
    // The z fill shows that a failing call itself empties both buffers.
    std::memset(text, 'z', sizeof text);
    std::memset(caption, 'z', sizeof caption);
    EXPECT_EQ(instance_game_texts(text, caption), -1);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(caption[0], 0);
  }
}

TEST(InstanceGameTextsWithoutData, MissingSegmentAnswersMinusOne) {
  HostDouble host;
  vm_reset();
  // Both buffers start non-empty, so the zeros checked below prove that they are cleared even when
  // there is no segment to read.
  char text[64] = "x", caption[32] = "y";
  EXPECT_EQ(instance_game_texts(text, caption), -1);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(caption[0], 0);
}
