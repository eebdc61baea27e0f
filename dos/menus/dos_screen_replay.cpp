// The screen replay's capture: the items of the watched drawing calls with their brackets and
// targets, the side records the redraw needs (untruncated strings, text boxes, scale results), the
// point checks, the counters and the "replay" line; and the box anchor of a core window.
#include "dos/menus/dos_screen_replay.h"

#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/core/dos_corewatch.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/leader/dos_leader.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe_tables.h"

// Follows the game's drawing calls as they enter and leave, and keeps a stack of items that says
// which bitmap a redraw may go to. dos_replay_call pushes an item on entry, where
// replay_open_bracket picks its target or counts the refusal, and pops it on exit. In between, the
// probe rules ask dos_replay_rule_query for that target and dos_replay_rule_draw does the redraw.
// Stack, side records, counters and read operations all live in the engine's replay state. Each
// row holds probe, op, point check flag and shadow variant; dos_replay_reset makes rules from the
// first kDosReplayRules rows, so row order matters.
const DosReplayOpRow kDosReplayOpTable[kDosReplayOps] = {
    {kHookFillRectLogical, 1, 1, 0},
    {kHookFrameRectLogical, 2, 1, 0},
    {kHookFrameRectDoubleDevice, 3, 1, 0},
    {kHookDrawScreenLine, 4, 0, 0},
    {kHookDrawTextAtPortXY, 5, 0, 0},
    {kHookDrawScreenText, 6, 1, 0},
    {kHookDrawShadowedScreenText, 7, 0, 1},
    {kHookDrawScreenTextWithShadow, 7, 1, 2},
    {kHookDrawCenteredScreenText, 8, 0, 0},
    {kHookDrawCenteredShadowedScreenText, 9, 0, 1},
    {kHookDrawCenteredScreenTextWithShadow, 9, 0, 2},
    {kHookDrawShapeAndFlush, 10, 1, 0},
    {kHookDrawMapSprite, 11, 0, 0},
    {kHookDrawImprovementIconLogical, 12, 0, 0},
    {kHookDrawTextInRect, 13, 0, 0},
    {kHookTextBoxDraw, 14, 0, 0},
    {kHookFlushSquareToWindow, 15, 1, 0},
};

namespace {

constexpr int32_t kReplayNoteHolesFull = 21;
// Highest sprite number that is looked up, inclusive.
constexpr uint16_t kReplayNoSprite = 319;
// Highest icon index after the gap in the numbers is closed, inclusive.
constexpr int32_t kReplayIcons = 41;

DosReplayState* replay_of(DosEngine* e) { return &e->replay; }

// ---- the defaults of the read operations
uint32_t replay_default_read_block(uint32_t address, void* buffer, uint32_t count) {
  return core_read_block(address, buffer, count);
}
uint32_t replay_default_read_string(uint32_t address, char* buffer, uint32_t size) {
  return core_read_string(address, buffer, size);
}
uint16_t replay_default_return_value() { return core_reg_ax(); }
// A dc with both a bitmap and a window answers with the bitmap. When the result is 0, kind and id
// are left as they were.
int32_t replay_default_dc_target(uint16_t dc, uint8_t* kind, uint16_t* id) {
  CoreDcInfo info{};
  if (!core_dc_info(dc, &info)) return 0;
  if (info.bitmap) {
    *kind = kDosBitmapKindBitmap;
    *id = info.bitmap;
    return 1;
  }
  if (info.window) {
    *kind = kDosBitmapKindWindow;
    *id = info.window;
    return 1;
  }
  return 0;
}
int32_t replay_default_text_font(DosEngine* e, uint32_t place) {
  int16_t font = 0;
  return dos_core_dialog_of(e, place, &font);
}
int32_t replay_default_port_font(DosEngine* e, uint32_t port) {
  int16_t font = 0;
  int16_t value = 0;
  return dos_corewatch_dialog_kind(e, port, &font, &value);
}
int32_t replay_default_palette_colour(uint16_t index, uint8_t rgb[3]) {
  int32_t ok = 0;
  const uint16_t handle = core_read16(gg::g_hGodPalette.base(), &ok);
  if (!ok || handle == 0) return 0;
  CorePaletteInfo info{};
  if (!core_palette_info(handle, &info) || !info.entries || index >= info.count) return 0;
  // Entries are four bytes apart and the first three are copied, so index 5 reads bytes 20 to 22.
  std::memcpy(rgb, info.entries + 4u * index, 3);
  return 1;
}
// Looks through the whole stack, so a class 1 screen counts even with another screen on top of it.
int32_t replay_default_scripted_open(const DosEngine* e) {
  const int32_t n = dos_screen_stack_count(e);
  for (int32_t i = 0; i < n; ++i) {
    const DosScreenDef* d = dos_screen_stack_at(e, i);
    if (d && d->screen_class == 1) return 1;
  }
  return 0;
}

// A null read_block stands for a table that was not filled yet. Both ways of filling it start from
// the full defaults, so testing this one entry is enough.
void replay_ready(DosEngine* e) {
  if (!replay_of(e)->ops.read_block) dos_replay_default_read_ops(&replay_of(e)->ops);
}

// ---- reading the game
uint32_t replay_at(uint32_t address, int32_t d) {
  // The offset wraps inside its 64 KB segment and the upper half stays: 0x1234FFFF plus 2 gives
  // 0x12340001, not an address in the next segment.
  return (address & 0xFFFF0000u) | ((address + static_cast<uint32_t>(d)) & 0xFFFFu);
}
uint16_t replay_word(DosEngine* e, uint32_t address) {
  uint8_t b[2] = {0, 0};
  // A short read gives 0, which callers cannot tell from a stored 0; for pointers and handles they
  // take it as none.
  if (replay_of(e)->ops.read_block(address, b, 2) < 2) return 0;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}
uint32_t replay_far(DosEngine* e, uint32_t address) {
  // The low word comes first in memory and the high word two bytes after it.
  return replay_word(e, address) | static_cast<uint32_t>(replay_word(e, replay_at(address, 2))) << 16;
}
// n counts 16-bit words, not parameters. A far pointer takes two of them, so after a pointer at
// word 0 the next argument is word 2.
int16_t replay_arg(DosEngine* e, const CallEvent* ev, int32_t n) {
  return static_cast<int16_t>(replay_word(e, replay_at(ev->args, 2 * n)));
}
uint32_t replay_arg_far(DosEngine* e, const CallEvent* ev, int32_t n) {
  return replay_far(e, replay_at(ev->args, 2 * n));
}
void replay_string(DosEngine* e, uint32_t address, char* buffer, uint32_t size) {
  buffer[0] = 0;
  if (address == 0) return;
  const uint32_t n = replay_of(e)->ops.read_string(address, buffer, size);
  // Terminates the text whatever the reader returned: 3 characters put the zero at index 3, a
  // count of size or more puts it on the last byte. The size must be at least 1.
  buffer[n < size ? n : size - 1] = 0;
}
void replay_read_rect(DosEngine* e, uint32_t address, int32_t out[4]) {
  for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<int16_t>(replay_word(e, replay_at(address, 2 * i)));
}

// The slot a store takes: the one in use with the key, else the least recently stored.
template <class Slot, class Same>
int32_t replay_slot(const Slot (&slots)[8], Same same) {
  // Serial 0 marks a free slot. Serials count up from 1, so the search below takes a free slot
  // before it evicts a used one, and the lowest index among several free ones.
  for (int32_t i = 0; i < 8; ++i)
    if (slots[i].serial != 0 && same(slots[i])) return i;
  int32_t best = 0;
  for (int32_t i = 1; i < 8; ++i)
    if (slots[i].serial < slots[best].serial) best = i;
  return best;
}

// Runs on entry to the truncating call, while the string at the address is still whole. The
// address is the key by which a later text item finds this copy.
void replay_note_truncation(DosEngine* e, const CallEvent* ev) {
  DosReplayState* s = replay_of(e);
  const uint32_t address = replay_arg_far(e, ev, 0);
  const int32_t n = replay_slot(s->truncations, [&](const DosReplayTruncation& t) { return t.address == address; });
  DosReplayTruncation* t = &s->truncations[n];
  t->address = address;
  t->serial = ++s->serial;
  t->width = replay_arg(e, ev, 2);
  replay_string(e, address, t->text, kDosReplayText);
}

// Swaps the text read at the drawing call for the whole one noted at the same address, and sets
// the truncation width in place of -1. The record is used up by this, so a later drawing from a
// reused buffer does not get the old text.
void replay_take_truncation(DosReplayState* s, DosReplayItem* item) {
  for (DosReplayTruncation& t : s->truncations) {
    if (t.serial == 0 || t.address != item->text_address) continue;
    std::memcpy(item->text, t.text, kDosReplayText);
    item->truncation = t.width;
    t.serial = 0;
    return;
  }
}

// An id that is already stored overwrites its own slot, so there is one record per id; id 0 stores
// nothing.
void replay_store_text_box(DosReplayState* s, uint16_t id, const DosReplayBoxCall& call) {
  if (id == 0) return;
  const int32_t n = replay_slot(s->boxes, [&](const DosReplayTextBox& b) { return b.id == id; });
  DosReplayTextBox* b = &s->boxes[n];
  b->id = id;
  b->serial = ++s->serial;
  std::memcpy(b->rect, call.rect, sizeof b->rect);
  std::memcpy(b->text, call.text, kDosReplayBoxText);
}

// The newest open call with the place, -1 none.
int32_t replay_find_call(const DosReplayBoxCall* calls, int32_t count, uint32_t place) {
  // Going backwards pairs an exit with the innermost open call when the same place is entered
  // again before it returns.
  for (int32_t i = count - 1; i >= 0; --i)
    if (calls[i].place == place) return i;
  return -1;
}

// Needs both the probe and the return address to match, since one place can show up under
// different probes. The newest match wins, as calls nest.
int32_t replay_find_item(const DosReplayState* s, const CallEvent* ev) {
  for (int32_t i = s->count - 1; i >= 0; --i)
    if (s->items[i].probe == ev->hook && s->items[i].place == ev->return_address) return i;
  return -1;
}

// ---- opening a bracket
bool replay_refuse(uint32_t* counter) {
  ++*counter;
  return false;
}

// Decides whether the item may be redrawn and where. The first test that fails decides the
// counter, so moving a test changes the statistics. On refusal the item stays on the stack with
// open at 0, and dos_replay_rule_query then gives no target for it.
bool replay_open_bracket(DosEngine* e, DosReplayItem* item) {
  DosReplayState* s = replay_of(e);
  DosReplayCounters* c = &s->counters;
  const DosScreenDef* top = s->ops.top_screen(e);
  // True when the top screen is of kind 1 and class 2 and its replica is active. This admits
  // bitmaps of one unit further down and allows the second lookup.
  const bool replay_screen = top && top->kind == 1 && top->screen_class == 2 && s->ops.replica_active(e, top->id);
  const uint8_t op = item->row->op;
  // Flushes are captured as items but not redrawn, and this is not counted as a refusal; bracket 0
  // below is left uncounted too.
  if (op == 15) return false;
  if ((top && top->screen_class == 1) || s->ops.scripted_open(e)) return replay_refuse(&c->scripted);
  if (item->bracket == 0) return false;
  if (item->bracket == 3 && item->scaled) return replay_refuse(&c->city);
  uint16_t dc = 0;
  // The dc is found as the drawing call would have it: bracket 2 takes the map's offscreen port,
  // sprites and icons take a port's word at offset 24, the rest take the word at offset 2 of the
  // graf record.
  if (item->bracket == 2) {
    dc = replay_word(e, replay_at(gg::g_mapOffscreenPort.base(), 24));
  } else if (op == 10 || op == 11 || op == 12) {
    // Op 12 uses the current port whatever its bracket; ops 10 and 11 switch to the last non-main
    // port in bracket 3.
    const GameGlobal& which = op != 12 && item->bracket == 3 ? gg::g_lastNonMainGrPort : gg::g_currentGrPort;
    const uint32_t port = replay_far(e, which.base());
    dc = port ? replay_word(e, replay_at(port, 24)) : 0;
  } else {
    const uint32_t graf = replay_far(e, gg::g_graf.base());
    if (graf == 0) return replay_refuse(&c->no_shadow);
    dc = replay_word(e, replay_at(graf, 2));
  }
  uint8_t kind = 0;
  uint16_t id = 0;
  if (dc == 0 || !s->ops.dc_target(dc, &kind, &id)) return replay_refuse(&c->no_shadow);
  DosBitmapEntry* entry = dos_bitmap_get(e, kind, id, 0, 0);
  // The second lookup, with the last argument set, is kept for replica screens and brackets 3 to
  // 5; elsewhere a missing entry is refused.
  if (!entry && replay_screen && item->bracket >= 3) entry = dos_bitmap_get(e, kind, id, 0, 1);
  if (!entry) return replay_refuse(&c->no_shadow);
  if (dos_is_city_bitmap(e, entry) || dos_is_cityview_bitmap(e, entry)) return replay_refuse(&c->city);
  if (dos_is_leader_bitmap(e, entry)) return replay_refuse(&c->leader);
  if (dos_is_lexo_bitmap(e, entry)) return replay_refuse(&c->lexo);
  // The newspaper, the cabinet and the discovery page are all drawn by the newspaper module itself, so
  // the game's own drawing is left out while any of them runs, not only while the discovery does.
  if (dos_news_state(e) != 0) return replay_refuse(&c->news);
  const int32_t units = dos_bitmap_units(entry);
  // Taken with the next test, brackets 3 and 4 need exactly one unit and a replica screen, while
  // brackets 1, 2 and 5 also accept other unit counts on any screen.
  if (units == 1 && !replay_screen) return replay_refuse(&c->no_scene);
  if (units != 1 && (item->bracket == 3 || item->bracket == 4)) return replay_refuse(&c->no_shadow);
  // Screen text takes its font from the place of the call and is refused when that gives none. The
  // other ops use the port's font, raised to at least 1, so they are not refused here.
  if (op >= 6 && op <= 9) {
    item->font = s->ops.text_font(e, item->place);
    if (item->font == 0) return replay_refuse(&c->font_none);
  } else {
    const int32_t font = s->ops.port_font(e, replay_far(e, gg::g_graf.base()));
    item->font = font < 1 ? 1 : font;
  }
  item->target_kind = kind;
  item->target_id = id;
  // Set after the last test, so an open item has its target and font filled in.
  item->open = 1;
  ++c->brackets[item->bracket];
  return true;
}

// Doubles the point, moves the origin to (200, 8) and takes off the scroll: (210, 20) with scroll
// (16, 0) becomes (4, 24).
void replay_map_point(int16_t x, int16_t y, int16_t sx, int16_t sy, int16_t* out_x, int16_t* out_y) {
  *out_x = static_cast<int16_t>(2 * x - 400 - sx);
  *out_y = static_cast<int16_t>(2 * y - 16 - sy);
}

// Reads the arguments in the layout of the op, places the point in a bracket and tries to open it.
// Refused items are pushed too, because the exit looks for them and the nested scale and mapping
// calls attach to the newest item.
void replay_push(DosEngine* e, const CallEvent* ev, const DosReplayOpRow* row) {
  DosReplayState* s = replay_of(e);
  if (s->count >= kDosReplayItems) {
    ++s->counters.lost;
    return;
  }
  DosReplayItem* item = &s->items[s->count++];
  std::memset(item, 0, sizeof *item);
  ++s->counters.frames;
  item->probe = ev->hook;
  item->place = ev->return_address;
  item->row = row;
  // -1 means the text was not truncated, since 0 could be a real width.
  item->truncation = -1;
  int16_t* a = item->a;
  int16_t x = 0;
  int16_t y = 0;
  const uint8_t op = row->op;
  auto text = [&]() {
    item->text_address = replay_arg_far(e, ev, 0);
    replay_string(e, item->text_address, item->text, kDosReplayText);
    // Must follow the read of address and text: it searches by the address and replaces the text.
    replay_take_truncation(s, item);
    item->monochrome = replay_word(e, gg::g_monochromeMode.base()) != 0;
  };
  if (op == 1 || op == 10) {
    // Words 0 and 1 are skipped for these two ops; the values start at word 2.
    for (int32_t i = 0; i < 5; ++i) a[i] = replay_arg(e, ev, 2 + i);
    if (op == 10) item->extra = static_cast<uint16_t>(a[2]);
    x = a[0];
    y = a[1];
  } else if (op >= 2 && op <= 4) {
    for (int32_t i = 0; i < 5; ++i) a[i] = replay_arg(e, ev, i);
    // A line may run right to left, so its smaller end decides the bracket: from 250 to 100 gives
    // x = 100 and bracket 1.
    x = op == 4 && a[2] < a[0] ? a[2] : a[0];
    y = a[1];
  } else if (op >= 5 && op <= 9) {
    text();
    a[0] = replay_arg(e, ev, 2);
    a[1] = replay_arg(e, ev, 3);
    a[2] = replay_arg(e, ev, 4);
    // Just the shadow 2 variants have a sixth word read; for the others the field stays 0.
    a[3] = row->shadow == 2 ? replay_arg(e, ev, 5) : 0;
    x = a[0];
    y = a[1];
  } else if (op == 11 || op == 12) {
    // The number comes first in the call but is stored third, so that a[0] and a[1] hold the point
    // as they do for the other ops.
    a[2] = replay_arg(e, ev, 0);
    a[0] = replay_arg(e, ev, 1);
    a[1] = replay_arg(e, ev, 2);
    // Unsigned, so that a negative number becomes large and fails the range test.
    const uint16_t number = static_cast<uint16_t>(a[2]);
    if (op == 11) {
      if (number <= kReplayNoSprite) item->extra = replay_word(e, replay_at(gg::g_mapSprites.base(), 2 * number));
    } else if (a[2] < 22 || a[2] > 24) {
      // Numbers 22 to 24 have no icon, and this closes the gap: 21 gives 20 and 25 gives 21.
      // Number 0 gives -1 and is dropped, and 45 is the last one that fits.
      const int32_t g = a[2] < 25 ? a[2] - 1 : a[2] - 4;
      if (g >= 0 && g <= kReplayIcons) item->extra = replay_word(e, replay_at(gg::g_improvementIcons.base(), 2 * g));
    }
    x = a[0];
    y = a[1];
  } else if (op == 13) {
    text();
    // The rectangle is passed by far pointer in words 2 and 3, so the plain values go on at word
    // 4.
    replay_read_rect(e, replay_arg_far(e, ev, 2), item->rect);
    a[0] = replay_arg(e, ev, 4);
    a[1] = replay_arg(e, ev, 5);
  } else if (op == 14) {
    a[0] = replay_arg(e, ev, 0);
    a[1] = replay_arg(e, ev, 1);
  } else {
    a[0] = replay_arg(e, ev, 0);
    a[1] = replay_arg(e, ev, 1);
    x = a[0];
    y = a[1];
  }
  item->scroll_x = static_cast<int16_t>(replay_word(e, gg::g_mapScrollX.base()));
  item->scroll_y = static_cast<int16_t>(replay_word(e, gg::g_mapScrollY.base()));
  if (op == 12) {
    // Icons bypass dos_replay_bracket: their point is scaled by 1.6 whether or not a dialog is
    // open.
    item->bracket = 4;
    item->host_x = static_cast<int16_t>(dos_logical_to_host(x));
    item->host_y = static_cast<int16_t>(dos_logical_to_host(y));
  } else if (op == 5 || op == 13 || op == 14) {
    // These ops get no host point; host_x and host_y stay 0 and the redraw has to work from the
    // stored arguments.
    item->bracket = 5;
  } else {
    const int32_t dialog = replay_far(e, gg::g_currentDialogPort.base()) != 0;
    const int32_t city_tiles = replay_word(e, gg::g_cityTileDrawMode.base()) != 0;
    item->bracket = static_cast<uint8_t>(dos_replay_bracket(x, y, dialog, city_tiles, item->scroll_x, item->scroll_y,
                                                            &item->host_x, &item->host_y, &item->scaled));
  }
  replay_open_bracket(e, item);
}

// Takes in what has to be read before the game's function runs: arguments, strings and rectangles.
// Calls past a table's capacity are not recorded.
void replay_entry(DosEngine* e, const CallEvent* ev) {
  DosReplayState* s = replay_of(e);
  switch (ev->hook) {
    case kHookTextBoxSetup: {
      if (s->setup_count >= kDosReplayBoxCalls) return;
      DosReplayBoxCall* c = &s->setups[s->setup_count++];
      std::memset(c, 0, sizeof *c);
      c->place = ev->return_address;
      // Text and rectangle are known now but the box's id is the return value, so they wait in
      // this open call until the exit.
      replay_string(e, replay_arg_far(e, ev, 0), c->text, kDosReplayBoxText);
      replay_read_rect(e, replay_arg_far(e, ev, 2), c->rect);
      return;
    }
    case kHookTextBoxDrawAndClose: {
      if (s->close_count >= kDosReplayBoxCalls) return;
      DosReplayBoxCall* c = &s->closes[s->close_count++];
      std::memset(c, 0, sizeof *c);
      c->place = ev->return_address;
      // The box is only noted here and dropped on exit, so drawing inside the call can still find
      // its record.
      c->id = static_cast<uint16_t>(replay_arg(e, ev, 0));
      return;
    }
    case kHookTruncateStringToLogicalWidth:
      replay_note_truncation(e, ev);
      return;
    case kHookScaleLogicalX:
    case kHookScaleLogicalY: {
      if (s->count == 0) return;
      DosReplayItem* item = &s->items[s->count - 1];
      // Once the list is full, further results overwrite the last entry, so it holds the latest
      // call.
      const int32_t n = item->scale_count < kDosReplayScales ? item->scale_count++ : kDosReplayScales - 1;
      const int16_t v = replay_arg(e, ev, 0);
      item->scales[n] = DosReplayScale{v, static_cast<int16_t>(dos_logical_to_host(v)),
                                       static_cast<uint8_t>(ev->hook == kHookScaleLogicalY)};
      return;
    }
    case kHookMapLogicalPointToPort: {
      if (s->count == 0) return;
      DosReplayItem* item = &s->items[s->count - 1];
      // Just the first mapping call inside an item is checked. check_state goes from 0 to 1 here
      // and to 2 on its exit, which shuts out later ones.
      if (!item->row->check || item->check_state != 0) return;
      item->check_state = 1;
      item->check_place = ev->return_address;
      item->check_x = replay_arg_far(e, ev, 0);
      item->check_y = replay_arg_far(e, ev, 2);
      return;
    }
    default:
      if (const DosReplayOpRow* row = dos_replay_op_row(ev->hook)) replay_push(e, ev, row);
  }
}

void replay_exit(DosEngine* e, const CallEvent* ev) {
  DosReplayState* s = replay_of(e);
  switch (ev->hook) {
    case kHookTextBoxSetup: {
      const int32_t k = replay_find_call(s->setups, s->setup_count, ev->return_address);
      if (k < 0) return;
      // Also drops newer calls still listed above k, whose exits were not seen. The entry at k
      // stays readable after the count is lowered.
      s->setup_count = k;
      replay_store_text_box(s, s->ops.return_value(), s->setups[k]);
      return;
    }
    case kHookTextBoxDrawAndClose: {
      const int32_t k = replay_find_call(s->closes, s->close_count, ev->return_address);
      if (k < 0) return;
      s->close_count = k;
      for (DosReplayTextBox& b : s->boxes)
        if (b.serial != 0 && b.id == s->closes[k].id) b.serial = 0;
      return;
    }
    case kHookMapLogicalPointToPort: {
      if (s->count == 0) return;
      DosReplayItem* item = &s->items[s->count - 1];
      if (item->check_state != 1 || item->check_place != ev->return_address) return;
      item->check_state = 2;
      // Brackets 4 and 5 are this code's own and have no counterpart in the game's return value.
      if (item->bracket > 3) return;
      ++s->counters.kind_checks[item->bracket];
      // Compares the game's own result with the computed bracket. The points are compared only
      // when the brackets agree and are not 0.
      if (static_cast<int16_t>(s->ops.return_value()) != item->bracket) {
        ++s->counters.kind_mismatch;
      } else if (item->bracket != 0 && (item->check_x != 0 || item->check_y != 0)) {
        // The two addresses were saved on entry, and the words there are read now that the call
        // has written its mapped point.
        if (static_cast<int16_t>(replay_word(e, item->check_x)) != item->host_x ||
            static_cast<int16_t>(replay_word(e, item->check_y)) != item->host_y)
          ++s->counters.point_mismatch;
      }
      return;
    }
    default: {
      if (!dos_replay_op_row(ev->hook)) return;
      const int32_t k = replay_find_item(s, ev);
      if (k < 0) return;
      // The item had a target, yet the draw rule did not reach it before the call returned.
      if (s->items[k].open && !s->items[k].drawn) ++s->counters.muted;
      // Items above k did not see their own exit and are discarded with it: with 5 items and k =
      // 2, two are counted as lost and two remain on the stack.
      s->counters.lost += static_cast<uint32_t>(s->count - 1 - k);
      s->count = k;
    }
  }
}

// The engine goes in as the rule's data pointer, which both callbacks cast back.
DosProbeRule replay_rule(uint16_t probe, DosEngine* e) {
  return DosProbeRule{probe, 0, kDosRuleFollow | kDosRuleDefer, 1, dos_replay_rule_query, nullptr, dos_replay_rule_draw,
                      e};
}

// ---- the statistics line
struct ReplayStatsWriter {
  char* out;
  int32_t at;
  void put(char ch) {
    // Characters that do not fit are dropped, and one byte is kept for the terminator that
    // dos_replay_stats writes.
    if (at < kDosReplayStatsBytes - 1) out[at++] = ch;
  }
  void text(const char* t) {
    while (*t) put(*t++);
  }
  void pair(const char* name, uint32_t v) {
    put(' ');
    text(name);
    put(' ');
    char digits[12];
    int32_t n = 0;
    // Digits come out last first, so 507 is gathered as 7, 0, 5 and written backwards. Testing at
    // the end makes 0 print as one digit.
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    while (n) put(digits[--n]);
  }
};

// The order must be that of the fields in DosReplayCounters, as dos_replay_stats copies the struct
// into an array and pairs the two by index.
constexpr const char* kReplayCounterNames[kDosReplayCounterCount] = {
    "frames",          "brackets0",    "brackets1",    "brackets2",     "brackets3",      "brackets_scaled",
    "brackets_device", "draws",        "nothing",      "muted",         "scripted",       "no_shadow",
    "no_scene",        "city",         "leader",       "lexo",          "news",           "kind_checks0",
    "kind_checks1",    "kind_checks2", "kind_checks3", "kind_mismatch", "point_mismatch", "preimages",
    "truncations",     "text_boxes",   "font_none",    "lost",
};

// ---- the window anchor
bool replay_rect_empty(const W16Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The window's top-level ancestor after at most 16 parent links; 0 past them or without a snapshot.
uint16_t replay_top_level(uint16_t window) {
  const uint16_t desktop = core_desktop_window();
  uint16_t at = window;
  for (int32_t links = 0;; ++links) {
    W16WindowInfo info{};
    if (!core_window_info(at, &info)) return 0;
    if (info.parent == 0 || info.parent == desktop) return at;
    // Bounds the walk, so a chain of parents that loops back ends with 0 instead of running
    // forever.
    if (links == 16) return 0;
    at = info.parent;
  }
}

// True when a cover that is in use, not closing and not a menu has this window as its key;
// dos_replay_anchor then cuts no hole for it.
bool replay_covered(const DosEngine* e, uint16_t window) {
  for (const DosCover& c : e->covers.slots)
    if (c.in_use && !c.closing && !c.menu && c.key == window) return true;
  return false;
}

}  // namespace

// The result points into the constant table, so items can keep it; null means the probe is not a
// drawing op.
const DosReplayOpRow* dos_replay_op_row(uint16_t probe) {
  for (const DosReplayOpRow& row : kDosReplayOpTable)
    if (row.probe == probe) return &row;
  return nullptr;
}

void dos_replay_default_read_ops(DosReplayReadOps* ops) {
  *ops = DosReplayReadOps{replay_default_read_block,     replay_default_read_string,  replay_default_return_value,
                          replay_default_dc_target,      replay_default_text_font,    replay_default_port_font,
                          replay_default_palette_colour, dos_screen_stack_top_screen, dos_replica_active,
                          replay_default_scripted_open};
}

// Starts over from the defaults, so overrides of an earlier call are dropped. Null entries keep
// the default, and a null table restores all of them.
void dos_replay_set_read_ops(DosEngine* e, const DosReplayReadOps* ops) {
  DosReplayReadOps* t = &replay_of(e)->ops;
  dos_replay_default_read_ops(t);
  if (!ops) return;
  if (ops->read_block) t->read_block = ops->read_block;
  if (ops->read_string) t->read_string = ops->read_string;
  if (ops->return_value) t->return_value = ops->return_value;
  if (ops->dc_target) t->dc_target = ops->dc_target;
  if (ops->text_font) t->text_font = ops->text_font;
  if (ops->port_font) t->port_font = ops->port_font;
  if (ops->palette_colour) t->palette_colour = ops->palette_colour;
  if (ops->top_screen) t->top_screen = ops->top_screen;
  if (ops->replica_active) t->replica_active = ops->replica_active;
  if (ops->scripted_open) t->scripted_open = ops->scripted_open;
}

// Clears the capture and registers the rules again, returning that call's result. The read
// operations, the fine flag and the filter survive. Old items need no wiping because replay_push
// zeroes each one it takes.
int32_t dos_replay_reset(DosEngine* e) {
  replay_ready(e);
  DosReplayState* s = replay_of(e);
  s->count = 0;
  // Slots and serial counter have to be cleared together: old slots with high serials would
  // outlive newer ones under a restarted counter.
  std::memset(s->truncations, 0, sizeof s->truncations);
  std::memset(s->boxes, 0, sizeof s->boxes);
  s->setup_count = 0;
  s->close_count = 0;
  s->serial = 0;
  s->counters = DosReplayCounters{};
  DosProbeRule rules[kDosReplayRules];
  for (int32_t i = 0; i < kDosReplayRules; ++i) rules[i] = replay_rule(kDosReplayOpTable[i].probe, e);
  return dos_bitmaps_set_rules(e, "replay", rules, kDosReplayRules);
}

void dos_replay_call(DosEngine* e, const CallEvent* ev) {
  replay_ready(e);
  if (ev->phase == 1) {
    replay_entry(e, ev);
  } else if (ev->phase == 2) {
    replay_exit(e, ev);
  }
}

void dos_replay_set_enabled(DosEngine* e, int32_t flag) { replay_of(e)->fine = flag ? 1 : 0; }

// Just the two pointers are stored, so what data points to must outlive its use by the filter.
void dos_replay_set_provider(DosEngine* e, DosReplayFilterFn filter, void* data) {
  replay_of(e)->filter = filter;
  replay_of(e)->filter_data = data;
}

DosReplayFilterFn dos_replay_provider(DosEngine* e, void** data) {
  if (data) *data = replay_of(e)->filter_data;
  return replay_of(e)->filter;
}

int32_t dos_replay_rule_query(const CallEvent* ev, uint8_t* kind, uint16_t* id, void* data) {
  const DosReplayState* s = replay_of(static_cast<DosEngine*>(data));
  if (s->count == 0) return 0;
  const DosReplayItem& item = s->items[s->count - 1];
  // Only the newest item can answer. If a nested call is on top, or the item was refused, the rule
  // gets no target.
  if (item.probe != ev->hook || item.place != ev->return_address || !item.open) return 0;
  *kind = item.target_kind;
  *id = item.target_id;
  return 1;
}

void dos_replay_rule_draw(const CallEvent* ev, DosBitmapEntry* entry, uint32_t variant,
                          const DosOverlaySummary* summary, void* data) {
  DosEngine* e = static_cast<DosEngine*>(data);
  DosReplayState* s = replay_of(e);
  const int32_t k = replay_find_item(s, ev);
  // Draws for variant 0 alone; the others return without marking the item.
  if (k < 0 || !entry || variant != 0) return;
  DosReplayItem* item = &s->items[k];
  // Marked before the summary is looked at, so an empty one counts as nothing and not also as
  // muted on exit.
  item->drawn = 1;
  if (!summary || summary->count == 0) {
    ++s->counters.nothing;
    return;
  }
  dos_replay_draw(e, item, entry, summary);
}

int32_t dos_host_to_dos(int32_t v) {
  // Undoes dos_logical_to_host for values from 0 up: 3 became 4, and (40 + 9) / 16 gives 3 again.
  // The negative branch rounds down instead of towards zero, so -1 gives -1.
  const int32_t n = 10 * v + 9;
  return n >= 0 ? n / 16 : -((-n + 15) / 16);
}

// Keeps the low 16 bits as a signed value, then scales by 1.6 and cuts towards zero: 5 gives 8, 3
// gives 4 and -3 gives -4.
int32_t dos_logical_to_host(int32_t v) { return static_cast<int16_t>(v) * 160 / 100; }

// Returns 3 with a dialog port, 1 for x from 0 to 199, 2 for the map area and 0 for the rest, with
// the host point to match. An open dialog port wins over the position.
int32_t dos_replay_bracket(int16_t x, int16_t y, int32_t dialog, int32_t city_tiles, int16_t scroll_x, int16_t scroll_y,
                           int16_t* out_x, int16_t* out_y, uint8_t* out_scaled) {
  *out_scaled = 0;
  if (dialog) {
    if (city_tiles) {
      *out_scaled = 1;
      replay_map_point(x, y, scroll_x, scroll_y, out_x, out_y);
    } else {
      *out_x = static_cast<int16_t>(dos_logical_to_host(x));
      *out_y = static_cast<int16_t>(dos_logical_to_host(y));
    }
    return 3;
  }
  *out_x = x;
  *out_y = y;
  // The unsigned compare lets a negative x fall through to the next test, which gives it 0. With
  // brackets 0 and 1 the point is passed on unchanged.
  if (static_cast<uint16_t>(x) <= 199) return 1;
  if (y < 8 || x < 200) return 0;
  replay_map_point(x, y, scroll_x, scroll_y, out_x, out_y);
  return 2;
}

const char* dos_replay_stats(DosEngine* e) {
  DosReplayState* s = replay_of(e);
  ReplayStatsWriter w{s->stats, 0};
  w.text("replay");
  uint32_t values[kDosReplayCounterCount];
  // Relies on DosReplayCounters being nothing but kDosReplayCounterCount 32-bit values.
  std::memcpy(values, &s->counters, sizeof values);
  for (int32_t i = 0; i < kDosReplayCounterCount; ++i) w.pair(kReplayCounterNames[i], values[i]);
  w.pair("s3_deferred", dos_bitmaps_total(e));
  w.pair("prov_handles", static_cast<uint32_t>(dos_elements_stat(e)));
  w.pair("prov_sheets", static_cast<uint32_t>(dos_element_hook_count(e)));
  s->stats[w.at] = 0;
  // The text lives in the engine's state and is overwritten by the next call.
  return s->stats;
}

const DosReplayCounters* dos_replay_counters(const DosEngine* e) { return &e->replay.counters; }

// Describes where a window stands on the core's screen and which windows lie over it. The record
// is zeroed first, so it is blank when 0 is returned. The origin is written only when the map
// window is found, so the caller must preset it.
int32_t dos_replay_anchor(DosEngine* e, uint16_t window, DosBoxAnchor* out, int32_t mode, int32_t, int32_t,
                          int32_t origin[3]) {
  std::memset(out, 0, sizeof *out);
  if (dos_present_mode(e) != 2) return 0;
  W16WindowInfo info{};
  if (!core_window_info(window, &info) || !info.shown) return 0;
  int32_t screen_w = 0;
  int32_t screen_h = 0;
  core_screen(&screen_w, &screen_h);
  if (screen_w <= 0 || screen_h <= 0) return 0;
  const W16Rect& r = info.window_rect;
  out->anchor_x = r.left;
  out->anchor_y = r.top;
  out->screen_w = screen_w;
  out->screen_h = screen_h;
  out->left = r.left;
  out->top = r.top;
  out->right = r.right;
  out->bottom = r.bottom;
  out->centred = 1;
  out->centre_x = (r.left + r.right) / 2;
  out->centre_y = (r.top + r.bottom) / 2;
  // Mode 2 anchors to the status box when there is one, and above it instead of centred. The
  // window's own edges and centre stay as set before.
  if (mode == 2) {
    DosBoxAnchor status{};
    int16_t half = 0;
    if (dos_box_status_anchor(e, &status, &half)) {
      out->anchor_x = status.anchor_x;
      out->anchor_y = status.anchor_y;
      out->screen_w = status.screen_w;
      out->screen_h = status.screen_h;
      out->centred = 0;
      out->above = 1;
    }
  }
  if (mode != 0) {
    int32_t ok = 0;
    const uint16_t map = core_read16(gg::g_mapWindowPort.base(), &ok);
    W16WindowInfo m{};
    // The handle is accepted only if it is shown, has a non-empty client area and its class name
    // is exactly three letters, compared without case by setting bit 0x20.
    if (ok && map != 0 && core_window_info(map, &m) && m.shown && m.class_name[3] == 0 &&
        (m.class_name[0] | 0x20) == 'q' && (m.class_name[1] | 0x20) == 'o' && (m.class_name[2] | 0x20) == 'r' &&
        !replay_rect_empty(m.client_rect) && origin) {
      origin[0] = m.client_rect.left;
      origin[1] = m.client_rect.top;
      origin[2] = 1;
    }
  }
  const uint16_t top = replay_top_level(window);
  // Walks the desktop's children up to the window's own top-level ancestor, taking those listed
  // ahead of it. If no ancestor was found, top is 0 and the walk goes through all of them.
  for (uint16_t child = core_first_child(core_desktop_window()); child != 0 && child != top;
       child = core_next_sibling(child)) {
    W16WindowInfo c{};
    if (!core_window_info(child, &c) || !c.shown || replay_rect_empty(c.window_rect) || replay_covered(e, child))
      continue;
    if (out->holes >= kDosBoxHoles) {
      dos_data_count(kReplayNoteHolesFull);
      // A full hole list is noted but still a success: the anchor is valid with the holes gathered
      // so far.
      return 1;
    }
    int32_t* hole = out->hole[out->holes++];
    hole[0] = c.window_rect.left;
    hole[1] = c.window_rect.top;
    hole[2] = c.window_rect.right;
    hole[3] = c.window_rect.bottom;
  }
  return 1;
}

int32_t dos_replay_anchor_at(DosEngine* e, const uint16_t* window, DosBoxAnchor* out, int32_t mode, int32_t x,
                             int32_t y, int32_t origin[3]) {
  // A null pointer is passed on as window 0.
  return dos_replay_anchor(e, window ? *window : 0, out, mode, x, y, origin);
}
