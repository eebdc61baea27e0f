// The intro the title module's intro and title player plays while the game shows its own intro
// movie: two pictures scrolling under the credits, the title logo uncovered and dissolved onto a
// black page, and the title screen left standing for the title menu. One design in two variants:
// the DOS program's (VGA and EGA instances) and the PC-98 program's (double-size screens).
#pragma once
#include <cstdint>

#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_piece.h"

struct DosEngine;
struct DosFadeBuffer;
struct DosScreen;
struct DosSequencePlayer;

inline constexpr int32_t kDosIntroCredits = 40;
inline constexpr int32_t kDosIntroLogoWidth = 320;
inline constexpr int32_t kDosIntroLogoHeight = 80;

// The intro's work area, owned by the title module and handed to the player as its data.
struct DosIntroData {
  DosPiece logo;  // the title logo band grabbed from LOGO.PIC; all zero when none is held
  uint8_t logo_pixels[kDosIntroLogoHeight][kDosIntroLogoWidth];
  uint8_t target_palette[kDosPc98Levels];  // the PC-98 fades, 16 colours at PC-98 levels
  uint8_t current_palette[kDosPc98Levels];
  uint8_t fade_work[kDosPc98Levels];
  uint16_t credit_offsets[kDosIntroCredits];  // the PC-98 CREDITS.TXT's lines
  uint8_t credit_lengths[kDosIntroCredits];
  int32_t credit_count;
};

// The step routine's own fields, kept in the player's step area.
struct DosIntroArea {
  int32_t column;         // scroll position and credit-event key; the logo strip's x
  int32_t next_credit;
  int32_t credit_line;    // -1 none
  int32_t preselect;      // -2 none, -1 a key without a known letter, 0-3 the title row
  int32_t logo_frame;
  int32_t logo_page_frame;  // PC-98: the gleam's start
  int32_t title_frame;
  int32_t title_reached;
  int32_t fade_steps;     // PC-98: 0-16
};

// The area as the player holds it now (a copy), and back.
DosIntroArea dos_intro_area(const DosSequencePlayer* player);
void dos_intro_set_area(DosSequencePlayer* player, const DosIntroArea& area);

// The PC-98 routine on a double-size screen, else the DOS one; a null data uses a zeroed built-in area.
void dos_intro_player_init(DosEngine* engine, DosSequencePlayer* player, DosScreen* screen, DosFadeBuffer* shared,
                           DosIntroData* data);
void dos_intro_start(DosSequencePlayer* player, uint64_t time);
int32_t dos_intro_is_player(const DosSequencePlayer* player);
// 1 once the intro's title step ran in sequence 1.
int32_t dos_intro_title_shown(const DosSequencePlayer* player);
// The preselected title row of a running or finished intro (sequence 1), else -2.
int32_t dos_intro_preselect(const DosSequencePlayer* player);
// Brings a 16-colour screen's shown page back into page 0 and aims the current port there.
void dos_intro_end(DosSequencePlayer* player);
// 0 the credits (or the PC-98 opening fades) with no key queued, 1 the DOS logo dissolve, 2 otherwise.
int32_t dos_intro_stage(const DosSequencePlayer* player);

int32_t dos_intro_dos_step(DosSequencePlayer* player, int32_t reason);
int32_t dos_intro_pc98_step(DosSequencePlayer* player, int32_t reason);

// Fills the credit table from the PC-98 CREDITS.TXT: at most 40 lines, LF-ended, a CR before the
// LF dropped, a Ctrl-Z ending the text.
void dos_intro_read_credits(DosIntroData* data, const uint8_t* text, uint32_t size);
