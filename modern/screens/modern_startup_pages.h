// The Modern setup pages (difficulty, level of competition, tribe, tribe name, leader name) and
// the briefing after them. The game's own setup menus and name dialog stay live underneath: the
// page state follows the startup's phase record and the game's edit control at every render.
#pragma once
#include <cstdint>

#include "modern/screens/modern_startup.h"

struct W16EditInfo;

inline constexpr int32_t kPageNameCodes = 255;
inline constexpr int32_t kBriefCodes = 1023;
inline constexpr int32_t kBriefBytes = 1024;

// The page state from the phase record and the game's edit control (the process's state).
void mstart_page_refresh();
// The same with the edit already read (null: its read failed).
void mstart_page_refresh_from(ModernStartupState& s, const W16EditInfo* edit);

void mstart_page_screen(uint32_t* canvas, const ModernStartupState& s, const StartupPointer& pointer);
Rect mstart_page_item_rect(int32_t i, int32_t small);
// The item under a point on the page shown, -1 none (always none on the name pages).
int32_t mstart_page_hit(int32_t x, int32_t y);
int32_t mstart_page_hit_in(const ModernStartupState& s, int32_t x, int32_t y);
// The item's text (UTF-8); "" where there is none.
const char* mstart_page_item_text(uint32_t kind, int32_t competition, int32_t i);
int32_t mstart_page_item_count(uint32_t kind, int32_t competition);
int32_t mstart_page_tribe(const ModernStartupState& s);
// Button 2 "Go Back", 3 "OK".
int32_t mstart_page_button_enabled(const ModernStartupState& s, int32_t button);

// Reads the game's briefing text and picks its portrait for the briefing window -> the tribe id.
int32_t mstart_briefing_read(int16_t window);
// The briefing's text from the game's bytes (up to their first NUL; none without one): the
// paragraphs as the screen lays them out.
uint64_t mstart_briefing_text(const uint8_t* bytes, uint32_t count, uint32_t* out, uint64_t capacity);
int32_t mstart_briefing_tribe(int32_t human_nation, int32_t alternates, int32_t custom, int32_t tribe);
void mstart_briefing_screen(uint32_t* canvas, int32_t tribe, const uint32_t* text, uint64_t length);
