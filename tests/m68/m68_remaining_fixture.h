// The remaining dialogs scene's test fixture over both editions: the editions with help.txt and
// error.txt of a few topics, the scene made on them, a fake game with a dialog window and the calls,
// messages and boxes the tests drive it with.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/core/m68_core.h"
#include "m68_core_fixture.h"
#include "present/pres_controller.h"
#include "present/probe_tables.h"

constexpr uint16_t kRemDialog = 0x400, kRemMsgBox = 0x500, kRemDesktop = 0x10;
constexpr FarPtr kRemText = vm_far(0x1500, 0x0100), kRemName = vm_far(0x1500, 0x0800),
                 kRemTopic = vm_far(0x1500, 0x0900), kRemTitle = vm_far(0x1500, 0x0A00),
                 kRemWindowWord = vm_far(0x1500, 0x0040);

// The program's strings and tables the small boxes read: the quit question's own words, the
// research phrases and advance 12's name, the icon table (advance 12 in icon slot 20), the advisor
// picture's model name, the reports' headings of block 39, the help mark, the text entry's prompt
// and the world questions; in the Atari ST's by its pieces and its string map.
inline constexpr char kRemQuitWords[] = "Quit the game?\n Keep playing\n Yes, Quit\n";
inline constexpr char kRemHeading[] = "Trade";
inline void remaining_box_strings(M68AmigaEdition& e) {
  e.put_string(10, 636, kRemQuitWords);
  e.put_string(16, 170, " have found");
  e.put_string(16, 182, " have learned");
  e.put_string(16, 192, " the secret of ");
  e.put_string(113, 600 + 22 * 12, "Pottery");
  e.put_string(103, 46, " Science");
  AmigaBytes icons(72, 0xFF);
  icons[20] = 12;
  e.put(69, 284, icons);
  e.put_string(60, 546, "backxx.pix");
  for (uint32_t k = 0; k < 7; ++k) e.put(39, 112 + 4 * k, AmigaBytes{0, 0, 0x01, 0x90});
  e.put_string(39, 400, kRemHeading);
  e.put_string(39, 150, "F1 Help");
  e.put_string(107, 0, "Name?");
  const char* questions[4] = {"Land:\n Small\n Normal\n Large\n", "Heat:\n Cool\n Mild\n Warm\n",
                              "Wet:\n Dry\n Normal\n Wet\n", "Age:\n Young\n Mid\n Old\n"};
  const uint32_t at[4] = {10282, 10322, 10372, 10410};
  for (int32_t q = 0; q < 4; ++q) e.put_string(113, at[q], questions[q]);
}
inline void remaining_box_strings(M68AtariEdition& e, bool prompt = true) {
  e.put_string(10, 636, kRemQuitWords);
  e.put_string(16, 170, " have found");
  e.put_string(16, 182, " have learned");
  e.put_string(16, 192, " the secret of ");
  e.put_string(113, 600 + 22 * 12, "Pottery");
  e.put_string(103, 46, " Science");
  AmigaBytes icons(72, 0xFF);
  icons[20] = 12;
  e.put_block(69, 284, icons);
  e.put_string(60, 546, "backxx.pix");
  // The reports' headings: the pointer table of block 39 rebased on its piece, its entries at 400.
  for (uint32_t k = 0; k < 7; ++k) e.put_image32(398344 + 4 * k, 398232 + 400);
  e.put_string(39, 400, kRemHeading);
  e.put_string(39, 150, "F1 Help");
  if (prompt) e.put_string(107, 0, "Name?");
  const char* questions[4] = {"Land:\n Small\n Normal\n Large\n", "Heat:\n Cool\n Mild\n Warm\n",
                              "Wet:\n Dry\n Normal\n Wet\n", "Age:\n Young\n Mid\n Old\n"};
  const uint32_t at[4] = {10282, 10322, 10372, 10410};
  for (int32_t q = 0; q < 4; ++q) e.put_string(113, at[q], questions[q]);
}

// font1_rows: the Atari ST edition's font 1 that many rows high (0 keeps the edition's).
inline EditionFiles remaining_files(bool atari, const std::string& help, const std::string& error, uint16_t font1_rows = 0) {
  EditionFiles files;
  if (atari) {
    M68AtariEdition e;
    const std::string name = "Phalanx";
    e.put_block(113, 3752 + 34 * 5, AmigaBytes(name.begin(), name.end() + 0));
    remaining_box_strings(e);
    if (font1_rows != 0) e.put_font(1, font1_rows);
    files = e.all();
  } else {
    M68AmigaEdition e;
    e.put_string(113, 3752 + 34 * 5, "Phalanx");
    remaining_box_strings(e);
    files = e.all();
  }
  m68_put_text(files, "help.txt", help);
  m68_put_text(files, "error.txt", error);
  return files;
}

// The Atari ST edition of remaining_files without the text entry's prompt.
inline EditionFiles remaining_files_without_prompt();

inline std::string remaining_lines(const char* topic, int32_t n) {
  std::string s = std::string("*") + topic + "\n";
  for (int32_t i = 0; i < n; ++i) s += "Line " + std::to_string(i) + " of it\n";
  return s;
}

const char kRemHelp[] = "*Roads\nRoads speed^movement.\nThey cost work.\n*Roadsx\nOther.\n";
inline std::string remaining_help() { return std::string(kRemHelp) + remaining_lines("SEVEN", 7) + remaining_lines("FORTY", 40); }
inline std::string remaining_error() { return "*NOGOLD\nYou have no gold.\n"; }
inline EditionFiles remaining_files_without_prompt() {
  M68AtariEdition e;
  const std::string name = "Phalanx";
  e.put_block(113, 3752 + 34 * 5, AmigaBytes(name.begin(), name.end() + 0));
  remaining_box_strings(e, false);
  EditionFiles files = e.all();
  m68_put_text(files, "help.txt", remaining_help());
  m68_put_text(files, "error.txt", remaining_error());
  return files;
}


class RemainingTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68ReplicaModule* rem = nullptr;
  uint16_t font1_rows = 0;  // a taller font 1 (the Atari ST edition only)

  void SetUp() override {
    opened = std::make_unique<M68OpenedSource>(
        GetParam(), remaining_files(atari(), remaining_help(), remaining_error(), font1_rows));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    rem = static_cast<M68ReplicaModule*>(host_calloc(sizeof(M68ReplicaModule)));
    ASSERT_EQ(m68_replica_init(edition(), rem, opened->source), 1);
    m68_replica_reset(rem);
    game.desktop = kRemDesktop;
    game.window(kRemDesktop, "DESKTOP");
    game.windows[kRemDesktop].client_rect = W16Rect{0, 0, 640, 480};
    game.window(kRemDialog, "DIALOG");
    game.words[gg::g_messagePicture.base()] = 0;
    game.words[gg::g_messageUnderscoreAsList.base()] = 0;
    game.words[kRemWindowWord] = kRemDialog;
  }
  void TearDown() override {
    m68_replica_release(rem);
    host_free(rem);
  }
  // The scene made again on other files.
  void reopen(const EditionFiles& files) {
    m68_replica_release(rem);
    opened = std::make_unique<M68OpenedSource>(GetParam(), files);
    ASSERT_NE(opened->source, nullptr) << opened->message;
    ASSERT_EQ(m68_replica_init(edition(), rem, opened->source), 1);
    m68_replica_reset(rem);
  }
  M68ReplicaTrack& t() { return rem->track; }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}, M68Canvas* shown = nullptr) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    const CallEvent e = m68_call(hook, phase, ret);
    m68_replica_on_call(rem, &e, shown);
  }
  void message(const WindowEvent& e) { m68_replica_on_message(rem, &e); }
  // MenuZ entered with that text for the dialog window.
  void menu_z(const std::string& text, uint32_t ret = 0x10000000) {
    game.string(kRemText, text);
    call(kHookMenuZ, 1, ret, {0x0040, 0x1500, 0x0100, 0x1500, 10, 20});
  }
  void note(uint32_t site, const char* name, const char* topic) {
    game.string(kRemName, name);
    game.string(kRemTopic, topic);
    game.string(kRemTitle, "Title");
    call(kHookShowTextNoteDialog, 1, site, {0x0800, 0x1500, 0x0900, 0x1500, 0x0A00, 0x1500});
  }
  const M68Font* font(int32_t n) const { return m68_source_font(opened->source, n); }
  int32_t width(const char* text, int32_t n = 1) const {
    return m68_text_width(edition(), font(n), text, static_cast<int32_t>(std::strlen(text)));
  }
  // A message box window of the lines and one OK button, its box at (left, top) of the game screen.
  void msg_box(const std::vector<std::string>& lines, int16_t left = 64, int16_t top = 80) {
    game.window(kRemMsgBox, "#MsgBox");
    game.windows[kRemMsgBox].window_rect = W16Rect{left, top, static_cast<int16_t>(left + 200),
                                                  static_cast<int16_t>(top + 100)};
    std::snprintf(game.windows[kRemMsgBox].text, sizeof game.windows[kRemMsgBox].text, "%s", "Note");
    game.window(0x501, "BUTTON", kRemMsgBox, 1);
    W16MsgBoxInfo info{};
    info.window = kRemMsgBox;
    info.line_count = static_cast<uint16_t>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) std::snprintf(info.lines[i], 160, "%s", lines[i].c_str());
    info.button_count = 1;
    info.buttons[0] = W16MsgBoxButton{1, 0x501, "OK"};
    game.message_boxes[kRemMsgBox] = info;
    game.active = kRemMsgBox;
  }
  // The game tracks window map's menu: its bar's titles 40 pixels apart, the last one open with the
  // popup's items (their labels and rectangles) under it.
  static constexpr uint16_t kRemBar = 0x50, kRemPopup = 0x51;
  void track_menu(uint16_t map, const std::vector<const char*>& titles, const std::vector<CoreMenuItem>& items) {
    game.window(map, "MAP");
    game.active = map;
    game.menu_tracked = 1;
    game.menu.owner = map;
    game.menu.open_count = 1;
    const int16_t open = static_cast<int16_t>(40 * (titles.size() - 1));
    game.menu.levels[0].menu = kRemBar;
    game.menu.levels[0].selected_rect = W16Rect{open, 0, static_cast<int16_t>(open + 40), 18};
    game.menu.levels[0].count = static_cast<int16_t>(titles.size());
    game.menu.levels[1].menu = kRemPopup;
    game.menu.levels[1].count = static_cast<int16_t>(items.size());
    game.menu.levels[1].level_rect = W16Rect{open, 18, static_cast<int16_t>(open + 100), 60};
    std::vector<Rect16> rects;
    std::vector<CoreMenuItem> bar;
    for (size_t i = 0; i < titles.size(); ++i) {
      const int16_t x = static_cast<int16_t>(40 * i);
      rects.push_back(W16Rect{x, 0, static_cast<int16_t>(x + 40), 18});
      CoreMenuItem title{};
      std::snprintf(title.label, sizeof title.label, "%s", titles[i]);
      title.rect = rects.back();
      bar.push_back(title);
    }
    game.menu_bars[map] = {kRemBar, rects};
    game.menu_items[kRemBar] = bar;
    game.menu_items[kRemPopup] = items;
  }
  static CoreMenuItem menu_item(const char* label, W16Rect rect) {
    CoreMenuItem item{};
    std::snprintf(item.label, sizeof item.label, "%s", label);
    item.rect = rect;
    return item;
  }
  const M68ReplicaHit* hit_of(int32_t kind) const {
    for (int32_t i = 0; i < rem->track.hit_count; ++i)
      if (rem->track.hits[i].kind == kind) return &rem->track.hits[i];
    return nullptr;
  }
  // The box's frame: the leftmost column of colour 0 in row y, from x 0.
  int32_t canvas_at(int32_t x, int32_t y) const { return rem->state.canvas.pixels[y * 320 + x]; }
};

// The scene shown as scene 18 of its own presentation, for the dialog window, with helpers that
// make the dialog's children and a live choice list.
constexpr uint16_t kBoxEdit = 0x440, kBoxList = 0x441;

class RemainingBoxTest : public RemainingTest {
 public:
  using RemainingTest::game;
  int32_t saved_kind = 0;
  int32_t saved_scene = 0;
  void SetUp() override {
    RemainingTest::SetUp();
    saved_kind = pres_ctl.active_kind;
    pres_ctl.active_kind = edition()->traits->kind;
    saved_scene = m68_core(edition())->scene;
    m68_core(edition())->scene = 18;
    game.active = kRemDialog;
    game.regions[kRemDialog] = W16Rect{0, 0, 640, 480};
    game.origins[kRemDialog] = {0, 0};
  }
  void TearDown() override {
    pres_ctl.active_kind = saved_kind;
    m68_core(edition())->scene = saved_scene;
    RemainingTest::TearDown();
  }
  // The dialog's slot of that template.
  M68ReplicaWindow* dialog(uint16_t template_id, const char* caption = "") {
    message(m68_dialog_created(kRemDialog, template_id));
    std::snprintf(game.windows[kRemDialog].text, sizeof game.windows[kRemDialog].text, "%s", caption);
    return m68_replica_find_window(rem, kRemDialog);
  }
  void child(uint16_t h, const char* class_name, uint16_t id, const char* text = "", uint32_t style = 0) {
    game.window(h, class_name, kRemDialog, id);
    std::snprintf(game.windows[h].text, sizeof game.windows[h].text, "%s", text);
    game.windows[h].style = style;
    game.regions[h] = W16Rect{static_cast<int16_t>(h & 0xFF), 100, static_cast<int16_t>((h & 0xFF) + 20), 110};
  }
  void button(uint16_t h, uint16_t id, const char* text, uint32_t style = 0) {
    child(h, "BUTTON", id, text, style);
    game.button_styles[h] = style;
  }
  std::vector<const M68ReplicaHit*> hits_of(int32_t kind) const {
    std::vector<const M68ReplicaHit*> out;
    for (int32_t i = 0; i < t().hit_count; ++i)
      if (rem->track.hits[i].kind == kind) out.push_back(&rem->track.hits[i]);
    return out;
  }
  const M68ReplicaTrack& t() const { return rem->track; }
  M68ReplicaTrack& t() { return rem->track; }
  int32_t index_of(const M68ReplicaHit* h) const { return static_cast<int32_t>(h - rem->track.hits); }
  // The menu dialog's choice controls 500 on, and the list made live.
  void live_menu(const std::string& text, int32_t picture_kind, int32_t choices) {
    game.words[gg::g_messagePicture.base()] = static_cast<uint16_t>(picture_kind);
    menu_z(text);
    for (int32_t j = 0; j < choices; ++j)
      if (game.windows.count(static_cast<uint16_t>(0x480 + j)) == 0)
        game.window(static_cast<uint16_t>(0x480 + j), "BUTTON", kRemDialog, static_cast<uint16_t>(500 + j));
    game.words[gg::g_menuSelection.base()] = 0;
    call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  }
  static std::string lines_text(int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += (i > 0 ? "\n" : "") + std::string("Text ") + std::to_string(i);
    return s;
  }
  static std::string choices_text(int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += "_ Choice " + std::to_string(i);
    return s;
  }
};

