// The replica dialogs' records and their life: which of the game's dialogs become which kind, the
// texts the game's calls arm before their dialogs, the window events that show, mark and end a
// record, the rebuild and commit of the list-like kinds as boxes, and the statistics line.
#include "dos/menus/dos_rdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/leader/dos_leader.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/menus/dos_box_text.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "host/host_util.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/pres_translit.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

constexpr uint32_t kRdlgFromAdvice = 0x10E007E1, kRdlgFromError = 0x10E00842, kRdlgFromProcessCity = 0x10305CD4,
                   kRdlgFromStackDialog = 0x11C0334F;
constexpr int32_t kRdlgCountNoMemory = 9, kRdlgCountFull = 21;
constexpr int32_t kRdlgProdTexts = 85, kRdlgProdMore = 86, kRdlgBuyTexts = 88, kRdlgCityNone = 63,
                  kRdlgStackVeteran = 89, kRdlgNamePrompt = 90, kRdlgUnitRecords = 91, kRdlgNoteTitle = 102;

// The core screen each kind shows as (0: none).
int32_t rdlg_screen_id(uint8_t kind) {
  static constexpr int32_t ids[7] = {0, 17, 12, 15, 18, 0, 13};
  return kind < 7 ? ids[kind] : 0;
}

bool rdlg_menu_kind(uint8_t kind) {
  return kind == kDosRdlgProduction || kind == kDosRdlgList || kind == kDosRdlgPurchase;
}

// The default providers: the DOS data set's texts and tables and the style sheets' pictures,
// nothing while the data set is not usable.
const uint8_t* rdlg_default_text(int32_t table, uint32_t entry, uint32_t* length) {
  *length = 0;
  return dos_data_status() == 0 ? dos_data_table_copy(table, entry, length) : nullptr;
}

const uint8_t* rdlg_default_table(int32_t table, uint32_t* size) {
  *size = 0;
  return dos_data_status() == 0 ? dos_data_table(table, size) : nullptr;
}

const DosPiece* rdlg_default_picture(DosEngine* e, int32_t kind, int32_t index) {
  return dos_data_status() == 0 ? dos_style_picture(e, kind, index) : nullptr;
}

// The instance's providers, a routine not set standing for its default.
const uint8_t* rdlg_provided_text(const DosEngine* e, int32_t table, uint32_t entry, uint32_t* length) {
  const auto text = e->rdlg.providers.text != nullptr ? e->rdlg.providers.text : rdlg_default_text;
  *length = 0;
  return text(table, entry, length);
}

const uint8_t* rdlg_provided_table(const DosEngine* e, int32_t table, uint32_t* size) {
  const auto rows = e->rdlg.providers.table != nullptr ? e->rdlg.providers.table : rdlg_default_table;
  *size = 0;
  return rows(table, size);
}

const DosPiece* rdlg_provided_picture(DosEngine* e, int32_t kind, int32_t index) {
  const auto picture = e->rdlg.providers.picture != nullptr ? e->rdlg.providers.picture : rdlg_default_picture;
  return picture(e, kind, index);
}

// The entry's characters up to a zero (and its first line feed when the line alone is asked), at
// most max; its length.
int32_t rdlg_text(const DosEngine* e, int32_t table, int32_t entry, int32_t max, bool line, char* out) {
  out[0] = 0;
  uint32_t length = 0;
  const uint8_t* t = rdlg_provided_text(e, table, static_cast<uint32_t>(entry), &length);
  if (t == nullptr) return 0;
  int32_t n = 0;
  while (n < max && static_cast<uint32_t>(n) < length && t[n] != 0 && !(line && t[n] == '\n')) {
    out[n] = static_cast<char>(t[n]);
    ++n;
  }
  out[n] = 0;
  return n;
}

int32_t rdlg_first_line(const DosEngine* e, int32_t table, int32_t entry, int32_t max, char* out) {
  return rdlg_text(e, table, entry, max, true, out);
}

// The whole entry, at most size - 1 bytes.
int32_t rdlg_entry(const DosEngine* e, int32_t table, int32_t entry, char* out, int32_t size) {
  return rdlg_text(e, table, entry, size - 1, false, out);
}

// Appends as much of text as fits below cap characters.
void rdlg_append(char* out, int32_t cap, const char* text) {
  size_t n = std::strlen(out);
  for (; *text != 0 && n < static_cast<size_t>(cap); ++text) out[n++] = *text;
  out[n] = 0;
}

uint16_t rdlg_child(uint16_t window, uint16_t id) {
  uint16_t c = core_first_child(window);
  for (int32_t n = 0; c != 0 && n < 64; ++n, c = core_next_sibling(c)) {
    W16WindowInfo info{};
    if (core_window_info(c, &info) && info.id == id) return c;
  }
  return 0;
}

}  // namespace

void dos_rdlg_find_controls(DosReplicaDialog* r) {
  if (r->kind == kDosRdlgProduction) {
    if (r->list_control == 0) r->list_control = rdlg_child(r->handle, 104);
    if (r->click_control == 0) r->click_control = rdlg_child(r->handle, 103);
  } else if (r->kind == kDosRdlgList) {
    if (r->list_control == 0) r->list_control = rdlg_child(r->handle, 103);
  } else if (r->kind == kDosRdlgTextEntry) {
    if (r->edit_control == 0) r->edit_control = rdlg_child(r->handle, 103);
  }
  if (r->side_control == 0) r->side_control = rdlg_child(r->handle, 101);
}

namespace {

DosReplicaDialog* rdlg_of_window_or_parent(DosEngine* e, uint16_t window) {
  if (DosReplicaDialog* r = dos_rdlg_record(e, window)) return r;
  W16WindowInfo info{};
  if (window != 0 && core_window_info(window, &info)) return dos_rdlg_record(e, info.parent);
  return nullptr;
}

// A list item's text in ASCII.
void rdlg_item_text(uint16_t list, int32_t item, char* out, int32_t size) {
  char raw[128];
  out[0] = 0;
  const int32_t n = core_listbox_text(list, item, raw, sizeof raw);
  if (n < 0) return;
  out[pres_text_to_ascii(raw, n, out, size - 1)] = 0;
}

// A city's name, or the text for none.
void rdlg_city_name(const DosEngine* e, int32_t city, char* out, int32_t max) {
  out[0] = 0;
  if (city >= 0 && city < 128) {
    uint8_t index = 0;
    char raw[32];
    if (core_read_block(vm_far_add(gg::g_cities.base(), 28 * city + 22), &index, 1) == 1 &&
        core_read_block(vm_far_add(gg::g_cityNames.base(), 32u * index), raw, sizeof raw) == sizeof raw) {
      const int32_t n = static_cast<int32_t>(strnlen(raw, sizeof raw));
      char ascii[96];
      ascii[pres_text_to_ascii(raw, n, ascii, sizeof ascii - 1)] = 0;
      host_copy_text(out, static_cast<size_t>(max) + 1, ascii);
    }
    return;
  }
  rdlg_first_line(e, kRdlgCityNone, 0, max, out);
}

void rdlg_add_row(DosMenuRecord* m, const char* text, int16_t value) {
  dos_menu_add_item(m, text, std::strlen(text), 0, 0, nullptr, value, 0);
}

void rdlg_add_title(DosMenuRecord* m, const char* text, int32_t convert) {
  char line[kDosMenuRecordText + 1];
  host_copy_text(line, sizeof line, text);
  const size_t n = std::strlen(line);
  if (n + 1 < sizeof line) line[n] = '\n', line[n + 1] = 0;  // the break, where it fits
  dos_menu_wrap_text(m, line, std::strlen(line), convert);
}

void rdlg_build_production(DosEngine* e, DosReplicaDialog* r, DosMenuRecord* m) {
  r->total = static_cast<int16_t>(std::max(core_listbox_count(r->list_control), 0));
  char marker[16], text[128];
  rdlg_first_line(e, kRdlgProdTexts, 2, 15, marker);
  r->lead = 0;
  if (marker[0] != 0) {
    for (int32_t i = 0;; ++i) {
      char raw[128];
      if (core_listbox_text(r->list_control, i, raw, sizeof raw) < 0) break;
      rdlg_item_text(r->list_control, i, text, sizeof text);
      if (std::strstr(text, marker) == nullptr) break;
      ++r->lead;
    }
  }
  bool paging = false;
  if (r->owner >= 0 && r->city >= 0 && r->city < 128 && r->total >= 30) {
    uint8_t human[2], status = 0;
    if (core_read_block(gg::g_humanPlayer.base(), human, 2) == 2 &&
        (human[0] | human[1] << 8) == static_cast<uint16_t>(r->owner) &&
        core_read_block(vm_far_add(gg::g_cities.base(), 28 * r->city + 6), &status, 1) == 1 && (status & 0x10) == 0)
      paging = true;
  }
  r->page = paging ? (r->page == 0 ? 1 : r->page) : 0;
  const int32_t lead = std::clamp<int32_t>(r->lead, 0, r->total);
  const int32_t first = r->page == 2 ? lead : 0, end = r->page == 1 ? lead : r->total;
  const int32_t most = paging ? 30 : kDosRdlgRows;
  int32_t rows = 0;
  for (int32_t i = first; i < end && rows < most; ++i) r->row_values[rows++] = static_cast<int16_t>(i);
  if (paging) r->row_values[rows++] = -2;
  r->rows = static_cast<int16_t>(rows);

  dos_menu_record_init(m, static_cast<int16_t>(r->handle), 3, 80, 8);
  m->font = r->total >= 20 || paging ? 2 : 1;
  m->help_label = 1;
  char title[96], part[40];
  rdlg_first_line(e, kRdlgProdTexts, 0, 95, title);
  rdlg_city_name(e, r->city, part, 39);
  rdlg_append(title, 95, part);
  rdlg_first_line(e, kRdlgProdTexts, 1, 39, part);
  rdlg_append(title, 95, part);
  rdlg_add_title(m, title, 0);
  char page_text[16];
  rdlg_first_line(e, kRdlgProdMore, r->page == 2 ? 1 : 0, 15, page_text);
  for (int32_t i = 0; i < rows; ++i) {
    if (r->row_values[i] == -2) {
      rdlg_add_row(m, page_text, -2);
    } else {
      rdlg_item_text(r->list_control, r->row_values[i], text, sizeof text);
      rdlg_add_row(m, text, r->row_values[i]);
    }
  }
  if (m->item_count > 0) {
    if (r->selected >= m->item_count) r->selected = static_cast<int16_t>(m->item_count - 1);
    m->selected = r->selected >= 0 ? static_cast<uint8_t>(r->selected) : kDosMenuNoRow;
  }
  (void)e;
}

void rdlg_build_list(DosEngine* e, DosReplicaDialog* r, DosMenuRecord* m) {
  r->total = static_cast<int16_t>(std::max(core_listbox_count(r->list_control), 0));
  dos_menu_record_init(m, static_cast<int16_t>(r->handle), 3, 64, 8);
  W16WindowInfo info{};
  const uint16_t title = rdlg_child(r->handle, 106);
  if (title != 0 && core_window_info(title, &info) && info.text[0] != 0) rdlg_add_title(m, info.text, 1);
  const int32_t height = dos_present_mode(e) == 1 ? 184 : 192;
  int32_t h = dos_font_height(1);
  if (h == 9) h = 8;
  int32_t rows = (h > 0 ? height / h : 0) - m->line_count;
  rows = std::clamp(std::min(rows, kDosRdlgRows), 1, std::max(1, 32 - m->line_count));
  if (r->total > 0 && r->selected >= r->total) r->selected = static_cast<int16_t>(r->total - 1);
  const int32_t s = std::max<int32_t>(r->selected, 0);
  int32_t t = std::min<int32_t>(s, r->top);
  if (s >= rows + t) t = s - rows + 1;
  r->top = static_cast<int16_t>(std::clamp(t, 0, std::max(r->total - rows, 0)));
  int32_t n = 0;
  char text[128];
  for (; n < rows && r->top + n < r->total; ++n) {
    rdlg_item_text(r->list_control, r->top + n, text, sizeof text);
    r->row_values[n] = static_cast<int16_t>(r->top + n);
    rdlg_add_row(m, text, r->row_values[n]);
  }
  r->rows = static_cast<int16_t>(n);
  if (r->total > 0 && r->selected >= 0) m->selected = static_cast<uint8_t>(r->selected - r->top);
}

void rdlg_build_purchase(DosEngine* e, DosReplicaDialog* r, DosMenuRecord* m) {
  const DosRdlgPurchase& p = e->rdlg.purchase;
  dos_menu_record_init(m, static_cast<int16_t>(r->handle), 3, 100, 80);
  char line[128], part[96], entry[512];
  rdlg_first_line(e, kRdlgBuyTexts, 0, 95, line);
  rdlg_add_title(m, line, 0);
  line[pres_text_to_ascii(p.name, static_cast<int32_t>(std::strlen(p.name)), line, 95)] = 0;
  rdlg_first_line(e, kRdlgBuyTexts, 1, 95, part);
  rdlg_append(line, 95, part);
  rdlg_append(line, 95, p.first);
  rdlg_add_title(m, line, 0);
  rdlg_entry(e, kRdlgBuyTexts, 2, entry, sizeof entry);
  const char* from = entry[0] == '\n' ? entry + 1 : entry;
  const char* to = std::strchr(from, '\n');
  const size_t n = std::min<size_t>(to != nullptr ? static_cast<size_t>(to - from) : std::strlen(from), 95);
  std::memcpy(line, from, n);
  line[n] = 0;
  rdlg_append(line, 95, p.second);
  rdlg_add_title(m, line, 0);
  if (p.form == 1) {
    rdlg_first_line(e, kRdlgBuyTexts, 4, 95, line);
    rdlg_add_title(m, line, 0);
    r->rows = 0;
    r->selected = -1;
    return;
  }
  rdlg_entry(e, kRdlgBuyTexts, 5, entry, sizeof entry);
  int32_t items = 0;
  for (const char* s = entry; *s != 0 && items < 2;) {
    const char* end = std::strchr(s, '\n');
    const size_t len = end != nullptr ? static_cast<size_t>(end - s) : std::strlen(s);
    if (len > 0 && s[0] == ' ') {
      const size_t k = std::min<size_t>(len - 1, 95);
      std::memcpy(line, s + 1, k);
      line[k] = 0;
      r->row_values[items] = static_cast<int16_t>(items == 0 ? 1 : 0);
      rdlg_add_row(m, line, r->row_values[items]);
      ++items;
    }
    s += len + (end != nullptr ? 1 : 0);
  }
  r->rows = static_cast<int16_t>(items);
  if (items > 0) {
    if (r->selected >= items) r->selected = static_cast<int16_t>(items - 1);
    m->selected = r->selected >= 0 ? static_cast<uint8_t>(r->selected) : kDosMenuNoRow;
  }
}

// ---- the surface kinds: their surface, port and overlay item


// The record's surface at (x, y), w x h DOS pixels at the scale, cleared; -1 without memory.
int32_t rdlg_alloc(DosEngine* e, DosReplicaDialog* r, int32_t x, int32_t y, int32_t w, int32_t h, int32_t scale) {
  const int32_t width = w * scale, height = h * scale;
  DosSurface& sf = r->surface;
  if (!(sf.pixels != nullptr && sf.width == width && sf.height == height && r->box_x == x && r->box_y == y))
    std::memset(static_cast<void*>(&r->sent), 0, sizeof r->sent);
  if (sf.pixels != nullptr && (sf.width != width || sf.height != height)) {
    if (r->built) dos_overlay_touch(e, r->handle, r->layer, Rect{0, 0, sf.width, sf.height});
    dos_surface_resize(&sf, width, height);
  } else if (sf.pixels == nullptr) {
    dos_surface_alloc(&sf, width, height, 0);
  }
  if (sf.pixels == nullptr) {
    dos_data_count(kRdlgCountNoMemory);
    return -1;
  }
  sf.scale = static_cast<uint8_t>(scale);
  std::memset(sf.pixels, 0, static_cast<size_t>(sf.pitch) * static_cast<size_t>(sf.height));
  dos_surface_dirty(&sf, 0, 0, sf.width, sf.height);
  r->box_x = static_cast<int16_t>(x);
  r->box_y = static_cast<int16_t>(y);
  return 0;
}

// A port that draws in DOS screen coordinates onto the record's surface.
DosPort rdlg_port(DosReplicaDialog* r) {
  DosPort port;
  const int32_t scale = dos_surface_scale(&r->surface);
  dos_port_init(&port, &r->surface, scale);
  port.origin_x = static_cast<int16_t>(-r->box_x * scale);
  port.origin_y = static_cast<int16_t>(-r->box_y * scale);
  port.clip_right = 319;
  port.clip_bottom = 199;
  port.font = 1;
  return port;
}

int32_t rdlg_commit_surface(DosEngine* e, DosReplicaDialog* r) {
  DosBoxAnchor anchor{};
  const bool anchored = dos_present_mode(e) != 1 && dos_preskin_replay_anchor(e, r->handle, &anchor, nullptr) != 0;
  const uint8_t target = anchored ? 2 : 1;
  if (r->built && r->layer != target) dos_overlay_remove(e, r->handle, r->layer);
  DosOverlayItem item;
  std::memset(static_cast<void*>(&item), 0, sizeof item);
  const int32_t scale = dos_surface_scale(&r->surface);
  item.key = r->handle;
  item.surface = &r->surface;
  item.opaque_zero = scale == 1 ? 1 : 0;
  item.visible = 1;
  if (target == 2) {
    const int32_t w = r->surface.width * 2 / scale, h = r->surface.height * 2 / scale;
    dos_box_place_rect(&anchor, w, h, &r->host_x, &r->host_y);
    if (r->kind == kDosRdlgNote) {
      DosRdlgCounters& c = e->rdlg.counters;
      c.note_ax = r->host_x;
      c.note_ay = r->host_y;
      c.note_w = w;
      c.note_h = h;
      c.note_cx = anchor.centre_x;
      c.note_cy = anchor.centre_y;
    }
    r->host_x = std::max(r->host_x, 0);
    r->host_y = std::max(r->host_y, 0);
    item.x = r->host_x;
    item.y = r->host_y;
    item.layer = 2;
    item.scale = 2;
    item.cutout_count = std::clamp(anchor.holes, 0, kDosBoxHoles);
    for (int32_t i = 0; i < item.cutout_count; ++i)
      item.cutout_rects[i] = Rect{anchor.hole[i][0], anchor.hole[i][1], anchor.hole[i][2], anchor.hole[i][3]};
  } else {
    item.x = r->box_x;
    item.y = r->box_y;
    item.layer = 1;
    item.scale = 1;
  }
  if (r->built && std::memcmp(&item, &r->sent, sizeof item) == 0) return 0;
  if (dos_overlay_add(e, &item) != 0) {
    r->built = 0;
    return -1;
  }
  std::memcpy(static_cast<void*>(&r->sent), &item, sizeof item);
  r->built = 1;
  r->layer = item.layer;
  if (item.layer == 1) dos_mark_screen_dirty(e);
  return 0;
}

// ---- the text entry

void rdlg_caret(DosEngine* e, DosReplicaDialog* r, uint8_t on) {
  if (on == r->caret_on || r->surface.pixels == nullptr || r->caret_w == 0) return;
  DosPort port = rdlg_port(r);
  dos_port_recolour(e, &port, r->caret_x, 97, r->caret_w, 10, on ? 15 : 11, on ? 11 : 15);
  r->caret_on = on;
}

void rdlg_build_text_entry(DosEngine* e, DosReplicaDialog* r, uint64_t time) {
  W16EditInfo info{};
  if (!core_edit_info(r->edit_control, &info)) return;
  DosRdlgEditLine& ed = r->edit;
  ed.length = 0;
  ed.text[0] = 0;
  const int32_t count = std::clamp<int32_t>(info.length, 0, static_cast<int32_t>(sizeof info.text));
  int32_t caret = -1;
  for (int32_t i = 0; i < count && ed.length < kDosRdlgEditText; ++i) {
    if (i == info.caret) caret = ed.length;
    const char* a = pres_char_to_ascii(static_cast<uint8_t>(info.text[i]));
    for (; *a != 0 && ed.length < kDosRdlgEditText; ++a) ed.text[ed.length++] = *a;
  }
  ed.text[ed.length] = 0;
  ed.caret = static_cast<int16_t>(caret >= 0 && info.caret < count ? caret : ed.length);
  const int32_t m = info.limit >= 1 && info.limit <= 11 ? info.limit : 12;
  ed.visible = static_cast<int16_t>(ed.length + 1 <= m ? m : std::min(ed.length + 1, 18));
  if (ed.first > ed.caret) ed.first = ed.caret;
  if (ed.caret >= ed.first + ed.visible) ed.first = static_cast<int16_t>(ed.caret - ed.visible + 1);
  if (ed.first > ed.length - ed.visible + 1) ed.first = static_cast<int16_t>(std::max(ed.length - ed.visible + 1, 0));
  if (rdlg_alloc(e, r, 80, 80, 161, 33, 1) != 0) return;
  char prompt[32];
  rdlg_first_line(e, kRdlgNamePrompt, 0, 31, prompt);
  DosPort port = rdlg_port(r);
  r->caret_x = r->caret_w = 0;
  dos_fill_rect(e, &port, 80, 80, 160, 32, 15);
  dos_frame_box(e, &port, 80, 80, 160, 32, 11);
  if (prompt[0] != 0) dos_draw_text_plain(e, &port, prompt, 88, 82, 0);
  dos_fill_rect(e, &port, 88, 96, 7 * ed.visible, 11, 15);
  dos_frame_box(e, &port, 88, 95, 8 * ed.visible + 8, 13, 0);
  port.text_flags = 1;  // opaque cells on white
  port.colour = 15;
  port.background = 15;
  int32_t x = 90;
  for (int32_t cell = 0; cell < ed.visible; ++cell) {
    const int32_t p = ed.first + cell;
    const char ch[2] = {p < ed.length ? ed.text[p] : ' ', 0};
    dos_fill_rect(e, &port, x, 98, 8, 8, 15);
    dos_draw_text_colour(e, &port, ch, x, 98, 0);
    const int32_t w = dos_glyph_width(port.font, static_cast<uint8_t>(ch[0]));
    if (p == ed.caret) {
      r->caret_x = static_cast<int16_t>(x);
      r->caret_w = static_cast<int16_t>(w);
    }
    x += w;
  }
  r->caret_on = 0;
  dos_blink_start(&r->blink, time);
  rdlg_caret(e, r, info.focus && dos_blink_on(e, &r->blink, time) ? 1 : 0);
  rdlg_commit_surface(e, r);
}

// ---- the unit stack

void rdlg_stack_rows(DosEngine* e, DosReplicaDialog* r) {
  const int32_t nation = e->rdlg.stack_nation, first = e->rdlg.stack_first;
  r->unit_count = 0;
  if (nation < 0 || nation > 7 || first < 0 || first > 127) return;
  uint32_t table_size = 0;
  const uint8_t* types = rdlg_provided_table(e, kRdlgUnitRecords, &table_size);
  char veteran[8];
  rdlg_first_line(e, kRdlgStackVeteran, 0, 7, veteran);
  int32_t n = 0;
  for (int32_t u = first; n < kDosRdlgStackRows;) {
    uint8_t unit[12];
    if (core_read_block(vm_far_add(gg::g_units.base(), 1536u * nation + 12u * u), unit, sizeof unit) != sizeof unit)
      break;
    DosStackRow& row = r->units[n++];
    std::memset(&row, 0, sizeof row);
    row.unit = static_cast<int16_t>(u);
    row.type = unit[3];
    row.veteran = (unit[0] & 0x20) != 0;
    if (types != nullptr && table_size >= 34u * (row.type + 1u)) {
      const char* name = reinterpret_cast<const char*>(types + 34u * row.type);
      std::memcpy(row.name, name, strnlen(name, 12));
    }
    if (row.veteran) rdlg_append(row.name, 23, veteran);
    rdlg_city_name(e, unit[11] == 255 ? -1 : unit[11], row.home, 23);
    const int8_t next = static_cast<int8_t>(unit[10]);
    if (next < 0 || next == first) break;
    u = next;
  }
  r->unit_count = static_cast<int16_t>(n);
  r->owner = static_cast<int16_t>(nation);
  r->stack_first = static_cast<int16_t>(first);
}

void rdlg_build_stack(DosEngine* e, DosReplicaDialog* r) {
  rdlg_stack_rows(e, r);
  const int32_t n = r->unit_count;
  if (n == 0) return;
  const int32_t top = 96 - 8 * n;
  const bool twice = dos_double_front(e) != 0;
  if (rdlg_alloc(e, r, 100, top, 123, 16 * n + 8, twice ? 2 : 1) != 0) return;
  DosPort port = rdlg_port(r);
  int32_t name_colour = 15, home_colour = 14;
  if (port.scale == 2 && dos_surface_scale(&r->surface) == 2) {
    dos_fill_scheme_box(e, &port, 3, 200, 2 * top, 240, 32 * n + 10);  // in the surface's own pixels
    name_colour = 29;
    home_colour = 21;
  } else {
    DosScreen* screen = dos_present_mode(e) == 1 ? &e->frame.front : &e->frame.back;
    dos_fill_grey_box(e, screen, &port, 100, top, 120, 16 * n + 5, 3);
  }
  for (int32_t i = 0; i < n; ++i) {
    const DosStackRow& row = r->units[i];
    const int32_t y = top + 16 * i + 5;
    if (e->rdlg.draw_hook != nullptr) {
      // The zoom layer's painter takes the box's own coordinates.
      Rect clip{0, 0, r->surface.width, r->surface.height};
      e->rdlg.draw_hook(r->owner, row.unit, &r->surface, 106 - r->box_x, y - r->box_y, &clip);
    } else if (r->owner >= 0 && r->owner <= 7 && row.type < 28) {
      const DosPiece* piece = rdlg_provided_picture(e, 10, r->owner * 32 + 64 + row.type);
      if (piece != nullptr) dos_draw_picture_clipped(e, &port, 106, y, piece);
    }
    dos_draw_text_plain(e, &port, row.name, 128, y, static_cast<uint16_t>(name_colour));
    dos_draw_text_plain(e, &port, row.home, 128, y + 8, static_cast<uint16_t>(home_colour));
  }
  rdlg_commit_surface(e, r);
}

// ---- the note

// The note's text and its line count; -1 when there is none. paired: the DOS program's own text.
int32_t rdlg_note_text(DosRdlgState* s, int32_t* paired) {
  *paired = 0;
  const int32_t keyed = dos_keyed_topic_text(&s->note_capture, s->note_text, sizeof s->note_text);
  if (keyed >= 0) {
    *paired = 1;
    return std::min(keyed, kDosRdlgNoteLinesMax);
  }
  s->note_text[0] = 0;
  if (s->note_message_length == 0) return -1;
  size_t n = 0;
  for (uint32_t i = 0; i < s->note_message_length && s->note_message[i] != 0; ++i) {
    const uint8_t c = static_cast<uint8_t>(s->note_message[i]);
    if (c == '\n' && i > 0 && s->note_message[i - 1] == '\r') continue;
    const char* piece = c == '\r' || c == '\n' ? "\n" : pres_char_to_ascii(c);
    const size_t k = std::strlen(piece);
    if (n + k > static_cast<size_t>(kDosRdlgNoteText - 1)) break;
    std::memcpy(s->note_text + n, piece, k);
    n += k;
  }
  s->note_text[n] = 0;
  return dos_rdlg_note_lines(s->note_text, n);
}

void rdlg_build_note(DosEngine* e, DosReplicaDialog* r) {
  DosRdlgState& s = e->rdlg;
  if (r->handle != s.note_handle) return;
  int32_t paired = 0;
  const int32_t lines = rdlg_note_text(&s, &paired);
  if (lines < 0) return;
  const int32_t h = 6 * lines + 10;
  if (rdlg_alloc(e, r, 56, 16, 209, h + 1, dos_front_scale(e)) != 0) return;
  char title[40];
  rdlg_first_line(e, kRdlgNoteTitle, 0, 39, title);
  const bool error = r->note_kind == 2;
  DosPort port = rdlg_port(r);
  int32_t title_colour = 0, text_colour = 15;
  if (port.scale == 2) {
    dos_fill_rect(e, &port, 56, 16, 208, h, error ? 20 : 24);
    dos_frame_rect(e, &port, 112, 32, 416, 2 * h, error ? 29 : 22);  // in the surface's own pixels
    title_colour = 16;
    text_colour = error ? 29 : 31;
  } else {
    dos_fill_rect(e, &port, 56, 16, 208, h, error ? 4 : 2);
    dos_frame_box(e, &port, 56, 16, 208, h, error ? 12 : 10);
  }
  const uint16_t font = port.font;
  port.font = 2;
  if (title[0] != 0) dos_draw_text_centred(e, &port, title, 160, 19, static_cast<uint16_t>(title_colour));
  static char wrapped[kDosRdlgNoteText];
  std::memcpy(wrapped, s.note_text, sizeof wrapped);
  // Wrapped at the box's own width: at 32 columns a long line ran past the box's edge and lost its end.
  dos_draw_wrapped_text(e, &port, wrapped, kDosRdlgNoteColumns, 64, 25, static_cast<uint16_t>(text_colour));
  port.font = font;
  if (rdlg_commit_surface(e, r) == 0 && !r->note_counted) {
    r->note_counted = 1;
    ++s.counters.notes;
    s.counters.note_paired += static_cast<uint32_t>(paired);
  }
}

// The box of the handle moved onto the anchor, or back to its DOS position; -1 without a box or
// when its drawing failed.
int32_t rdlg_box_anchor(DosEngine* e, uint16_t handle, const DosBoxAnchor* anchor) {
  DosBoxRecord* box = dos_preskin_box_of(e, handle);
  if (box == nullptr) return -1;
  return dos_box_set_anchor(e, box, anchor) < 0 ? -1 : 0;
}

// A menu kind's box: shown over the dialog's replay anchor, or at its DOS position without one.
void rdlg_commit_menu(DosEngine* e, DosReplicaDialog* r, const DosMenuRecord* m) {
  DosBoxAnchor anchor{};
  const bool anchored = dos_present_mode(e) != 1 && dos_preskin_replay_anchor(e, r->handle, &anchor, nullptr) != 0;
  if (dos_preskin_show(e, m, anchored ? &anchor : nullptr) != 0) {
    r->built = 0;
    return;
  }
  if (!anchored && rdlg_box_anchor(e, r->handle, nullptr) != 0) {
    r->built = 0;
    return;
  }
  r->built = 1;
  r->layer = static_cast<uint8_t>(dos_preskin_box_layer(e, r->handle));
}

void rdlg_rebuild(DosEngine* e, DosReplicaDialog* r, uint64_t time) {
  r->dirty = 0;
  if (!r->shown || r->closed) return;
  dos_rdlg_find_controls(r);
  if (rdlg_menu_kind(r->kind)) {
    static DosMenuRecord m;  // large; the engine runs on one thread
    if (r->kind == kDosRdlgProduction) rdlg_build_production(e, r, &m);
    if (r->kind == kDosRdlgList) rdlg_build_list(e, r, &m);
    if (r->kind == kDosRdlgPurchase) rdlg_build_purchase(e, r, &m);
    rdlg_commit_menu(e, r, &m);
  } else if (r->kind == kDosRdlgTextEntry) {
    rdlg_build_text_entry(e, r, time);
  } else if (r->kind == kDosRdlgStack) {
    rdlg_build_stack(e, r);
  } else if (r->kind == kDosRdlgNote) {
    rdlg_build_note(e, r);
  }
  if (!r->built) return;
  DosRdlgCounters& c = e->rdlg.counters;
  ++c.builds;
  if (r->layer == 2) ++c.on_a;
  if ((r->kind == kDosRdlgProduction || r->kind == kDosRdlgList) && r->rows == 0) ++c.empty;
  if (rdlg_screen_id(r->kind) != 0) dos_set_replica_active(e, rdlg_screen_id(r->kind), 1);
}

void rdlg_rebuild_pass(DosEngine* e, uint64_t time) {
  for (DosReplicaDialog& r : e->rdlg.records)
    if (r.kind != kDosRdlgFree && r.dirty) rdlg_rebuild(e, &r, time);
}

void rdlg_destroy(DosEngine* e, DosReplicaDialog* r) {
  if (rdlg_menu_kind(r->kind))
    dos_preskin_box_close(e, r->handle);
  else if (r->built)
    dos_overlay_remove(e, r->handle, r->layer);
  dos_surface_free(&r->surface);
  if (rdlg_screen_id(r->kind) != 0) dos_set_replica_active(e, rdlg_screen_id(r->kind), 0);
  DosRdlgState& s = e->rdlg;
  if (s.pick_valid && s.pick_list == r->list_control) {
    s.pick_valid = 0;
    s.pick_list = 0;
    s.pick_selected = s.pick_top = 0;
  }
  if (r->kind == kDosRdlgNote && r->handle == s.note_handle) s.note_handle = 0;
  std::memset(static_cast<void*>(r), 0, sizeof *r);
}

void rdlg_clear_capture(DosRdlgState* s) {
  std::memset(&s->note_capture, 0, sizeof s->note_capture);
  s->note_capture.file = -1;
  s->note_message_length = 0;
}

void rdlg_recognise(DosEngine* e, const WindowEvent* ev) {
  DosRdlgState& s = e->rdlg;
  uint8_t kind = kDosRdlgFree;
  switch (ev->create.template_id) {
    case 140: kind = kDosRdlgProduction; break;
    case 131: kind = kDosRdlgList; break;
    case 137: kind = kDosRdlgTextEntry; break;
    case 141: kind = kDosRdlgStack; break;
    case 136: kind = s.purchase.armed ? kDosRdlgPurchase : kDosRdlgFree; break;
    case 135:
      kind = s.note_armed != 0 ? kDosRdlgNote : kDosRdlgFree;
      s.note_armed = 0;
      break;
    default: break;
  }
  if (kind == kDosRdlgFree || ev->handle == 0) return;
  if (DosReplicaDialog* old = dos_rdlg_record(e, ev->handle)) rdlg_destroy(e, old);
  DosReplicaDialog* r = nullptr;
  for (DosReplicaDialog& slot : s.records)
    if (r == nullptr && slot.kind == kDosRdlgFree) r = &slot;
  if (r == nullptr) {
    dos_data_count(kRdlgCountFull);
    return;
  }
  std::memset(static_cast<void*>(r), 0, sizeof *r);
  r->kind = kind;
  r->handle = ev->handle;
  r->owner = r->city = -1;
  ++s.counters.creates;
  if (kind == kDosRdlgPurchase) s.purchase.armed = 0;
  if (kind == kDosRdlgProduction) {
    r->owner = s.production_owner;
    r->city = s.production_city;
  }
  if (kind == kDosRdlgNote) {
    r->note_kind = s.note_return == kRdlgFromAdvice ? 1 : s.note_return == kRdlgFromError ? 2 : 0;
    s.note_handle = ev->handle;
    rdlg_clear_capture(&s);
  }
  if (kind == kDosRdlgStack) s.stack_nation = s.stack_first = s.stack_woken = -1;
  dos_rdlg_find_controls(r);
}

bool rdlg_is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits after the line's last "$", all digits, 1 to 11 of them.
bool rdlg_amount(const char* line, size_t len, char out[12]) {
  size_t k = len;
  while (k > 0 && line[k - 1] != '$') --k;
  if (k == 0) return false;
  const size_t n = len - k;
  if (n < 1 || n >= 12) return false;
  for (size_t i = k; i < len; ++i)
    if (!rdlg_is_digit(line[i])) return false;
  std::memcpy(out, line + k, n);
  out[n] = 0;
  return true;
}

}  // namespace

int32_t dos_rdlg_parse_purchase(const char* text, size_t len, DosRdlgPurchase* out) {
  std::memset(out, 0, sizeof *out);
  len = std::min(strnlen(text, len), static_cast<size_t>(255));
  const char* first_end = static_cast<const char*>(std::memchr(text, '\r', len));
  if (first_end == nullptr) return 0;
  const size_t a = static_cast<size_t>(first_end - text);
  const char* second_end = static_cast<const char*>(std::memchr(first_end + 1, '\r', len - a - 1));
  if (second_end == nullptr) return 0;
  const size_t b = static_cast<size_t>(second_end - text);
  // The mark ": $" beginning at least three characters before the end of the first line.
  size_t mark = 0;
  bool found = false;
  for (size_t i = 0; i + 3 <= a; ++i)
    if (text[i] == ':' && text[i + 1] == ' ' && text[i + 2] == '$') {
      mark = i;
      found = true;
    }
  if (!found) return 0;
  DosRdlgPurchase p{};
  if (!rdlg_amount(text, a, p.first) || !rdlg_amount(text + a + 1, b - a - 1, p.second)) return 0;
  size_t start = 0;
  for (int32_t blanks = 0; blanks < 3; ++blanks) {
    const char* blank = static_cast<const char*>(std::memchr(text + start, ' ', a - start));
    if (blank == nullptr || static_cast<size_t>(blank - text) >= mark) return 0;
    start = static_cast<size_t>(blank - text) + 1;
  }
  const size_t name_len = mark - start;
  if (name_len == 0 || name_len >= sizeof p.name) return 0;
  std::memcpy(p.name, text + start, name_len);
  const char form = b + 1 < len ? text[b + 1] : 0;
  if (form == 0 || form == '\r') return 0;
  p.form = form == '_' ? 0 : 1;
  p.armed = 1;
  *out = p;
  return 1;
}

int32_t dos_rdlg_note_lines(const char* text, size_t len) {
  int32_t s = 0, c = 0;
  int64_t b = -1;  // the last blank of the line being counted, none yet
  int64_t steps = 0;
  for (int64_t k = 0; k < static_cast<int64_t>(len) && steps < 1048575 && c < kDosRdlgNoteLinesMax; ++k, ++steps) {
    const uint8_t ch = static_cast<uint8_t>(text[k]);
    if (ch == 0) break;
    if (ch == '\n' || ch == '^') {
      s = 0;
      ++c;
      b = -1;
      continue;
    }
    if (ch == ' ') b = k;
    const int32_t w = dos_glyph_width(2, ch);
    s += w;
    if (s <= kDosRdlgNoteColumns * 8) continue;
    ++c;
    if (b >= 0) {
      s = 0;
      k = b;
      b = -1;
    } else {
      s = w;  // a word with no break in the line goes on from the character that did not fit
    }
  }
  if (s > 0) ++c;
  return std::min(c, kDosRdlgNoteLinesMax);
}

void dos_rdlg_rebuild(DosEngine* e, DosReplicaDialog* r) { rdlg_rebuild(e, r, core_virtual_time()); }

DosReplicaDialog* dos_rdlg_record(DosEngine* e, uint16_t handle) {
  if (handle == 0) return nullptr;
  for (DosReplicaDialog& r : e->rdlg.records)
    if (r.kind != kDosRdlgFree && r.handle == handle) return &r;
  return nullptr;
}

int32_t dos_rdlg_box_rects(const DosEngine* e, Rect* out, int32_t max) {
  int32_t n = 0;
  for (const DosReplicaDialog& r : e->rdlg.records) {
    if (n >= max) break;
    if (rdlg_menu_kind(r.kind) || r.kind == kDosRdlgFree || !r.built || r.layer != 2 || r.surface.pixels == nullptr)
      continue;
    const int32_t scale = dos_surface_scale(&r.surface);
    out[n++] = Rect{r.host_x, r.host_y, r.host_x + r.surface.width * 2 / scale, r.host_y + r.surface.height * 2 / scale};
  }
  return n;
}

int32_t dos_rdlg_has_dialog(const DosEngine* e, uint16_t handle) {
  return dos_rdlg_record(const_cast<DosEngine*>(e), handle) != nullptr ? 1 : 0;
}

void dos_rdlg_set_providers(DosEngine* e, const DosRdlgProviders* p) {
  DosRdlgProviders& to = e->rdlg.providers;
  to.text = p != nullptr && p->text != nullptr ? p->text : rdlg_default_text;
  to.table = p != nullptr && p->table != nullptr ? p->table : rdlg_default_table;
  to.picture = p != nullptr && p->picture != nullptr ? p->picture : rdlg_default_picture;
}

void dos_rdlg_reset(DosEngine* e) {
  DosRdlgState& s = e->rdlg;
  for (DosReplicaDialog& r : s.records) dos_surface_free(&r.surface);
  const DosMapDrawHook hook = s.draw_hook;
  const DosRdlgProviders providers = s.providers;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.draw_hook = hook;
  s.providers = providers;
  s.stack_woken = -1;
  s.production_owner = s.production_city = -1;
  s.note_capture.file = -1;
}

void dos_rdlg_message(DosEngine* e, const WindowEvent* ev) {
  switch (ev->kind) {
    case kWinEvDialogCreated: rdlg_recognise(e, ev); break;
    case kWinEvDestroyed:
    case kWinEvHidden: {
      if (DosReplicaDialog* r = dos_rdlg_record(e, ev->handle)) {
        rdlg_destroy(e, r);
      } else if (ev->kind == kWinEvDestroyed) {
        W16WindowInfo info{};
        DosReplicaDialog* p = core_window_info(ev->handle, &info) ? dos_rdlg_record(e, info.parent) : nullptr;
        if (p != nullptr && p->kind == kDosRdlgPurchase && !p->closed) {
          dos_preskin_box_close(e, p->handle);
          p->built = 0;
          p->closed = 1;
        }
      }
      break;
    }
    case kWinEvShown: {
      DosReplicaDialog* r = dos_rdlg_record(e, ev->handle);
      if (r == nullptr || r->shown) break;
      ++e->rdlg.counters.shows;
      r->shown = r->dirty = 1;
      W16WindowInfo info{};
      if (r->kind != kDosRdlgPurchase && core_window_info(r->handle, &info)) dos_preskin_cover_window(e, &info);
      break;
    }
    case kWinEvFocus:
    case kWinEvText:
    case kWinEvEnabled:
    case kWinEvListBox:
    case kWinEvEdit: {
      DosReplicaDialog* r = rdlg_of_window_or_parent(e, ev->handle);
      const bool moved_only = ev->kind == kWinEvListBox && (ev->value.value == 4 || ev->value.value == 5);
      if (r != nullptr && r->shown &&
          !(moved_only && (r->kind == kDosRdlgProduction || r->kind == kDosRdlgList)))
        r->dirty = 1;
      if (ev->kind == kWinEvFocus)
        for (DosReplicaDialog& t : e->rdlg.records)
          if (t.kind == kDosRdlgTextEntry && t.shown) t.dirty = 1;
      break;
    }
    default: break;
  }
  rdlg_rebuild_pass(e, ev->virtual_us);
}

void dos_rdlg_call(DosEngine* e, const CallEvent* ev) {
  if (ev->phase != 1) return;
  DosRdlgState& s = e->rdlg;
  switch (ev->hook) {
    case kHookTextBoxSetup: {
      DosReplicaDialog* r = dos_rdlg_record(e, s.note_handle);
      if (s.note_handle == 0 || r == nullptr || s.note_message_length != 0) break;
      if (core_read_block(gg::g_textSubstParams.base(), s.note_params, sizeof s.note_params) == sizeof s.note_params)
        dos_text_capture_substitute(&s.note_capture, s.note_params);
      s.note_message_length = core_read_string(gg::g_messageText.base(), s.note_message, sizeof s.note_message);
      r->dirty = 1;
      rdlg_rebuild_pass(e, ev->virtual_us);
      break;
    }
    case kHookShowTextNoteDialog:
      s.note_armed = dos_custom_state(e) != 0               ? 0
                     : ev->return_address == kRdlgFromAdvice ? 1
                     : ev->return_address == kRdlgFromError  ? 2
                                                             : 0;
      s.note_return = ev->return_address;
      break;
    case kHookChooseCityProduction:
      s.production_owner = static_cast<int16_t>(core_call_arg16(*ev, 0));
      s.production_city = static_cast<int16_t>(core_call_arg16(*ev, 1));
      break;
    case kHookDrawUnitStackList:
      s.stack_nation = static_cast<int16_t>(core_call_arg16(*ev, 0));
      s.stack_first = static_cast<int16_t>(core_call_arg16(*ev, 1));
      if (ev->return_address == kRdlgFromStackDialog) {
        s.stack_woken = static_cast<int16_t>(core_call_arg16(*ev, 2));
        ++s.counters.wakes;
      }
      for (DosReplicaDialog& r : s.records)
        if (r.kind == kDosRdlgStack && r.shown) r.dirty = 1;
      rdlg_rebuild_pass(e, ev->virtual_us);
      break;
    case kHookLoadTextResource: {
      if (s.note_handle == 0 || dos_rdlg_record(e, s.note_handle) == nullptr || s.note_capture.state != 0) break;
      char tag[9], key[26];
      core_read_string(core_call_farptr(*ev, 0), tag, sizeof tag);
      core_read_string(core_call_farptr(*ev, 2), key, sizeof key);
      dos_text_capture_begin(&s.note_capture, tag, key);
      break;
    }
    case kHookShowTextDialog: {
      std::memset(&s.purchase, 0, sizeof s.purchase);
      if (ev->return_address != kRdlgFromProcessCity) break;
      char text[257];
      const uint32_t n = core_read_string(core_call_farptr(*ev, 0), text, sizeof text);
      dos_rdlg_parse_purchase(text, std::min<uint32_t>(n, 256), &s.purchase);
      break;
    }
    default: break;
  }
}

void dos_rdlg_invalidate(DosEngine* e) {
  for (DosReplicaDialog& r : e->rdlg.records) {
    if (r.kind == kDosRdlgFree || !r.shown || r.closed) continue;
    if (r.dirty || !r.built) {
      rdlg_rebuild(e, &r, core_virtual_time());
    } else if (rdlg_menu_kind(r.kind)) {
      DosBoxAnchor anchor{};
      const bool anchored = dos_present_mode(e) != 1 && dos_preskin_replay_anchor(e, r.handle, &anchor, nullptr) != 0;
      if (rdlg_box_anchor(e, r.handle, anchored ? &anchor : nullptr) == 0)
        r.layer = static_cast<uint8_t>(dos_preskin_box_layer(e, r.handle));
    } else {
      rdlg_commit_surface(e, &r);
    }
  }
}

// The text entry's caret blinks while its edit control has the focus.
void dos_rdlg_frame(DosEngine* e, uint64_t time) {
  for (DosReplicaDialog& r : e->rdlg.records) {
    if (r.kind != kDosRdlgTextEntry || !r.built || r.surface.pixels == nullptr) continue;
    const uint8_t on = r.edit_control != 0 && core_focus_window() == r.edit_control && dos_blink_on(e, &r.blink, time);
    if (on == r.caret_on) continue;
    rdlg_caret(e, &r, on);
    dos_overlay_touch(e, r.handle, r.layer, Rect{0, 0, r.surface.width, r.surface.height});
    if (r.layer == 1) dos_mark_screen_dirty(e);
  }
}

void dos_rdlg_set_draw_hook(DosEngine* e, DosMapDrawHook hook) {
  e->rdlg.draw_hook = hook;
}

const char* dos_rdlg_stats(DosEngine* e) {
  DosRdlgState& s = e->rdlg;
  const DosRdlgCounters& c = s.counters;
  const struct {
    const char* key;
    uint32_t value;
  } items[] = {{"creates", c.creates},
               {"shows", c.shows},
               {"builds", c.builds},
               {"on_a", c.on_a},
               {"empty", c.empty},
               {"keys", c.keys},
               {"presses", c.presses},
               {"choices", c.choices},
               {"picks", c.picks},
               {"escapes", c.escapes},
               {"refused", c.refused},
               {"pages", c.pages},
               {"wakes", c.wakes},
               {"notes", c.notes},
               {"note_paired", c.note_paired},
               {"note_ax", static_cast<uint32_t>(c.note_ax)},
               {"note_ay", static_cast<uint32_t>(c.note_ay)},
               {"note_w", static_cast<uint32_t>(c.note_w)},
               {"note_h", static_cast<uint32_t>(c.note_h)},
               {"note_cx", static_cast<uint32_t>(c.note_cx)},
               {"note_cy", static_cast<uint32_t>(c.note_cy)}};
  size_t n = 0;
  const size_t cap = sizeof s.stats - 1;
  auto put = [&](const char* t) {
    for (; *t != 0 && n < cap; ++t) s.stats[n++] = *t;
  };
  put("rdlg");
  for (const auto& item : items) {
    char value[16];
    std::snprintf(value, sizeof value, "%u", item.value);
    put(" ");
    put(item.key);
    put(" ");
    put(value);
  }
  s.stats[n] = 0;
  return s.stats;
}
