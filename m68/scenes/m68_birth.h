// The Birth images scene (scene 3): the story of the world's making told in the editions' eight
// full-screen pictures, each fading in and out through its own palette, with story.txt's lines
// centred under them. It follows the game's Birth movie by its position in the movie's script,
// read once when the game starts the movie, or, while the Birth driver replays the Windows Birth,
// by the DOS engine's Birth state mapped onto the same script.
#pragma once
#include <cstdint>

#include "formats/amiga_rsc.h"
#include "m68/core/m68_canvas.h"
#include "machine/vm_memory.h"
#include "present/birth/bs_script.h"

struct CallEvent;
struct EditionSource;

inline constexpr int32_t kM68BirthPictures = 8;
inline constexpr int32_t kM68BirthLines = 44;
inline constexpr int32_t kM68BirthTextLines = 64;  // a story.txt of this many lines is refused
inline constexpr int32_t kM68BirthMaxItems = 128;

struct M68BirthScene {
  const EditionSource* source;
  M68Canvas canvas;  // 320 x 200
  const M68Picture* pictures[kM68BirthPictures + 1];  // 1-8: birth<n>.pix
  const M68Picture* palettes[kM68BirthPictures + 1];  // 1-8: birth<n>.pal, whose palette colours picture n
  const char* lines[kM68BirthLines + 1];              // 1-44, into story.txt (not NUL-ended)
  int32_t line_lengths[kM68BirthLines + 1];
  int32_t line_groups[kM68BirthLines + 1];            // the picture 1-8 a line belongs to
  int32_t timing[kBsPositions];                       // the script's positions (bs_check_script)
  FarPtr player;                                      // the game's sequence player, 0 none
  int32_t started;
  int32_t script_valid;
  int32_t skipped;   // the picture is held
  int32_t finished;
  int32_t drawn;
  int32_t position;        // -1 none
  int32_t drawn_position;  // -1 none
};

// Where the position comes from while the Birth driver runs: whether it runs, and the shown DOS
// instance's 32-byte Birth state. The controller's and the DOS engine's by default; tests put
// their own.
struct M68BirthFeeds {
  int32_t (*driver_running)();
  int32_t (*dos_state)(uint8_t* out32);
};
extern M68BirthFeeds m68_birth_feeds;
M68BirthFeeds m68_birth_feeds_default();

// The screen's entries (m68/core/m68_core.h), an M68BirthScene their context.
// 1, or 0 with the scene zeroed: no font 7, a picture or palette missing, a picture under 319 x 199,
// a story.txt that is not 8 groups of 44 lines in all (a line before the first group, a ninth group,
// a 45th line, 64 lines or more), or no canvas.
int32_t m68_birth_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_birth_release(void* context);
// Idle: finished, nothing followed, positions none, a black canvas on an all-black palette.
void m68_birth_reset(void* context);
// The game's calls (entries only): the movie's start, the player's skip, the movie's end.
void m68_birth_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
// 1 while the scene follows a movie; draws a position that changed.
int32_t m68_birth_update(void* context, uint64_t now);
M68Canvas* m68_birth_canvas(void* context);
int32_t m68_birth_finished(const void* context);  // 1 without a scene
void m68_birth_draw(M68BirthScene* scene, int32_t position);
// Reads and checks the started movie's script (the call is SeekSequence's entry); 1 when accepted.
int32_t m68_birth_read_script(M68BirthScene* scene, const CallEvent* event);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68BirthScreen;
