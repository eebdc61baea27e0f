// The mod kit's start-up side: the files it writes for the kit writer, remembering its folder,
// and the report in each of its forms. A small kit writer stands in for the catalogue: it writes
// a page, two pictures and, after a capture, context pictures under "ctx/".
#include <gtest/gtest.h>

#include "startup_mods_fixture.h"

namespace {

// By default no screen can be captured, the page is written and the pictures can all be read, so a
// test sets only what it wants to differ.
struct KitScript {
  int32_t capture = -1;      // what the capture answers
  int32_t unreadable = 0;    // pictures that could not be read
  bool page_fails = false;
  std::vector<std::string> calls;
};
KitScript* g_kit = nullptr;

// A failed write is counted and the work goes on, so one bad file does not stop the rest of the
// kit. The count is what leads to "Some files could not be written."
void count_write(const KitWriterContext* context, KitWriterStats* stats, const char* name, const std::string& bytes) {
  if (context->write(context->folder, name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != 0)
    ++stats->write_failures;
}

void install_kit_writer() {
  OptionsRoutines& o = options_routines;
  o.kit_write_index = [](const KitWriterContext* context, KitWriterStats* stats) {
    g_kit->calls.push_back("index");
    stats->listed = 3;
    // The failure comes before the page is written, so the folder is left without an index.html.
    if (g_kit->page_fails) return 1;
    return context->write(context->folder, "index.html", reinterpret_cast<const uint8_t*>("<html>"), 6) == 0 ? 0 : 1;
  };
  o.kit_write_pictures = [](const KitWriterContext* context, KitWriterStats* stats) {
    g_kit->calls.push_back("pictures");
    count_write(context, stats, "tile.png", "png1");
    count_write(context, stats, "font.png", "png2");
    stats->cut = 2;
    stats->unreadable = g_kit->unreadable;
  };
  o.kit_screen_capture = [](KitScreenCapture* capture) {
    g_kit->calls.push_back("capture");
    // The capture carries the script's address as a mark. The context routine compares it later to
    // show that it was handed the capture made here, not an empty one.
    capture->state = g_kit->capture == 0 ? g_kit : nullptr;
    return g_kit->capture;
  };
  o.kit_screen_free = [](KitScreenCapture* capture) {
    g_kit->calls.push_back("free");
    capture->state = nullptr;
  };
  o.kit_write_context_pictures = [](const KitWriterContext* context, const KitScreenCapture* capture,
                                    KitWriterStats* stats) {
    g_kit->calls.push_back(capture->state == g_kit ? "context" : "context without the capture");
    // A picture is new unless the folder already has it.
    for (const char* name : {"ctx/tile.png", "ctx/font.png"}) {
      // Pictures already in the folder are kept, so adding a screen twice neither replaces nor
      // counts them again.
      if (context->exists(context->folder, name) == 0) {
        count_write(context, stats, name, "ctx");
        // The count goes up after the attempt whatever its result, so with an unwritable "ctx" the
        // report has 2 new pictures as well as the sentence about files that could not be written.
        ++stats->new_context;
      }
    }
    // These are fixed figures for the report: 5 items seen and 2 with a picture, whatever the
    // folder holds.
    stats->seen = 5;
    stats->with_context = 2;
  };
}

class ModKitTest : public ModTest {
 protected:
  KitScript script;
  void SetUp() override {
    ModTest::SetUp();
    // This replaces the table the base SetUp left, so it has to come after that call, and the
    // recording message box has to be put in after this line or it would be lost.
    startup_system() = startup_system_default();  // real files; the boxes are still recorded
    startup_system().message_box = [](void*, const char16_t* text, const char16_t*, uint32_t flags) {
      mod_world->boxes.push_back({text, flags});
      return 1;
    };
    g_kit = &script;
    install_kit_writer();
  }
  void TearDown() override {
    // The pointer is cleared while the script still exists; later calls of a kit routine would
    // otherwise reach a finished test's member.
    g_kit = nullptr;
    ModTest::TearDown();
  }
  std::u16string kit() const { return dir.at("kit"); }
};

constexpr char16_t kRestartHint[] =
    u"Pictures of where each item is used need the Modern graphics prepared from the start: restart qor64 (it "
    u"remembers the kit), then use \u201cAdd screen to mod kit\u201d.";
constexpr char16_t kScreenLine[] =
    u"This screen shows 5 of the items; 2 new pictures of where they are used were added (2 items have one now).  Go "
    u"to other screens and choose \u201cAdd screen to mod kit\u201d in the window menu (Alt+Space) to add theirs.";

TEST_F(ModKitTest, AFullKitInAnEmptyFolder) {
  script.unreadable = 1;
  EXPECT_EQ(startup_write_mod_kit(nullptr, kit().c_str(), 1), 1);
  // The capture answers -1, so there is no screen to draw context pictures from and nothing to
  // free. The report gives the restart hint in place of the screen's figures.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"index", "pictures", "capture"}));
  EXPECT_EQ(dir.read("kit/index.html"), "<html>");
  EXPECT_EQ(dir.read("kit/tile.png"), "png1");
  EXPECT_FALSE(dir.exists("kit/ctx"));
  ASSERT_EQ(world.boxes.size(), 1u);
  EXPECT_EQ(world.boxes[0].flags, kModBoxInformation);
  EXPECT_EQ(world.boxes[0].text,
            u"The Modern mod kit is in " + kit() +
                u".\n\nOpen index.html in a web browser: it lists the 3 pictures, tiles, fonts and colours a Modern "
                u"pack can supply, with the Windows picture of each (2 cut from your game files; some could not be "
                u"read) and a check for a pack you make.\n\n" +
                kRestartHint);
  // Remembered for the add-screen command, in memory and in qor64.cfg.
  EXPECT_EQ(std::u16string(mod_selection.kit_folder), kit());
  // The folder is stored as UTF-8, and the file is written at once rather than at some later save.
  EXPECT_EQ(dir.read("qor64.cfg"), "mod_kit=" + utf8_of(kit()) + "\r\n");
}

TEST_F(ModKitTest, AddingTheScreenBesideAPageAddsContextPicturesOnly) {
  std::filesystem::create_directories(dir.file("kit/ctx"));
  // With a page already there, the add-screen command must not write the index or the pictures
  // again. The text "mine" would show an overwrite.
  dir.write("kit/index.html", "mine");
  // One of the two context pictures exists beforehand, so just ctx/tile.png is new and the report
  // says 1.
  dir.write("kit/ctx/font.png", "old");
  startup_u16_copy(mod_selection.kit_folder, 260, kit().c_str());
  script.capture = 0;
  // Command 6 takes the folder from kit_folder and asks for none, so the folder has to be
  // remembered first.
  EXPECT_EQ(startup_mod_command(6, 0, nullptr), 1);
  // The capture is freed after the context pictures are done, since they are made from it.
  EXPECT_EQ(script.calls, (std::vector<std::string>{"capture", "context", "free"}));
  EXPECT_EQ(dir.read("kit/index.html"), "mine");
  EXPECT_FALSE(dir.exists("kit/tile.png"));
  EXPECT_EQ(dir.read("kit/ctx/tile.png"), "ctx");
  EXPECT_EQ(dir.read("kit/ctx/font.png"), "old");
  ASSERT_EQ(world.boxes.size(), 1u);
  EXPECT_EQ(world.boxes[0].text,
            u"This screen shows 5 of the items; 1 new pictures of where they are used were added (2 items have one "
            u"now).  Go to other screens and choose \u201cAdd screen to mod kit\u201d in the window menu (Alt+Space) "
            u"to add theirs.");
}

TEST_F(ModKitTest, TheCreateCommandWritesTheWholeKitInTheChosenFolder) {
  world.chosen_folder = kit();
  // Command 5 asks for a folder and writes the whole kit there. The chosen folder is then
  // remembered for the add-screen command.
  EXPECT_EQ(startup_mod_command(5, 0, nullptr), 1);
  EXPECT_EQ(world.dialog_titles,
            std::vector<std::u16string>{u"Choose an empty folder for the Modern mod kit (Make New Folder makes one)."});
  EXPECT_EQ(script.calls, (std::vector<std::string>{"index", "pictures", "capture"}));
  EXPECT_EQ(dir.read("kit/index.html"), "<html>");
  EXPECT_EQ(std::u16string(mod_selection.kit_folder), kit());
}

TEST_F(ModKitTest, TheReportInEachForm) {
  struct Case {
    const char* name;
    bool index_there;  // the add-screen command finds a page
    int32_t capture;
    bool read_only_ctx; // context pictures cannot be written
    // A case with a page expects this text alone; a case without one expects it after the sentence
    // that names the folder.
    std::u16string tail;  // after the folder's first sentence, or the whole report without a page
  };
  const std::u16string full_start =
      u".\n\nOpen index.html in a web browser: it lists the 3 pictures, tiles, fonts and colours a Modern pack can "
      u"supply, with the Windows picture of each (2 cut from your game files) and a check for a pack you make.\n\n";
  const Case cases[] = {
      {"page, pictures and the screen", false, 0, false, full_start + kScreenLine},
      {"page and pictures, no capture", false, -1, false, full_start + kRestartHint},
      {"the screen only", true, 0, false, kScreenLine},
      {"nothing new and no capture", true, -1, false, u""},
      {"files that could not be written", true, 0, true,
       u"This screen shows 5 of the items; 2 new pictures of where they are used were added (2 items have one now).  "
       u"Go to other screens and choose \u201cAdd screen to mod kit\u201d in the window menu (Alt+Space) to add "
       u"theirs.\n\nSome files could not be written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The folder is emptied so that a page from an earlier case cannot turn a full kit into a
    // screen-only one.
    std::filesystem::remove_all(dir.file("kit"));
    std::filesystem::create_directories(dir.file("kit"));
    if (c.index_there) dir.write("kit/index.html", "mine");
    // A plain file named "ctx" takes the place of the folder, so it cannot be created and both
    // context pictures fail to be written.
    if (c.read_only_ctx) dir.write("kit/ctx", "a file where the folder would be");
    script.capture = c.capture;
    // The last argument is 0 in all cases, so the page's presence alone decides between the full
    // kit and the added screen.
    EXPECT_EQ(startup_write_mod_kit(nullptr, kit().c_str(), 0), 1);
    ASSERT_EQ(world.boxes.size(), 1u);
    const std::u16string expected = c.index_there ? c.tail : u"The Modern mod kit is in " + kit() + c.tail;
    EXPECT_EQ(world.boxes[0].text, expected);
  }
}

TEST_F(ModKitTest, WithModKitOnTheCommandLineOneLineGoesToStandardError) {
  // With kit_console set, the report goes to standard error as one line and no box is shown, so
  // nothing waits for an answer.
  mod_selection.kit_console = 1;
  script.unreadable = 1;
  script.capture = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(startup_write_mod_kit(nullptr, kit().c_str(), 1), 1);
  // "refs" is the count of pictures cut, "ref_fail" those unreadable, "have" the items with a
  // context picture, and "shot" is 1 when the capture worked.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "mod kit: page 1 refs 2 ref_fail 1 seen 5 new 2 have 2 write_fail 0 shot 1\n");
  EXPECT_TRUE(world.boxes.empty());

  ::testing::internal::CaptureStderr();
  // The page is there from the first run and the capture now fails, so nothing is done. The zeros
  // show that the figures start afresh on each call.
  script.capture = -1;
  EXPECT_EQ(startup_write_mod_kit(nullptr, kit().c_str(), 0), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "mod kit: page 0 refs 0 ref_fail 0 seen 0 new 0 have 0 write_fail 0 shot 0\n");
  EXPECT_TRUE(world.boxes.empty());
}

TEST_F(ModKitTest, AFolderOrPageThatCannotBeMadeStopsTheKit) {
  // The parent folders do not exist and are not created, so making the kit's folder fails before a
  // kit routine is called.
  EXPECT_EQ(startup_write_mod_kit(nullptr, dir.at("no/such/kit").c_str(), 1), 0);
  script.page_fails = true;
  EXPECT_EQ(startup_write_mod_kit(nullptr, kit().c_str(), 1), 0);
  ASSERT_EQ(world.boxes.size(), 2u);
  EXPECT_EQ(world.boxes[0].text, u"The mod kit's folder cannot be created.");
  EXPECT_EQ(world.boxes[1].text, u"The mod kit's page cannot be written in that folder.");
  EXPECT_EQ(world.boxes[1].flags, kModBoxError);
  // The folder is remembered only once the page has been written; neither failure may leave a
  // folder behind in memory or in the settings.
  EXPECT_EQ(mod_selection.kit_folder[0], 0);
  EXPECT_EQ(setting("mod_kit"), "-");
  // The add-screen command without a page writes it, page failure or not.
  EXPECT_EQ(startup_write_mod_kit(nullptr, kit().c_str(), 0), 1);
}

TEST_F(ModKitTest, TheKitWritersFileRoutines) {
  const std::u16string folder = kit();
  std::filesystem::create_directories(dir.file("kit"));
  const uint8_t byte = 7;
  // A name with one folder level gets that folder; more levels than that are not made.
  EXPECT_EQ(startup_kit_write(folder.c_str(), "ctx/a.png", &byte, 1), 0);
  EXPECT_EQ(dir.read("kit/ctx/a.png"), "\x07");
  // This would need both "x" and "x/y" to be made, and just one level is created, so the write
  // answers -1.
  EXPECT_EQ(startup_kit_write(folder.c_str(), "x/y/b.png", &byte, 1), -1);
  EXPECT_EQ(startup_kit_exists(folder.c_str(), "ctx/a.png"), 1);
  EXPECT_EQ(startup_kit_exists(folder.c_str(), "ctx"), 0);  // a folder is no file
  EXPECT_EQ(startup_kit_exists(folder.c_str(), "none.png"), 0);
  // Over 2,147,483,647 bytes is refused before anything is touched (the bytes are never read).
  EXPECT_EQ(startup_kit_write(folder.c_str(), "big.bin", &byte, uint64_t{2147483648}), -1);
  // The size is refused first, so not even an empty file is left behind.
  EXPECT_FALSE(dir.exists("kit/big.bin"));
  // A null pointer is accepted when the size is 0, and an empty file is still created.
  EXPECT_EQ(startup_kit_write(folder.c_str(), "empty.bin", nullptr, 0), 0);
  EXPECT_EQ(dir.read("kit/empty.bin"), "");

  char16_t out[260];
  // The name comes as UTF-8 with forward slashes; the path is UTF-16 with backslashes, so the two
  // bytes C3 A9 become the single unit 00E9.
  EXPECT_EQ(startup_kit_path(u"D:\\kit", "ctx/caf\xc3\xa9.png", out), 0);
  EXPECT_EQ(std::u16string(out), u"D:\\kit\\ctx\\caf\u00e9.png");
  EXPECT_EQ(startup_kit_path(u"D:\\kit", "bad\xc3", out), -1);
  // The buffer holds 260 units including the closing zero, so a path may have 259: 7 for the
  // folder and its backslash, and 252 for the name. One more "n" makes 260 and is refused instead
  // of being cut short.
  const std::string at_limit(259 - 7, 'n');  // "D:\kit\" is 7 units
  EXPECT_EQ(startup_kit_path(u"D:\\kit", at_limit.c_str(), out), 0);
  EXPECT_EQ(startup_kit_path(u"D:\\kit", (at_limit + "n").c_str(), out), -1);
}

}  // namespace
