// The boxes with a look of their own: the choices box as a title-menu list (with the quit question
// in the edition's words), the text entry that keeps its picture while nothing changed, the world
// customisation's questions, the research picture (the discovery pictures with their fade on the
// Amiga, a banner over the map on the Atari ST), the advance icon and the advisor picture; what a
// press on each kind of hit does; and the small look-ups in the game's windows.
#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"

namespace {

// Draws the dialogs that have their own look and turns presses on them into actions for the game.
// The draw functions read the game's windows and memory, paint the shared canvas and register hits
// in the track; m68_replica_press_hit later looks a hit up by index and changes the selection or
// page, or queues an action. Most draw functions return 0 when a resource or a value is missing or
// the content does not fit. Scratch lists and line tables are static, so a draw must not be
// entered twice at once.
constexpr int32_t kRsmWorldQuestion[4] = {10282, 10322, 10372, 10410};
constexpr int32_t kRsmAdjectiveEntry = 32;  // bytes of one nation's g_qorAdjectives entry
constexpr int32_t kRsmAdjective = 64;       // the longest read of one, its NUL included

// How each edition shows a finished research: the discovery pictures with the icon and the fade,
// or a banner over the frozen picture.
enum RsmResearchLook { kRsmDiscovery, kRsmBanner };
// Indexed by the edition number, so the order must follow that numbering. An edition added without
// an entry here would get zero, which is kRsmDiscovery.
constexpr RsmResearchLook kRsmResearchLooks[kM68EditionCount] = {kRsmDiscovery, kRsmBanner};

int32_t rsm_width(const M68ReplicaModule* m, const M68Font* f, const char* text) {
  return m68_text_width(m->state.art.edition, f, text, static_cast<int32_t>(std::strlen(text)));
}
// Lines of a 9-pixel font are set 8 apart, so neighbouring rows share one pixel row.
int32_t rsm_line_height(const M68Font* f) { return f->y_size == 9 ? 8 : f->y_size; }

// The length is dropped: callers depend on the NUL, and have to check for nullptr before using the
// string.
const char* rsm_string(const M68ReplicaModule* m, int32_t block, int32_t offset) {
  uint32_t length = 0;
  return m68_source_program_string(m->state.source, block, offset, &length);
}

// The nation's second word of known advances, through ok.
int32_t rsm_known_word(int32_t nation, int32_t* ok) {
  // Each nation has five 16-bit words. For nation 2 the offset is (2 * 5 + 1) * 2 = 22 bytes.
  // Callers set ok to 1 beforehand and test it afterwards.
  return m68_read16_ok(m68_far_add(gg::g_qorKnownAdvances.base(), static_cast<uint16_t>((nation * 5 + 1) * 2)), ok);
}

// The nation's adjective from its entry, up to a NUL within 64 bytes (a long one runs on into the
// next entry, as the edition reads it); empty when unreadable or without a NUL there.
int32_t rsm_adjective(int32_t nation, char* out) {
  return m68_replica_read_string(
      m68_far_add(gg::g_qorAdjectives.base(), static_cast<uint16_t>(kRsmAdjectiveEntry * nation)), out, kRsmAdjective);
}

// The research text: the adjective and the edition's phrases with the advance's name, else the
// dialog's own text.
void rsm_research_text(M68ReplicaModule* m, M68ReplicaWindow* slot, int32_t nation, char* out, int32_t size) {
  M68ReplicaTrack& t = m->track;
  int32_t ok = 1;
  const int32_t known = rsm_known_word(nation, &ok);
  // Bit 0x10 of the nation's second word chooses between two phrases; if the word could not be
  // read, no phrase is taken and the fallback below is used.
  const char* a = ok != 0 ? rsm_string(m, 16, (known & 0x10) != 0 ? 170 : 182) : nullptr;
  const char* b = rsm_string(m, 16, 192);
  // Names lie 22 bytes apart, so advance 3 is read at 600 + 66 = 666. The range test keeps the
  // offset within the 72 names.
  const char* c = t.research_target >= 0 && t.research_target <= 71 ? rsm_string(m, 113, 600 + 22 * t.research_target)
                                                                       : nullptr;
  char adjective[kRsmAdjective];
  if (a != nullptr && b != nullptr && c != nullptr && rsm_adjective(nation, adjective) != 0) {
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s%s!", adjective, a, b, c);
    return;
  }
  // The game's message is copied into the slot once. text_state is set only after a successful
  // read, so a failed one is tried again at the next draw.
  if (slot->text_state == 0 &&
      m68_replica_read_string(gg::g_messageText.base(), slot->text, static_cast<int32_t>(sizeof slot->text)) != 0)
    slot->text_state = 1;
  m68_replica_convert_text(out, size, slot->text);
}

int32_t rsm_research_discovery(M68ReplicaModule* m, M68ReplicaWindow* slot, const char* text) {
  M68ReplicaState& s = m->state;
  M68ReplicaTrack& t = m->track;
  const bool second = t.research_second != 0;
  const M68Picture* picture = m68_source_picture(s.source, second ? "discovr2.pix" : "discovr1.pix");
  const M68Picture* palette = m68_source_picture(s.source, second ? "discovr2.pal" : "discovr1.pal");
  const M68Picture* icons = m68_source_picture(s.source, "iconpg1.pal");
  if (picture == nullptr || palette == nullptr || icons == nullptr) return 0;
  uint8_t colours[768];
  std::memcpy(colours, palette->palette, sizeof colours);
  // Replaces the first three colours, three bytes each, with those of the icon page, as picture
  // and icon share one palette on the canvas.
  std::memcpy(colours, icons->palette, 9);
  M68Canvas* c = &s.canvas;
  m68_canvas_set_palette(c, colours);
  m68_canvas_blit_picture(c, picture, 0, 0, static_cast<int16_t>(picture->width), static_cast<int16_t>(picture->height),
                          0, 0, 0);
  const M68Font* f = m68_source_font(s.source, second ? 1 : 6);
  if (f == nullptr) return 0;
  static M68WrapLines lines;
  const int32_t n = m68_replica_wrap_text(s.art.edition, f, text, &lines, 212);
  // The second form has room for five lines and the first for four; further wrapped lines are not
  // drawn.
  const int32_t most = second ? 5 : 4, top = second ? 25 : 1, lh = rsm_line_height(f);
  for (int32_t i = 0; i < n && i < most; ++i) m68_replica_draw_text(c, f, lines.line[i], 101, top + 5 + lh * i, 15);
  m68_replica_draw_advance_icon(m, t.research_target, 174, second ? 87 : 96);
  if (t.research_wait != 0) m68_replica_add_hit(m, kM68HitWhole, 0, 0, 0, 0, 320, 200, 0);
  // Runs after the new picture is complete, because the fade may cover it with the old one or
  // change its palette. The window test keeps a fade begun for another window from touching this
  // one.
  if (t.fade_running != 0 && static_cast<uint16_t>(t.fade_window) == slot->window) {
    const M68Edition* e = s.art.edition;
    const uint64_t ticks = m68_ticks_since(e, m68_clock_now(e), t.fade_start);
    const uint64_t level = static_cast<uint64_t>(m68_palette_top_level(e, s.fade_from.palette));
    uint8_t faded[768];
    // The old picture holds the canvas for two ticks per level, then the new one fades in from its
    // own tick zero. With a top level of 15, ticks 0 to 29 show the old picture and tick 30 starts
    // the new one. The fade ends when m68_fade_in returns nonzero.
    if (ticks < 2 * level) {
      m68_canvas_capture_centred(c, &s.fade_from, 0);
      m68_fade_out(e, s.fade_from.palette, static_cast<uint32_t>(ticks), 2, faded);
    } else if (m68_fade_in(e, colours, static_cast<uint32_t>(ticks - 2 * level), 1, faded) != 0) {
      t.fade_running = 0;
    }
    m68_canvas_set_palette(c, faded);
  }
  return 1;
}

int32_t rsm_research_banner(M68ReplicaModule* m, M68ReplicaWindow* slot, int32_t nation, const char* text) {
  M68ReplicaState& s = m->state;
  M68ReplicaTrack& t = m->track;
  // This look has no fade, so a pending one is dropped here instead of being left running.
  t.fade_running = 0;
  const M68Picture* sp257 = m68_source_picture(s.source, "sp257.pix");
  if (sp257 == nullptr) return 0;
  M68Canvas* c = &s.canvas;
  // The saved picture goes down first; the banner then covers rows 0 to 99 and leaves the rest
  // visible.
  m68_canvas_capture_centred(c, &s.backdrop, 0);
  m68_canvas_set_palette(c, sp257->palette);
  m68_fill(c, 0, 0, 320, 100, 15);
  m68_fill(c, 1, 1, 318, 1, 0);
  m68_fill(c, 0, 35, 320, 1, 0);
  m68_fill(c, 0, 97, 320, 1, 0);
  m68_fill(c, 1, 1, 1, 35, 0);
  m68_fill(c, 318, 1, 1, 35, 0);
  // Sixteen tiles of 20 pixels make up the 320-pixel border below the banner.
  for (int32_t i = 0; i < 16; ++i)
    m68_canvas_blit_picture(c, sp257, 176, 128, 20, 9, static_cast<int16_t>(20 * i), 100, 2);
  const M68Font* title_font = m68_source_font(s.source, 5);
  const M68Font* body_font = m68_source_font(s.source, 4);
  if (title_font == nullptr || body_font == nullptr) return 0;
  char adjective[kRsmAdjective];
  // The result can be ignored because a failed read leaves the adjective empty, which sends the
  // title to the dialog's own below.
  rsm_adjective(nation, adjective);
  const char* word = rsm_string(m, 103, 46);
  char title[256];
  if (adjective[0] != '\0' && word != nullptr) {
    std::snprintf(title, sizeof title, "%s%s", adjective, word);
  } else {
    m68_replica_convert_text(title, sizeof title, slot->title);
  }
  m68_replica_draw_text(c, title_font, title, 160 - rsm_width(m, title_font, title) / 2, 11, 0);
  static M68WrapLines lines;
  const int32_t n = m68_replica_wrap_text(s.art.edition, body_font, text, &lines, 288);
  for (int32_t i = 0; i < n && i < 3; ++i)
    m68_replica_draw_text(c, body_font, lines.line[i], 160 - rsm_width(m, body_font, lines.line[i]) / 2,
                          40 + body_font->y_size * i, 0);
  if (t.research_wait != 0) m68_replica_add_hit(m, kM68HitWhole, 0, 0, 0, 0, 320, 200, 0);
  return 1;
}

}  // namespace

void m68_replica_schedule(M68ReplicaModule* m, int32_t item, int32_t code, int32_t delayed) {
  m68_replica_make_action(m, item, code, 0, delayed != 0 ? kM68ActionDelayUs : 0);
}

// Passes the control itself with code -1 and no delay, where m68_replica_schedule passes an item
// and a code with control 0.
void m68_replica_click_now(M68ReplicaModule* m, uint16_t control) { m68_replica_make_action(m, 0, control, -1, 0); }

int32_t m68_replica_capture_for_box(M68ReplicaModule* m, const M68ReplicaMenu* menu, int32_t x, int32_t y, int32_t w,
                                    int32_t h) {
  // menu_shown picks the backdrop without a check, so a menu level must be shown when this is
  // called.
  return m68_map_capture_around(&m->state.canvas, &m->state.list_backdrops[m->track.menu_shown], menu->window, x, y,
                                w, h, menu->keep_clear != 0 ? 1 : 0);
}

// Rebuilds the menu as title-list text, lets m68_title_init lay it out, then places the box and
// registers a hit for each item line. Returning 0 means that the menu cannot be shown this way,
// for example because it has a picture, is marked as_list or is too large.
int32_t m68_replica_draw_choice_box(M68ReplicaModule* m, M68ReplicaMenu* menu, const M68Font* f) {
  if (m == nullptr || menu == nullptr || f == nullptr) return 0;
  M68ReplicaState& s = m->state;
  const uint16_t help = m68_replica_find_help_button(menu->window);
  const char* title = menu->title;
  while (*title == ' ') ++title;
  // The quit question is known by its exact title and both items. It skips the picture and as_list
  // tests below and takes its wording from the program's strings.
  const bool quit = menu->item_count == 2 && m68_replica_same_text(title, "Are you sure you want to quit?") &&
                    m68_replica_same_text(menu->items[0], "Keep playing") &&
                    m68_replica_same_text(menu->items[1], "Yes, Quit");
  static char text[2048];
  int32_t length = 0;
  if (quit) {
    const char* words = rsm_string(m, 10, 636);
    if (words == nullptr) return 0;
    std::snprintf(text, sizeof text, "%s", words);
    length = static_cast<int32_t>(std::strlen(text));
  } else {
    if (menu->picture_kind >= 0 || menu->as_list != 0) return 0;
    length = static_cast<int32_t>(std::strlen(title));
    if (length >= 2047) return 0;
    std::memcpy(text, title, static_cast<size_t>(length));
    // The title must end its line before the items start. Title "Choose:" with items "Yes" and
    // "No" becomes "Choose:\n Yes\n No\n", 17 characters.
    if (length == 0 || text[length - 1] != '\n') text[length++] = '\n';
    for (int32_t k = 0; k < menu->item_count; ++k) {
      const int32_t l = static_cast<int32_t>(std::strlen(menu->items[k]));
      // Counts the leading space and the newline too, and leaves the last byte of the buffer for
      // the NUL.
      if (length + l + 2 > 2047) return 0;
      text[length++] = ' ';
      std::memcpy(text + length, menu->items[k], static_cast<size_t>(l));
      length += l;
      text[length++] = '\n';
    }
    text[length] = '\0';
  }
  static M68MenuList list;
  if (m68_title_init(s.art.edition, &list, f, text, length, 0, 0) == 0) return 0;
  // Hits carry item numbers from the laid-out list, so a list that was split into a different
  // number of items than the menu has would select the wrong one.
  if (list.item_count != menu->item_count || list.width > 304 || list.height > 180) return 0;
  const int32_t width = list.width;
  // Two extra rows make room for the help mark on the bottom edge.
  const int32_t height = list.height + (help != 0 ? 2 : 0);
  // The box takes three pixels more than width and height. The centred row is rounded down to
  // even: height 60 gives (198 - 60) / 2 = 69, then 68.
  int32_t x = (317 - width) / 2, y = ((198 - height) / 2) & ~1;
  if (quit) {
    x = 100;
    y = 80;
  } else if (menu->placed != 0) {
    x = menu->x < 317 - width ? menu->x : 317 - width;
    if (x < 0) x = 0;
    y = menu->y < 197 - height ? menu->y : 197 - height;
    // Clamping may change an odd row to an even one or the reverse. For y = 151 and height 51 the
    // limit is 146, so the box moves up to 145 and stays odd.
    if ((y & 1) != (menu->y & 1)) --y;
    if (y < 0) y = 0;
  }
  // Also limits the quit box, whose place is fixed: at 100, 80 its list may be at most 217 wide
  // and 117 high.
  if (x < 0 || y < 0 || x + width + 3 > 320 || y + height + 3 > 200) return 0;
  list.disabled_items = menu->disabled_mask;
  list.x = static_cast<int16_t>(x);
  list.y = static_cast<int16_t>(y);
  list.no_frame = 1;
  M68Canvas* c = &s.canvas;
  m68_canvas_capture_centred(c, &s.list_backdrops[m->track.menu_shown], 0);
  if (m68_replica_capture_for_box(m, menu, x, y, width + 3, height + 3) == 0) return 0;
  // The tiled box is drawn for even rows only, which is why the placement above takes care of
  // parity.
  if ((y & 1) == 0) m68_replica_tiled_box(m, x, y, width, height);
  m68_title_draw(c, &list, menu->selected);
  for (int32_t i = 0; i < list.line_count; ++i) {
    const int32_t choice = list.lines[i].item;
    // Lines that belong to no item, such as the title, have a negative number and get no hit.
    if (choice < 0) continue;
    // One bit per item: a mask of 5 disables items 0 and 2. The hit is still registered, but
    // marked so that m68_replica_press_hit ignores it.
    const int32_t disabled = (menu->disabled_mask >> choice & 1u) != 0 ? 1 : 0;
    if (m68_replica_add_hit(m, kM68HitChoice, choice, 0, x, y + 4 + list.line_height * i, width + 1, list.line_height,
                            disabled) == nullptr)
      return 0;
  }
  // Without items there is nothing to choose, so the whole box stands for the child with id 101.
  if (menu->item_count == 0)
    m68_replica_add_hit(m, kM68HitWhole, 0, m68_replica_find_child_id(menu->window, 101), x, y, width + 3, height + 3,
                        0);
  const M68Font* small = m68_source_font(s.source, 2);
  const char* mark = rsm_string(m, 39, 150);
  if (help != 0 && small != nullptr && mark != nullptr) {
    m68_replica_draw_text(c, small, mark, x + width - 74, y + height - 4, 10);
    m68_replica_add_hit(m, kM68HitHelp, 0, help, x + width - 74, y + height - 4, 74, small->y_size, 0);
  }
  return 1;
}

// Finds the dialog's edit control, then either keeps the picture already drawn or paints the entry
// again. The edit hit is registered on both paths.
int32_t m68_replica_draw_text_entry(M68ReplicaModule* m, M68ReplicaWindow* slot) {
  if (m == nullptr || slot == nullptr) return 0;
  M68ReplicaState& s = m->state;
  M68ReplicaTrack& t = m->track;
  const M68Font* f = m68_source_font(s.source, 1);
  if (f == nullptr || t.entry_backdrop_ok == 0) return 0;
  uint16_t child = m68_game_reads.first_child(slot->window);
  // The limit of 128 ends the walk even if the sibling chain does not.
  for (int32_t n = 0; child != 0 && n < 128; ++n, child = m68_game_reads.next_sibling(child)) {
    W16WindowInfo info{};
    W16EditInfo edit{};
    if (m68_game_reads.window_info(child, &info) != 0 && info.shown != 0 &&
        m68_replica_same_text(info.class_name, "EDIT") && m68_game_reads.edit_info(child, &edit) != 0) {
      t.edit = static_cast<int16_t>(child);
      t.edit_info = edit;
      break;
    }
  }
  W16WindowInfo dialog{};
  if (t.edit == 0 || m68_game_reads.window_info(slot->window, &dialog) == 0) return 0;
  const M68Edition* e = s.art.edition;
  // Changes every 80000 clock units while the control has focus: 170000 falls in span 2 and gives
  // 1, 250000 falls in span 3 and gives 0. Without focus it stays 0, so time alone does not force
  // a redraw.
  const int32_t phase = t.edit_info.focus != 0 && (m68_clock_now(e) / 80000) % 2 == 0 ? 1 : 0;
  int32_t screen_w = 0, screen_h = 0;
  m68_game_reads.screen_size(&screen_w, &screen_h);
  M68ReplicaEntryCache& cache = t.entry_cache;
  // Everything the picture depends on has to be compared here; a new input that is left out would
  // leave an old picture on screen. Comparing the whole edit info also covers fields added to it
  // later.
  if (t.entry_cache_valid != 0 && cache.phase == phase && std::memcmp(&cache.edit, &t.edit_info, sizeof cache.edit) == 0 &&
      std::memcmp(&cache.rect, &dialog.window_rect, sizeof cache.rect) == 0 && cache.screen_w == screen_w &&
      cache.screen_h == screen_h) {
    m68_replica_add_hit(m, kM68HitEdit, t.char_first, static_cast<uint16_t>(t.edit), 89, 97, 103, 10, 0);
    s.cache_kept = 1;
    return 1;
  }
  const char* prompt = rsm_string(m, 107, 0);
  if (prompt == nullptr) return 0;
  M68Canvas* c = &s.canvas;
  m68_canvas_capture_centred(c, &s.entry_backdrop, 0);
  if (m68_map_capture_around(c, &s.entry_backdrop, slot->window, 80, 80, 161, 33, 0) == 0) return 0;
  m68_replica_entry_frame(m, f, prompt);
  m68_replica_draw_edit_field(m, f, 90, 98, 100, 1);
  m68_replica_add_hit(m, kM68HitEdit, t.char_first, static_cast<uint16_t>(t.edit), 89, 97, 103, 10, 0);
  // Recorded only after the drawing is done, so a draw that returned early is not taken for a
  // finished one.
  cache.phase = phase;
  cache.edit = t.edit_info;
  cache.rect = dialog.window_rect;
  cache.screen_w = screen_w;
  cache.screen_h = screen_h;
  t.entry_cache_valid = 1;
  s.cache_kept = 1;
  return 1;
}

int32_t m68_replica_draw_world_custom(M68ReplicaModule* m, M68ReplicaWindow* slot) {
  if (m == nullptr || slot == nullptr) return 0;
  M68ReplicaState& s = m->state;
  M68ReplicaTrack& t = m->track;
  const M68Picture* picture = m68_source_picture(s.source, "custom.pix");
  const M68Font* f = m68_source_font(s.source, 1);
  if (picture == nullptr || f == nullptr) return 0;
  M68Canvas* c = &s.canvas;
  m68_canvas_set_palette(c, picture->palette);
  m68_canvas_blit_picture(c, picture, 0, 0, static_cast<int16_t>(picture->width), static_cast<int16_t>(picture->height),
                          0, 0, 0);
  static M68MenuList list;
  // Shows the questions answered so far and the current one; later ones stay hidden until
  // world_row reaches them.
  for (int32_t q = 0; q <= slot->world_row && q < 4; ++q) {
    const char* text = rsm_string(m, 113, kRsmWorldQuestion[q]);
    int32_t ok = 1;
    // The answers are 16-bit words in the game's memory. The stored word is checked for the
    // current row too, although that row shows t.choice.
    const int32_t answer = m68_read16_ok(m68_far_add(t.world_choices, static_cast<uint16_t>(2 * q)), &ok);
    if (text == nullptr || ok == 0 || answer < 0 || answer > 2) return 0;
    if (m68_title_init(s.art.edition, &list, f, text, static_cast<int32_t>(std::strlen(text)), 200,
                       static_cast<int16_t>(50 * q + 1)) == 0)
      return 0;
    m68_title_draw(c, &list, q == slot->world_row ? t.choice : answer);
  }
  if (slot->world_row >= 0 && slot->world_row < 4) {
    const int32_t q = slot->world_row;
    // Control ids go up by four per question and rows by 50 pixels: question 2, answer 1 is
    // control 812 at y = 121. m68_replica_press_hit builds its code by the same rule.
    for (int32_t a = 0; a < 3; ++a)
      m68_replica_add_hit(m, kM68HitWorld, a,
                          m68_replica_find_child_id(slot->window, static_cast<uint16_t>(803 + 4 * q + a)), 200,
                          50 * q + 13 + 8 * a, 118, 8, 0);
  }
  return 1;
}

int32_t m68_replica_draw_research(M68ReplicaModule* m, M68ReplicaWindow* slot) {
  if (m == nullptr || slot == nullptr) return 0;
  M68ReplicaTrack& t = m->track;
  const int32_t nation = t.research_arg;
  // Checked before the text is built, because nation is used to compute offsets into the game's
  // tables.
  if (nation < 0 || nation > 7) return 0;
  char text[512];
  rsm_research_text(m, slot, nation, text, sizeof text);
  const M68Edition* e = m->state.art.edition;
  if (e == nullptr) return 0;
  if (kRsmResearchLooks[e->traits->edition] == kRsmBanner) return rsm_research_banner(m, slot, nation, text);
  return rsm_research_discovery(m, slot, text);
}

int32_t m68_replica_draw_advance_icon(M68ReplicaModule* m, int32_t advance, int32_t cx, int32_t cy) {
  if (m == nullptr || advance < 0 || advance > 71) return 0;
  uint32_t size = 0;
  const uint8_t* block = m68_source_program_block(m->state.source, 69, &size);
  // The table takes 72 bytes from offset 284, so the block must reach 356.
  if (block == nullptr || size < 356) return 0;
  int32_t slot = -1;
  for (int32_t i = 0; i < 72; ++i) {
    // The table gives the advance for each icon place, so the place is found by searching for the
    // advance.
    if (static_cast<int8_t>(block[284 + i]) == advance) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return 0;
  char name[32];
  std::snprintf(name, sizeof name, "iconpg%d.pic", slot / 9 + 1);
  const M68Picture* picture = m68_source_picture(m->state.source, name);
  if (picture == nullptr) return 0;
  // A page holds three by three icons. Place 40 is on page 5, column 1, row 1, and is cut from x =
  // 112, y = 70.
  const int32_t column = slot % 3, row = (slot % 9) / 3;
  int32_t sx = 111 * column + 1, sy = 69 * row + 1;
  // The last column and row are smaller, which ends the cells at 319 and 199, inside a 320 by 200
  // page.
  int32_t w = column == 2 ? 96 : 110, h = row == 2 ? 60 : 68;
  int32_t dx = cx - w / 2, dy = cy - h / 2;
  // Near the canvas's left or top edge the cell is cut on both sides so that its middle stays.
  if (cx < w / 2) {
    sx += (w - 2 * cx) / 2;
    w = 2 * cx;
    dx = 0;
  }
  if (cy < h / 2) {
    sy += (h - 2 * cy) / 2;
    h = 2 * cy;
    dy = 0;
  }
  if (w <= 0 || h <= 0) return 0;
  m68_canvas_blit_picture(&m->state.canvas, picture, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
                          static_cast<int16_t>(w), static_cast<int16_t>(h), static_cast<int16_t>(dx),
                          static_cast<int16_t>(dy), 0);
  return 1;
}

// Builds a file name from a pattern by writing its fifth and sixth characters from the human
// player's government and known advances. Kinds 3 to 6 become columns 0 to 3.
const M68Picture* m68_replica_box_picture(M68ReplicaModule* m, int32_t* column, int32_t kind) {
  if (m == nullptr || kind < 3 || kind > 6) return nullptr;
  int32_t ok = 1;
  const int32_t human = m68_read16_ok(gg::g_humanPlayer.base(), &ok);
  if (ok == 0 || human < 1 || human > 7) return nullptr;
  const int32_t government = m68_read16_ok(m68_far_add(gg::g_government.base(), static_cast<uint16_t>(2 * human)), &ok);
  if (ok == 0 || government < 0 || government > 5) return nullptr;
  const char* model = rsm_string(m, 60, 546);
  if (model == nullptr) return nullptr;
  const size_t length = std::strlen(model);
  // At least 6 characters make positions 4 and 5 exist, and at most 23 leave room for the NUL in
  // name.
  if (length < 6 || length > 23) return nullptr;
  char name[24];
  std::memcpy(name, model, length + 1);
  if (government == 3) {
    name[4] = '3';
    name[5] = 'a';
  } else {
    // Governments 0 and 1 give '0', 2 gives '1', 4 and 5 give '2'; government 3 has its own '3'
    // above, always with 'a'.
    name[4] = static_cast<char>('0' + government / 2);
    const int32_t known = rsm_known_word(human, &ok);
    if (ok == 0) return nullptr;
    name[5] = (known & 0x10) != 0 ? 'm' : 'a';
  }
  if (column != nullptr) *column = kind - 3;
  return m68_source_picture(m->state.source, name);
}

// Looks for id 103 in a window of template 133 and for 102 elsewhere. Unlike the help search
// below, it accepts a hidden or disabled button.
uint16_t m68_replica_find_button(M68ReplicaModule* m, uint16_t window) {
  const M68ReplicaWindow* slot = m68_replica_find_window(m, window);
  const uint16_t id = slot != nullptr && slot->template_id == 133 ? 103 : 102;
  const uint16_t child = m68_replica_find_child_id(window, id);
  W16WindowInfo info{};
  if (child == 0 || m68_game_reads.window_info(child, &info) == 0 || !m68_replica_same_text(info.class_name, "BUTTON"))
    return 0;
  return child;
}

uint16_t m68_replica_find_help_button(uint16_t window) {
  for (uint16_t id : {uint16_t{102}, uint16_t{103}}) {
    const uint16_t child = m68_replica_find_child_id(window, id);
    W16WindowInfo info{};
    if (child == 0 || m68_game_reads.window_info(child, &info) == 0 || info.shown == 0 || info.enabled == 0 ||
        !m68_replica_same_text(info.class_name, "BUTTON"))
      continue;
    // Skips a leading '&', which marks the shortcut letter in a caption, so "&Help" and "Help"
    // both match.
    const char* text = info.text[0] == '&' ? info.text + 1 : info.text;
    if (m68_replica_same_text(text, "Help")) return child;
  }
  return 0;
}

int32_t m68_replica_click_in_window(uint16_t window, int32_t x, int32_t y, InputEvent* out, int32_t capacity) {
  // m68_make_click gets no size, so a buffer for fewer than three events is refused here.
  if (out == nullptr || capacity < 3) return 0;
  W16WindowInfo info{};
  if (m68_game_reads.window_info(window, &info) == 0 || info.shown == 0 || info.enabled == 0) return 0;
  static W16Region region;
  int32_t ox = 0, oy = 0;
  if (m68_game_reads.window_region(window, &ox, &oy, &region) == 0) return 0;
  const int32_t sx = ox + x, sy = oy + y;
  // The click is made only if the point lies in one of the region's rectangles, whose right and
  // bottom edges are exclusive. The second limit keeps the walk inside the array when count is
  // larger.
  for (int32_t i = 0; i < region.count && i < kW16RegionCapacity; ++i) {
    const W16Rect& r = region.rects[i];
    if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom)
      return m68_make_click(static_cast<int16_t>(sx), static_cast<int16_t>(sy), out);
  }
  return 0;
}

// Goes to the next page while the drawn note offers one, otherwise clicks the child with id 101. A
// press made before the last page change was drawn is ignored, so two quick presses do not skip a
// page.
void m68_replica_note_advance(M68ReplicaModule* m, M68ReplicaWindow* slot) {
  if (m == nullptr || slot == nullptr || slot->page != slot->shown_page) return;
  M68ReplicaTrack& t = m->track;
  for (int32_t i = 0; i < t.hit_count; ++i) {
    if (t.hits[i].kind == kM68HitMore && t.hits[i].value == 0) {
      ++slot->page;
      return;
    }
  }
  const uint16_t ok = m68_replica_find_child_id(static_cast<uint16_t>(t.window), 101);
  if (ok != 0) m68_replica_click_now(m, ok);
}

void m68_replica_press_hit(M68ReplicaModule* m, int32_t index) {
  if (m == nullptr) return;
  M68ReplicaTrack& t = m->track;
  if (index < 0 || index >= t.hit_count || index >= kM68ReplicaHits) return;
  // Works on a copy, so the values hold even if the hit table changes while the press is handled.
  const M68ReplicaHit hit = t.hits[index];
  if (hit.disabled != 0) return;
  M68ReplicaWindow* slot = m68_replica_find_window(m, static_cast<uint16_t>(t.window));
  M68ReplicaMenu* menu = t.menu_shown >= 0 && t.menu_shown < kM68ReplicaLevels ? &t.menus[t.menu_shown] : nullptr;
  switch (hit.kind) {
    case kM68HitChoice:
      // The selection is set at once and the action is delayed, so a redraw in between can show
      // the new choice.
      if (menu != nullptr) menu->selected = hit.value;
      m68_replica_schedule(m, hit.value, 101, 1);
      break;
    case kM68HitButton: m68_replica_click_now(m, hit.control); break;
    case kM68HitListRow:
      if (slot != nullptr) slot->list_item = hit.value;
      m68_replica_schedule(m, hit.value, 101, 1);
      break;
    case kM68HitBack:
    case kM68HitMore: {
      const int32_t step = hit.kind == kM68HitBack ? -1 : 1;
      if (slot != nullptr && slot->note_kind != 0 && slot->page != slot->shown_page) break;
      // The value tells what is being paged: -1 the actions, 2 and above in a choices box an item
      // (7 selects item 5), anything else the window's list or pages.
      if (hit.value == -1) {
        if (slot != nullptr && slot->action_page + step >= 0) slot->action_page += step;
      } else if (t.box == kM68BoxChoices && hit.value >= 2) {
        if (menu != nullptr && hit.value - 2 < menu->item_count) menu->selected = hit.value - 2;
      } else if (slot != nullptr) {
        if (t.list_box != 0 && hit.value != 0) {
          // A list moves by its selected row: from page 1 with 10 rows, More selects item 20,
          // provided the list is that long.
          const int32_t n = (slot->page + step) * t.list_rows;
          if (n >= 0 && n < t.list_count) slot->list_item = n;
        } else if (slot->page + step >= 0) {
          slot->page += step;
        }
      }
      break;
    }
    case kM68HitWorld:
      t.choice = hit.value;
      // Gives the id of the answer's control for the current question; without a slot the first
      // question is assumed.
      m68_replica_schedule(m, hit.value, 803 + hit.value + 4 * (slot != nullptr ? slot->world_row : 0), 1);
      break;
    case kM68HitUnit: m68_replica_schedule(m, hit.value, -2, 1); break;
    case kM68HitWhole:
      if (t.box == kM68BoxDialog && slot != nullptr && slot->note_kind != 0) {
        m68_replica_note_advance(m, slot);
      } else {
        // Outside notes, a press anywhere sends 101 for a choices box and -3 for other boxes.
        m68_replica_schedule(m, 0, t.box == kM68BoxChoices ? 101 : -3, 1);
      }
      break;
    case kM68HitHelp: {
      W16WindowInfo info{};
      // The help button's own id serves as the code, as it can be 102 or 103; if the window is
      // gone, nothing is sent.
      if (m68_game_reads.window_info(hit.control, &info) != 0)
        m68_replica_schedule(m, menu != nullptr ? menu->selected : 0, info.id, 1);
      break;
    }
    default:
      break;
  }
}
