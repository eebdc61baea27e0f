// The reports the module draws itself from the game's memory: the end-of-game rating, the power
// graph's lines, the history replay's map, territories and lines, and the world map.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_graph.h"
#include "dos/reports/dos_report.h"
#include "game/game_globals.h"
#include "present/probe_tables.h"

namespace {

constexpr uint32_t kHistRatingDialog = 0x1080077C, kHistReplayDialog = 0x118001D9, kHistReplayPoll = 0x11800DCD,
                   kHistTerritoryCopy = 0x11801361;

// The colour routines the readers take carry no context: the engine whose report reads is held
// here for the length of one read (main thread only).
DosEngine* hist_engine = nullptr;

// Clears the pointer on every way out of a read, early returns included. Scopes must not be
// nested: the inner one would leave null behind, not the outer engine.
struct HistScope {
  explicit HistScope(DosEngine* e) { hist_engine = e; }
  ~HistScope() { hist_engine = nullptr; }
};

// The report's nation colour (15 outside 0-7); the world map maps the PC-98 one once more.
uint32_t hist_graph_colour(uint32_t n) {
  // Without an open scope every nation would come out as colour 15.
  DosEngine* e = hist_engine;
  if (e == nullptr || n > 7) return 15;
  return static_cast<uint32_t>(dos_report_nation_colour(e, static_cast<int32_t>(n)) & 0xFF);
}

uint32_t hist_world_colour(uint32_t n) {
  DosEngine* e = hist_engine;
  const uint32_t colour = hist_graph_colour(n);
  // The mask keeps the index inside the sixteen-entry table. Nations outside 0-7 keep colour 15
  // unmapped.
  return e != nullptr && n <= 7 && dos_front_screen(e)->double_size ? kDosReportPc98Colours[colour & 15] : colour;
}

bool hist_shown(const DosEngine* e, uint16_t screen) {
  const DosReportState& s = e->report.state;
  return s.kind != nullptr && s.kind->screen == screen && s.shown;
}

void hist_rating(DosEngine* e) {
  DosReportState& s = e->report.state;
  // A negative rank means there is no rating to show, so the report is not even opened.
  if (s.rating_rank < 0) return;
  dos_report_open_plain(e);
  if (!s.shown) return;
  DosScreen* front = dos_front_screen(e);
  DosPort* port = dos_screen_port(front, 0);
  // The counter is taken before the port is tested, so it moves on once for each rating shown,
  // drawn or not. It seeds the random numbers used for the page.
  const uint32_t border = dos_named_counter_next(e, "border");
  if (port == nullptr) return;
  if (!front->double_size) dos_report_load_government(e);
  DosRatingTexts& texts = e->report.rating_texts;
  std::memset(&texts, 0, sizeof texts);
  // A text that does not read stays empty; the page is drawn all the same.
  dos_rating_read_texts(&texts, e->report.readers.read);
  uint32_t random = 0;
  dos_seed_random(e, &random, "border", static_cast<int32_t>(border));
  // The score goes before the rating here, the reverse of their order in the state.
  dos_rating_draw(e, dos_back_screen(e), port, &random, &texts, s.rating_rank, s.rating_score, s.rating);
  dos_mark_screen_dirty(e);
  dos_report_step(e, "report_rating", "O3:065D", s.rating_rank);
}

void hist_graph(DosEngine* e) {
  const DosReportState& s = e->report.state;
  if (!hist_shown(e, 122) || s.port_bitmap == 0) return;
  DosBitmapEntry* entry = dos_bitmap_find(e, kDosBitmapKindBitmap, s.port_bitmap, 0);
  // A handle alone does not prove ownership. The entry must carry the address of this module's
  // port marker, or nothing is drawn into it.
  if (entry == nullptr || dos_bitmap_data(e, entry) != &e->report.port_marker) return;
  const HistScope scope(e);
  if (!dos_read_power_graph(&e->report.graph, e->report.readers.read, hist_graph_colour)) return;
  DosPort port{};
  dos_bitmap_port(&port, entry);
  const int32_t segments = dos_graph_draw_lines(e, &e->report.graph, &port);
  dos_report_step(e, "report_graph", "O12:0733", segments);
}

// Decodes the event at the position and notes where the following one starts. The 16-bit result is
// read as signed, so 0xFFFF becomes -1, which also sets the position to -1 and stops the stepping.
// The territory flag is reset so that the new event can be drawn.
void hist_decode(DosEngine* e) {
  DosReportState& s = e->report.state;
  const uint16_t next =
      dos_report_replay_event(e->report.log, s.log_length, s.position < 0 ? 0 : s.position, &s.event);
  s.cursor = static_cast<int16_t>(next);
  if (s.cursor < 0) s.position = -1;
  s.territory_drawn = 0;
}

// Two probes call this for the same event, and the flag lets only the first one draw. Only event
// types 1 and 9 change the map here.
void hist_territory(DosEngine* e) {
  DosReportState& s = e->report.state;
  DosPort* page = dos_screen_port(dos_front_screen(e), 0);
  if (s.position < 0 || s.territory_drawn || !s.replay_drawn || (s.event.type != 1 && s.event.type != 9) ||
      page == nullptr)
    return;
  // Set before the cities are read, so a failed read is not tried again for this event.
  s.territory_drawn = 1;
  if (!dos_report_replay_read_cities(&e->report.replay_cities, e->report.readers.read)) return;
  uint8_t colours[8];
  {
    const HistScope scope(e);
    // All eight colours are looked up in advance, so the drawing below does not need the scope.
    for (uint32_t n = 0; n < 8; ++n) colours[n] = static_cast<uint8_t>(hist_graph_colour(n));
  }
  dos_report_replay_draw_territory(e, &e->report.replay_map, &e->report.replay_cities, colours, s.event.args[2],
                                   s.event.args[3], page);
  dos_mark_screen_dirty(e);
}

void hist_replay_dialog(DosEngine* e) {
  DosReportState& s = e->report.state;
  int16_t mode = 0;
  const bool read = dos_core_read_word(e->report.readers.read, gg::g_replayMode.base(), &mode) != 0;
  // Mode 4 keeps the report unshown, and mode 3 puts off its opening until the replay starts to
  // play. Any other mode, or one that cannot be read, opens it at once.
  if (read && !s.shown && (mode == 4 || mode == 3)) {
    if (mode == 4)
      s.quiet = 1;
    else
      s.deferred = 1;
    s.open_pending = 1;
    dos_report_step(e, mode == 4 ? "report_quiet" : "report_defer", s.kind->mark, s.kind->screen);
    return;
  }
  dos_report_open_plain(e);
}

void hist_play(DosEngine* e) {
  DosReportState& s = e->report.state;
  // A deferred report opens here. A quiet one is still not shown and leaves at the test below.
  if (s.deferred && !s.shown) {
    s.deferred = 0;
    dos_report_open_plain(e);
    s.open_pending = 0;
  }
  if (!s.shown) return;
  int16_t length = 0;
  if (!dos_core_read_word(e->report.readers.read, gg::g_replayLogLength.base(), &length) || length < 0) length = 0;
  // A length of 5000 is cut to 4160, the size of the buffer. A failed read of the length or the
  // log makes it 0, so old log bytes are never decoded; the map is drawn even then.
  if (length > kDosReportLogBytes) length = kDosReportLogBytes;
  if (length != 0 && !dos_read_whole(e->report.readers.read, gg::g_replayLog.base(), e->report.log,
                                     static_cast<uint32_t>(length)))
    length = 0;
  s.log_length = length;
  s.position = 0;
  hist_decode(e);
  DosPort* page = dos_screen_port(dos_front_screen(e), 0);
  if (page == nullptr || !dos_report_replay_read_map(&e->report.replay_map, e->report.readers.read)) return;
  DosPort copy = *page;
  const int32_t land = dos_report_replay_draw_map(e, &e->report.replay_map, &copy);
  // Set only after the map is on the page. Lines and territories test it, so they are never drawn
  // without a map under them.
  s.replay_drawn = 1;
  dos_mark_screen_dirty(e);
  dos_report_step(e, "report_replay", "O9:0113", land);
}

void hist_line(DosEngine* e) {
  const DosReportState& s = e->report.state;
  if (!s.shown || !s.replay_drawn) return;
  int16_t nation = 0, human = 0;
  DosPort* page = dos_screen_port(dos_front_screen(e), 0);
  if (!dos_core_read_word(e->report.readers.read, gg::g_replayEventQor.base(), &nation) ||
      !dos_core_read_word(e->report.readers.read, gg::g_humanPlayer.base(), &human) || page == nullptr)
    return;
  char text[256]{};
  // Reads byte by byte up to a zero or a failed read. At most 255 characters are stored, so the
  // last byte of the zeroed buffer always ends the text.
  for (uint32_t i = 0; i < 255; ++i) {
    uint8_t c = 0;
    if (e->report.readers.read(gg::g_messageText.base() + i, &c, 1) != 1 || c == 0) break;
    text[i] = static_cast<char>(c);
  }
  // The font is set on a copy, which leaves the screen's own port unchanged.
  DosPort copy = *page;
  copy.font = 1;
  dos_report_replay_line(e, &copy, text, nation == human ? 1 : 0);
  dos_mark_screen_dirty(e);
}

}  // namespace

// Sorts the probes by the open report first and by the hook second. Hooks such as the dialog
// opening serve several reports, so the return address is tested as well.
void dos_report_history(DosEngine* e, const CallEvent* ev) {
  DosReportState& s = e->report.state;
  if (s.kind == nullptr || ev->phase != 1) return;
  switch (s.kind->screen) {
    case 120:
      if (ev->hook == kHookGR_DialogOpen && ev->return_address == kHistRatingDialog) hist_rating(e);
      return;
    case 122:
      if (ev->hook == kHookCloseReportScreen) hist_graph(e);
      return;
    case 103: break;
    default: return;
  }
  switch (ev->hook) {
    case kHookGR_DialogOpen:
      if (ev->return_address == kHistReplayDialog) hist_replay_dialog(e);
      return;
    case kHookPlayReplay: hist_play(e); return;
    case kHookPollMouseClick:
      if (ev->return_address == kHistReplayPoll && s.shown && s.position >= 0) {
        // The order matters: the current event's territory is drawn before the position moves on.
        // With position 0 and cursor 6, the event at 0 is drawn first, then the one at 6 is
        // decoded. Decoding first would lose the territory of the event at 0.
        hist_territory(e);
        s.position = s.cursor;
        hist_decode(e);
      }
      return;
    case kHookCopyPortToWindow:
      if (ev->return_address == kHistTerritoryCopy && s.shown) hist_territory(e);
      return;
    case kHookShowReplayLine: hist_line(e); return;
    default: return;
  }
}

void dos_report_world(DosEngine* e, uint64_t) {
  const DosReportState& s = e->report.state;
  DosScreen* front = dos_front_screen(e);
  DosBitmapEntry* w = dos_bitmap_find(e, kDosBitmapKindWindow, s.window, 0);
  DosPort* swatches = dos_screen_port(dos_back_screen(e), 2);
  {
    // The colour routine runs during the read, so the scope has to cover it and can end right
    // after.
    const HistScope scope(e);
    if (!dos_read_world_map(&e->report.world, e->report.readers.read, hist_world_colour)) return;
  }
  int32_t squares = 0;
  if (w != nullptr && dos_bitmap_data(e, w) == &e->report.window_marker) {
    DosPort port{};
    dos_bitmap_port(&port, w);
    // The doubled drawing needs both a double-size front screen and a port of scale 2. In every
    // other case the normal one is used, with the swatches from page 2 of the back screen.
    squares = front->double_size && port.scale == 2 ? dos_world_map_draw2x(e, &e->report.world, &port)
                                                    : dos_world_map_draw(e, &e->report.world, swatches, &port);
    if (s.shown) {
      const DosSurface* surface = w->surface;
      const int32_t scale = dos_surface_scale(surface);
      DosSurface* shown = &front->pages[0];
      // The copied size is given in unscaled units: a surface 640 wide at scale 2 is copied as
      // 320. When the report is not shown, the map stays in the window only.
      dos_surface_copy_rect(shown, 0, 0, surface, 0, 0, surface->width / scale, surface->height / scale);
      dos_surface_dirty(shown, 0, 0, shown->width, shown->height);
      dos_mark_screen_dirty(e);
    }
  } else {
    // With no window of the module's own, the map is drawn straight onto the front page and needs
    // no copy.
    DosPort* page = dos_screen_port(front, 0);
    if (page == nullptr) return;
    squares = front->double_size && page->scale == 2 ? dos_world_map_draw2x(e, &e->report.world, page)
                                                     : dos_world_map_draw(e, &e->report.world, swatches, page);
    dos_mark_screen_dirty(e);
  }
  dos_report_step(e, "report_world", "O12:0000", squares);
}
