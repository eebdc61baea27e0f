// The palace of one DOS engine instance: the section model every look's palace shares (plain
// functions of a DosPalaceSections snapshot), the composition of the palace picture on page 1, the
// prompt, labels and variant boxes over it on page 0, and the replica that follows the game's
// palace improvement and palace view, with the provider "palace" that also serves the leader and
// Qorlexicon claims. One DosPalaceModule per instance (DosEngine::palace); its reads are
// DosEngine::palace_source (dos/city/dos_city_screen.h).
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"
#include "dos/dos_routines.h"

struct CallEvent;
struct DosEngine;
struct DosPicture;
struct DosPort;
struct DosScreen;
struct DosSurface;
struct DosPieceRect;
struct WindowEvent;

inline constexpr uint8_t kDosPalaceNoSet = 255;

// The visit: cleared at every start and end (chosen 255).
struct DosPalaceVisit {
  uint8_t mode;  // 0 nothing shown, 1 an improvement, 2 the view alone
  uint8_t step;  // of an improvement, 0-7
  uint8_t view_open;
  uint8_t busy;
  uint8_t saved_flag_25, saved_flag_104;
  uint8_t text_dialog;
  uint8_t chosen;  // 255 none
  uint16_t window;
  uint16_t port_bitmap;
};

struct DosPalaceModule {
  DosPalaceVisit visit;
  DosSequencePlayer player;
  DosFadeBuffer data;
  DosStepObserver observer;
  void* observer_data;
  uint8_t cached_set;  // the PC-98 sprite set of the last composition, 255 none
  uint8_t tag;         // its address is the provider data of every palace claim
  // The kind of each section 0-7 as the PC-98 composition last met it: set at program start only.
  uint8_t pc98_kinds[8];
};

// ---- the section model (dos_palace_model.cpp); a reader of null reads through core_read_block
// 1 when all 24 words were read; an unread word is 0.
int32_t dos_palace_read_sections(DosPalaceSections* out, DosMemoryReader read);
int32_t dos_palace_level(const DosPalaceSections* s, int32_t n);  // -1 outside 0-11
int32_t dos_palace_built(const DosPalaceSections* s, int32_t n);
// 0 left end, 1 middle, 2 centre, 3 right end.
int32_t dos_palace_edge_kind(const DosPalaceSections* s, int32_t n);
void dos_palace_piece_shape(const DosPalaceSections* s, int32_t n, int32_t keep, int8_t* codes);
int32_t dos_palace_piece_index(int32_t level, int32_t variant, int32_t part);
int32_t dos_palace_can_extend(const DosPalaceSections* s, int32_t n);
int32_t dos_palace_can_raise(const DosPalaceSections* s, int32_t t);
// The section (0-11) a key or click improves, or -1; the variant (0-2) it chooses, or -1.
int32_t dos_palace_pick(const DosPalaceSections* s, int32_t key, int32_t is_click, int32_t x, int32_t y);
int32_t dos_palace_variant_at(int32_t key, int32_t is_click, int32_t x);
int32_t dos_palace_arrival_fade(int32_t flag, int32_t n);
// The human player's PC-98 sprite set 0-3 (0 on a failed read or out of range).
int32_t dos_palace_sprite_set(DosMemoryReader read);
// The level a preview shows: 1 when not built, else level + 1, at most cap.
int32_t dos_palace_next_level(const DosPalaceSections* s, int32_t n, int32_t cap);

// ---- the composition (dos_palace_compose.cpp)
inline constexpr int32_t kDosPalaceCastle = 21, kDosPalaceBack = 26, kDosPalaceBacks = 26, kDosPalaceBrush = 30,
                         kDosPalaceSad = 96;
inline constexpr int32_t kDosPalaceWidths = 54, kDosPalaceYofs = 55, kDosPalacePrompt = 56, kDosPalaceSelect = 57;
struct DosPalaceDrawContext {
  DosEngine* engine;
  DosSurface* surface;
  DosPalaceSections sections;
  int8_t codes[8][2];
  int32_t ok;
};
int32_t dos_palace_draw(DosEngine* engine, DosScreen* screen, const DosPalaceSections* sections, int32_t on_arrival);
int32_t dos_palace_compose_pc98(DosEngine* engine, DosScreen* screen, const DosPalaceSections* sections);
void dos_palace_draw_piece(DosPalaceDrawContext* context, int32_t a, int32_t s, int32_t x, int32_t y_base,
                           int32_t slot);
void dos_palace_draw_part(DosEngine* engine, DosSurface* surface, int32_t x, int32_t y, const DosPicture* picture,
                          const DosPieceRect* rect, int32_t parity);
int32_t dos_palace_draw_rows(DosEngine* engine, DosSurface* surface, int32_t picture, int32_t y);
void dos_palace_pc98_palette(DosEngine* engine, DosScreen* screen, int32_t set);
void dos_palace_arrival_backdrop(DosEngine* engine, DosScreen* screen);
// A copy of the screen's page-0 port (one made when it has none) with font 1, as the palace draws there.
DosPort dos_palace_page0_port(DosScreen* screen);
// [t][set][kind], 0 outside.
int32_t dos_palace_pc98_yadjust(int32_t t, int32_t set, int32_t kind);
// The set's castle sheet (1 or 2) parsed; 0 when missing or bad.
int32_t dos_palace_pc98_sheet(int32_t set, int32_t n, struct DosSpriteSheet* out);
// A table-55 offset of a piece index, 0 outside 0-74.
int32_t dos_palace_yofs(DosEngine* engine, int32_t index);

// ---- the prompt, labels and preview (dos_palace_prompt.cpp)
int32_t dos_palace_prompt(DosEngine* engine, DosScreen* screen);
void dos_palace_draw_label(DosEngine* engine, DosScreen* screen, const char* text, int32_t x, int32_t y);
int32_t dos_palace_preview(DosEngine* engine, DosScreen* screen, const DosPalaceSections* sections, int32_t n);
int32_t dos_palace_preview_pc98(DosEngine* engine, DosScreen* screen, const DosPalaceSections* sections, int32_t n);
// Splits the prompt in place into at most 4 lines; their number.
int32_t dos_palace_prompt_lines(char* text, char* lines[4]);
// The PC-98 prompt's x for a box laid out at 100 whose right edge lands at right.
int32_t dos_palace_prompt_x(int32_t right);

// ---- the replica (dos_palace_module.cpp); reset, message, call, frame and busy are in
// dos/dos_module_parts.h, showing, phase and window in dos/city/dos_city.h
void dos_palace_set_observer(DosEngine* engine, DosStepObserver observer, void* data);
void dos_palace_start(DosEngine* engine, int32_t mode, const CallEvent* event);
void dos_palace_end(DosEngine* engine, uint64_t time);
void dos_palace_choose_section(DosEngine* engine, const CallEvent* event);
void dos_palace_choose_variant(DosEngine* engine, const CallEvent* event);
int32_t dos_palace_reveal_step(DosSequencePlayer* player, int32_t reason);
uint16_t dos_palace_arg_word(DosEngine* engine, const CallEvent* event, uint32_t n);
struct DosBitmapClaim;
struct DosBitmapEntry;
struct DrawRecord;
int32_t dos_palace_provider(DosEngine* engine, uint8_t kind, uint16_t handle, int32_t width, int32_t height,
                            uint32_t variant, DosBitmapClaim* out, void** out_data);
int32_t dos_palace_absorb_drawing(DosEngine* engine, DosBitmapEntry* entry);
int32_t dos_palace_absorb_blit(DosEngine* engine, DosBitmapEntry* entry, DosBitmapEntry* other);
