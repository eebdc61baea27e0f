// What the lower layers call of the 68000-edition presentation framework. The framework fills it
// once at start-up; until then every slot holds its least working body.
#pragma once
#include <cstdint>

struct PresentationOps;

inline constexpr int32_t kM68Amiga = 0;
inline constexpr int32_t kM68Atarist = 1;

// ---- the presentations (edition 0 amiga, 1 atarist): until the framework fills them, neither
// exists, their status texts say their files have not been located and no scene is shown.
inline const PresentationOps* m68_unset_presentation(int32_t) { return nullptr; }
inline const char* m68_unset_status_text(int32_t edition) {
  return edition == kM68Atarist ? "The Atari ST files have not been located." : "The Amiga files have not been located.";
}
inline int32_t m68_unset_edition_zero(int32_t) { return 0; }

struct M68Routines {
  // ---- the presentations
  const PresentationOps* (*presentation)(int32_t edition) = m68_unset_presentation;
  const char* (*status_text)(int32_t edition) = m68_unset_status_text;
  // 1 while the game phase is play.
  int32_t (*in_play)(int32_t edition) = m68_unset_edition_zero;
  // Number of the scene shown (0 the game itself, 1 to 20).
  int32_t (*current_scene)(int32_t edition) = m68_unset_edition_zero;
  // 1 when the shown scene replaces the whole game screen.
  int32_t (*scene_full_screen)(int32_t edition) = m68_unset_edition_zero;
  // 1 while the tracked-window scene shows (it then wants input).
  int32_t (*window_scene_shown)(int32_t edition) = m68_unset_edition_zero;
};
inline M68Routines m68_routines;  // the table in force
