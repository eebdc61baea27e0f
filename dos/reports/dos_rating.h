// The end-of-game rating page: its texts read from the game through the caller's reader, and the
// page with the ladder of twenty titles. No state.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"

struct DosEngine;
struct DosPort;
struct DosScreen;

inline constexpr int32_t kDosRatingTitles = 20;
// Each slot zero-terminated; title 0 is the highest.
struct DosRatingTexts {
  char headings[4][32];
  char titles[kDosRatingTitles][32];
  char rating_suffix[32];
  char rank_suffix[8];
};

// 1 when every text was read whole; every text is tried, a failed byte ends its text.
int32_t dos_rating_read_texts(DosRatingTexts* texts, DosMemoryReader reader);
// The page on a copy of the port (page 0 of the front screen); nothing without a screen, a port or
// texts, or for a negative rank. The rank is capped at 19.
void dos_rating_draw(DosEngine* engine, DosScreen* back, DosPort* port, uint32_t* random_state,
                     const DosRatingTexts* texts, int16_t rank, int16_t score, int16_t rating);
