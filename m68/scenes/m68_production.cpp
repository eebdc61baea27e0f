// The production menu: following ChooseCityProduction and its modal loop, the menu built from the
// game's list box and choice codes in the edition's names, its pages and fonts, the drawing over
// the captured screen, the player's keys and clicks, and the choice carried out on the game's own
// dialog. The core's row 9.
#include "m68/scenes/m68_production.h"

#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/pres_controller.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"

namespace {

// Puts a menu of its own in front of the game's production dialog and works that dialog on the
// player's behalf. The call hook copies the screen when the choice begins and builds the menu once
// the dialog's modal loop starts; update then redraws it whenever it is visible. Input only moves
// the highlight or schedules an action, with target at 0 or more while one is pending. The poll
// carries the action out over several calls, sending clicks and arrow keys until the game's list
// box has the wanted selection, and then clicking the button. Choices are list box indices
// throughout, tied to menu lines by line_items.
constexpr uint32_t kProdRetLoop = 0x11701C27;
constexpr uint16_t kProdListBoxId = 104;
constexpr int32_t kProdWidest = 237, kProdHeadingWidest = 229;
// Microseconds: a choice waits 0.4 seconds so that the highlight is seen, and is dropped if not
// carried out within 5 seconds.
constexpr uint64_t kProdDelayUs = 400000, kProdTimeoutUs = 5000000;
// Page turns are stored as 2000 plus the page, clear of the control numbers 101 to 103 that share
// the action field.
constexpr int32_t kProdPageAction = 2000;

uint64_t prod_now(const M68ProductionModule* m) { return m68_screen_host.clock_now(m->edition); }

// Both fields use -1 for none, since 0 is a real line and a real choice; zeroing the state alone
// would leave choice 0 scheduled.
void prod_clear_schedule(M68ProductionState& st) { st.pressed_line = st.target = -1; }

// The appended text stays within the buffer: 0 when it would not.
bool prod_append(char* buffer, size_t size, const char* text) {
  const size_t have = std::strlen(buffer), add = std::strlen(text);
  // Equality is refused too, because the terminator needs a byte; a refused text leaves the buffer
  // as it was.
  if (have + add >= size) return false;
  std::memcpy(buffer + have, text, add + 1);
  return true;
}

// Measured in font 2, the font in use whenever a heading has to be shortened, and without its line
// break.
int32_t prod_heading_width(const M68ProductionModule* m, const char* heading) {
  const M68Font* font = m68_source_font(m->scene.source, 2);
  int32_t n = static_cast<int32_t>(std::strlen(heading));
  if (n > 0 && heading[n - 1] == '\n') --n;
  return m68_text_width(m->edition, font, heading, n);
}

// The page's choices [first, end).
void prod_page_range(const M68ProductionState& st, int32_t page, int32_t* first, int32_t* end) {
  // Page 0 holds all choices, page 1 the units, and pages from 2 on a block of improvements each.
  // With 10 units, page 2 begins at choice 10 and page 3 at 10 + kM68ProductionPage.
  if (page == 0) {
    *first = 0, *end = st.item_count;
  } else if (page == 1) {
    *first = 0, *end = st.unit_count;
  } else {
    *first = st.unit_count + kM68ProductionPage * (page - 2);
    const int32_t last = st.unit_count + kM68ProductionPage * (page - 1);
    *end = last < st.item_count ? last : st.item_count;
  }
}

// The menu text of the page in a font: 1 with the list laid out and as many items as lines.
int32_t prod_lay(M68ProductionModule* m, int32_t page, int32_t font_number, int32_t* lines_out) {
  M68ProductionScene& sc = m->scene;
  const M68ProductionState& st = m->state;
  char text[kM68MenuTextLimit];
  text[0] = 0;
  if (!prod_append(text, sizeof text, sc.heading)) return 0;
  int32_t first = 0, end = 0, lines = 0;
  prod_page_range(st, page, &first, &end);
  for (int32_t i = first; i < end; ++i) {
    // Stops at 31 choices because line_items is used up to 32 and the last place is kept for the
    // page line. The leading space is the one prod_letter steps over.
    if (lines >= 31 || !prod_append(text, sizeof text, " ") || !prod_append(text, sizeof text, sc.items[i]) ||
        !prod_append(text, sizeof text, "\n"))
      return 0;
    sc.line_items[lines++] = static_cast<int16_t>(i);
  }
  if (page != 0) {
    const char* more = m68_source_program_string(sc.source, 16, page == 2 ? 64 : 54, nullptr);
    if (more == nullptr || lines >= 32 || !prod_append(text, sizeof text, " ") || !prod_append(text, sizeof text, more) ||
        !prod_append(text, sizeof text, "\n"))
      return 0;
    // -1 marks the line that turns the page instead of naming a choice.
    sc.line_items[lines++] = -1;
  }
  *lines_out = lines;
  const M68Font* font = m68_source_font(sc.source, font_number);
  if (m68_title_init(m->edition, &sc.list, font, text, static_cast<int32_t>(std::strlen(text)), 80, 8) == 0) return 0;
  // If the layout finds another number of items than lines written, line_items would point at the
  // wrong choices, so the page is refused.
  return sc.list.item_count == lines ? 1 : 0;
}

// The city name cut to its first c characters and "...?" for the largest c at which the heading
// fits 229 pixels in font 2 and its 127 bytes.
int32_t prod_shorten_heading(M68ProductionModule* m) {
  M68ProductionScene& sc = m->scene;
  const uint32_t prefix = m->state.prefix_length;
  const size_t length = std::strlen(sc.heading);
  // The heading must hold at least the question and the closing "?" with its break, which are
  // taken off to get the bare name.
  if (length < prefix + 2 || length > 131) return 0;
  if (prod_heading_width(m, sc.heading) <= kProdHeadingWidest) return 1;
  const int32_t name_length = static_cast<int32_t>(length - prefix - 2);  // without "?\n"
  char name[128];
  std::memcpy(name, sc.heading + prefix, static_cast<size_t>(name_length));
  name[name_length] = 0;
  // Tries the longest cut first, so the first that fits is the answer: a 12-letter name is tried
  // with 11 letters, then 10, down to none.
  for (int32_t c = name_length - 1; c >= 0; --c) {
    // "...?" and its break take five bytes and the terminator a sixth; a cut that would not fit
    // the heading's buffer is passed over for a shorter one.
    if (prefix + static_cast<uint32_t>(c) + 5 >= sizeof sc.heading) continue;
    char candidate[128];
    std::memcpy(candidate, sc.heading, prefix);
    std::memcpy(candidate + prefix, name, static_cast<size_t>(c));
    std::memcpy(candidate + prefix + c, "...?\n", 6);
    if (prod_heading_width(m, candidate) <= kProdHeadingWidest) {
      std::memcpy(sc.heading, candidate, sizeof candidate);
      return 1;
    }
  }
  return 0;
}

// Fills info as well, which the click code goes on to use.
bool prod_usable(uint16_t window, W16WindowInfo* info) {
  return window != 0 && m68_game_reads.window_info(window, info) != 0 && info->shown != 0 && info->enabled != 0;
}

// Writes two events, so the caller checks for that much room first.
int32_t prod_arrow(InputEvent* out, uint16_t vk, uint16_t scan) {
  out[0] = InputEvent{};
  out[0].kind = kInputKeyDown;
  out[0].vk = vk;
  out[0].scan = scan;
  out[1] = out[0];
  out[1].kind = kInputKeyUp;
  return 2;
}

bool prod_own_kind(const M68ProductionModule* m) { return m68_screen_host.active_kind() == m->edition->traits->kind; }

// The menu must be up, its scene the current one, and the event aimed at this edition's screen.
bool prod_shown(const M68ProductionModule* m, const InputEvent* e) {
  return m68_production_visible(m) != 0 && m68_screen_host.current_scene(m->edition) == kM68SceneProduction &&
         e->target == m->edition->traits->screen_kind;
}

int32_t prod_item_at(const M68ProductionModule* m, const InputEvent* e) {
  return m68_title_item_at(m->edition, &m->scene.list, e->x, e->y);
}

// The next item after the highlight whose text begins (after its space) with the key.
void prod_letter(M68ProductionModule* m, uint16_t vk) {
  const M68MenuList& list = m->scene.list;
  for (int32_t i = 0; i < list.line_count; ++i) {
    const M68MenuLine& line = list.lines[i];
    // Looks only below the highlight and does not wrap, so pressing a letter again moves to the
    // next match, and after the last one the highlight stays.
    if (line.item <= m->state.highlight || line.length < 2) continue;
    char c = list.text[line.start + 1];
    // Letter keys carry the code of the capital letter, so the text is raised to match.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (static_cast<uint8_t>(c) == vk) {
      m->state.highlight = line.item;
      return;
    }
  }
}

}  // namespace

int32_t m68_production_init(M68Edition*, void* context, const EditionSource* source) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  if (module == nullptr) return 0;
  // Cleared before anything is made, so the release on the failure path can run with one canvas or
  // none.
  std::memset(module, 0, sizeof *module);
  module->scene.source = source;
  module->edition = m68_edition(m68_source_edition(source));
  if (module->edition == nullptr ||
      m68_canvas_create(module->edition, &module->scene.shown, kM68ScreenWidth, kM68ScreenHeight) == 0 ||
      m68_canvas_create(module->edition, &module->scene.backdrop, kM68ScreenWidth, kM68ScreenHeight) == 0) {
    m68_production_release(module);
    return 0;
  }
  m68_production_reset(module);
  return 1;
}

void m68_production_release(void* context) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  if (module == nullptr) return;
  m68_canvas_free(&module->scene.shown);
  m68_canvas_free(&module->scene.backdrop);
  std::memset(module, 0, sizeof *module);
}

void m68_production_reset(void* context) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  if (module == nullptr) return;
  // Forgets the dialog, the schedule and the held keys but keeps the canvases and the edition, so
  // the module stays usable.
  std::memset(&module->state, 0, sizeof module->state);
  prod_clear_schedule(module->state);
}

void m68_production_on_call(void* context, const CallEvent* e, M68Canvas* canvas) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  if (module == nullptr || e == nullptr || module->edition == nullptr) return;
  M68ProductionState& st = module->state;
  if (e->hook == kHookChooseCityProduction) {
    if (e->phase == 1) {
      // Only the outermost call sets up the menu; inner ones are just counted, and their exits are
      // counted back below.
      if (st.nesting++ != 0) return;
      st.nation = m68_game_reads.call_arg16(*e, 0);
      st.city = m68_game_reads.call_arg16(*e, 1);
      st.ready = 0;
      prod_clear_schedule(st);
      st.dialog = st.list_box = 0;
      // The list of values lies in the called function's stack frame, a fixed distance below its
      // arguments, so the pointer holds only while the call runs and is cleared when it returns.
      st.value_list = vm_far(vm_sel(e->args), vm_off(e->args) - 236u);
      // The screen is copied on entry, before the dialog's modal loop runs; without a copy the
      // menu is not built.
      st.have_backdrop = canvas != nullptr && canvas->pixels != nullptr ? 1 : 0;
      if (st.have_backdrop != 0) {
        m68_canvas_set_palette(&module->scene.backdrop, canvas->palette);
        m68_canvas_copy(&module->scene.backdrop, canvas, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
      }
    } else if (st.nesting == 1) {
      st.ready = st.have_backdrop = st.nesting = 0;
      st.value_list = 0;
      prod_clear_schedule(st);
      st.dialog = st.list_box = 0;
    } else if (st.nesting > 0) {
      --st.nesting;
    }
    return;
  }
  // Other modal loops share this hook. The return address picks the one run from the production
  // choice, and a nesting of 1 keeps out inner calls.
  if (e->hook != kHookRunModalDialogLoop || e->return_address != kProdRetLoop || st.nesting != 1) return;
  prod_clear_schedule(st);
  if (e->phase != 1) {
    st.ready = 0;
    return;
  }
  int32_t ok = 1;
  // The loop's first argument points at a record whose first word is the dialog's window handle.
  st.dialog = static_cast<int16_t>(m68_game_reads.read16(m68_game_reads.call_arg32(*e, 0), &ok));
  st.list_box = static_cast<int16_t>(m68_find_control(static_cast<uint16_t>(st.dialog), kProdListBoxId));
  // A failed read or build leaves ready at 0 and the menu hidden, so the game's own dialog remains
  // in use.
  st.ready = ok != 0 && st.have_backdrop != 0 ? m68_production_build(module) : 0;
}

void m68_production_on_message(void* context, const WindowEvent* event) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68ProductionState& st = module->state;
  const uint16_t dialog = static_cast<uint16_t>(st.dialog), list_box = static_cast<uint16_t>(st.list_box);
  // Handle 0 is excluded because dialog and list_box are 0 when there is none, and would otherwise
  // match.
  if (event->kind == kWinEvDestroyed && event->handle != 0 && (event->handle == dialog || event->handle == list_box)) {
    st.ready = 0;
    st.dialog = st.list_box = 0;
    prod_clear_schedule(st);
  } else if (event->kind == kWinEvListBox && list_box != 0 && event->handle == list_box) {
    // The poll compares this count to learn that the list box has reacted to the last event sent.
    ++st.notices;
  }
}

int32_t m68_production_build(M68ProductionModule* module) {
  if (module == nullptr) return 0;
  M68ProductionScene& sc = module->scene;
  M68ProductionState& st = module->state;
  // Keeps the city and nation within 128 and 8 before the city number is used to form an address.
  if (st.city > 127 || st.nation > 7 || st.value_list == 0 || st.list_box == 0) return 0;
  st.item_count = m68_game_reads.listbox_count(static_cast<uint16_t>(st.list_box));
  if (st.item_count < 1 || st.item_count > kM68ProductionItems) return 0;
  // The heading: the edition's question and the city's name.
  uint8_t rec[28];
  char raw[33] = {};
  // City records are 28 bytes long and byte 22 picks the 32-byte name. raw has a 33rd zero byte,
  // so a name that fills its field still ends.
  if (m68_game_reads.read_block(gg::g_cities.base() + 28 * st.city, rec, 28) != 28 ||
      m68_game_reads.read_block(gg::g_cityNames.base() + 32u * rec[22], raw, 32) != 32)
    return 0;
  char name[96];
  pres_text_to_ascii(raw, static_cast<int32_t>(strnlen(raw, 32)), name, sizeof name);
  uint32_t prefix = 0;
  const char* question = m68_source_program_string(sc.source, 16, 0, &prefix);
  if (question == nullptr || prefix >= sizeof sc.heading) return 0;
  sc.heading[0] = 0;
  if (!prod_append(sc.heading, sizeof sc.heading, question) || !prod_append(sc.heading, sizeof sc.heading, name) ||
      !prod_append(sc.heading, sizeof sc.heading, "?\n"))
    return 0;
  // Remembered so that shortening cuts the name and leaves the question whole.
  st.prefix_length = prefix;
  // The choices.
  st.unit_count = 0;
  for (int32_t i = 0; i < st.item_count; ++i) {
    int32_t ok = 1;
    // The values start one word into the list: choice 0 is at offset 2, choice 3 at offset 8.
    const FarPtr at = vm_far(vm_sel(st.value_list), vm_off(st.value_list) + 2u + 2u * static_cast<uint32_t>(i));
    const int16_t v = static_cast<int16_t>(m68_game_reads.read16(at, &ok));
    // 0 to 27 are units and negative values down to -45 improvements; others have no name in the
    // tables below.
    if (ok == 0 || v < -45 || v > 27) return 0;
    char game[256] = {};
    if (m68_game_reads.listbox_text(static_cast<uint16_t>(st.list_box), i, game, 255) < 0) return 0;
    if (v >= 0 && st.unit_count != i) return 0;  // a unit after an improvement
    if (v >= 0) ++st.unit_count;
    // Unit names are 34 bytes apart going up from 3752, improvement names 30 apart from 2328: unit
    // 2 is at 3820, value -3 at 2418.
    const char* edition_name = m68_source_program_string(sc.source, 113, v >= 0 ? 3752 + 34 * v : 2328 - 30 * v, nullptr);
    // The edition's name replaces the game's, but the part from " (" on is kept: "Name (40 turns)"
    // leaves " (40 turns)". An entry without it fails the build.
    const char* tail = std::strstr(game, " (");
    if (edition_name == nullptr || tail == nullptr || std::strlen(tail) >= 95) return 0;
    for (const char* c = tail; *c != 0; ++c)
      if (static_cast<uint8_t>(*c) < 32 || static_cast<uint8_t>(*c) > 126) return 0;
    char converted[96];
    pres_text_to_ascii(tail, static_cast<int32_t>(std::strlen(tail)), converted, sizeof converted);
    char* text = sc.items[i];
    text[0] = 0;
    // A star at the start of the game's entry is carried over in front of the new name.
    if ((game[0] == '*' && !prod_append(text, 192, "*")) || !prod_append(text, 192, edition_name) ||
        !prod_append(text, 192, converted))
      return 0;
    sc.values[i] = v;
  }
  // From 30 choices on, the menu opens on the units page; up to 29 fit on page 0 together.
  st.page = st.item_count >= 30 ? 1 : 0;
  return m68_production_layout(module, st.page);
}

int32_t m68_production_layout(M68ProductionModule* module, int32_t page) {
  if (module == nullptr) return 0;
  M68ProductionScene& sc = module->scene;
  M68ProductionState& st = module->state;
  // The count includes the heading: 19 choices still get font 1, 20 get font 2, and so does every
  // page other than 0.
  int32_t font = st.item_count + 1 > 20 || page != 0 ? 2 : 1, lines = 0;
  if (prod_lay(module, page, font, &lines) == 0) return 0;
  if (sc.list.width > kProdWidest && font == 1) {
    font = 2;
    if (prod_lay(module, page, font, &lines) == 0) return 0;
  }
  // Last resort when font 2 is still too wide. The shortened heading replaces the stored one, so
  // later pages use it too. If a choice and not the heading is the wide line, nothing changes and
  // the test below refuses the page.
  if (sc.list.width > kProdWidest) {
    if (prod_shorten_heading(module) == 0 || prod_lay(module, page, 2, &lines) == 0) return 0;
  }
  if (sc.list.item_count != lines || sc.list.width > kProdWidest) return 0;
  sc.list.height = static_cast<int16_t>(sc.list.height + 2);
  // The frame and the tiled ground are drawn by the update, so the list draws neither.
  sc.list.no_fill = sc.list.no_frame = 1;
  st.highlight = 0;
  return 1;
}

int32_t m68_production_visible(const M68ProductionModule* module) {
  if (module == nullptr) return 0;
  const M68ProductionState& st = module->state;
  W16WindowInfo info{};
  const uint16_t dialog = static_cast<uint16_t>(st.dialog);
  // The dialog must also be the active window, so a window opened over it hides the menu until it
  // closes.
  return st.ready != 0 && st.nesting == 1 && dialog != 0 && m68_game_reads.active_window() == dialog &&
                 prod_usable(dialog, &info)
             ? 1
             : 0;
}

int32_t m68_production_update(void* context, uint64_t) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  if (m68_production_visible(module) == 0) return 0;
  M68ProductionScene& sc = module->scene;
  M68MenuList& list = sc.list;
  m68_canvas_set_palette(&sc.shown, sc.backdrop.palette);
  // Each update starts from the clean backdrop, so an earlier highlight or page leaves no trace.
  m68_canvas_copy(&sc.shown, &sc.backdrop, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
  if (m68_map_capture_around(&sc.shown, &sc.backdrop, static_cast<uint16_t>(module->state.dialog), list.x, list.y,
                             list.width + 3, list.height + 3, 0) == 0)
    return 0;
  const M68Picture* tile = m68_source_picture(sc.source, "sp299.pix");
  const int32_t w = list.width, h = list.height;
  // The 32 by 16 tile is cut at the right and bottom edges: a width of 100 is covered by three
  // full tiles and one of 4 pixels.
  for (int32_t j = 0; j < h; j += 16)
    for (int32_t i = 0; i < w; i += 32)
      m68_canvas_blit_picture(&sc.shown, tile, 288, 120, static_cast<int16_t>(w - i < 32 ? w - i : 32),
                              static_cast<int16_t>(h - j < 16 ? h - j : 16), static_cast<int16_t>(list.x + 1 + i),
                              static_cast<int16_t>(list.y + 1 + j), 0);
  m68_framed_box(&sc.shown, list.x, list.y, static_cast<int16_t>(w), static_cast<int16_t>(h), 0);
  // The mark is optional; without it the menu is drawn all the same.
  if (const char* mark = m68_source_program_string(sc.source, 39, 150, nullptr)) {
    const M68Font* font = m68_source_font(sc.source, 2);
    m68_canvas_draw_text(&sc.shown, font, static_cast<int16_t>(list.x + w - 74), static_cast<int16_t>(list.y + h - 4),
                         mark, static_cast<int32_t>(std::strlen(mark)), 10, 0, 0);
  }
  // Drawn last, because the tiles would cover the text.
  m68_title_draw(&sc.shown, &list, module->state.highlight);
  return 1;
}

void m68_production_schedule(M68ProductionModule* module, int32_t action, int32_t delayed) {
  if (module == nullptr) return;
  M68ProductionState& st = module->state;
  const uint64_t now = prod_now(module);
  // The highlight may stand on the page line, which has no choice behind it.
  const bool more = st.highlight >= 0 && st.highlight < 32 && module->scene.line_items[st.highlight] == -1;
  st.target = st.highlight >= 0 && st.highlight < 32 ? module->scene.line_items[st.highlight] : 0;
  st.action = action;
  st.stage = 0;
  // On the page line every action but cancelling turns the page. Page 1 leads to 2, a later page
  // to the next while improvements remain after it, and the last one back to 1.
  if (more && action != 102) {
    int32_t next = 1;
    if (st.page == 1) {
      next = 2;
    } else if (st.unit_count + kM68ProductionPage * (st.page - 1) < st.item_count) {
      next = st.page + 1;
    }
    st.action = kProdPageAction + next;
  }
  st.not_before = delayed != 0 ? now + kProdDelayUs : now;
  st.deadline = now + kProdTimeoutUs;
  // A page turn names no choice, but target must not be negative or the poll would take it as
  // nothing scheduled.
  if (more) st.target = 0;
}

int32_t m68_production_wants_input(const void* context, const InputEvent* e) {
  const M68ProductionModule* module = static_cast<const M68ProductionModule*>(context);
  return module != nullptr ? m68_held_input(module->state.key_held, module->state.buttons_held, e) : 0;
}

int32_t m68_production_input(void* context, const InputEvent* e, InputEvent* out, int32_t capacity) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  (void)out;
  (void)capacity;
  // Answers 0 events in every case: input here only changes the state, and what the game receives
  // comes from the poll.
  if (module == nullptr || e == nullptr || module->edition == nullptr) return 0;
  M68ProductionState& st = module->state;
  // Releases are handled before the test for a visible menu, so a key or button let go after the
  // menu has closed does not stay marked as held.
  switch (e->kind) {
    case kInputKeyUp:
      st.key_held[e->vk & 0xFF] = 0;
      return 0;
    case kInputRightUp:
      st.buttons_held &= ~2u;
      return 0;
    case kInputLeftUp: {
      st.buttons_held &= ~1u;
      const int32_t item = prod_item_at(module, e);
      // The press must have begun on an item, but the release may be on another, so dragging to a
      // choice works. A pending action blocks a second one.
      if (prod_shown(module, e) && prod_own_kind(module) && e->character != 1 && st.pressed_line >= 0 && item >= 0 &&
          st.target < 0) {
        st.highlight = item;
        m68_production_schedule(module, 101, 1);
      }
      st.pressed_line = -1;
      return 0;
    }
    default:
      break;
  }
  // While an action is pending, new presses and moves are ignored, so the highlight cannot drift
  // from the choice being carried out.
  if (!prod_shown(module, e) || st.target >= 0) return 0;
  const int32_t item = prod_item_at(module, e);
  switch (e->kind) {
    case kInputLeftDown:
      st.buttons_held |= 1u;
      st.pressed_line = item;
      if (item >= 0) st.highlight = item;
      return 0;
    case kInputRightDown:
      st.buttons_held |= 2u;
      m68_production_schedule(module, 103, 1);
      return 0;
    case kInputMouseMove:
      if ((st.buttons_held & 1u) != 0 && item >= 0) st.highlight = item;
      return 0;
    case kInputKeyDown:
      break;
    default:
      return 0;
  }
  uint8_t& held = st.key_held[e->vk & 0xFF];
  // Repeats of a key held down are dropped; it counts again only after its release.
  if (held != 0) return 0;
  held = 1;
  switch (e->vk) {
    case 13:
    // Enter and Space choose as a left click does; F1 below matches the right button.
    case 32:
      m68_production_schedule(module, 101, 1);
      return 0;
    case 112:
      m68_production_schedule(module, 103, 1);
      return 0;
    // Escape cancels at once, without the 0.4 second wait. It fills the schedule itself so that it
    // cancels on the page line too; target then only marks an action as pending.
    case 27: {
      const uint64_t now = prod_now(module);
      const int16_t line = st.highlight >= 0 && st.highlight < 32 ? module->scene.line_items[st.highlight] : -1;
      st.target = line >= 0 ? line : 0;
      st.action = 102;
      st.stage = 0;
      st.not_before = now;
      st.deadline = now + kProdTimeoutUs;
      return 0;
    }
    case 38:
      if (st.highlight > 0) --st.highlight;
      return 0;
    case 40:
      // Stops at the last item, which may be the page line, and does not wrap to the top.
      if (st.highlight + 1 < module->scene.list.item_count) ++st.highlight;
      return 0;
    default:
      prod_letter(module, e->vk);
      return 0;
  }
}

int32_t m68_production_click_control(uint16_t control, int32_t is_list_box, InputEvent* out, int32_t capacity) {
  W16WindowInfo info{};
  W16Region region{};
  // A control that is hidden, disabled or wholly covered gives no click; three events must fit.
  if (out == nullptr || capacity < 3 || !prod_usable(control, &info) ||
      m68_game_reads.client_region(control, &region) == 0 || region.count < 1)
    return 0;
  // The bounding box of the visible parts, whose middle is the point clicked.
  W16Rect box = region.rects[0];
  for (int32_t i = 1; i < region.count; ++i) {
    const W16Rect& r = region.rects[i];
    if (r.left < box.left) box.left = r.left;
    if (r.top < box.top) box.top = r.top;
    if (r.right > box.right) box.right = r.right;
    if (r.bottom > box.bottom) box.bottom = r.bottom;
  }
  if (box.right <= box.left || box.bottom <= box.top) return 0;
  int32_t x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
  if (is_list_box != 0) {
    // The list box is clicked in its top left corner, on its first visible row, and only if that
    // point lies within the visible box.
    x = info.client_rect.left + 2, y = info.client_rect.top + 1;
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return 0;
  }
  return m68_make_click(static_cast<int16_t>(x), static_cast<int16_t>(y), out);
}

int32_t m68_production_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68ProductionModule* module = static_cast<M68ProductionModule*>(context);
  if (module == nullptr || out == nullptr || module->edition == nullptr) return 0;
  M68ProductionState& st = module->state;
  if (st.target < 0) return 0;
  const uint64_t now = prod_now(module);
  // An action ends without effect when the menu goes away, another scene or edition takes over, or
  // the deadline passes, so it cannot reach a later dialog.
  if (m68_production_visible(module) == 0 || m68_screen_host.current_scene(module->edition) != kM68SceneProduction ||
      !prod_own_kind(module) || now >= st.deadline) {
    st.target = -1;
    return 0;
  }
  if (now < st.not_before) return 0;
  const uint16_t dialog = static_cast<uint16_t>(st.dialog), list_box = static_cast<uint16_t>(st.list_box);
  // Turning a page concerns this menu alone and sends the game nothing. If the new page cannot be
  // laid out, ready falls to 0 and the menu disappears.
  if (st.action >= kProdPageAction) {
    st.page = st.action - kProdPageAction;
    st.ready = m68_production_layout(module, st.page);
    st.target = -1;
    return 0;
  }
  // Cancelling needs no selection, so the button is clicked directly.
  if (st.action == 102) {
    st.target = -1;
    return m68_production_click_control(m68_find_control(dialog, 102), 0, out, capacity);
  }
  // Arrow keys need the focus on the list box. If it is elsewhere, a click fetches it and stage 2
  // waits for the list box to react; if it is already there, stage 1 goes straight on.
  if (st.stage == 0) {
    if (m68_game_reads.focus_window() != list_box) {
      const int32_t n = m68_production_click_control(list_box, 1, out, capacity);
      if (n != 0) {
        st.stage = 2;
        st.notices_seen = st.notices;
        return n;
      }
    }
    st.stage = 1;
  }
  if (m68_game_reads.focus_window() != list_box) return 0;
  // Until a new notice arrives the list box may not have handled the last event, and its selection
  // would still be the old one.
  if (st.stage == 2 && st.notices == st.notices_seen) return 0;
  const int32_t selection = m68_game_reads.listbox_selection(list_box);
  // One arrow at a time, each waiting for its notice: from selection 3 to target 5 takes two Down
  // keys over separate polls.
  if (selection != st.target) {
    if (capacity < 2) return 0;
    st.stage = 2;
    st.notices_seen = st.notices;
    return st.target < selection ? prod_arrow(out, 38, 0x148) : prod_arrow(out, 40, 0x150);
  }
  // Cleared before the click, so the button is pressed once even though polling goes on.
  st.target = -1;
  return m68_production_click_control(m68_find_control(dialog, static_cast<uint16_t>(st.action)), 0, out, capacity);
}

// ---- the production menu's screen, scene 9
M68Canvas* m68_production_canvas(void* context) {
  M68ProductionModule* m = static_cast<M68ProductionModule*>(context);
  return m != nullptr ? &m->scene.shown : nullptr;
}

// Brought up by the game's ChooseCityProduction.
constexpr M68Screen kM68ProductionScreen = {
    .name = "production menu",
    .state_size = sizeof(M68ProductionModule),
    .init = m68_production_init,
    .release = m68_production_release,
    .reset = m68_production_reset,
    .update = m68_production_update,
    .canvas = m68_production_canvas,
    .on_message = m68_production_on_message,
    .on_call = m68_production_on_call,
    .wants_input = m68_production_wants_input,
    .input = m68_production_input,
    .idle_input = m68_production_poll_input,
};
