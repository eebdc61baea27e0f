// The menu-bar and box module's figures that no other record keeps (placements of its last boxes,
// its drop-down and menu-dialog counts, the drop-downs' focus logs), and the two diagnostic lines
// "preskin" and "preskin2" they and the bar, cover, box and advisor counters are written into.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"

struct DosEngine;
struct DosBoxRecord;
struct DosBoxAnchor;

inline constexpr int32_t kDosStatsLine = 1008;
inline constexpr int32_t kDosStatsLine2 = 1024;
// A pair goes in only while this many bytes are left before the line's last usable byte.
inline constexpr int32_t kDosStatsPairRoom = 40;
inline constexpr int32_t kDosStatsLineEnd = 999;
inline constexpr int32_t kDosStatsLine2End = 1023;
inline constexpr int32_t kDosStatsMzSect = 10;
inline constexpr int32_t kDosStatsMzFall = 4;

// A drop-down as last built: host x, y, the core popup's left and top, its menu's first item row,
// row height, item count, left and right, its host width and height.
struct DosDropFigures {
  int32_t ax, ay, popup_l, popup_t, first, h, rows, x, right, w, hh;
};

struct DosPreskinStats {
  int32_t a_sets;
  DosDropFigures drop[2];  // levels 1 and 2
  int32_t popup[2][4];     // left, top, right + 2, bottom + 2
  // The last box of a core dialog placed on layer 2.
  int32_t abox_id, abox_ax, abox_ay, abox_first, abox_h, abox_rows, abox_x, abox_right, abox_w, abox_hh;
  int32_t abox_win[4];
  int32_t abox_pair, abox_src, abox_dos, abox_dx, abox_dy, abox_mcx, abox_mcy, abox_cw, abox_ch;
  // The text source and keyed topic of the box being built, for the box's figures.
  int32_t build_pair, build_src;
  // Menu dialogs: the last description box built, and the exits by match kind.
  int32_t mz_id, mz_pair, mz_src, mz_sect, mz_fall, mz_miss;
  int32_t mz_s[kDosStatsMzSect];
  int32_t mz_f[kDosStatsMzFall];
  // The last description box shown on layer 1.
  int32_t nbox_id, nbox_x, nbox_y, nbox_dos, nbox_anchor, nbox_n;
  int32_t held_ax, held_ay, held_w, held_h;
  int32_t st_moves;
  // The focus logs of the level-1 and level-2 drop-downs: last value logged, up to seven four-bit
  // values, and the changes counted.
  int16_t log_last[2];
  uint32_t log[2];
  int32_t log_n[2];
  // What ops slot 14 hands out while the bar shows, and the back palette's colours slot 15 reads.
  W16Rect bar_rect;
  uint8_t bar_rgb[768];
  uint32_t bar_rgb_changes;
  uint8_t bar_rgb_valid;
  char line[kDosStatsLine];
  char line2[kDosStatsLine2];
};

// The "preskin" and "preskin2" lines in the instance's own buffers.
const char* dos_preskin_stats_line(DosEngine* engine);
const char* dos_preskin_stats_line2(DosEngine* engine);
// Appends " name value" at *pos when at least kDosStatsPairRoom bytes are left before end; the
// buffer stays terminated.
void dos_stats_pair(char* buffer, int32_t end, int32_t* pos, const char* name, int32_t value);
// The figures of a box of a core dialog placed on layer 2 ("a_sets", "abox_").
void dos_stats_note_abox(DosEngine* engine, const DosBoxRecord* box, const int32_t origin[3]);
// The held advisor box's or a status-anchored box's host position and size ("held_").
void dos_stats_note_held(DosEngine* engine, const DosBoxRecord* box);
// A menu dialog's description leaving with its match kind, topic hash and blank count.
void dos_stats_note_exit(DosEngine* engine, int32_t match_kind, int32_t hash, uint32_t blanks);
// The focus logs of the level-1 and level-2 drop-downs, one invalidate's step.
void dos_stats_log_focus(DosEngine* engine);
