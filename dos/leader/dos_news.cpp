// The newspaper module's entries over the game's calls and window events: the newspaper and cabinet
// started by ShowNewspaper and ended by its return, the discovery's dialog, the replica flags it
// marks and gives back, the front page kept and restored, the covered window followed, the
// bitmaps made while it runs, and the claim and queries the other modules ask.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/leader/dos_leader.h"
#include "dos/leader/dos_news.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/play/dos_default_sources.h"
#include "dos/reports/dos_report.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// One record, e->news.state, follows a newspaper, cabinet or discovery from its start to
// dos_news_end. The start sets the state and waits for a dialog; the dialog's creation event
// supplies the window, the text calls made from known places fill the page, and the copy to the
// window shows it. The end comes from the window's destruction or from the return of
// ShowNewspaper, whichever is first; it puts back the saved page and the replica flags and clears
// the record. Things that must outlive one newspaper, such as the sources, the player and the
// surfaces, are kept beside the record in the module.
constexpr uint32_t kNewsDiscoverySite = 0x11702472, kNewsResearchSite = 0x117026A0;
constexpr uint32_t kNewsCornerSite = 0x113804E3, kNewsRightSite = 0x1138053A, kNewsLeftSite = 0x11380565;
constexpr uint32_t kNewsTitleSite = 0x1138049B, kNewsTopSite = 0x113805C7, kNewsCabinetSite = 0x1138020F;
constexpr uint32_t kNewsKingSite = 0x113805B2, kNewsShowSite = 0x11380608;
constexpr uint16_t kNewsDialog = 148;
constexpr int32_t kNewsOrnamentTable = 98;
constexpr int32_t kNewsIdPaper = 101, kNewsIdCabinet = 119, kNewsIdDialog = 25;

const DosPiece* news_style(DosEngine* e, int32_t sheet, int32_t n) {
  return dos_data_status() == kDosUsable ? dos_style_picture(e, sheet, n) : nullptr;
}

DosPlaceMark news_mark_of(int32_t state) {
  switch (state) {
    case kDosNewsPaper: return "O21:0000";
    case kDosNewsCabinet: return "O5:1BA2";
    case kDosNewsDiscovery: return "R:0ADE:1584";
    default: return "-";
  }
}

// Zeroes raw bytes, so the record must stay plain data without members that own anything.
void news_clear(DosNewsState& s) { std::memset(&s, 0, sizeof s); }

// The first open screen below the module's own that decides where the newspaper is drawn.
bool news_over_replica(const DosEngine* e) {
  // Goes from the top of the stack down and lets the first screen that counts decide, even if a
  // shown replica lies below it.
  for (int32_t i = dos_screen_stack_count(e) - 1; i >= 0; --i) {
    const DosScreenDef* d = dos_screen_stack_at(e, i);
    if (d == nullptr || d->kind == 0 || d->kind == 2) continue;
    // The newspaper's own screens must not decide where it is drawn.
    if (d->id == kNewsIdDialog || d->id == kNewsIdPaper || d->id == kNewsIdCabinet) continue;
    return d->kind == 1 && dos_replica_active(e, d->id);
  }
  return false;
}

void news_paper(DosEngine* e, const CallEvent* ev) {
  DosNewsModule& m = e->news;
  DosNewsState& s = m.state;
  // A newspaper still running is ended first, so its page and flags are given back. The new fields
  // must be set after this, as the end clears the record.
  if (s.state != kDosNewsOff) dos_news_end(e, ev->virtual_us);
  s.paper_argument = static_cast<int16_t>(dos_news_arg(e, ev, 0));
  // From here the next dialog created from the expected template is taken as the window.
  s.waiting = 1;
  dos_news_read_string(e, gg::g_messageText.base(), m.raw_message, kDosNewsBody - 1);
  const bool cabinet = s.paper_argument == -2;
  s.state = cabinet ? kDosNewsCabinet : kDosNewsPaper;
  s.expected_dialog = kNewsDialog;
  s.page.cabinet = cabinet ? 1 : 0;
  // The discovery sentence is tried only for a newspaper called from the research code, while
  // research_nation is set. If it gives nothing, the game's own message is converted into the body
  // instead.
  const bool sentence = s.state == kDosNewsPaper && ev->return_address == kNewsResearchSite &&
                        dos_news_discovery_text(e, m.research_nation, s.page.body, kDosNewsBody);
  if (!sentence) dos_news_convert(m.raw_message, kDosNewsBody, s.page.body, kDosNewsBody);
  dos_news_table_row(e, kNewsOrnamentTable, 0, s.page.left_ornament, 7);
  dos_news_table_row(e, kNewsOrnamentTable, 1, s.page.right_ornament, 7);
  if (cabinet) {
    // The page is kept before anything of the cabinet is loaded or drawn.
    dos_news_save_front(e, ev->virtual_us);
    dos_report_load_government(e);
    dos_palette_copy_range(e, &dos_front_screen(e)->palette, &dos_back_screen(e)->palette, 0, 255);
    dos_news_mark(e, kNewsIdCabinet);
    dos_news_mark(e, kNewsIdDialog);
  } else {
    // Only newspapers take a number; a cabinet leaves the counter alone.
    s.serial = static_cast<int32_t>(dos_named_counter_next(e, "newspaper"));
    // Over a shown replica the page is saved and the screens marked. Over the map neither is done,
    // so the end has no page or flag to restore there.
    if (news_over_replica(e)) {
      s.over_map = 0;
      dos_news_save_front(e, ev->virtual_us);
      dos_news_mark(e, kNewsIdPaper);
      dos_news_mark(e, kNewsIdDialog);
    } else {
      s.over_map = 1;
    }
  }
  dos_news_report(e, "news", s.state, ev->virtual_us, cabinet ? kNewsIdCabinet : kNewsIdPaper);
}

void news_advance(DosEngine* e, uint64_t time) {
  if (dos_seq_running(&e->news.player)) dos_seq_advance(&e->news.player, time);
}

// The DOS box of the covered window, drawn over the w16 screen when the window shows.
void news_window_box(DosEngine* e, uint16_t window) {
  int32_t width = 0, height = 0;
  const uint8_t* pixels = core_screen(&width, &height);
  W16WindowInfo info{};
  // Without a screen or the window's data no box is drawn.
  if (pixels == nullptr || core_window_info(window, &info) == 0) return;
  dos_box_set_palette(e, core_screen_palette());
  const int16_t rect[4] = {static_cast<int16_t>(info.window_rect.left), static_cast<int16_t>(info.window_rect.top),
                           static_cast<int16_t>(info.window_rect.right),
                           static_cast<int16_t>(info.window_rect.bottom)};
  const int16_t clip[4] = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
  dos_box_draw(e, 0, window, 0, rect, pixels, width, clip, width, height);
}

}  // namespace

// ---- the state, its reports and the game's words

void dos_news_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->news.observer = observer;
  e->news.observer_data = data;
  // The player reports its own steps, so it gets the same observer.
  dos_seq_set_observer(&e->news.player, observer, data);
}

void dos_news_report(DosEngine* e, const char* name, int32_t state, uint64_t time, int32_t value) {
  // With no observer set, a report costs nothing and is not kept.
  if (e->news.observer == nullptr) return;
  const DosStepReport report{name, news_mark_of(state), 3, 0, time, value};
  e->news.observer(e->news.observer_data, &report);
}

uint16_t dos_news_arg(const DosEngine* e, const CallEvent* ev, int32_t n) {
  // Arguments are words and the offset wraps within its segment: argument 2 lies 4 bytes past
  // args.
  const uint32_t at = (ev->args & 0xFFFF0000u) | ((ev->args + 2u * static_cast<uint32_t>(n)) & 0xFFFFu);
  uint8_t b[2]{};
  // A failed read gives 0, the same as an argument that is 0.
  if (e->news.sources.read == nullptr || e->news.sources.read(at, b, 2) != 2) return 0;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

const DosNewsState* dos_news_record(const DosEngine* e) { return &e->news.state; }

void dos_news_mark(DosEngine* e, uint16_t id) {
  DosNewsState& s = e->news.state;
  // A mark beyond the third is dropped before its flag is touched, so no flag is changed that the
  // end could not give back.
  if (s.mark_count >= 3) return;
  s.marks[s.mark_count] = id;
  // Read before the flag is set, or the end would restore 1 in every case.
  s.previous[s.mark_count] = static_cast<uint8_t>(dos_replica_active(e, id));
  dos_set_replica_active(e, id, 1);
  ++s.mark_count;
}

// The save surface takes the front page's own size, so the PC-98 instance's 640 x 400 page comes
// back at the end as the others' pages do.
void dos_news_save_front(DosEngine* e, uint64_t time) {
  DosNewsModule& m = e->news;
  // A return fade still waiting is abandoned before the page is copied.
  if (dos_return_fade_pending(e)) dos_return_fade_abandon(e, &dos_back_screen(e)->palette, time);
  const DosSurface& page = dos_front_screen(e)->pages[0];
  if (page.pixels == nullptr) return;
  // The surface is kept from one newspaper to the next and made anew only when the page's size has
  // changed.
  if (m.saved_front.pixels == nullptr || m.saved_front.width != page.width || m.saved_front.height != page.height) {
    dos_surface_free(&m.saved_front);
    dos_surface_alloc(&m.saved_front, page.width, page.height, 0);
  }
  // The copy takes pitch times height bytes in one block, so equal widths are not enough: the
  // pitches must match too. It also covers a failed allocation.
  if (m.saved_front.pixels == nullptr || m.saved_front.pitch != page.pitch || m.saved_front.height != page.height)
    return;
  std::memcpy(m.saved_front.pixels, page.pixels, static_cast<size_t>(page.pitch) * static_cast<size_t>(page.height));
  // Set only after a full copy, because dos_news_end writes the saved page back on the strength of
  // it.
  m.state.front_saved = 1;
}

void dos_news_end(DosEngine* e, uint64_t time) {
  DosNewsModule& m = e->news;
  DosNewsState& s = m.state;
  // Lets the end be called twice: when the window is destroyed first, the later return of
  // ShowNewspaper finds nothing to do.
  if (s.state == kDosNewsOff) return;
  if (dos_seq_running(&m.player)) dos_seq_abandon(&m.player, time);
  // Only a newspaper over the map goes without the return fade.
  if (!(s.state == kDosNewsPaper && s.over_map == 1)) dos_request_return_fade(e, 0);
  DosSurface& page = dos_front_screen(e)->pages[0];
  // The page may have another shape than when it was saved; then it is left as it is.
  if (s.front_saved && m.saved_front.pixels != nullptr && page.pixels != nullptr &&
      m.saved_front.pitch == page.pitch && m.saved_front.height == page.height) {
    std::memcpy(page.pixels, m.saved_front.pixels, static_cast<size_t>(page.pitch) * static_cast<size_t>(page.height));
    dos_surface_dirty(&page, 0, 0, page.width, page.height);
    dos_mark_screen_dirty(e);
  }
  s.front_saved = 0;
  // Backwards, so that an id marked twice ends with its first value: the second mark had stored
  // the 1 set by the first.
  for (int32_t i = s.mark_count - 1; i >= 0; --i) dos_set_replica_active(e, s.marks[i], s.previous[i]);
  s.mark_count = 0;
  dos_news_remove_overlays(e);
  if (s.window != 0) dos_preskin_remember_position(e, s.window, kDosBoxPositionClear, 0);
  // The window above and the state here are still needed, so clearing the record comes last.
  dos_news_report(e, "news_end", s.state, time, 0);
  news_clear(s);
}

void dos_news_free(DosEngine* e) {
  DosNewsModule& m = e->news;
  for (DosSurface* s : {&m.saved_front, &m.page_surface, &m.strip_surface, &m.press_surface}) dos_surface_free(s);
}

// ---- the engine's parts

void dos_news_reset(DosEngine* e) {
  DosNewsModule& m = e->news;
  // Sources set beforehand survive each reset; the defaults fill in only when there is no reader.
  if (m.sources.read == nullptr)
    m.sources = DosNewsSources{dos_leader_default_read, dos_leader_default_picture, dos_default_table,
                               dos_default_table_row, dos_space_default_topic, news_style};
  news_clear(m.state);
  m.rect_count = 0;
  // -1 stands for no research under way.
  m.research_nation = -1;
  m.fade_step = 0;
  m.box_scheme = 0;
  dos_seq_clear(&m.fade_buffer);
  m.fade_buffer.used = 1;
  dos_seq_init(e, &m.player, dos_news_fade_step, dos_front_screen(e), &m.fade_buffer, e);
  // The observer is handed over again after the player's init and is itself not touched by a
  // reset.
  dos_seq_set_observer(&m.player, m.observer, m.observer_data);
}

void dos_news_call(DosEngine* e, const CallEvent* ev) {
  DosNewsModule& m = e->news;
  DosNewsState& s = m.state;
  // Fade steps due by this time run before the event can change or end the state.
  news_advance(e, ev->virtual_us);
  if (ev->phase == 1) {
    if (ev->hook == kHookGR_DialogOpen && ev->return_address == kNewsDiscoverySite) {
      dos_news_start(e, ev);
    } else if (ev->hook == kHookShowNewspaper) {
      news_paper(e, ev);
    } else if (ev->hook == kHookCompleteResearch) {
      // Held only while CompleteResearch runs, so that a newspaper it opens can name the
      // discovery; its return sets -1 again.
      m.research_nation = static_cast<int16_t>(dos_news_arg(e, ev, 0));
    } else if (s.state == kDosNewsPaper || s.state == kDosNewsCabinet) {
      // The page's lines are told apart by the place that draws them, since the same drawing
      // routines serve other text as well.
      const uint32_t at = ev->return_address;
      DosNewsPage& p = s.page;
      if (ev->hook == kHookDrawScreenText) {
        if (at == kNewsCornerSite) dos_news_capture_text(e, ev, p.corner, kDosNewsLine);
        if (at == kNewsRightSite) dos_news_capture_text(e, ev, p.right_line, kDosNewsLine);
        if (at == kNewsLeftSite) dos_news_capture_text(e, ev, p.left_line, kDosNewsLine);
      } else if (ev->hook == kHookDrawCenteredScreenText) {
        if (at == kNewsTitleSite) dos_news_capture_text(e, ev, p.title, kDosNewsLine);
        // A top line already supplied by the DOS text must not be overwritten by the game's.
        if (at == kNewsTopSite && !s.dos_top_line) dos_news_capture_text(e, ev, p.top_line, kDosNewsBody);
        if (at == kNewsCabinetSite) dos_news_capture_text(e, ev, s.cabinet_title, kDosNewsLine);
      } else if (ev->hook == kHookLoadTextResource && at == kNewsKingSite) {
        dos_news_load_text(e, ev);
      } else if (ev->hook == kHookCopyPortToWindow && at == kNewsShowSite) {
        dos_news_show(e, ev);
      }
    }
  } else if (ev->phase == 2) {
    if (ev->hook == kHookGR_DialogOpen && ev->return_address == kNewsDiscoverySite) {
      // The dialog has been opened by now, so a later one must not be taken for the discovery's.
      s.waiting = 0;
    } else if (ev->hook == kHookShowNewspaper) {
      // A discovery is not ended here, only a newspaper or cabinet whose window did not end it
      // already.
      if (s.state == kDosNewsPaper || s.state == kDosNewsCabinet) dos_news_end(e, ev->virtual_us);
    } else if (ev->hook == kHookCompleteResearch) {
      m.research_nation = -1;
    }
  }
}

void dos_news_message(DosEngine* e, const WindowEvent* ev) {
  DosNewsModule& m = e->news;
  DosNewsState& s = m.state;
  news_advance(e, ev->virtual_us);
  if (s.state == kDosNewsOff) return;
  switch (ev->kind) {
    case kWinEvDialogCreated:
      // Clearing waiting after the match keeps a second dialog of the same template from replacing
      // the window.
      if (s.waiting && ev->handle != 0 && ev->create.template_id == s.expected_dialog) {
        s.window = ev->handle;
        s.waiting = 0;
      }
      break;
    case kWinEvCreated:
    case kWinEvDestroyed:
      // A creation event for the handle already held means the number now belongs to another
      // window, so it ends the newspaper just as a destruction does.
      if (ev->handle != 0 && ev->handle == s.window) dos_news_end(e, ev->virtual_us);
      break;
    case kWinEvShown:
      if (ev->handle != 0 && ev->handle == s.window && s.state == kDosNewsPaper && s.over_map)
        news_window_box(e, ev->handle);
      break;
    case kWinEvHidden:
      // Only the overlays go; the state and the window stay until the end.
      if (ev->handle != 0 && ev->handle == s.window && s.over_map) {
        dos_news_remove_overlays(e);
        s.shown = 0;
      }
      break;
    case 23: {
      // One bit for each 16-bit handle: handle 0x0123 is bit 3 of byte 0x24. Action 1 sets the bit
      // and action 3 clears it, so a handle given out again later is not mistaken for one made
      // here.
      const uint16_t h = ev->bitmap.bitmap;
      if (ev->bitmap.action == 1) s.bitmap_set[h >> 3] |= static_cast<uint8_t>(1u << (h & 7));
      if (ev->bitmap.action == 3) s.bitmap_set[h >> 3] &= static_cast<uint8_t>(~(1u << (h & 7)));
      break;
    }
    default: break;
  }
}

void dos_news_invalidate(DosEngine* e) {
  const DosNewsState& s = e->news.state;
  // Only a newspaper already shown over the map has overlays to place again.
  if (s.state != kDosNewsPaper || !s.over_map || !s.shown) return;
  int32_t x = 0, y = 0;
  if (dos_news_placement(e, &x, &y)) dos_news_place_overlays(e, x, y);
}

void dos_news_frame(DosEngine* e, uint64_t time) {
  news_advance(e, time);
}

int32_t dos_news_busy(DosEngine* e) {
  const uint8_t state = e->news.state.state;
  // The cabinet does not count as busy.
  return state == kDosNewsPaper || state == kDosNewsDiscovery ? 1 : 0;
}

// ---- the queries and the claim

int32_t dos_news_state(const DosEngine* e) { return e->news.state.state; }

int32_t dos_news_waiting(const DosEngine* e) {
  const DosNewsState& s = e->news.state;
  // Does not read the waiting field: it is 1 once the window is known and the newspaper does not
  // lie over the map.
  return s.state != kDosNewsOff && s.over_map == 0 && s.window != 0 ? 1 : 0;
}

uint16_t dos_news_window(const DosEngine* e) {
  return e->news.state.state != kDosNewsOff ? e->news.state.window : 0;
}

int32_t dos_news_boxes(const DosEngine* e, Rect* out, int32_t count) {
  // A negative count is taken as 0, and no more is written than there is: room for 5 with 2
  // rectangles gives 2.
  const int32_t n = std::min(std::max(count, 0), e->news.rect_count);
  for (int32_t i = 0; i < n; ++i) out[i] = e->news.rects[i];
  return n;
}

int32_t dos_news_palette_shift(const DosEngine*) { return 0; }

int32_t dos_news_provider(DosEngine* e, uint8_t kind, uint16_t id, int32_t host_width, int32_t host_height,
                          uint32_t variant, DosBitmapClaim* out, void** out_data) {
  const DosNewsState& s = e->news.state;
  // Handle 0 is refused here, so it cannot match a window that is not known yet.
  if (variant != 0 || s.state == kDosNewsOff || id == 0) return 0;
  if (kind == kDosBitmapKindWindow && id == s.window) {
    if (out_data != nullptr) *out_data = &e->news.token;
    out->units = 1;
    // Never below 1, even for a host size that scales to 0.
    out->width = std::max(1, dos_size_to_dos(host_width));
    out->height = std::max(1, dos_size_to_dos(host_height));
    out->surface_scale = 0;
    return 1;
  }
  // Three answers are possible: 1 claims the window, -1 marks a bitmap made while the newspaper
  // runs, and 0 leaves the id to others. For -1 the claim is not filled in.
  if (kind == kDosBitmapKindBitmap && (s.bitmap_set[id >> 3] >> (id & 7) & 1)) return -1;
  return 0;
}

int32_t dos_is_news_bitmap(DosEngine* e, const DosBitmapEntry* entry) {
  // The token's address identifies the claim, so an entry of another engine instance does not
  // match.
  return entry != nullptr && entry->provider_data == &e->news.token ? 1 : 0;
}

void dos_news_count_absorbed(DosEngine*) {}
