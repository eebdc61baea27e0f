// Accelerator tables: how the resource is read into a table, which messages and modifier
// states an entry matches, and what a match sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_w16_hooks.h"
#include "support/ne_current_module.h"
#include "support/ne_user_resources.h"
#include "support/ne_writer.h"
#include "w16/user/w16_accel.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_fixture.h"
#include "w16/user/w16_winstate.h"

namespace {

// Accelerator resources are written into a module in memory, loaded, and tried against hand-made
// messages. What a match does is read from two records: the window's message log and the list of
// trace lines. Modifier keys come from the queue's shared key state, which each test sets
// directly, so it is cleared before and after every test together with the host hooks.
constexpr uint16_t kInstance = 0x1422;
constexpr uint16_t kVkF1 = 0x70;
constexpr uint16_t kWmKeyUpMsg = 0x0101;
constexpr uint16_t kAccelWmCommandMsg = 0x0111;

// The trace hook is a plain function pointer and cannot carry a list, so the lines are kept in a
// static that SetUp empties.
std::vector<std::string>& traces() {
  static std::vector<std::string> lines;
  return lines;
}

void record_trace(const char* name, uint32_t a, uint32_t b, const char*) {
  traces().push_back(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b));
}

class W16AccelTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    traces().clear();
    w16_host_hooks.nw_trace = record_trace;
    set_keys(false, false, false);
  }
  void TearDown() override {
    set_keys(false, false, false);
    w16_host_hooks = W16HostHooks{};
    W16UserTest::TearDown();
  }

  // The high bit, 0x80, of a key's state means that it is held down. All three keys are written on
  // each call, so nothing is left over from the case before.
  static void set_keys(bool shift, bool control, bool alt) {
    w16_queue.key_state[0x10] = shift ? 0x80 : 0;
    w16_queue.key_state[0x11] = control ? 0x80 : 0;
    w16_queue.key_state[0x12] = alt ? 0x80 : 0;
  }

  // Loads a table of these entries under id 1.
  static uint16_t table(const std::vector<NeAccel>& entries) {
    NeWriter writer;
    writer.add_resource(NeWriterId::of(9), NeWriterId::of(1), ne_accelerators(entries));
    make_current_module(writer);
    return LoadAccelerators(kInstance, 1);
  }

  static int16_t translate(uint16_t window, uint16_t accelerators, uint16_t msg, uint16_t wparam) {
    // A 16-bit message takes 18 bytes, with the window at 0, the message at 2 and wParam at 4;
    // only these three are filled in.
    const FarPtr m = block(18);
    vm_write16(m, window);
    vm_write16(vm_far_add(m, 2), msg);
    vm_write16(vm_far_add(m, 4), wparam);
    return TranslateAccelerator(window, accelerators, m);
  }

  // The commands the window was sent, with their lParam.
  static std::vector<std::pair<uint16_t, uint32_t>> commands(uint16_t window) {
    std::vector<std::pair<uint16_t, uint32_t>> out;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.window == window && m.msg == kAccelWmCommandMsg) out.emplace_back(m.wparam, m.lparam);
    }
    return out;
  }

  uint16_t main_window() {
    register_class(ClassSpec{.name = "Main"});
    return create("Main", "Main", 0x00CF0000, 10, 10, 300, 200);
  }
};

TEST_F(W16AccelTest, TablesAreReadUpToTheMarkedEntryAndAtMostSixtyFour) {
  NeWriter writer;
  // The 0x80 on the second entry marks the end, so the third one, command 102, must not be read:
  // the count is 2 and the last command 101.
  writer.add_resource(NeWriterId::of(9), NeWriterId::of(1),
                      ne_accelerators({{0x01, kVkF1, 100}, {0x80, 'a', 101}, {0x00, 'b', 102}}, false));
  std::vector<NeAccel> seventy;
  // Commands count from 0, so with a limit of 64 entries the last one kept has command 63.
  for (uint16_t i = 0; i < 70; ++i) seventy.push_back(NeAccel{0x01, static_cast<uint16_t>(0x30 + i), i});
  writer.add_resource(NeWriterId::of(9), NeWriterId::of(2), ne_accelerators(seventy));
  // No entry carries the end mark here, so the size of the resource has to stop the reader. An
  // entry takes five bytes, and the four stray ones do not make a second.
  std::vector<uint8_t> trailing = ne_accelerators({{0x00, 'x', 7}}, false);
  trailing.push_back(0xAA);  // four stray bytes after the last whole entry
  trailing.insert(trailing.end(), 3, 0);
  writer.add_resource(NeWriterId::of(9), NeWriterId::of(3), trailing);
  writer.add_resource(NeWriterId::of(9), NeWriterId::of(4), {0x80, 'a', 0, 1});
  make_current_module(writer);

  struct Case {
    FarPtr name;
    int32_t count;
    uint16_t last_command;
  };
  // The resource can be named by its number or by a string such as "#2"; both forms have to find
  // it.
  const Case cases[] = {{1, 2, 101}, {far_string("#2"), 64, 63}, {3, 1, 7}};
  for (const Case& c : cases) {
    const uint16_t handle = LoadAccelerators(kInstance, c.name);
    ASSERT_NE(handle, 0) << c.count;
    const W16AccelTable* t = w16_accel_table(handle);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, c.count);
    EXPECT_EQ(t->entries[t->count - 1].command, c.last_command);
  }
  EXPECT_EQ(LoadAccelerators(kInstance, 4), 0) << "four bytes are no entry";
  EXPECT_EQ(LoadAccelerators(kInstance, 5), 0) << "no such resource";
  EXPECT_EQ(LoadAccelerators(kInstance, far_string("ACCEL")), 0);
  // The loop above left three tables loaded, and the failed loads took no place, so this one gets
  // the fourth and last.
  EXPECT_NE(LoadAccelerators(0, 1), 0) << "the instance is not used; a fourth table";
  EXPECT_EQ(LoadAccelerators(kInstance, 1), 0) << "a fifth table";
}

TEST_F(W16AccelTest, EntriesMatchByMessageKeyAndModifiers) {
  const uint16_t window = main_window();
  // The two F1 entries share key and message, so only the exact modifiers can separate them. Ctrl
  // and Ctrl+Shift are different: an entry that names Ctrl alone misses when Shift is also down.
  // Character entries are looser: q matches with Ctrl held, and Alt counts through the message,
  // WM_SYSCHAR instead of WM_CHAR.
  const uint16_t accelerators = table({
      {0x01 | 0x08, kVkF1, 1},   // Ctrl+F1
      {0x01 | 0x10, 'X', 2},     // Alt+X as a key
      {0x00, 'q', 3},            // the character q, as typed
      {0x10, 'w', 4},            // the character w with Alt, as a system character
      {0x01, kVkF1, 5},          // plain F1
  });
  struct Case {
    const char* what;
    bool shift, control, alt;
    uint16_t msg;
    uint16_t key;
    int32_t command;  // -1: no match
  };
  const Case cases[] = {
      {"Ctrl+F1", false, true, false, kWmKeyDown, kVkF1, 1},
      {"Ctrl+Shift+F1 misses Ctrl+F1", true, true, false, kWmKeyDown, kVkF1, -1},
      {"Ctrl+Alt+F1", false, true, true, kWmSysKeyDown, kVkF1, -1},
      {"F1", false, false, false, kWmKeyDown, kVkF1, 5},
      {"F1 released", false, false, false, kWmKeyUpMsg, kVkF1, -1},
      {"F1 as a character", false, true, false, kWmChar, kVkF1, -1},
      {"Alt+X", false, false, true, kWmSysKeyDown, 'X', 2},
      {"X without Alt", false, false, false, kWmKeyDown, 'X', -1},
      {"q with Ctrl held", false, true, false, kWmChar, 'q', 3},
      {"q as a system character", false, false, true, kWmSysChar, 'q', -1},
      {"Alt+w", false, false, true, kWmSysChar, 'w', 4},
      {"w typed", false, false, false, kWmChar, 'w', -1},
      {"Q", false, false, false, kWmChar, 'Q', -1},
  };
  for (const Case& c : cases) {
    set_keys(c.shift, c.control, c.alt);
    clear_log();
    EXPECT_EQ(translate(window, accelerators, c.msg, c.key), c.command >= 0 ? 1 : 0) << c.what;
    const auto sent = commands(window);
    if (c.command < 0) {
      EXPECT_TRUE(sent.empty()) << c.what;
    } else {
      ASSERT_EQ(sent.size(), 1u) << c.what;
      EXPECT_EQ(sent[0].first, c.command) << c.what;
      EXPECT_EQ(sent[0].second, kW16AccelCommandLparam) << c.what;
    }
  }
  // One line per match, in the order of the cases and not of the table; the misses in between add
  // none.
  EXPECT_EQ(traces(), (std::vector<std::string>{"accel 1 " + std::to_string(window), "accel 5 " + std::to_string(window),
                                                "accel 2 " + std::to_string(window), "accel 3 " + std::to_string(window),
                                                "accel 4 " + std::to_string(window)}));
}

TEST_F(W16AccelTest, NothingIsSentForADisabledOrDeadWindowOrAnUnknownTable) {
  const uint16_t window = main_window();
  // Both entries match plain F1, so the command that arrives shows which one wins.
  const uint16_t accelerators = table({{0x01, kVkF1, 9}, {0x01, kVkF1, 10}});
  clear_log();
  EXPECT_EQ(translate(window, 0x1234, kWmKeyDown, kVkF1), 0);
  EnableWindow(window, 0);
  clear_log();
  // A result of 1 tells the caller not to handle the key any further, although the disabled window
  // gets no command.
  EXPECT_EQ(translate(window, accelerators, kWmKeyDown, kVkF1), 1) << "used up, but nothing is done";
  EXPECT_TRUE(commands(window).empty());
  EnableWindow(window, 1);
  EXPECT_EQ(translate(window, accelerators, kWmKeyDown, kVkF1), 1);
  EXPECT_EQ(commands(window), (std::vector<std::pair<uint16_t, uint32_t>>{{9, kW16AccelCommandLparam}}))
      << "the first matching entry";
  DestroyWindow(window);
  EXPECT_EQ(translate(window, accelerators, kWmKeyDown, kVkF1), 0);
  // Only the one command that was really sent left a trace; the unknown table, the disabled window
  // and the destroyed one left none.
  EXPECT_EQ(traces().size(), 1u);
}

TEST_F(W16AccelTest, CommandsOfTheWindowMenuAreAnnouncedAndGrayedOnesAreSwallowed) {
  constexpr uint16_t kMfGrayed = 0x0001;
  constexpr uint16_t kWmInitMenuMsg = 0x0116;
  constexpr uint16_t kWmInitMenuPopupMsg = 0x0117;
  // The popup sits second on the bar, so its position in WM_INITMENUPOPUP is 1.
  const std::vector<uint8_t> bytes = ne_menu_resource({
      {0, 103, "&Help"},
      {kW16MfPopup, 0, "&File", {{0, 101, "&Open"}, {kMfGrayed, 102, "&Close"}}},
  });
  const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
  ASSERT_NE(bar, 0);
  uint16_t flags = 0, popup = 0;
  char text[8];
  // Fetches the popup's handle, which the expected WM_INITMENUPOPUP carries in wParam.
  ASSERT_EQ(w16_menu_item_info(bar, 1, &flags, &popup, text, sizeof text), 1);
  register_class(ClassSpec{.name = "Main"});
  const uint16_t window = create("Main", "Main", 0x00CF0000, 10, 10, 300, 200, 0, bar);
  constexpr uint16_t kVkF2 = kVkF1 + 1, kVkF3 = kVkF1 + 2, kVkF4 = kVkF1 + 3;
  // Four keys for four situations: 102 is grayed, 101 sits inside the popup, 103 is directly on
  // the bar and 999 is in no menu.
  const uint16_t accelerators = table({{0x01, kVkF1, 102}, {0x01, kVkF2, 101}, {0x01, kVkF3, 103}, {0x01, kVkF4, 999}});

  using Sent = std::vector<LoggedMessage>;
  struct Case {
    uint16_t key;
    Sent sent;
  };
  // The announcements follow the way to the item: the bar first, then the popup if the item is in
  // one, then the command. Help has no popup, so the middle message is missing for it.
  const Case cases[] = {
      {kVkF1, {}},
      {kVkF2,
       {{window, kWmInitMenuMsg, bar, 0},
        {window, kWmInitMenuPopupMsg, popup, 1},
        {window, kAccelWmCommandMsg, 101, kW16AccelCommandLparam}}},
      {kVkF3, {{window, kWmInitMenuMsg, bar, 0}, {window, kAccelWmCommandMsg, 103, kW16AccelCommandLparam}}},
      {kVkF4, {{window, kAccelWmCommandMsg, 999, kW16AccelCommandLparam}}},  // in no menu: no announcement
  };
  for (const Case& c : cases) {
    // Creating the window has already filled the log, and each case must start without the
    // messages of the one before.
    clear_log();
    EXPECT_EQ(translate(window, accelerators, kWmKeyDown, c.key), 1) << c.key;
    Sent sent;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.msg == kWmInitMenuMsg || m.msg == kWmInitMenuPopupMsg || m.msg == kAccelWmCommandMsg) sent.push_back(m);
    }
    // The sizes must agree before the loop below indexes both lists; the comparison also keeps the
    // order of the messages.
    ASSERT_EQ(sent.size(), c.sent.size()) << c.key;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].window, c.sent[i].window) << c.key << " #" << i;
      EXPECT_EQ(sent[i].msg, c.sent[i].msg) << c.key << " #" << i;
      EXPECT_EQ(sent[i].wparam, c.sent[i].wparam) << c.key << " #" << i;
      EXPECT_EQ(sent[i].lparam, c.sent[i].lparam) << c.key << " #" << i;
    }
  }
  EXPECT_EQ(traces().size(), 3u) << "the grayed command leaves no trace";
}

}  // namespace
