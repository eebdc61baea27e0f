// The whole program run by the whole stack in-process: start-up's sequence loading its qor.exe and
// starting the machine, w16 and the runtime, WinStartupEntry calling its WinMain, scripted host
// input (released in stages as the program's log reaches them) driving its menu, accelerator,
// note dialog, message box and scroll bar, the Save As answer from the in-memory host files, and
// the process ending with the program's exit code. The screen is looked at after the first
// paint and after the palette animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/png_read.h"
#include "formats/png_write.h"
#include "game/game_routines.h"
#include "host/host_api.h"
#include "host/host_files.h"
#include "present/pres_controller.h"
#include "present/present_routines.h"
#include "present/probe.h"
#include "startup/settings_store.h"
#include "startup/startup_entry.h"
#include "machine/vm.h"
#include "machine/vm_callthru.h"
#include "machine/vm_frame.h"
#include "support/host_double.h"
#include "support/host_files_memory.h"
#include "support/host_input_double.h"
#include "support/present_recorder.h"
#include "support/startup_world.h"
#include "support/test_files.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_place.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_window.h"
#include "whole/whole_program.h"

namespace {

const std::string kWineFonts = "/usr/share/wine/fonts/";
constexpr uint64_t kStepLimit = 5'000'000;  // a program left waiting for input that never comes

// Virtual keys and their scan codes.
constexpr uint16_t kVkAlt = 0x12, kVkDown = 0x28, kVkUp = 0x26, kVkEnter = 0x0D, kVkTab = 0x09, kVkF5 = 0x74;
constexpr uint16_t scan_of(uint16_t vk) {
  switch (vk) {
    case kVkAlt: return 0x38;
    case kVkDown: return 0x150;
    case kVkUp: return 0x148;
    case kVkEnter: return 0x1C;
    case kVkTab: return 0x0F;
    case kVkF5: return 0x3F;
    default: return 0;
  }
}

std::vector<InputEvent> press(uint16_t vk) {
  return {input_key(kInputKeyDown, vk, scan_of(vk)), input_key(kInputKeyUp, vk, scan_of(vk))};
}
std::vector<InputEvent> keys(std::initializer_list<uint16_t> vks) {
  std::vector<InputEvent> out;
  for (uint16_t vk : vks) {
    const std::vector<InputEvent> p = press(vk);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}
std::vector<InputEvent> typed(const std::string& text) {
  std::vector<InputEvent> out;
  for (char c : text) {
    const uint16_t vk = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(c)));
    out.push_back(input_key(kInputKeyDown, vk, 0x20, static_cast<uint16_t>(0x8000 | static_cast<uint8_t>(c))));
    out.push_back(input_key(kInputKeyUp, vk, 0x20));
  }
  return out;
}

// The screen as the player sees it: each pixel's colour through the screen palette.
struct Picture {
  std::vector<uint8_t> indexes;
  std::array<uint8_t, 768> palette{};
  int32_t width = 0, height = 0;
  uint32_t rgb(size_t i) const {
    const uint8_t* p = &palette[3u * indexes[i]];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};
Picture take_picture() {
  Picture p;
  p.width = w16_screen_width();
  p.height = w16_screen_height();
  p.indexes.assign(w16_screen_pixels(), w16_screen_pixels() + size_t(p.width) * size_t(p.height));
  std::memcpy(p.palette.data(), w16_screen_palette(), 768);
  return p;
}

struct Fault {
  int32_t kind = 0;
  uint32_t address = 0;
  std::string message;
};
Fault g_fault;

class WholeProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    whole_program_log() = WholeProgramLog{};
    g_fault = Fault{};
    files_.put(kWholePictureFile, whole_program_picture());
    small_font_ = read_file_bytes(kWineFonts + "smalle.fon");
    if (!small_font_.empty()) files_.put(kWholeFontFile, small_font_);
    system_font_ = read_file_bytes(kWineFonts + "vgasys.fon");
    if (!system_font_.empty()) {
      static const std::vector<uint8_t>* font = nullptr;
      font = &system_font_;
      host_file_routines.vgasys_font = [](uint32_t* size) -> const uint8_t* {
        *size = static_cast<uint32_t>(font->size());
        return font->data();
      };
    }
  }
  void TearDown() override {
    whole_program_log() = WholeProgramLog{};
    startup_world_end_run();
  }

  // The program started as qor64.exe starts it, through the whole start-up sequence in a small
  // world whose located qor.exe is the whole program's; the machine, the w16 platform and the
  // game's start are the real ones. The process's exit code.
  int32_t run() {
    world_.exe = whole_program_image();
    startup_world = &world_;
    startup_journal = &journal_;
    StartupEntryServices services = startup_entry_recorders();
    const StartupEntryServices real = startup_entry_services_default();
    services.reset_dos_handles = real.reset_dos_handles;
    // A fixed seed where the program takes it from the system's clocks: the pictures repeat.
    services.clock_reset = [](uint32_t) { w16_clock_reset(w16_sixtieths_to_ms(1234)); };
    services.queue_reset = real.queue_reset;
    services.platform_start = real.platform_start;
    services.set_environment = real.set_environment;
    services.input_reset = real.input_reset;
    services.begin_game = real.begin_game;
    startup_entry_services() = services;
    whole_program_install();
    vm_set_fault_callback([](int32_t kind, uint32_t address, uint32_t, const char* message) {
      g_fault = Fault{kind, address, message ? message : ""};
    });
    vm_set_statement_callback([](uint32_t) {
      if (vm_step_count > kStepLimit) throw HostExit{-2};
    });
    const char16_t* argv[] = {u"qor64.exe"};
    try {
      startup_run_sequence(1, argv);
    } catch (const HostExit& e) {
      EXPECT_TRUE(host_.reports.empty()) << "start-up stopped: " << host_.reports.front();
      return e.code;
    }
    return -1;
  }

  void script_session();

  // What the player does when the program logs a line: events into the host ring, or an action.
  void on_line(const std::string& line, std::vector<InputEvent> events) {
    stages_[line] = [this, events] {
      for (const InputEvent& e : events) input_.ring.push_back(e);
    };
  }
  void on_line(const std::string& line, std::function<void()> action) { stages_[line] = std::move(action); }
  void release_stages() {
    whole_program_log().on_line = [this](const std::string& line) {
      auto it = stages_.find(line);
      if (it != stages_.end()) {
        const std::function<void()> action = std::move(it->second);
        stages_.erase(it);
        action();
      }
      if (line == "main TIMER 1" && !first_paint_) {
        first_paint_ = take_picture();
        frames_at_first_tick_ = present_.frames;
        if (const W16Window* w = w16_window_record(window_of_class("WholeMain"))) main_client_ = w->client_rect;
      }
      if (line == "palette 8 steps") {
        animated_ = take_picture();
        frames_at_last_step_ = present_.frames;
      }
    };
  }

  // A click on the view's down arrow, where the window manager lays it out.
  void click_view_down_arrow() {
    const uint16_t view = window_of_class("WholeView");
    const W16Window* w = w16_window_record(view);
    ASSERT_NE(w, nullptr);
    W16FrameLayout frame{};
    w16_frame_layout(w, &frame);
    W16ScrollBarLayout bar{};
    w16_scroll_bar_layout(w, frame, 1, &bar);
    const int16_t x = static_cast<int16_t>((bar.second_arrow.left + bar.second_arrow.right) / 2);
    const int16_t y = static_cast<int16_t>((bar.second_arrow.top + bar.second_arrow.bottom) / 2);
    input_.ring.push_back(input_mouse(kInputMouseMove, x, y));
    input_.ring.push_back(input_mouse(kInputLeftDown, x, y, 1));
    input_.ring.push_back(input_mouse(kInputLeftUp, x, y));
  }
  static uint16_t window_of_class(const char* name) {
    for (uint32_t h = 0x2000; h < 0x3000; h += 2) {
      if (w16_window_record(static_cast<uint16_t>(h)) != nullptr && w16_class_is(static_cast<uint16_t>(h), name))
        return static_cast<uint16_t>(h);
    }
    return 0;
  }

  const std::vector<std::string>& log() const { return whole_program_log().lines; }

  // The picture against golden/<name> beside this file; QOR_WRITE_GOLDEN=1 in the environment
  // writes it instead.
  static void expect_golden(const Picture& picture, const std::string& name) {
    std::vector<uint32_t> pixels(picture.indexes.size());
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = picture.rgb(i);
    const std::filesystem::path golden = std::filesystem::path(QOR_SOURCE_DIR) / "tests/whole/golden" / name;
    if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
      uint64_t size = 0;
      uint8_t* png = png_encode(pixels.data(), picture.width, picture.height, false, &size);
      ASSERT_NE(png, nullptr);
      std::filesystem::create_directories(golden.parent_path());
      std::ofstream(golden, std::ios::binary)
          .write(reinterpret_cast<const char*>(png), static_cast<std::streamsize>(size));
      host_free(png);
      return;
    }
    const std::vector<uint8_t> bytes = read_file_bytes(golden);
    ASSERT_FALSE(bytes.empty()) << golden << " is missing (QOR_WRITE_GOLDEN=1 writes it)";
    PngImage image{};
    char msg[128] = {};
    ASSERT_EQ(png_read(bytes.data(), bytes.size(), &image, msg, sizeof msg, 1u << 20), 0) << msg;
    const int32_t golden_w = image.width, golden_h = image.height;
    const bool same_size = golden_w == picture.width && golden_h == picture.height;
    int32_t differ = 0, first = -1;
    for (size_t i = 0; same_size && i < pixels.size(); ++i) {
      if ((image.pixels[i] & 0xFFFFFFu) == pixels[i]) continue;
      if (first < 0) first = static_cast<int32_t>(i);
      ++differ;
    }
    png_free(&image);
    EXPECT_TRUE(same_size) << name << ": the golden is " << golden_w << " x " << golden_h;
    EXPECT_EQ(differ, 0) << name << ": first at (" << first % picture.width << ", " << first / picture.width << ")";
  }
  std::string fault_text() const {
    char head[64];
    std::snprintf(head, sizeof head, "fault kind %d at %08X: ", g_fault.kind, g_fault.address);
    return head + g_fault.message;
  }

  HostDouble host_;
  HostFilesMemory files_;
  HostInputDouble input_;
  PresentRecorder present_;
  std::vector<uint8_t> small_font_, system_font_;
  StartupWorld world_;
  std::vector<std::string> journal_;
  std::map<std::string, std::function<void()>> stages_;
  std::optional<Picture> first_paint_, animated_;  // at the first tick, and after the last step
  uint32_t frames_at_first_tick_ = 0, frames_at_last_step_ = 0;
  W16Rect main_client_{};
};

// Lines of the log in the order given, each after the one before (others may come between).
::testing::AssertionResult in_order(const std::vector<std::string>& log, const std::vector<std::string>& wanted) {
  size_t at = 0;
  for (const std::string& w : wanted) {
    auto it = std::find(log.begin() + static_cast<std::ptrdiff_t>(at), log.end(), w);
    if (it == log.end()) {
      std::string all;
      for (const std::string& l : log) all += "  " + l + "\n";
      return ::testing::AssertionFailure() << "\"" << w << "\" not found after line " << at << " of the log:\n"
                                           << all;
    }
    at = static_cast<size_t>(it - log.begin()) + 1;
  }
  return ::testing::AssertionSuccess();
}

// A player's session: the menu by keys, the note typed, an item picked and the default button
// pressed, the box's accelerator and its answer, a click on the view's scroll bar, Save As and Exit.
void WholeProgramTest::script_session() {
  on_line("palette 8 steps", keys({kVkAlt, kVkDown, kVkEnter}));  // File > Note...
  on_line("note INITDIALOG", [] {
    std::vector<InputEvent> e = typed("Hi");
    for (const InputEvent& k : keys({kVkTab, kVkDown, kVkDown, kVkEnter})) e.push_back(k);
    return e;
  }());
  on_line("note closed", keys({kVkF5}));  // the accelerator: Help > Info
  on_line("main COMMAND 201 1", keys({kVkEnter}));  // the box's default button
  on_line("box 1", [this] { click_view_down_arrow(); });
  on_line("view PAINT 1", keys({kVkAlt, kVkDown, kVkDown, kVkEnter}));  // File > Save As...
  on_line("saved C:\\QOR\\NOTE.TXT 2", keys({kVkAlt, kVkDown, kVkUp, kVkEnter}));  // File > Exit
  files_.dialog_answers = {std::string("note")};
  release_stages();
}

TEST_F(WholeProgramTest, APlayersSessionRunsFromWinMainToTheExitCode) {
  script_session();
  const int32_t code = run();
  ASSERT_EQ(g_fault.kind, 0) << fault_text();
  EXPECT_EQ(code, kWholeExitCode);
  EXPECT_TRUE(in_order(log(), {
                                  "main CREATE",
                                  "view CREATE",
                                  "main PAINT",
                                  "view PAINT 0",
                                  "main TIMER 1",
                                  "palette 8 steps",
                                  "main COMMAND 101 0",  // from the menu
                                  "note INITDIALOG",
                                  "note COMMAND 10 300",  // EN_CHANGE for each character
                                  "note COMMAND 10 300",
                                  "note COMMAND 11 1",  // LBN_SELCHANGE
                                  "note COMMAND 1 0",   // the default button
                                  "note \"Hi\" Green",
                                  "note closed",
                                  "main COMMAND 201 1",  // from the accelerator
                                  "box 1",
                                  "view VSCROLL 1",  // SB_LINEDOWN, then the end of the scroll
                                  "view VSCROLL 8",
                                  "view PAINT 1",
                                  "main COMMAND 102 0",
                                  "saved C:\\QOR\\NOTE.TXT 2",
                                  "main COMMAND 103 0",
                                  "main DESTROY",
                                  "quit 5",
                              }));
  const auto timers = std::count(log().begin(), log().end(), "main TIMER 1");
  EXPECT_EQ(timers, kWholePaletteSteps);
  ASSERT_TRUE(files_.has("NOTE.TXT"));
  EXPECT_EQ(std::string(files_.contents("NOTE.TXT").begin(), files_.contents("NOTE.TXT").end()), "Hi");
  ASSERT_EQ(files_.dialogs_asked.size(), 1u);
  EXPECT_EQ(files_.dialogs_asked[0].caption, "Save the note");
  EXPECT_TRUE(stages_.empty()) << "input stages left unreleased";
}

// The host's quit request (a WM_QUIT in the host window's queue) asks the active window to close,
// as the system menu's Close would: the program ends through its WM_CLOSE, WM_DESTROY and WM_QUIT
// with its exit code.
TEST_F(WholeProgramTest, TheHostsQuitRequestEndsTheProgramThroughItsClose) {
  on_line("palette 8 steps", {InputEvent{kInputClose, 0, 0, 0, 0, 0, 0, 0, 0}});
  release_stages();
  ASSERT_EQ(run(), kWholeExitCode) << fault_text();
  EXPECT_TRUE(in_order(log(), {"palette 8 steps", "main CLOSE", "main DESTROY", "quit 5"}));
  EXPECT_EQ(std::count(log().begin(), log().end(), "main COMMAND 101 0"), 0);
}

// With the controller's own table, the program's exit writes the presentation-diag block to the host's log, once and
// last: the read counters, the failure ring's first entries, the DOS data counters and issue rows, then the zoom
// layer's, the Birth driver's, the Modern startup's and the DOS engine's two state lines.
TEST_F(WholeProgramTest, TheExitWritesThePresentationDiagBlockLastToTheHostLog) {
  present_install_routines();
  const DosRoutines dos_kept = dos_routines;
  dos_install_routines();
  on_line("palette 8 steps", {InputEvent{kInputClose, 0, 0, 0, 0, 0, 0, 0, 0}});
  release_stages();
  const int32_t code = run();
  probe_clear();
  pres_controller_clear();
  host_hook_routines = HostHookRoutines{};
  dos_routines = dos_kept;
  ASSERT_EQ(code, kWholeExitCode) << fault_text();
  ASSERT_TRUE(in_order(log(), {"main DESTROY", "quit 5"}));

  std::string text;
  for (const std::string& piece : host_.debug_outputs) text += piece;
  const size_t first = text.find("presentation-diag ");
  ASSERT_NE(first, std::string::npos) << "no presentation-diag line in the host's log:\n" << text;
  std::vector<std::string> block;
  for (size_t at = first; at < text.size();) {
    const size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "the block's last line is not ended";
    block.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string& line : block) EXPECT_EQ(line.rfind("presentation-diag ", 0), 0u) << line;
  unsigned reads = 0, handles = 0, forbidden = 0, dropped = 0, overflows = 0, records = 0;
  ASSERT_EQ(std::sscanf(block[0].c_str(),
                        "presentation-diag bad_reads %u bad_handles %u forbidden %u dropped %u rgn_overflows %u "
                        "records %u",
                        &reads, &handles, &forbidden, &dropped, &overflows, &records),
            6)
      << block[0];
  const size_t ring = records < 16 ? records : 16;
  ASSERT_EQ(block.size(), 1 + ring + 2 + 5) << text.substr(first);
  for (size_t i = 1; i <= ring; ++i) EXPECT_EQ(block[i].rfind("presentation-diag last ", 0), 0u) << block[i];
  const std::string& pdos = block[1 + ring];
  ASSERT_EQ(pdos.rfind("presentation-diag pdos ", 0), 0u) << pdos;
  EXPECT_EQ(std::count(pdos.begin(), pdos.end(), ' '), 1 + 2 * kDosCounterCount) << "the counters, each named: " << pdos;
  EXPECT_EQ(block[2 + ring].rfind("presentation-diag pdos_rows", 0), 0u) << block[2 + ring];
  EXPECT_EQ(block[4 + ring].rfind("presentation-diag bs enabled ", 0), 0u) << "the Birth driver's: " << block[4 + ring];
  // The shown DOS instance's two statistics texts, whatever their figures.
  for (size_t i : {6 + ring, 7 + ring}) {
    EXPECT_GT(block[i].size(), std::strlen("presentation-diag ") + 8) << "line " << i << ": " << block[i];
  }
  EXPECT_NE(block[6 + ring], block[7 + ring]);
}

// The first frame equals its golden picture (fonts-wine's faces in it), and the palette's steps
// changed the colours of the 16 swatches and nothing else: no pixel was drawn again, only the
// animated entries of the screen palette moved, and each step was presented at once.
TEST_F(WholeProgramTest, PaletteStepsChangeOnlyTheAnimatedPixels) {
  script_session();
  ASSERT_EQ(run(), kWholeExitCode) << fault_text();
  ASSERT_TRUE(first_paint_ && animated_);
  const Picture& a = *first_paint_;
  const Picture& b = *animated_;
  ASSERT_EQ(a.indexes, b.indexes) << "something was drawn while the palette moved";

  std::vector<int32_t> moved_entries;
  for (int32_t e = 0; e < 256; ++e) {
    if (std::memcmp(&a.palette[3u * e], &b.palette[3u * e], 3) != 0) moved_entries.push_back(e);
  }
  EXPECT_EQ(moved_entries.size(), size_t{kWholeAnimatedEntries});

  // The changed pixels are exactly the swatches.
  int32_t changed = 0, outside = 0;
  for (int32_t y = 0; y < a.height; ++y) {
    for (int32_t x = 0; x < a.width; ++x) {
      const size_t i = size_t(y) * size_t(a.width) + size_t(x);
      if (a.rgb(i) == b.rgb(i)) continue;
      ++changed;
      const int32_t cx = x - main_client_.left - kWholeSwatchX, cy = y - main_client_.top - kWholeSwatchY;
      const bool in_swatch = cx >= 0 && cy >= 0 && cy < kWholeSwatchSize && cx % (kWholeSwatchSize + 2) < kWholeSwatchSize &&
                             cx / (kWholeSwatchSize + 2) < kWholeAnimatedEntries;
      outside += in_swatch ? 0 : 1;
    }
  }
  EXPECT_EQ(changed, kWholeAnimatedEntries * kWholeSwatchSize * kWholeSwatchSize);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(frames_at_last_step_ - frames_at_first_tick_, uint32_t{kWholePaletteSteps});

  if (system_font_.empty() || small_font_.empty()) GTEST_SKIP() << "fonts-wine is not installed: no golden picture";
  expect_golden(a, "first_paint.png");
}

// The note dialog as the player leaves it, the typed note in its edit control and the picked
// item selected, over the main window, against its golden picture.
TEST_F(WholeProgramTest, TheNoteDialogAsItIsLeftEqualsItsGolden) {
  if (system_font_.empty()) GTEST_SKIP() << "fonts-wine's vgasys.fon is not installed: no golden picture";
  script_session();
  std::optional<Picture> dialog;
  const auto session = whole_program_log().on_line;
  whole_program_log().on_line = [&](const std::string& line) {
    if (line == "note \"Hi\" Green") dialog = take_picture();
    session(line);
  };
  ASSERT_EQ(run(), kWholeExitCode) << fault_text();
  ASSERT_TRUE(dialog);
  expect_golden(*dialog, "note_dialog.png");
}

}  // namespace
