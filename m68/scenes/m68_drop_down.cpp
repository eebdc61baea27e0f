// The menu bar's titles and the drop-down mirrored from the game's menu tracking.
#include "m68/scenes/m68_drop_down.h"

#include <cstring>
#include <string>

#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "present/pres_translit.h"

namespace {

// The arrays of five share one index, so an entry must be moved in all of them together. These
// names are compared with the labels in the game's menu bar, while the width of a title comes from
// the program string at kLabelAt.
constexpr const char* kNames[5] = {"File", "Orders", "Advisors", "World", "Qorlexicon"};
constexpr int32_t kTitleX[5] = {8, 64, 128, 192, 240};
constexpr int32_t kLabelAt[5] = {344, 350, 358, 368, 376};
constexpr int32_t kDropX[5] = {16, 72, 112, 144, 182};
constexpr uint16_t kGrayed = 0x0001, kDisabled = 0x0002, kChecked = 0x0008, kSeparator = 0x0800;

bool same_rect(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool inside(const W16Rect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
void centre(const W16Rect& r, int32_t* x, int32_t* y) {
  *x = (r.left + r.right) / 2;
  *y = (r.top + r.bottom) / 2;
}
int32_t title_index(const char* label) {
  for (int32_t i = 0; i < 5; ++i)
    if (std::strcmp(label, kNames[i]) == 0) return i;
  return -1;
}
// The snapshot's open bar item, read; false when none matches.
bool open_title(const W16MenuState* snapshot, CoreMenuItem* item) {
  // A rectangle with neither width nor height means that no bar item is selected.
  if (snapshot->levels[0].selected_rect.right <= snapshot->levels[0].selected_rect.left &&
      snapshot->levels[0].selected_rect.bottom <= snapshot->levels[0].selected_rect.top)
    return false;
  uint16_t menu = 0;
  W16Rect rects[32] = {};
  const int32_t n = m68_game_reads.menu_bar_items(snapshot->owner, &menu, rects, 32);
  if (n < 1 || menu != snapshot->levels[0].menu) return false;
  // The snapshot gives the open item's rectangle but not its place in the bar, so the place is
  // found by comparing rectangles.
  for (int32_t i = 0; i < n; ++i)
    if (same_rect(rects[i], snapshot->levels[0].selected_rect)) return m68_game_reads.menu_item(menu, i, item) != 0;
  return false;
}
// A byte comparison also sees any padding. A false difference would cost no more than an extra
// step of the generation count.
bool same_record(const M68DropDown& a, const M68DropDown& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

const char* m68_menu_name(int32_t index) { return index >= 0 && index < 5 ? kNames[index] : ""; }
int32_t m68_menu_x(int32_t index) { return index >= 0 && index < 5 ? kTitleX[index] : -1; }

int32_t m68_menu_title_width(const EditionSource* source, int32_t index) {
  if (index < 0 || index > 4) return 0;
  uint32_t length = 0;
  const char* label = m68_source_program_string(source, 4, kLabelAt[index], &length);
  if (label == nullptr) return 0;
  return m68_text_width(m68_edition(m68_source_edition(source)), m68_source_font(source, 1), label,
                        static_cast<int32_t>(length));
}

// Each title accepts x up to 3 pixels beyond its text on either side, and the first match wins.
int32_t m68_menu_title_at(const EditionSource* source, int32_t x) {
  for (int32_t i = 0; i < 5; ++i)
    if (x >= kTitleX[i] - 3 && x <= kTitleX[i] + m68_menu_title_width(source, i) + 3) return i;
  return -1;
}

int32_t m68_menu_find_item(const W16MenuState* snapshot, CoreMenuItem* item) {
  if (snapshot == nullptr || item == nullptr) return 0;
  return open_title(snapshot, item) ? 1 : 0;
}

// Rebuilds the record from the game's open popup. The work is done on a copy, so a return of -1
// leaves the record as it was; 1 means it now mirrors the popup, changed or not.
int32_t m68_drop_down_build(M68DropDown* record, const EditionSource* source, const W16MenuState* snapshot) {
  if (record == nullptr || snapshot == nullptr) return -1;
  const W16MenuLevel& popup = snapshot->levels[1];
  if (snapshot->open_count < 1 || snapshot->open_count > 7 || popup.system_menu != 0 || popup.count > 22) return -1;
  CoreMenuItem title{};
  if (!open_title(snapshot, &title)) return -1;
  const int32_t t = title_index(title.label);
  if (t < 0) return -1;
  M68DropDown next = *record;
  std::memset(next.entry_item, 0, sizeof next.entry_item);
  std::string text;
  uint32_t disabled = 0, checked = 0;
  int32_t highlighted = -1, expected = 0;
  // The text comes from the live menu except for title 2, which takes fixed text from the program
  // and uses the live menu just for positions and flags.
  if (t != 2) {
    int32_t m = 0;
    for (int32_t j = 0; j < popup.count; ++j) {
      CoreMenuItem item{};
      if (m68_game_reads.menu_item(popup.menu, j, &item) == 0) return -1;
      // A separator adds an empty line but no item, so m falls behind j. Two items with a
      // separator between them give entry_item 0 and 2.
      if ((item.flags & kSeparator) != 0) {
        text += "\n";
        continue;
      }
      // Each item has one bit in the 32 bit masks, so a larger m must not reach the shifts below.
      if (m >= 32) return -1;
      char ascii[129] = {};
      const int32_t n = pres_text_to_ascii(item.label, static_cast<int32_t>(std::strlen(item.label)), ascii, 128);
      // The leading space keeps a place for the check mark that is written over it later.
      text += ' ';
      text.append(ascii, static_cast<size_t>(n > 0 ? n : 0));
      text += '\n';
      if (text.size() >= 2048) return -1;
      next.entry_item[m] = j;
      if ((item.flags & (kGrayed | kDisabled)) != 0) disabled |= 1u << m;
      if ((item.flags & kChecked) != 0) checked |= 1u << m;
      if (j == popup.selection) highlighted = m;
      ++m;
    }
    expected = popup.count;
  } else {
    uint32_t seen = 0;
    if (popup.count < 1) return -1;
    for (int32_t j = 0; j < popup.count; ++j) {
      CoreMenuItem item{};
      if (m68_game_reads.menu_item(popup.menu, j, &item) == 0) return -1;
      if ((item.flags & kSeparator) != 0) continue;
      // Items are placed by their id, 401 to 406, and not by their order in the menu. An id
      // outside that range or seen twice fails, and the 0x3F test below requires all six.
      const int32_t k = item.id - 401;
      if (k < 0 || k > 5 || (seen & (1u << k)) != 0) return -1;
      seen |= 1u << k;
      next.entry_item[k] = j;
      if ((item.flags & (kGrayed | kDisabled)) != 0) disabled |= 1u << k;
      if ((item.flags & kChecked) != 0) checked |= 1u << k;
      if (j == popup.selection) highlighted = k;
    }
    if (seen != 0x3F) return -1;
    uint32_t a = 0, b = 0;
    const char* first = m68_source_program_string(source, 36, 524, &a);
    const char* second = m68_source_program_string(source, 36, 616, &b);
    if (first == nullptr || second == nullptr || a >= 2048 || a + b >= 2048) return -1;
    text = std::string(first, a) + std::string(second, b);
    expected = 6;
  }
  const M68Edition* edition = m68_edition(m68_source_edition(source));
  M68MenuList list{};
  // The line count must match because m68_drop_down_target uses a line's number as the item's
  // position when a separator is pointed at.
  if (m68_title_init(edition, &list, m68_source_font(source, 1), text.data(), static_cast<int32_t>(text.size()),
                     static_cast<int16_t>(kDropX[t]), 8) == 0 ||
      list.line_count != expected)
    return -1;
  if (list.width > 317) return -1;
  // A list too far right is moved left to end at 317: x 182 with width 150 becomes x 167.
  if (list.x + list.width > 317) list.x = static_cast<int16_t>(317 - list.width);
  list.disabled_items = disabled;
  for (int32_t i = 0; i < list.line_count; ++i) {
    const M68MenuLine& line = list.lines[i];
    if (line.item >= 0 && line.item < 32 && (checked & (1u << line.item)) != 0) list.text[line.start] = '^';
  }
  next.list = list;
  next.shown = 1;
  next.highlighted = highlighted;
  next.popup = popup.menu;
  next.window = snapshot->owner;
  next.source = source;
  // The copy still carries the old generation here, so an unchanged popup compares equal and the
  // count stays put.
  if (!same_record(next, *record)) {
    ++next.generation;
    *record = next;
  }
  return 1;
}

// Returns 0 when the game has no menu open, hiding the record and counting that change once. A
// menu of another window, or one not exactly one level deep, gives -1 and leaves the record alone.
int32_t m68_drop_down_refresh(M68DropDown* record, const EditionSource* source, uint16_t window) {
  if (record == nullptr) return 0;
  W16MenuState state{};
  if (m68_game_reads.menu_state(&state) == 0) {
    if (record->shown != 0) {
      record->shown = 0;
      ++record->generation;
    }
    return 0;
  }
  if (state.owner == window && state.open_count == 1) return m68_drop_down_build(record, source, &state);
  return -1;
}

void m68_drop_down_draw(const M68DropDown* record, M68Canvas* canvas, const M68Picture* picture) {
  if (record == nullptr || record->shown == 0) return;
  const M68MenuList& l = record->list;
  // The background is tiled 32 x 16, with the last column and row cut to fit. It must go down
  // before the text.
  for (int32_t y = 0; y < l.height; y += 16)
    for (int32_t x = 0; x < l.width; x += 32) {
      const int32_t w = l.width - x < 32 ? l.width - x : 32, h = l.height - y < 16 ? l.height - y : 16;
      m68_canvas_blit_picture(canvas, picture, 288, 120, static_cast<int16_t>(w), static_cast<int16_t>(h),
                              static_cast<int16_t>(l.x + 1 + x), static_cast<int16_t>(l.y + 1 + y), 0);
    }
  // The record is const, so no_fill is set on a copy.
  M68MenuList copy = l;
  copy.no_fill = 1;
  m68_title_draw(canvas, &copy, record->highlighted);
}

// Finds a point on the edge of a popup that no deeper popup covers, trying top, bottom, left and
// right in turn. x and y are written only on success. Right and bottom are exclusive, hence the -
// 1.
int32_t m68_free_border_point(const W16MenuState* snapshot, int32_t level, int32_t* x, int32_t* y) {
  if (snapshot == nullptr || level < 1 || level > snapshot->open_count || level >= kW16MenuLevels) return 0;
  const W16Rect& r = snapshot->levels[level].level_rect;
  auto free_at = [&](int32_t px, int32_t py) {
    for (int32_t d = level + 1; d <= snapshot->open_count && d < kW16MenuLevels; ++d)
      if (inside(snapshot->levels[d].level_rect, px, py)) return false;
    *x = px;
    *y = py;
    return true;
  };
  for (int32_t px = r.left; px < r.right; ++px)
    if (free_at(px, r.top)) return 1;
  for (int32_t px = r.left; px < r.right; ++px)
    if (free_at(px, r.bottom - 1)) return 1;
  for (int32_t py = r.top; py < r.bottom; ++py)
    if (free_at(r.left, py)) return 1;
  for (int32_t py = r.top; py < r.bottom; ++py)
    if (free_at(r.right - 1, py)) return 1;
  return 0;
}

// Translates a picture point into a point in the game's menu. A return of 0 means the record no
// longer matches the open menu; 1 with (-1, -1) means the menu is open but the point has no
// counterpart in it.
int32_t m68_drop_down_target(const M68DropDown* record, int32_t x, int32_t y, int32_t* game_x, int32_t* game_y) {
  if (game_x == nullptr || game_y == nullptr) return 0;
  *game_x = *game_y = -1;
  if (record == nullptr || record->shown == 0) return 0;
  W16MenuState state{};
  // The menu is read again because the game may have closed or changed it since the record was
  // built.
  if (m68_game_reads.menu_state(&state) == 0 || state.owner != record->window || state.open_count != 1 ||
      state.levels[1].menu != record->popup)
    return 0;
  const M68MenuList& l = record->list;
  const M68Edition* edition = m68_edition(m68_source_edition(record->source));
  CoreMenuItem item{};
  const int32_t entry = m68_title_item_at(edition, &l, static_cast<int16_t>(x), static_cast<int16_t>(y));
  if (entry >= 0 && entry < l.item_count) {
    if (m68_game_reads.menu_item(record->popup, record->entry_item[entry], &item) != 0 && item.rect_known != 0)
      centre(item.rect, game_x, game_y);
    return 1;
  }
  if (x >= l.x && x <= l.x + l.width && y >= l.y + 4 && l.line_height > 0) {
    // Separators have no entry number, so the line is worked out from the height: 4 pixels of
    // margin, then one line_height for each line.
    const int32_t line = (y - l.y - 4) / l.line_height;
    if (line < l.line_count && l.lines[line].item < 0) {
      if (m68_game_reads.menu_item(record->popup, line, &item) != 0 && item.rect_known != 0) {
        centre(item.rect, game_x, game_y);
        return 1;
      }
    }
  }
  if (y <= 7 && x <= 319) {
    const int32_t t = m68_menu_title_at(record->source, x);
    uint16_t menu = 0;
    W16Rect rects[32] = {};
    // With no title under x, n is 0, so the loop does not run and kNames is not read with a
    // negative index.
    const int32_t n = t >= 0 ? m68_game_reads.menu_bar_items(record->window, &menu, rects, 32) : 0;
    for (int32_t i = 0; i < n; ++i)
      if (m68_game_reads.menu_item(menu, i, &item) != 0 && std::strcmp(item.label, kNames[t]) == 0 &&
          item.rect_known != 0) {
        centre(item.rect, game_x, game_y);
        return 1;
      }
  }
  // Elsewhere inside the box, the popup's border stands in for the point, as it belongs to the
  // popup but to no deeper one.
  if (x >= l.x && x <= l.x + l.width + 2 && y >= l.y && y <= l.y + l.height + 2) m68_free_border_point(&state, 1, game_x, game_y);
  return 1;
}
