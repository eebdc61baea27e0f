// The Modern saved-game screen. The slots are read once when the screen opens: the ten newest
// saved games, each under its leader's and nation's names and its year, or under its file name
// when it cannot be read. The keys held down on the screen stay marked after it closes, so the
// game never sees the release of a key it did not see pressed.
#include "modern/screens/modern_saves.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/dos_routines.h"
#include "host/host_api.h"
#include "host/host_files.h"
#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"

namespace {

// Offers a list of saved games to pick from with keyboard or mouse. modern_saves_screen fills the
// SavesScreen inside the shared startup state and raises slots_up, which makes the startup's view
// choice pick the slots. Events then go through modern_saves_input, where helpers pass back 0 to
// stay open, -1 to go back or 1 with a file name. Drawing reads the same SavesScreen and changes
// nothing in it; changes that need a redraw set the state's dirty flag. Once slots_up is down,
// modern_saves_swallow_key still works from the key marks left in the screen.
constexpr uint16_t kSvVkEnter = 13, kSvVkEscape = 27, kSvVkSpace = 32, kSvVkPageUp = 33, kSvVkPageDown = 34;
constexpr uint16_t kSvVkEnd = 35, kSvVkHome = 36, kSvVkLeft = 37, kSvVkUp = 38, kSvVkRight = 39, kSvVkDown = 40;
constexpr uint32_t kSvBoxSelected = 0x2D7775, kSvBoxOther = 0x2D3738, kSvBoxPressed = 0x212528;
constexpr int32_t kSvTextAtlas = 3;
constexpr int32_t kSvFlagsLeft = 36, kSvFlagsRight = 38;

ModernStartupState& sv_state() { return modern_startup_state(); }
SavesScreen& sv_screen() { return modern_startup_state().saves.screen; }

// The right and bottom edges lie outside, so two rectangles that share an edge never both claim a
// point.
bool sv_in(const Rect& r, int32_t x, int32_t y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

// Copies at most 12 characters, the length of an 8.3 name with its dot, and ends them with a zero;
// the target must hold 13 bytes.
void sv_copy_name(char* out13, const char* name) {
  size_t n = 0;
  for (; n < 12 && name[n] != 0; ++n) out13[n] = name[n];
  out13[n] = 0;
}

// Stops at a zero or at the limit, because a name that fills its whole field need not have a zero
// after it.
uint64_t sv_bytes_length(const char* bytes, uint64_t most) {
  uint64_t n = 0;
  while (n < most && bytes[n] != 0) ++n;
  return n;
}

// Needs names[i] set beforehand. The two buffers belong to the caller and are reused for each
// slot, so nothing in them outlives the call.
void sv_fill_slot(SavesScreen& v, int32_t i, uint8_t* file, uint8_t* work) {
  uint32_t size = 0;
  DosSaveSummary summary{};
  const char* name = v.names[i];
  const bool read = modern_saves_services.read_file(name, file, kSavesFileBytes, &size) == 0;
  // The read is tested first, so the summary is not asked for on a buffer left by a failed read.
  // Either failure shows the file name with no year, and the slot can still be chosen.
  if (!read || dos_routines.save_summary(file, size, work, &summary) == 0) {
    v.slot_length[i] = mtext_from_cp1252(reinterpret_cast<const uint8_t*>(name), sv_bytes_length(name, 12),
                                         v.slot_text[i], kSavesSlotText);
    v.year_length[i] = 0;
    return;
  }
  uint64_t n = mtext_from_cp1252(reinterpret_cast<const uint8_t*>(summary.leader_name),
                                 sv_bytes_length(summary.leader_name, sizeof summary.leader_name), v.slot_text[i],
                                 kSavesSlotText);
  const uint64_t nation = sv_bytes_length(summary.nation_name, sizeof summary.nation_name);
  // The separator takes two entries, and the test leaves at least one more for the nation: with 64
  // entries, a leader text of 61 ends at 63 after the comma and space, while one of 62 gets no
  // nation at all.
  if (nation > 0 && n < kSavesSlotText - 2) {
    v.slot_text[i][n++] = ',';
    v.slot_text[i][n++] = ' ';
    n += mtext_from_cp1252(reinterpret_cast<const uint8_t*>(summary.nation_name), nation, v.slot_text[i] + n,
                           kSavesSlotText - n);
  }
  v.slot_length[i] = n;
  char year[32];
  // The sign becomes the era: -4000 gives "4000 BC" and 1492 gives "1492 AD".
  std::snprintf(year, sizeof year, "%d %s", std::abs(static_cast<int32_t>(summary.year)),
                summary.year < 0 ? "BC" : "AD");
  v.year_length[i] = mtext_from_cp1252(reinterpret_cast<const uint8_t*>(year), std::strlen(year), v.year_text[i],
                                       kSavesYearText);
}

// The name a choice of the selected slot gives: its game, or the free name for a save into an
// empty slot; 0 when there is none.
int32_t sv_choose(const SavesScreen& v, char* name) {
  // Needs selected within 0..9, which the key and click handlers keep by wrapping or by taking a
  // hit slot.
  const char* chosen = v.names[v.selected];
  // An empty slot while loading gives 0, so the screen stays open; while saving it stands for the
  // one free name, whichever empty slot is selected.
  if (chosen[0] == 0) chosen = v.save_mode != 0 ? v.names[kSavesFreeName] : "";
  if (chosen[0] == 0) return 0;
  sv_copy_name(name, chosen);
  return 1;
}

// Packs what the pointer is over into one number, so that a change of hover shows as a change of
// value. No slot gives 0, slot 3 gives 3 * 8 + 8 = 32, and the buttons add 2 or 3, which the steps
// of 8 leave room for.
int32_t sv_hover_code(const SavesScreen& v) {
  int32_t code = mstart_slot_hit(v.pointer_x, v.pointer_y) * 8 + 8;
  if (sv_in(mstart_button_rect(2), v.pointer_x, v.pointer_y)) code += 2;
  if (sv_in(mstart_button_rect(3), v.pointer_x, v.pointer_y)) code += 3;
  return code;
}

int32_t sv_key_down(SavesScreen& v, const InputEvent& e, char* name) {
  const auto vk = static_cast<uint8_t>(e.vk);
  // The earlier mark is read before the new one is set; the other way round every press would look
  // like a repeat.
  const bool repeat = v.keys[vk] != 0;
  v.keys[vk] = 1;
  switch (e.vk) {
    case kSvVkLeft:
    case kSvVkUp:
      // Moves wrap around: up from slot 0 goes to slot 9, and down from slot 9 goes to slot 0.
      v.selected = v.selected <= 0 ? kSavesSlots - 1 : v.selected - 1;
      return 0;
    case kSvVkRight:
    case kSvVkDown:
      v.selected = v.selected >= kSavesSlots - 1 ? 0 : v.selected + 1;
      return 0;
    case kSvVkPageUp:
    case kSvVkHome:
      v.selected = 0;
      return 0;
    case kSvVkPageDown:
    case kSvVkEnd:
      v.selected = kSavesSlots - 1;
      return 0;
    default:
      break;
  }
  // Movement keys have returned by now, so they go on moving while held. Enter, Space and Escape
  // act on the first press alone, so holding one down does not choose or go back again and again.
  if (repeat) return 0;
  if (e.vk == kSvVkEnter || e.vk == kSvVkSpace) return sv_choose(v, name);
  if (e.vk == kSvVkEscape) return -1;
  return 0;
}

int32_t sv_left_up(SavesScreen& v, int32_t x, int32_t y, uint64_t now_ms, char* name) {
  // The press is copied before it is cleared, so it ends here whatever the release turns out to
  // hit.
  const int32_t button = v.pressed_button, slot = v.pressed_slot;
  v.pressed_button = 0;
  v.pressed_slot = -1;
  v.pressed_inside = 0;
  if (button != 0) {
    // A button acts when the release falls on the same button as the press; dragging off it
    // cancels.
    if (!sv_in(mstart_button_rect(button), x, y)) return 0;
    return button == 2 ? -1 : sv_choose(v, name);
  }
  // Press and release must be on the same slot. This also drops a release with no press before it,
  // as pressed_slot is then -1.
  if (slot < 0 || mstart_slot_hit(x, y) != slot) return 0;
  v.selected = slot;
  // Two clicks on one slot within kStartupDoubleClickMs choose it. Forgetting the slot afterwards
  // keeps a third quick click from forming another pair with the second.
  if (slot == v.last_clicked && now_ms - v.last_click_ms < kStartupDoubleClickMs) {
    v.last_clicked = -1;
    return sv_choose(v, name);
  }
  v.last_clicked = slot;
  v.last_click_ms = now_ms;
  return 0;
}

int32_t sv_handle(SavesScreen& v, const InputEvent& e, int32_t x, int32_t y, uint64_t now_ms, char* name) {
  switch (e.kind) {
    case kInputKeyDown:
      return sv_key_down(v, e, name);
    case kInputKeyUp:
      v.keys[static_cast<uint8_t>(e.vk)] = 0;
      return 0;
    case kInputMouseMove:
      v.pointer_x = x;
      v.pointer_y = y;
      // Follows the pointer while a button is held, so the button can be drawn as up when the
      // pointer leaves it and down again when it returns.
      if (v.pressed_button != 0) v.pressed_inside = sv_in(mstart_button_rect(v.pressed_button), x, y) ? 1 : 0;
      return 0;
    case kInputLeftDown:
      v.pointer_x = x;
      v.pointer_y = y;
      // Buttons are tested before slots, and a slot is noted when no button was hit, so a press
      // never belongs to both.
      v.pressed_button = sv_in(mstart_button_rect(2), x, y) ? 2 : sv_in(mstart_button_rect(3), x, y) ? 3 : 0;
      v.pressed_slot = v.pressed_button == 0 ? mstart_slot_hit(x, y) : -1;
      v.pressed_inside = v.pressed_button != 0 ? 1 : 0;
      return 0;
    case kInputLeftUp:
      return sv_left_up(v, x, y, now_ms, name);
    default:
      return 0;
  }
}

StartupPicture sv_art(int32_t n) { return startup_art.pictures[n]; }

void sv_background(uint32_t* canvas) {
  const StartupPicture& bg = startup_art.pictures[kArtMenuBackground];
  const size_t pixels = static_cast<size_t>(kMstartWidth) * kMstartHeight;
  // The copy takes a whole canvas of pixels from the picture, so a picture of another size would
  // be read out of step or past its end; the canvas is cleared to zero instead.
  if (bg.pixels != nullptr && bg.width == kMstartWidth && bg.height == kMstartHeight) {
    std::memcpy(canvas, bg.pixels, pixels * sizeof(uint32_t));
  } else {
    std::memset(canvas, 0, pixels * sizeof(uint32_t));
  }
}

void sv_draw_slot(uint32_t* canvas, const SavesScreen& v, int32_t i, int32_t px, int32_t py, int32_t focus) {
  const Rect r = mstart_slot_rect(i);
  const bool selected = v.selected == i, over = sv_in(r, px, py);
  // A held slot looks pressed while the pointer is still on it, which matches the test made at the
  // release.
  const bool pressed = v.pressed_slot == i && over;
  if (selected || over || pressed) {
    const uint32_t g = selected ? kSvBoxSelected : kSvBoxOther;
    // The pressed colour wins over the selected one for the fill. The gold frame marks the
    // selected slot while the window has focus.
    mstart_box(canvas, r, pressed ? kSvBoxPressed : g, focus != 0 && selected ? kMstartGold : g);
  }
  const int32_t shift = pressed ? 1 : 0;
  Rect area{r.x0 + 14 + shift, r.y0 + shift, r.x1 - 10, r.y1 + shift};
  if (v.names[i][0] == 0) {
    mtext_draw_utf8(canvas, kSvTextAtlas, area, "(Empty)", kMstartGrey, kSvFlagsLeft);
    return;
  }
  const TextAtlas* atlas = mtext_startup_atlas(kSvTextAtlas);
  if (v.year_length[i] > 0) {
    Rect clip{0, 0, kMstartWidth, kMstartHeight};
    mtext_draw(canvas, &clip, atlas, area, v.year_text[i], v.year_length[i], kMstartText, kSvFlagsRight);
    // The name's area ends 12 pixels before the year, which was drawn first because its width sets
    // that limit.
    area.x1 -= mtext_width(atlas, v.year_text[i], v.year_length[i]) + 12;
  }
  Rect clip{0, 0, kMstartWidth, kMstartHeight};
  mtext_draw(canvas, &clip, atlas, area, v.slot_text[i], v.slot_length[i], kMstartText, kSvFlagsLeft);
}

}  // namespace

ModernSavesServices modern_saves_default_services() { return ModernSavesServices{host_list_files, host_read_game_file}; }
ModernSavesServices modern_saves_services = modern_saves_default_services();

// Gives 0, and so no Modern screen, unless the art is ready, composing is on and the active kind
// is 0; otherwise it passes on the mode the input state holds.
int32_t modern_saves_mode() {
  const ModernStartupServices& w = modern_startup_services;
  if (w.art_readiness() != 1 || w.compose_is_on() == 0 || w.active_kind() != 0) return 0;
  return sv_state().input.saves_mode;
}

int32_t modern_saves_screen() {
  ModernStartupState& s = sv_state();
  const int32_t mode = modern_saves_mode();
  if (mode == 0) return 0;
  auto* file = static_cast<uint8_t*>(host_calloc(kSavesFileBytes));
  auto* work = static_cast<uint8_t*>(host_calloc(kDosSaveUnpackBytes));
  SavesScreen& v = s.saves.screen;
  // Clears the texts, the names and the key marks of the last opening. last_name lies beside the
  // screen, not in it, and so survives. The -1 values must follow, since a zero there would mean
  // slot 0 or a real point.
  v = SavesScreen{};
  v.last_clicked = -1;
  v.pressed_slot = -1;
  v.pointer_x = v.pointer_y = -1;
  v.save_mode = mode == 2 ? 1 : 0;

  // Static storage keeps the 1024 entries off the stack; each opening writes over them.
  static HostFileEntry listed[kSavesListed];
  int32_t count = modern_saves_services.list_files("SAV", listed, kSavesListed);
  // A failed listing counts as an empty one, so the screen still opens, with empty slots.
  if (count < 0) count = 0;
  if (dos_routines.save_free_name(listed, count, v.names[kSavesFreeName]) == 0) v.names[kSavesFreeName][0] = 0;
  HostFileEntry newest[kDosSavesListed];
  int32_t slots = dos_routines.sort_saves(listed, count, newest);
  if (slots > kSavesSlots) slots = kSavesSlots;
  // Slots past the number of games found keep the empty name from the clearing above, which is
  // what marks them as empty.
  for (int32_t i = 0; i < slots; ++i) sv_copy_name(v.names[i], newest[i].name);
  for (int32_t i = 0; i < kSavesSlots; ++i)
    if (v.names[i][0] != 0) sv_fill_slot(v, i, file, work);

  // When saving, the slot of the name chosen last is selected again. Without the test for an empty
  // last_name, the comparison would match empty slots. If that game is not among the ten, slot 0
  // stays selected.
  if (v.save_mode != 0 && s.saves.last_name[0] != 0) {
    for (int32_t i = 0; i < kSavesSlots; ++i)
      if (std::strcmp(v.names[i], s.saves.last_name) == 0) v.selected = i;
  }
  host_free(file);
  host_free(work);
  s.slots_up = 1;
  s.dirty = 1;
  return 1;
}

// Returns 0 while the screen stays open, -1 for going back and 1 with the name in a buffer of at
// least 13 bytes, or no copy when name is null.
int32_t modern_saves_input(const InputEvent* event, char* name) {
  ModernStartupState& s = sv_state();
  const InputEvent& e = *event;
  if (s.slots_up == 0 || e.kind == kInputClose) return -1;
  SavesScreen& v = s.saves.screen;
  int32_t x = e.x, y = e.y;
  // The point -1, -1 lies in no slot, so such an event neither hovers over nor presses one.
  if (e.target != 8 || e.character == 1) x = y = -1;
  // These five values are compared again after the event, so a pointer move within one slot causes
  // no redraw.
  const int32_t before[5] = {v.selected, v.pressed_slot, v.pressed_button, v.pressed_inside, sv_hover_code(v)};
  char chosen[13] = {};
  const int32_t result = sv_handle(v, e, x, y, s.now_ms, chosen);
  const int32_t after[5] = {v.selected, v.pressed_slot, v.pressed_button, v.pressed_inside, sv_hover_code(v)};
  if (std::memcmp(before, after, sizeof before) != 0) s.dirty = 1;
  if (result == 0) return 0;
  s.slots_up = 0;
  s.dirty = 1;
  if (result < 0) return -1;
  // Reached on a choice alone, so going back leaves the remembered name as it was.
  sv_copy_name(s.saves.last_name, chosen);
  if (name != nullptr) std::memcpy(name, chosen, sizeof chosen);
  if (v.save_mode == 0 && modern_startup_services.own_clock_held() == 0) modern_startup_begin_post_load_hold();
  return 1;
}

// Returns 1 for a key the game must not see. After Escape closes the screen, its repeats and its
// release give 1; the release clears the mark, so the next press of Escape gives 0 and reaches the
// game.
int32_t modern_saves_swallow_key(const InputEvent* event) {
  const InputEvent& e = *event;
  if (sv_state().slots_up != 0 || (e.kind != kInputKeyDown && e.kind != kInputKeyUp)) return 0;
  uint8_t& held = sv_screen().keys[static_cast<uint8_t>(e.vk)];
  if (held == 0) return 0;
  if (e.kind == kInputKeyUp) held = 0;
  return 1;
}

// Drops any half-made press but leaves the key marks, which modern_saves_swallow_key still needs.
// The redraw is asked for only if the slots were up, so a second call does no harm.
void modern_saves_finish() {
  ModernStartupState& s = sv_state();
  if (s.slots_up != 0) s.dirty = 1;
  s.slots_up = 0;
  s.saves.screen.pressed_slot = -1;
  s.saves.screen.pressed_button = 0;
  s.saves.screen.pressed_inside = 0;
}

int32_t modern_saves_shown() { return sv_state().slots_up; }

// Rows are 40 high and touch: slot 0 covers y 179 to 218 and slot 9 covers 539 to 578.
Rect mstart_slot_rect(int32_t i) { return Rect{714, 179 + 40 * i, 1094, 219 + 40 * i}; }

// Tests the drawn rectangles themselves, so hits follow any change of layout. At x 800, y 300
// falls in slot 3, which begins at 299; -1 means no slot.
int32_t mstart_slot_hit(int32_t x, int32_t y) {
  for (int32_t i = 0; i < kSavesSlots; ++i)
    if (sv_in(mstart_slot_rect(i), x, y)) return i;
  return -1;
}

// Must agree with sv_choose, or "OK" would look ready and do nothing. A selection out of range is
// read as slot 0.
int32_t mstart_slots_ok_enabled(const SavesScreen& v) {
  const int32_t sel = v.selected >= 0 && v.selected < kSavesSlots ? v.selected : 0;
  return v.names[sel][0] != 0 || (v.save_mode != 0 && v.names[kSavesFreeName][0] != 0) ? 1 : 0;
}

void mstart_slots_screen(uint32_t* canvas, const SavesScreen& v, int32_t focus) {
  sv_background(canvas);
  const StartupPicture tint{startup_art.tint_width, startup_art.tint_height, startup_art.tint};
  mstart_framed_picture(canvas, tint, sv_art(kArtSlotsArt));
  mstart_panel(canvas, StartupPicture{kMstartWidth, kMstartHeight, startup_art.dimmed}, Rect{694, 102, 1114, 715});
  mstart_page_title(canvas, v.save_mode != 0 ? "Save Game..." : "Load a Saved Game...", startup_art.prompt_state);
  // Without focus the pointer counts as absent, so no slot is drawn as hovered or pressed.
  const int32_t px = focus != 0 ? v.pointer_x : -1, py = focus != 0 ? v.pointer_y : -1;
  for (int32_t i = 0; i < kSavesSlots; ++i) sv_draw_slot(canvas, v, i, px, py, focus);
  const StartupPointer pointer{px, py, -1, v.pressed_button, v.pressed_inside, focus};
  mstart_button(canvas, 2, "Go Back", 1, &pointer);
  mstart_button(canvas, 3, "OK", mstart_slots_ok_enabled(v), &pointer);
}
