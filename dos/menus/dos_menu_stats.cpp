// The "preskin" and "preskin2" lines and the figures of the module's last boxes they print.
#include "dos/menus/dos_menu_stats.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_boxes.h"

namespace {

// The selected row of a drop-down's box, -1 none, -2 when the level has no box.
int32_t stats_cursor(DosEngine* e, int32_t level) {
  // Each drop-down level has its own box key, the base key plus the level. The -2 lets callers
  // tell a closed level from an open one.
  const DosBoxRecord* b = dos_preskin_box_of(e, static_cast<uint16_t>(kDosBoxDropDownKey + level));
  return b != nullptr ? b->menu.selected : -2;
}

// Carries the write position from pair to pair. The position lives in the writer, so a line has to
// be written through one writer and not through copies of it.
struct StatsWriter {
  char* buffer;
  int32_t end;
  int32_t pos;
  void operator()(const char* name, int32_t value) { dos_stats_pair(buffer, end, &pos, name, value); }
};

// Copies the name with its zero, so the line is a valid string even if no pair follows. The name
// itself is not checked against the end and has to fit.
StatsWriter stats_begin(char* buffer, int32_t end, const char* name) {
  const int32_t n = static_cast<int32_t>(std::strlen(name));
  std::memcpy(buffer, name, static_cast<size_t>(n) + 1);
  return StatsWriter{buffer, end, n};
}

}  // namespace

// Appends a blank, the name, a blank and the value, as in " bar_l -12", and leaves the line
// zero-terminated.
void dos_stats_pair(char* buffer, int32_t end, int32_t* pos, const char* name, int32_t value) {
  // The room asked for is fixed and does not depend on the name, so it has to cover the longest
  // name with its two blanks, sign, ten digits and zero. A refused pair leaves the position as it
  // was, so all later pairs are refused too and the line ends after a whole pair.
  if (end - *pos < kDosStatsPairRoom) return;
  char digits[12];
  int32_t d = 0;
  // The magnitude in unsigned arithmetic, so that the most negative value prints whole.
  uint32_t m = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // The digits come out lowest first, 305 as 5, 0, 3, and are copied backwards below. Testing at
  // the end lets the value 0 still print one digit.
  do {
    digits[d++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  char* p = buffer + *pos;
  *p++ = ' ';
  const size_t n = std::strlen(name);
  std::memcpy(p, name, n);
  p += n;
  *p++ = ' ';
  if (value < 0) *p++ = '-';
  while (d > 0) *p++ = digits[--d];
  *p = 0;
  *pos = static_cast<int32_t>(p - buffer);
}

// Rewrites the line held in the engine's box state and returns a pointer to it, so the text is
// valid until the next call. Apart from the writer's own buffer it only reads state.
const char* dos_preskin_stats_line(DosEngine* e) {
  const DosPreskinStats& s = e->boxes.stats;
  const DosBarState& bar = e->bar;
  const DosCoverState& c = e->covers;
  const DosAdvisorHold& adv = e->descriptions.advisor;
  StatsWriter put = stats_begin(e->boxes.stats.line, kDosStatsLineEnd, "preskin");
  put("bar_draws", static_cast<int32_t>(bar.bar_draws));
  put("drop_sets", static_cast<int32_t>(bar.drop_sets));
  put("a_sets", s.a_sets);
  put("bar_on", bar.shown ? 1 : 0);
  put("bar_l", bar.left);
  put("bar_t", bar.top);
  put("bar_r", bar.right);
  put("bar_b", bar.bottom);
  // Every title uses the same two names, so a reader can tell the titles apart only by their
  // order. The number of pairs varies with the bar, which shifts everything after them.
  for (int32_t i = 0; i < bar.count && i < kDosBarItems; ++i) {
    put("title_l", bar.items[i].left);
    put("title_r", bar.items[i].right);
  }
  const DosDropFigures& d = s.drop[0];
  put("drop_ax", d.ax);
  put("drop_ay", d.ay);
  put("drop_popup_l", d.popup_l);
  put("drop_popup_t", d.popup_t);
  put("drop_first", d.first);
  put("drop_h", d.h);
  put("drop_rows", d.rows);
  put("drop_x", d.x);
  put("drop_right", d.right);
  put("drop_w", d.w);
  put("drop_hh", d.hh);
  put("abox_id", s.abox_id);
  put("abox_ax", s.abox_ax);
  put("abox_ay", s.abox_ay);
  put("abox_first", s.abox_first);
  put("abox_h", s.abox_h);
  put("abox_rows", s.abox_rows);
  put("abox_x", s.abox_x);
  put("abox_right", s.abox_right);
  put("abox_w", s.abox_w);
  put("abox_hh", s.abox_hh);
  put("abox_win_l", s.abox_win[0]);
  put("abox_win_t", s.abox_win[1]);
  put("abox_win_r", s.abox_win[2]);
  put("abox_win_b", s.abox_win[3]);
  put("abox_pair", s.abox_pair);
  // The second drop-down level reports only its position and size, not the full set printed for
  // the first.
  const DosDropFigures& d2 = s.drop[1];
  put("drop2_ax", d2.ax);
  put("drop2_ay", d2.ay);
  put("drop2_w", d2.w);
  put("drop2_hh", d2.hh);
  static const char* const kPopup[2][4] = {{"popup_l", "popup_t", "popup_r", "popup_b"},
                                           {"popup2_l", "popup2_t", "popup2_r", "popup2_b"}};
  for (int32_t l = 0; l < 2; ++l)
    for (int32_t k = 0; k < 4; ++k) put(kPopup[l][k], s.popup[l][k]);
  put("cover_opens", static_cast<int32_t>(c.drawn));
  put("cover_closes", static_cast<int32_t>(c.closes));
  put("cover_releases", static_cast<int32_t>(c.released));
  put("cover_kept", static_cast<int32_t>(c.kept));
  put("cover_full", static_cast<int32_t>(c.refused));
  put("h2_cur1", stats_cursor(e, 1));
  put("h2_cur2", stats_cursor(e, 2));
  put("reopen", bar.hold_state);
  put("reopens", static_cast<int32_t>(bar.reopens));
  put("holds_ended", static_cast<int32_t>(bar.holds_ended));
  // The focus logs are packed values, four bits an entry as dos_stats_log_focus writes them; the
  // count after each tells how many changes there were, which can be more than the log holds.
  put("h2_log1", static_cast<int32_t>(s.log[0]));
  put("h2_n1", s.log_n[0]);
  put("h2_log2", static_cast<int32_t>(s.log[1]));
  put("h2_n2", s.log_n[1]);
  put("adv_shown", static_cast<int32_t>(adv.shown));
  put("adv_posted", static_cast<int32_t>(adv.posted));
  put("adv_held", static_cast<int32_t>(adv.held));
  put("adv_ended", static_cast<int32_t>(adv.ended));
  return e->boxes.stats.line;
}

// Uses a buffer of its own, so both lines can be held at the same time. The box id is repeated
// here, which lets a reader match the two lines.
const char* dos_preskin_stats_line2(DosEngine* e) {
  const DosPreskinStats& s = e->boxes.stats;
  StatsWriter put = stats_begin(e->boxes.stats.line2, kDosStatsLine2End, "preskin2");
  put("abox_id", s.abox_id);
  put("abox_src", s.abox_src);
  put("abox_dos", s.abox_dos);
  put("abox_dx", s.abox_dx);
  put("abox_dy", s.abox_dy);
  put("abox_mcx", s.abox_mcx);
  put("abox_mcy", s.abox_mcy);
  put("abox_cw", s.abox_cw);
  put("abox_ch", s.abox_ch);
  put("mz_id", s.mz_id);
  put("mz_pair", s.mz_pair);
  put("mz_src", s.mz_src);
  put("mz_sect", s.mz_sect);
  put("mz_fall", s.mz_fall);
  put("mz_miss", s.mz_miss);
  // There must be a name for each counter: raising the constant without adding names would leave
  // null pointers for dos_stats_pair to measure. The same holds for the four names below.
  static const char* const kSect[kDosStatsMzSect] = {"mz_s0", "mz_s1", "mz_s2", "mz_s3", "mz_s4",
                                                     "mz_s5", "mz_s6", "mz_s7", "mz_s8", "mz_s9"};
  for (int32_t i = 0; i < kDosStatsMzSect; ++i) put(kSect[i], s.mz_s[i]);
  static const char* const kFall[kDosStatsMzFall] = {"mz_f0", "mz_f1", "mz_f2", "mz_f3"};
  for (int32_t i = 0; i < kDosStatsMzFall; ++i) put(kFall[i], s.mz_f[i]);
  put("nbox_id", s.nbox_id);
  put("nbox_x", s.nbox_x);
  put("nbox_y", s.nbox_y);
  put("nbox_dos", s.nbox_dos);
  put("nbox_anchor", s.nbox_anchor);
  put("nbox_n", s.nbox_n);
  put("held_ax", s.held_ax);
  put("held_ay", s.held_ay);
  put("held_w", s.held_w);
  put("held_h", s.held_h);
  const int32_t* st = e->boxes.status_rect;
  put("st_l", st[0]);
  put("st_t", st[1]);
  put("st_r", st[2]);
  put("st_b", st[3]);
  put("st_moves", s.st_moves);
  return e->boxes.stats.line2;
}

// Overwrites the figures of the previous box; only a_sets accumulates.
void dos_stats_note_abox(DosEngine* e, const DosBoxRecord* box, const int32_t origin[3]) {
  DosPreskinStats& s = e->boxes.stats;
  const int32_t scale = dos_surface_scale(&box->surface);
  ++s.a_sets;
  s.abox_id = box->content.key;
  s.abox_ax = box->host_x;
  s.abox_ay = box->host_y;
  s.abox_first = box->menu.first_item;
  s.abox_h = box->menu.row_height;
  s.abox_rows = box->menu.item_count;
  s.abox_x = box->menu.left;
  s.abox_right = box->menu.right;
  // Sizes are given as two units per unscaled surface pixel, whatever the scale: a surface 960
  // wide at scale 3 gives 640. Doubling before the division keeps half pixels. The scale must not
  // be 0.
  s.abox_w = 2 * box->surface.width / scale;
  s.abox_hh = 2 * box->surface.height / scale;
  const DosBoxAnchor& a = box->anchor;
  s.abox_win[0] = a.left, s.abox_win[1] = a.top, s.abox_win[2] = a.right, s.abox_win[3] = a.bottom;
  // The build figures are taken from the stats themselves, so they have to be set before this call
  // to belong to this box.
  s.abox_pair = s.build_pair;
  s.abox_src = s.build_src;
  // The third origin value is only a flag. Without it the given position is reported as 0, 0, so
  // abox_dos has to be read before those two mean anything.
  s.abox_dos = origin[2] != 0 ? 1 : 0;
  s.abox_dx = s.abox_dos ? box->given_x : 0;
  s.abox_dy = s.abox_dos ? box->given_y : 0;
  s.abox_mcx = origin[0];
  s.abox_mcy = origin[1];
  s.abox_cw = a.screen_w;
  s.abox_ch = a.screen_h;
}

// Uses the same units as dos_stats_note_abox, so the held box's figures can be compared directly
// with the shown box's.
void dos_stats_note_held(DosEngine* e, const DosBoxRecord* box) {
  DosPreskinStats& s = e->boxes.stats;
  const int32_t scale = dos_surface_scale(&box->surface);
  s.held_ax = box->host_x;
  s.held_ay = box->host_y;
  s.held_w = 2 * box->surface.width / scale;
  s.held_h = 2 * box->surface.height / scale;
}

// Kinds 1 and 2 each keep their first hashes and go on counting after the slots are full: an
// eleventh match of kind 1 raises mz_sect to 11 but stores nothing. Blanks are added for kind 1
// only, and other kinds change nothing.
void dos_stats_note_exit(DosEngine* e, int32_t match_kind, int32_t hash, uint32_t blanks) {
  DosPreskinStats& s = e->boxes.stats;
  if (match_kind == 1) {
    if (s.mz_sect < kDosStatsMzSect) s.mz_s[s.mz_sect] = hash;
    ++s.mz_sect;
    s.mz_miss += static_cast<int32_t>(blanks);
  } else if (match_kind == 2) {
    if (s.mz_fall < kDosStatsMzFall) s.mz_f[s.mz_fall] = hash;
    ++s.mz_fall;
  }
}

// Records changes rather than calls: a level whose value is the same as last time adds nothing, so
// it can be called as often as needed.
void dos_stats_log_focus(DosEngine* e) {
  constexpr int32_t kLogValues = 7, kNoBox = 15, kFarRow = 14, kLastRow = 12;
  DosPreskinStats& s = e->boxes.stats;
  for (int32_t l = 0; l < 2; ++l) {
    const int32_t row = stats_cursor(e, l + 1);
    // Fits the row into four bits: 0 no row, 1 to 13 for rows 0 to 12, 14 for any later row, 15 no
    // box. Moves among rows beyond 12 therefore look like no change.
    const int32_t v = row == -2 ? kNoBox : row < 0 ? 0 : row > kLastRow ? kFarRow : row + 1;
    if (v == s.log_last[l]) continue;
    s.log_last[l] = static_cast<int16_t>(v);
    // The first value goes into the lowest four bits, so 1, 2 and 15 noted in turn read 0xF21.
    // Seven values take 28 of the 32 bits; later changes are only counted. The log must start at
    // 0, as values are only ORed in.
    if (s.log_n[l] < kLogValues) s.log[l] |= static_cast<uint32_t>(v) << (4 * s.log_n[l]);
    ++s.log_n[l];
  }
}
