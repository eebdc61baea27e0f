// The DOS engine's text layer: strings measured and drawn in the DOS program's bitmap fonts on a
// DosPort, centred, shadowed, shortened or wrapped to a width, and the placeholders of the DOS
// program's messages filled. A byte 0x80-0xFF in a drawn string is a colour code; "^" and the
// newline break wrapped lines. Positions are port units (half units where a name says so).
#pragma once
#include <cstdint>

struct DosEngine;
struct DosPort;

// The five replacement texts of a message, in the order of its placeholders.
struct DosMessageTexts {
  const char* us;
  const char* them;
  const char* bucks;
  const char* rplc1;
  const char* rplc2;
};

inline constexpr int32_t kDosWrapLastRow = 192;  // the last row a wrapped line may start on

// The pen x after the text; draws through the port's text_flags, colour word and font.
int32_t dos_draw_text(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const char* text);
// Sets the port's colour word and keeps its text_flags.
int32_t dos_draw_text_colour(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y,
                             uint16_t colour);
// Transparent; text_flags 1 afterwards.
int32_t dos_draw_text_plain(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y,
                            uint16_t colour);
// A colour-0 copy one unit below, then the text; the pen x of the text.
int32_t dos_draw_text_shadow(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y,
                             uint16_t colour);
int32_t dos_draw_text_centred(DosEngine* engine, DosPort* port, const char* text, int32_t centre_x, int32_t y,
                              uint16_t colour);
// Centred in a (half units across) at b / 2; the odd remainders land in the port's origin.
void dos_draw_text_centred_box(DosEngine* engine, DosPort* port, const char* text, int32_t a, int32_t b,
                               uint16_t colour);
// Plain text at a position in half units, through a shifted copy of the port.
void dos_draw_text_half(DosEngine* engine, DosPort* port, const char* text, int32_t x, int32_t y, uint16_t colour);

// The 16-bit sum of the advances in the port's font.
int32_t dos_text_width(const DosPort* port, const char* text);
int32_t dos_glyph_width(int32_t font, int32_t character);
// Height and extra rows as an 8-bit value; 0 for a missing font.
int32_t dos_font_height(int32_t font);

// Shortens the buffer in place to the width, ending it in ".".
void dos_fit_text(const DosPort* port, char* buffer, int32_t width);
// Draws the text in lines of at most columns x 8 pixels; the y below the last line drawn. The
// buffer is changed only while a line is drawn.
int32_t dos_draw_wrapped_text(DosEngine* engine, DosPort* port, char* buffer, int32_t columns, int32_t x, int32_t y,
                              uint16_t colour);
// Breaks the text in place at the first single space past the column count.
void dos_wrap_text_columns(char* buffer, uint32_t size, int32_t columns);
// Fills the placeholders in place, never past size; a null record stands for five empty texts.
void dos_expand_message(char* buffer, uint32_t size, const DosMessageTexts* texts);
