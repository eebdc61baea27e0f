// The report module: which report kind the game runs, when its window shows and ends, the provider
// "report" that claims the report window and port and mirrors their drawing onto the front screen,
// and the advisors' picture band.
#include "dos/reports/dos_report.h"

#include <cstring>
#include <iterator>

#include "dos/core/dos_corewatch.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_leader.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/reports/dos_graph.h"
#include "dos/reports/dos_report_text.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_picture.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/core_read.h"
#include "present/probe_tables.h"

// Follows the game's calls and window messages and keeps one report record in the engine, which
// the drawing callbacks consult. A hook found in this table makes its row the active kind; the
// open call then shows the screen, the dialog message supplies the window handle and the port call
// the bitmap handle. With those known, the provider claims both bitmaps and paints or drops what
// is drawn into them. The kind ends when its hook returns, its window goes or another kind starts,
// except that the replay kind outlives its window. A row's last value is a fixed background
// colour, or -1 to take the call's.
const DosReportKind kDosReportKindTable[kDosReportKinds] = {
    {67, kHookShowCityStatus, 0, "O14:186F", -1},
    {68, kHookShowMilitaryReport, 0, "O14:03AD", -1},
    {69, kHookShowIntelligenceAdvisor, 0, "O14:0D43", 1},
    {70, kHookShowAttitudeAdvisor, 0, "O14:15F4", -1},
    {71, kHookShowTradeReport, 0, "O14:07F1", -1},
    {72, kHookShowScienceReport, 0, "O14:014B", -1},
    {73, kHookShowWondersOfTheWorld, 0, "O12:080D", 3},
    {74, kHookShowTopFiveCities, 0, "O3:09AC", 3},
    {75, kHookShowQorvaniaScore, 1, "O20:0CA9", 3},
    {76, kHookShowWorldMap, 0, "O12:0000", 0},
    {77, kHookShowDemographicsReport, 0, "O12:0D6D", 1},
    {123, kHookShowHistorianReport, 0, "O12:09E2", 3},
    {122, kHookShowPowerGraph, 0, "O12:0573", 8},
    {103, kHookRunReplayMenu, 0, "O9:0000", 0},
    {120, kHookShowQorvaniaRatingRanking, 0, "O3:065D", 15},
    {114, kHookShowConquerorEnding, 1, "O9:0DDE", 0},
};

// Indexed by the colour the game passes when screen 72 opens on a double front, so only values
// below 16 may be looked up; colour 1 becomes 10.
const uint8_t kDosReportPc98Colours[16] = {0, 10, 8, 14, 4, 10, 3, 2, 1, 9, 6, 6, 4, 7, 5, 13};

namespace {

constexpr uint16_t kRepTemplate = 148;
// The standard raster operation for a plain source copy, the only one rep_blit carries out itself.
constexpr uint32_t kRepSrcCopy = 0xCC0020;
constexpr uint32_t kRepHumanPlayer = gg::g_humanPlayer.base();
constexpr uint32_t kRepGovernment = gg::g_government.base();
// A nation's second known-advances word, whose bit 4 is the era the advisors dress for.
constexpr uint32_t kRepKnownAdvances2 = gg::g_qorKnownAdvances.base() + 2;
constexpr uint32_t kRepWonderCities = gg::g_wonderCities.base();
constexpr uint32_t kRepDifficulty = gg::g_difficultyLevel.base();
// Return addresses that tell a report's own dialog and port opens from other uses of the same two
// hooks.
constexpr uint32_t kRepDialogSites[] = {0x10180058, 0x11880036, 0x1080077C, 0x118001D9, 0x1180154B};
constexpr uint32_t kRepPortSites[] = {0x1018010D, 0x118800C6, 0x1180024C, 0x1180159B};

uint32_t rep_default_read(uint32_t address, void* buffer, uint32_t count) {
  return core_read_block(address, buffer, count);
}
int32_t rep_default_font(DosEngine* e, uint32_t call_site) {
  int16_t font = 0;
  return dos_core_dialog_of(e, call_site, &font);
}
// The default picture and table readers answer null or 0 until the data files are usable, so
// callers have to cope with a null picture.
const DosPicture* rep_default_picture(int32_t n) { return (dos_data_status() == kDosUsable) ? dos_data_picture(n) : nullptr; }
uint16_t rep_default_word(int32_t table, uint32_t row) {
  return (dos_data_status() == kDosUsable) ? dos_data_table_word(table, row) : 0;
}
uint8_t rep_default_byte(int32_t table, uint32_t offset) {
  return (dos_data_status() == kDosUsable) ? dos_data_table_byte(table, offset) : 0;
}

// A game word, low byte first; false on a short read.
bool rep_read_word(DosEngine* e, uint32_t address, int16_t* out) {
  uint8_t b[2]{};
  // On a short read the output keeps its old value, so callers preset it. The result is signed:
  // bytes FF FF give -1, which the wonder check in dos_report_open relies on.
  if (e->report.readers.read(address, b, 2) != 2) return false;
  *out = static_cast<int16_t>(b[0] | b[1] << 8);
  return true;
}

// Offsets stay within the address's segment.
uint32_t rep_at(uint32_t base, uint32_t offset) { return (base & 0xFFFF0000u) | ((base + offset) & 0xFFFFu); }

// Arguments are consecutive 16-bit words, so word n lies 2n bytes in. A failed read gives 0, which
// looks the same as a real zero.
uint16_t rep_arg_word(DosEngine* e, const CallEvent* ev, uint32_t n) {
  int16_t v = 0;
  return rep_read_word(e, rep_at(ev->args, 2u * n), &v) ? static_cast<uint16_t>(v) : 0;
}

bool rep_site_in(uint32_t site, const uint32_t* sites, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (sites[i] == site) return true;
  return false;
}

void rep_clear(DosReportState* s) {
  // Zero means "none" for the handles and the kind pointer. The two fields set afterwards need -1,
  // because 0 is a real value for both: a saved inactive flag and the lowest rank.
  std::memset(s, 0, sizeof *s);
  s->saved_97 = -1;
  s->rating_rank = -1;
}

// The kind pointer alone decides whether a report is active; the other state fields count only
// while it is set.
bool rep_active(const DosEngine* e) { return e->report.state.kind != nullptr; }
uint16_t rep_screen(const DosEngine* e) { return rep_active(e) ? e->report.state.kind->screen : 0; }

// The rectangle is in unscaled DOS coordinates, while the dirty area is in surface pixels: at
// scale 2 an x1 of 320 marks up to 640. Nothing is copied before the report is shown, or when the
// surface is already the front page.
void rep_front_copy(DosEngine* e, DosSurface* surface, const Rect& r) {
  DosScreen* front = dos_front_screen(e);
  if (!e->report.state.shown || front == nullptr || surface == &front->pages[0]) return;
  dos_surface_copy_rect(&front->pages[0], r.x0, r.y0, surface, r.x0, r.y0, r.x1, r.y1);
  dos_surface_dirty(&front->pages[0], r.x0 * front->pages[0].scale, r.y0 * front->pages[0].scale,
                    r.x1 * front->pages[0].scale, r.y1 * front->pages[0].scale);
  dos_mark_screen_dirty(e);
}

// The open's shared steps: the front screen takes the map's palette and the background, and the
// report's screens are marked as replaced.
void rep_show(DosEngine* e, uint64_t time) {
  DosReportState* s = &e->report.state;
  DosScreen* front = dos_front_screen(e);
  DosScreen* back = dos_back_screen(e);
  // The running return fade is given up before the back palette is copied, so the front screen
  // takes the palette as that call leaves it.
  dos_return_fade_abandon(e, &back->palette, time);
  dos_palette_copy_range(e, &front->palette, &back->palette, 0, 255);
  DosPort* page = dos_screen_port(front, 0);
  if (page != nullptr) dos_fill_rect(e, page, 0, 0, 320, 200, s->colour);
  // Must be read before 25 is switched on below; dos_report_end puts this value back.
  s->saved_25 = static_cast<uint8_t>(dos_replica_active(e, 25));
  s->shown = 1;
  dos_set_replica_active(e, s->kind->screen, 1);
  dos_set_replica_active(e, 98, 1);
  dos_set_replica_active(e, 25, 1);
  dos_mark_screen_dirty(e);
  dos_report_step(e, "report", s->kind->mark, s->kind->screen);
}

void rep_choose_kind(DosEngine* e, const DosReportKind* row, const CallEvent* ev) {
  // A report still active is ended first, while its kind and saved flags are intact, so its
  // replica flags are restored before the new row overwrites them.
  if (rep_active(e)) dos_report_end(e, ev->virtual_us);
  DosReportState* s = &e->report.state;
  s->fade = row->fade;
  s->rating_rank = -1;
  s->kind = row;
  s->saved_97 = -1;
  // The rating page needs its numbers at the call itself: word 1 is the score and word 0 the
  // fallback passed to dos_rating_rank. The difficulty stays 0 if it cannot be read.
  if (row->screen == 120) {
    int16_t difficulty = 0;
    rep_read_word(e, kRepDifficulty, &difficulty);
    const int16_t score = static_cast<int16_t>(rep_arg_word(e, ev, 1));
    const int16_t fallback = static_cast<int16_t>(rep_arg_word(e, ev, 0));
    s->rating_rank = static_cast<int16_t>(dos_rating_rank(fallback, score, difficulty, &s->rating));
    s->rating_score = score;
  }
}

void rep_call_entry(DosEngine* e, const CallEvent* ev) {
  DosReportState* s = &e->report.state;
  // A hook from the kind table only starts its report. The government pictures and the hall of
  // fame palette below are handled even without an active report; everything after the active
  // check needs one.
  if (const DosReportKind* row = dos_report_kind_of(ev->hook)) {
    rep_choose_kind(e, row, ev);
    return;
  }
  if (ev->hook == kHookOpenReportScreenWithHeader || ev->hook == kHookOpenBlankReportScreen) dos_report_load_government(e);
  if (ev->hook == kHookInsertHallOfFameEntry) {
    DosScreen* back = dos_back_screen(e);
    dos_return_fade_abandon(e, &back->palette, ev->virtual_us);
    dos_palette_copy_range(e, &dos_front_screen(e)->palette, &back->palette, 0, 255);
  }
  if (!rep_active(e)) return;
  // A nonzero answer means the call was fully dealt with there, so the switch and the history and
  // conquest steps are skipped.
  if (dos_report_rows_call(e, ev)) return;
  switch (ev->hook) {
    case kHookOpenReportScreenWithHeader:
    case kHookOpenBlankReportScreen: dos_report_open(e, ev); return;
    case kHookCloseReportScreen: s->awaiting_click = 0; break;
    case kHookDrawCasualtyReport:
      if (s->kind->screen == 68 && s->shown) s->colour = 4;
      break;
    case kHookGR_PortOpen:
      // The far pointer to the port is taken on entry, from the call's arguments; the bitmap
      // handle inside the port is read only when the call returns.
      if (rep_site_in(ev->return_address, kRepPortSites, std::size(kRepPortSites)))
        s->port_pointer = dos_report_arg_far(e, ev, 0);
      return;
    case kHookPollMouseClick:
      // Only this one polling call counts as the report waiting for its click, and not while a
      // nested window is open. From here dos_report_busy answers 0 and dos_report_closing answers
      // 1.
      if (ev->return_address == 0x10181646 && s->shown && !s->nested && !s->awaiting_click) s->awaiting_click = 1;
      break;
    case kHookAnimatePaletteFromGrPort:
      // While portrait is nonzero, rep_draw and rep_blit drop everything aimed at the port bitmap.
      if (ev->return_address == 0x10182519 && s->shown) s->portrait = 1;
      break;
    default: break;
  }
  dos_report_history(e, ev);
  dos_report_conquest_call(e, ev);
}

void rep_call_exit(DosEngine* e, const CallEvent* ev) {
  DosReportState* s = &e->report.state;
  if (!rep_active(e)) return;
  if (dos_report_rows_call(e, ev)) return;
  switch (ev->hook) {
    case kHookGR_DialogOpen:
      // Closes the interval in which a created dialog may be taken as the report's window; dialogs
      // opened later leave the handle alone.
      if (rep_site_in(ev->return_address, kRepDialogSites, std::size(kRepDialogSites))) s->open_pending = 0;
      return;
    case kHookGR_PortOpen:
      if (rep_site_in(ev->return_address, kRepPortSites, std::size(kRepPortSites))) {
        if (s->port_pointer != 0) {
          int16_t handle = 0;
          // The bitmap handle is the word 26 bytes into the port. rep_at keeps the sum in the
          // segment: 0x1234FFF0 plus 26 gives 0x1234000A. An unreadable handle becomes 0, which
          // rep_claim never matches.
          s->port_bitmap = rep_read_word(e, rep_at(s->port_pointer, 26), &handle) ? static_cast<uint16_t>(handle) : 0;
        }
        if (ev->return_address == 0x118800C6 && s->kind->screen == 76 && s->shown) dos_report_world(e, ev->virtual_us);
        return;
      }
      break;
    default: break;
  }
  // The return of the hook that started the kind ends the report, even if no window was ever
  // created or its destruction was not seen.
  if (ev->hook == s->kind->hook) dos_report_end(e, ev->virtual_us);
}

// The replay's window went: the replay menu may open another, so the kind stays.
void rep_replay_window_lost(DosEngine* e) {
  DosReportState* s = &e->report.state;
  // Kept aside because rep_clear wipes the kind; it is put back below with the table's own fade,
  // so the next open finds an active report.
  const DosReportKind* kind = s->kind;
  if (s->shown) {
    dos_set_replica_active(e, 103, 0);
    dos_set_replica_active(e, 98, 0);
    dos_set_replica_active(e, 25, s->saved_25);
    dos_request_return_fade(e, s->fade);
    dos_report_step(e, "report_end", "O9:0877", s->fade);
  }
  rep_clear(s);
  s->kind = kind;
  s->fade = kind->fade;
}

// Answers 1 for a claimed bitmap, -1 for a refused one and 0 for one that is not this module's.
// The news provider is asked first, and any nonzero answer from it stands.
int32_t rep_claim(uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height, uint32_t variant,
                  DosBitmapClaim* out, void** out_data, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  const int32_t news = dos_news_provider(e, kind, id, host_width, host_height, variant, out, out_data);
  if (news != 0) return news;
  DosReportModule& m = e->report;
  const DosReportState& s = m.state;
  // An id of 0 has to be turned away here, since the window and port handles are also 0 while
  // unset and would match it.
  if (variant != 0 || !rep_active(e) || id == 0) return 0;
  void* marker = nullptr;
  // The marker's address, not its content, identifies the bitmap: it is handed out as the entry's
  // data, and rep_which later compares against it.
  if (kind == kDosBitmapKindWindow && id == s.window) marker = &m.window_marker;
  if (kind == kDosBitmapKindBitmap && id == s.port_bitmap) marker = &m.port_marker;
  if (marker == nullptr) {
    // Bitmaps created while a tile was being drawn are refused; dos_report_message collected their
    // ids.
    if (kind == kDosBitmapKindBitmap && s.tile_drawn && s.shown)
      for (int32_t i = 0; i < s.refused_count; ++i)
        if (s.refused[i] == id) return -1;
    if (kind == kDosBitmapKindBitmap && dos_report_conquest_refuses(e, id)) return -1;
    return 0;
  }
  out->units = 1;
  // A very small host size can convert to 0, so each side is held at 1 or more.
  out->width = dos_size_to_dos(host_width) < 1 ? 1 : dos_size_to_dos(host_width);
  out->height = dos_size_to_dos(host_height) < 1 ? 1 : dos_size_to_dos(host_height);
  out->surface_scale = dos_front_scale(e);
  *out_data = marker;
  return 1;
}

// Which of the module's two bitmaps the entry is: 1 the port, 2 the window, 0 neither.
int32_t rep_which(DosEngine* e, const DosBitmapEntry* entry) {
  if (entry == nullptr) return 0;
  const void* data = dos_bitmap_data(e, entry);
  return data == &e->report.port_marker ? 1 : data == &e->report.window_marker ? 2 : 0;
}

// For these three screens all drawing into the window and port is swallowed.
bool rep_dropped_kind(const DosEngine* e) {
  const uint16_t screen = rep_screen(e);
  return screen == 103 || screen == 114 || screen == 120;
}

// Answers 1 when the record was painted or deliberately dropped, and 0 when it is not handled
// here. The checks go from the news bitmap through the states that drop drawing to text on the
// port, and only then to the fill.
int32_t rep_draw(DosBitmapEntry* entry, const DrawRecord* record, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  if (dos_is_news_bitmap(e, entry)) {
    dos_news_count_absorbed(e);
    return 1;
  }
  const DosReportState& s = e->report.state;
  const int32_t which = rep_which(e, entry);
  if (which == 1 && (s.portrait != 0 || s.tile_drawn)) return 1;
  if (which != 0 && rep_active(e)) {
    if (s.quiet || (which == 1 && (s.kind->screen == 76 || s.palace_capture))) return 1;
    if (rep_dropped_kind(e)) return 1;
    // The power graph drops the game's own lines on the port but still lets its text and fills
    // through.
    if (which == 1 && s.kind->screen == 122 && (record->kind == kDrawLineTo || record->kind == kDrawPolyline))
      return 1;
  }
  if (which == 1 && record->kind == kDrawTextOut) return dos_report_pen_text(e, entry, record);
  if (which == 0 || record->kind != kDrawFillRect) return 0;
  DosSurface* surface = entry->surface;
  Rect r{};
  // The rectangle is converted to DOS coordinates and then clipped against the surface's unscaled
  // size: a 640-wide surface at scale 2 clips at 320. An empty result still counts as handled.
  dos_rect_to_dos(&r, 1, record->args[0], record->args[1], record->args[2], record->args[3]);
  const int32_t scale = dos_surface_scale(surface);
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  if (r.x1 > surface->width / scale) r.x1 = surface->width / scale;
  if (r.y1 > surface->height / scale) r.y1 = surface->height / scale;
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return 1;
  // Fills use the report's background colour, not the colour in the record. An EGA surface holds
  // 16 colours, so only the low four bits are kept: 0x1F becomes 15.
  const uint8_t colour = dos_surface_ega_screen(e, surface) != nullptr ? s.colour & 15 : s.colour;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) dos_surface_set_pixel(surface, x, y, colour);
  dos_surface_dirty(surface, r.x0 * scale, r.y0 * scale, r.x1 * scale, r.y1 * scale);
  // Only the window is mirrored to the front screen; fills in the port bitmap stay there.
  if (which == 2) rep_front_copy(e, surface, r);
  return 1;
}

int32_t rep_blit(DosBitmapEntry* target, DosBitmapEntry* source, const DrawRecord* record, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  if (dos_is_news_bitmap(e, target) || dos_is_news_bitmap(e, source)) {
    dos_news_count_absorbed(e);
    return 1;
  }
  if (target == nullptr) return 0;
  DosReportModule& m = e->report;
  const DosReportState& s = m.state;
  const int32_t which = rep_which(e, target);
  if (which == 1 && (s.portrait != 0 || s.tile_drawn)) return 1;
  if (which != 0 && rep_active(e) && (s.quiet || s.kind->screen == 76)) return 1;
  if (which != 0 && rep_dropped_kind(e)) return 1;
  // Just plain copies from a different single-unit bitmap into the report window are carried out;
  // other operations answer 0.
  if (which != 2 || source == nullptr || source == target || dos_bitmap_units(source) != 1 ||
      record->rop_or_colour != kRepSrcCopy)
    return 0;
  DosSurface* to = target->surface;
  const DosSurface* from = source->surface;
  const int32_t ts = dos_surface_scale(to);
  const int32_t fs = dos_surface_scale(from);
  Rect r{};
  dos_rect_to_dos(&r, 1, record->args[0], record->args[1], record->args[2], record->args[3]);
  if (r.x0 < 0) r.x0 = 0;
  if (r.y0 < 0) r.y0 = 0;
  if (r.x1 > to->width / ts) r.x1 = to->width / ts;
  if (r.y1 > to->height / ts) r.y1 = to->height / ts;
  if (r.x0 < r.x1 && r.y0 < r.y1) {
    for (int32_t y = r.y0; y < r.y1; ++y) {
      // Each DOS pixel is traced back to its source: to host coordinates, relative to the target's
      // origin, shifted by the source offset, then back to DOS coordinates. Rounding can put the
      // first row or column just before the origin, so a negative distance counts as 0.
      const int32_t hy = dos_coord_from_dos(1, y) - record->args[1];
      const int32_t v = dos_coord_to_dos(1, (hy < 0 ? 0 : hy) + record->source_y);
      // Rows and columns outside the source are skipped, which leaves the window's old pixels in
      // place.
      if (v < 0 || v >= from->height / fs) continue;
      for (int32_t x = r.x0; x < r.x1; ++x) {
        const int32_t hx = dos_coord_from_dos(1, x) - record->args[0];
        const int32_t u = dos_coord_to_dos(1, (hx < 0 ? 0 : hx) + record->source_x);
        if (u < 0 || u >= from->width / fs) continue;
        dos_surface_set_pixel(to, x, y, dos_surface_get_pixel(from, u, v));
      }
    }
    dos_surface_dirty(to, r.x0 * ts, r.y0 * ts, r.x1 * ts, r.y1 * ts);
    rep_front_copy(e, to, r);
  }
  m.copies += 1;
  dos_report_step(e, "report_copy", rep_active(e) ? s.kind->mark : "-", m.copies);
  return 1;
}

constexpr DosBitmapProviderDesc kReportProvider{1, rep_claim, rep_draw, rep_blit, nullptr, nullptr};

}  // namespace

uint16_t dos_report_word(DosEngine* e, uint32_t address) {
  int16_t v = 0;
  return rep_read_word(e, address, &v) ? static_cast<uint16_t>(v) : 0;
}

uint8_t dos_report_byte(DosEngine* e, uint32_t address) {
  uint8_t b = 0;
  return e->report.readers.read(address, &b, 1) == 1 ? b : 0;
}

uint16_t dos_report_arg(DosEngine* e, const CallEvent* ev, uint32_t n) { return rep_arg_word(e, ev, n); }

// The low word comes first: words 0x0010 and 0x1018 give 0x10180010.
uint32_t dos_report_arg_far(DosEngine* e, const CallEvent* ev, uint32_t n) {
  return rep_arg_word(e, ev, n) | uint32_t{rep_arg_word(e, ev, n + 1)} << 16;
}

// Reads at most 159 bytes into a zeroed buffer, so the text is terminated even without a zero in
// the game's memory. An unreadable byte ends the text like a zero does.
void dos_report_string(DosEngine* e, uint32_t address, char out[160]) {
  char raw[160]{};
  for (uint32_t i = 0; i < 159; ++i) {
    uint8_t c = 0;
    if (e->report.readers.read(rep_at(address, i), &c, 1) != 1 || c == 0) break;
    raw[i] = static_cast<char>(c);
  }
  dos_report_ascii(raw, out, 160);
}

// Gives null for a hook that starts no report. The row lives in the static table, so the state can
// hold the pointer for as long as it likes.
const DosReportKind* dos_report_kind_of(uint16_t hook) {
  for (const DosReportKind& row : kDosReportKindTable)
    if (row.hook == hook) return &row;
  return nullptr;
}

// Steps are stamped with last_time, so dos_report_call and dos_report_message set it before doing
// anything that may report.
void dos_report_step(DosEngine* e, const char* name, DosPlaceMark mark, int32_t value) {
  const DosReportModule& m = e->report;
  if (m.observer == nullptr) return;
  const DosStepReport report{name, mark, 1, 0, m.last_time, value};
  m.observer(m.observer_data, &report);
}

// The sequence player gets the same observer, so its steps and the module's arrive in one place.
void dos_report_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->report.observer = observer;
  e->report.observer_data = data;
  dos_seq_set_observer(&e->report.player, observer, data);
}

void dos_report_reset(DosEngine* e) {
  DosReportModule& m = e->report;
  DosReportReaders& r = m.readers;
  // Only missing readers get a default; any the caller installed before the reset are kept.
  if (r.read == nullptr) r.read = rep_default_read;
  if (r.font == nullptr) r.font = rep_default_font;
  if (r.picture == nullptr) r.picture = rep_default_picture;
  if (r.table_word == nullptr) r.table_word = rep_default_word;
  if (r.table_byte == nullptr) r.table_byte = rep_default_byte;
  rep_clear(&m.state);
  m.last_time = 0;
  m.copies = 0;
  dos_replay_set_enabled(e, 0);
  dos_bitmaps_add_provider(e, "report", &kReportProvider, e);
  dos_add_element_hook(e, 400, 406, dos_element_hook_reports);
  dos_replay_set_provider(e, dos_report_text_hook, e);
  dos_report_conquest_init(e);
}

void dos_report_open(DosEngine* e, const CallEvent* ev) {
  DosReportState* s = &e->report.state;
  if (!rep_active(e)) return;
  // An open while a report is already shown is a nested window. The outer window's handles and
  // colour are put aside once, so they can return when the inner window is destroyed; there is
  // room for one level.
  if (s->shown && !s->nested) {
    s->nest_window = s->window;
    s->nest_port_bitmap = s->port_bitmap;
    s->nest_port_pointer = s->port_pointer;
    s->nest_colour = s->colour;
    s->nested = 1;
    s->awaiting_click = 0;
    s->fade = 1;
  }
  // The blank open passes its colour in word 0, the open with a header in word 2. A colour fixed
  // in the kind table then replaces it, and the double-front choices below have the last word.
  s->colour = static_cast<uint8_t>(rep_arg_word(e, ev, ev->hook == kHookOpenBlankReportScreen ? 0 : 2) & 0xFF);
  if (s->kind->colour >= 0) s->colour = static_cast<uint8_t>(s->kind->colour);
  if (dos_double_front(e)) {
    if (s->kind->screen == 72 && s->colour < 16) s->colour = kDosReportPc98Colours[s->colour];
    if (s->kind->screen == 75) s->colour = 6;
    dos_replay_set_enabled(e, 1);
  }
  // Set even when the screen is already shown, because a nested open also needs its dialog's
  // handle picked up.
  s->open_pending = 1;
  if (s->shown || s->quiet) return;
  // The wonders report stays quiet when entries 1 to 21 of the wonder cities all read -1. An
  // unreadable entry ends the search as if a wonder existed, so the report is shown.
  if (s->kind->screen == 73) {
    bool none = true;
    for (uint32_t i = 1; i <= 21 && none; ++i) {
      int16_t city = 0;
      none = rep_read_word(e, kRepWonderCities + 2 * i, &city) && city == -1;
    }
    if (none) {
      s->quiet = 1;
      dos_report_step(e, "report_quiet", s->kind->mark, s->kind->screen);
      return;
    }
  }
  rep_show(e, ev->virtual_us);
}

// For opens that come without call arguments: a kind with no fixed colour gets 0, and the time is
// that of the last event seen.
void dos_report_open_plain(DosEngine* e) {
  DosReportState* s = &e->report.state;
  if (!rep_active(e)) return;
  s->colour = static_cast<uint8_t>(s->kind->colour < 0 ? 0 : s->kind->colour);
  s->open_pending = 1;
  if (!s->shown && !s->quiet) rep_show(e, e->report.last_time);
}

// Safe to reach twice for one report, since rep_clear leaves no kind and the second call returns
// at once. The clear has to come last: the steps before it still need the kind, the saved flags
// and the fade.
void dos_report_end(DosEngine* e, uint64_t time) {
  DosReportState* s = &e->report.state;
  if (!rep_active(e)) return;
  if (dos_seq_running(&e->report.player)) dos_seq_abandon(&e->report.player, time);
  dos_report_conquest_clear(e);
  dos_replay_set_enabled(e, 0);
  if (s->shown) {
    dos_set_replica_active(e, s->kind->screen, 0);
    dos_set_replica_active(e, 98, 0);
    dos_set_replica_active(e, 25, s->saved_25);
    // 97 is restored only if its state was saved; -1 means it was left alone.
    if (s->saved_97 >= 0) dos_set_replica_active(e, 97, s->saved_97);
    dos_request_return_fade(e, s->fade);
    dos_report_step(e, "report_end", "O14:013B", s->fade);
  }
  rep_clear(s);
}

void dos_report_message(DosEngine* e, const WindowEvent* ev) {
  DosReportState* s = &e->report.state;
  e->report.last_time = ev->virtual_us;
  if (ev->kind == kCoreEventBitmap) {
    dos_report_conquest_bitmap(e, ev->bitmap.bitmap, ev->bitmap.action);
    // Notes bitmaps created during tile drawing for rep_claim to refuse. The list holds four, and
    // further ones are not recorded.
    if (ev->bitmap.action == 1 && s->tile_drawn && s->refused_count < 4)
      s->refused[s->refused_count++] = ev->bitmap.bitmap;
    return;
  }
  // A new window carrying the handle still held means the old window is gone and its handle is in
  // use again, so the report ends.
  if (ev->kind == kWinEvCreated && rep_active(e) && ev->handle != 0 && ev->handle == s->window) {
    dos_report_end(e, ev->virtual_us);
  } else if (ev->kind == kWinEvDialogCreated) {
    // The window is taken only between the report's open call and the return of its dialog call,
    // and only for the report template.
    if (rep_active(e) && s->open_pending && ev->handle != 0 && ev->create.template_id == kRepTemplate)
      s->window = ev->handle;
  } else if (ev->kind == kWinEvDestroyed && rep_active(e) && ev->handle != 0 && ev->handle == s->window) {
    // Losing a nested window returns to the outer report without ending it. The fade set to 1 by
    // the nested open stays.
    if (s->nested) {
      s->window = s->nest_window;
      s->port_bitmap = s->nest_port_bitmap;
      s->port_pointer = s->nest_port_pointer;
      s->colour = s->nest_colour;
      s->nested = 0;
    } else if (s->kind->screen == 103) {
      rep_replay_window_lost(e);
    } else {
      dos_report_end(e, ev->virtual_us);
    }
  }
}

void dos_report_call(DosEngine* e, const CallEvent* ev) {
  DosReportState* s = &e->report.state;
  e->report.last_time = ev->virtual_us;
  if (dos_seq_running(&e->report.player)) dos_seq_advance(&e->report.player, ev->virtual_us);
  // The tile state lasts only through an unbroken run of tile calls. Any other hook clears it
  // together with the refused ids, before the phase handlers look at the state.
  if (ev->hook != kHookCompositeTileToBuffer) {
    s->tile_drawn = 0;
    s->refused_count = 0;
    std::memset(s->refused, 0, sizeof s->refused);
    if (s->portrait == 2) s->portrait = 0;
  }
  if (ev->phase == 1)
    rep_call_entry(e, ev);
  else if (ev->phase == 2)
    rep_call_exit(e, ev);
  // Runs after the phase handlers, on either phase, and without an active report too.
  if (ev->hook == kHookDrawBeveledLabelBox || ev->hook == kHookDrawCenteredShadowedScreenText) dos_report_texts_call(e, ev);
}

void dos_report_frame(DosEngine* e, uint64_t time) {
  if (dos_seq_running(&e->report.player)) dos_seq_advance(&e->report.player, time);
}

// Busy from the moment the report is shown or held quiet until it waits for its click.
int32_t dos_report_busy(DosEngine* e) {
  const DosReportState& s = e->report.state;
  return rep_active(e) && (s.shown || s.quiet) && !s.awaiting_click ? 1 : 0;
}

int32_t dos_report_showing(const DosEngine* e) {
  return rep_active(e) && (e->report.state.shown || e->report.state.quiet) ? 1 : 0;
}
int32_t dos_report_normal(const DosEngine* e) { return rep_active(e) && e->report.state.shown ? 1 : 0; }
int32_t dos_report_closing(const DosEngine* e) {
  return dos_report_normal(e) && e->report.state.awaiting_click ? 1 : 0;
}
int32_t dos_report_awaiting_click(const DosEngine* e) { return dos_report_closing(e); }
// The answer is the report's window handle, so it is also 0 while a shown report has no window
// yet.
int32_t dos_report_kind(const DosEngine* e) { return dos_report_showing(e) ? e->report.state.window : 0; }

int32_t dos_is_report_bitmap(DosEngine* e, const DosBitmapEntry* entry) { return rep_which(e, entry) != 0 ? 1 : 0; }

// Each nation's words are 10 bytes apart, so player 3 reads 30 bytes past the base. Bit 4 of that
// byte is returned as 0 or 1; a player outside 1 to 7 or a failed read gives 0.
int32_t dos_report_player_flag(DosEngine* e) {
  int16_t player = 0;
  if (!rep_read_word(e, kRepHumanPlayer, &player) || player < 1 || player > 7) return 0;
  uint8_t b = 0;
  if (e->report.readers.read(kRepKnownAdvances2 + 10u * static_cast<uint32_t>(player), &b, 1) != 1) return 0;
  return b >> 4 & 1;
}

int32_t dos_report_load_government(DosEngine* e) {
  int16_t player = 0;
  if (!rep_read_word(e, kRepHumanPlayer, &player) || player < 0 || player > 7) return 0;
  int16_t government = 0;
  if (!rep_read_word(e, kRepGovernment + 2u * static_cast<uint32_t>(player), &government)) return 0;
  int32_t era = 0;
  // Player 0 is accepted here but always gets era 0.
  if (player >= 1) {
    int16_t advances = 0;
    if (!rep_read_word(e, kRepKnownAdvances2 + 10u * static_cast<uint32_t>(player), &advances)) return 0;
    era = advances >> 4 & 1;
  }
  // Governments share pictures in pairs, with the era choosing within a pair: government 5 in era
  // 1 gives 5 / 2 * 2 + 1 = 5, picture 49. Government 3 is the exception, with code 6 and picture
  // 50 in both eras.
  const int32_t code = government == 3 ? 6 : government / 2 * 2 + era;
  if (code < 0 || code > 6) return 0;
  const DosPicture* picture = e->report.readers.picture(44 + code);
  DosScreen* back = dos_back_screen(e);
  // The loop below reads 160 by 60 pixels without further checks, so a smaller picture is rejected
  // here.
  if (picture == nullptr || picture->pixels == nullptr || picture->width < 160 || picture->height < 60 ||
      back == nullptr)
    return 0;
  DosSurface* page = &back->pages[2];
  const bool ega = dos_surface_ega_screen(e, page) != nullptr;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 160; ++x) {
      uint8_t c = picture->pixels[y * picture->width + x];
      if (ega) {
        const int32_t i = c - picture->ega_first;
        // On an EGA page a mapped colour becomes a checkerboard of two: a pair of 0x4E puts 4
        // where x + y is even and 14 where it is odd. Colours outside the map keep their low four
        // bits.
        if (picture->ega_map_seen && c >= picture->ega_first && c <= picture->ega_last && i < 256) {
          const uint8_t pair = picture->ega_map[i];
          c = ((x + y) & 1) == 0 ? pair >> 4 : pair & 15;
        } else {
          c &= 15;
        }
      }
      // The band fills x 160 to 319 and y 140 to 199 of page 2, where dos_report_draw_advisor and
      // the rating page take their portraits from.
      dos_surface_set_pixel(page, 160 + x, 140 + y, c);
    }
  const int32_t scale = dos_surface_scale(page);
  dos_surface_dirty(page, 160 * scale, 140 * scale, 320 * scale, 200 * scale);
  return 1;
}

// Portraits lie side by side, 40 wide: n = 2 copies from x 240 to 279. The band must have been
// loaded by dos_report_load_government, since this only copies what page 2 holds.
void dos_report_draw_advisor(DosEngine* e, DosScreen* screen, int32_t n, DosPort* port, int32_t x, int32_t y) {
  if (screen == nullptr || port == nullptr || n < 0 || n > 3) return;
  dos_blit(e, dos_screen_port(screen, 2), 160 + 40 * n, 140, 40, 60, port, x, y);
}
