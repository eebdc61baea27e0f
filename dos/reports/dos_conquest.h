// The conquest screen's drawing: the defeated leader's portrait and faces, the rows of trophy heads
// and the texts, on pages 0 and 1 of a 320 x 200 front screen or page 2 of the PC-98 screen, and
// the two picture copies onto surfaces they use. The records are the caller's; no state.
#pragma once
#include <cstdint>

#include "dos/dos_module_parts.h"

struct DosEngine;
struct DosPalette;
struct DosPicture;
struct DosPort;
struct DosScreen;
struct DosSpriteSheet;
struct DosSurface;
struct Pc98Picture;

// 0 the leader's portrait, 1 its palette, 2 the background, 3 the trophy sheet (two rows of seven
// 28 x 34 heads), 4 the second palette.
struct DosConquestPictures {
  const DosPicture* pictures[5];
};
// Slots 0-6 the lower row, 7-13 the upper; 0xFF empty.
struct DosConquestTrophies {
  uint8_t slots[14];
  int8_t count;
};

int32_t dos_conquest_pictures_ok(const DosConquestPictures* pictures);
void dos_conquest_trophies_clear(DosConquestTrophies* trophies);
// The slot the next conquest takes, filling each row from the outside in.
int32_t dos_conquest_add_trophy(DosConquestTrophies* trophies, uint8_t leader);

// A whole picture, colour 0 included, cut at the right and bottom edges; through the picture's own
// colour pairs on a screen drawn with the EGA colour map (the target square's parity).
void dos_surface_put_picture(DosEngine* engine, DosSurface* surface, const DosPicture* picture, int32_t x, int32_t y);
// A rectangle of a picture, colour 0 transparent (parity of the picture's square).
void dos_surface_put_picture_part(DosEngine* engine, DosSurface* surface, int32_t x, int32_t y,
                                  const DosPicture* picture, const DosPieceRect* rect);

// The filled slots' heads from page 1's trophy sheet onto the port; how many.
int32_t dos_conquest_draw_trophies(DosEngine* engine, DosScreen* screen, DosPort* target,
                                   const DosConquestTrophies* trophies);
void dos_conquest_background(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures);
// The leader over the trophies on page 0; the trophies drawn.
int32_t dos_conquest_head(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures,
                          const DosConquestTrophies* trophies, int32_t face_x, int32_t face_y);
int32_t dos_conquest_trophy_page(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures,
                                 const DosConquestTrophies* trophies);
// Page 0's lower band kept on page 1 (its texts survive the dissolve), then the second face.
void dos_conquest_face(DosEngine* engine, DosScreen* screen, const DosConquestPictures* pictures, int32_t face_x,
                       int32_t face_y);
void dos_conquest_show_back(DosEngine* engine, DosScreen* screen);
void dos_conquest_palette(DosEngine* engine, DosPalette* palette, const DosConquestPictures* pictures);
void dos_conquest_text(DosEngine* engine, DosScreen* screen, const char* first, const char* second);
void dos_conquest_final_text(DosEngine* engine, DosScreen* screen, const char* first, const char* second);

// The PC-98 screen: the picture on page 2 and its palette (48 bytes of 4-bit levels, colour 15
// white); 0 when it could not be put there.
int32_t dos_conquest_load_slam_pc98(DosEngine* engine, DosScreen* screen, const Pc98Picture* picture,
                                    uint8_t palette[48]);
// The lower band onto page 2, then the leader's head at the nation's place; 1 when a head was drawn.
int32_t dos_conquest_head_pc98(DosEngine* engine, DosScreen* screen, const DosSpriteSheet* heads, int32_t leader,
                               int32_t nation);
void dos_conquest_show_page2(DosEngine* engine, DosScreen* screen);
void dos_conquest_text_pc98(DosEngine* engine, DosScreen* screen, const char* first, const char* second,
                            int32_t closing);
