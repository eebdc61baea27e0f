// The two timed views of the Modern startup: the intro (the panorama scrolling in behind the credit
// captions, the title lettering, the menu background dissolving in) and the Birth (eight pictures
// fading in and out with their motion and the game's own captions). Both are pure functions of a time
// on the startup's clock; the orchestration decides when that clock starts and how often to redraw.
#pragma once
#include <cstdint>

// The intro runs in ticks of 1/60 s: stage 0 while the panorama scrolls, 1 while it closes, 2 over.
struct IntroTiming {
  uint32_t tick;
  uint32_t stage;
  uint32_t pan;  // 0..640
};

struct BirthTiming {
  uint32_t tick;  // 1000 + ticks of 1/60 s since the Birth started
  uint32_t ended;
  uint32_t picture;  // 0..7
  uint32_t caption;  // 0..43
  uint32_t caption_shown;
  uint32_t fade;  // 0..40
};

inline constexpr uint32_t kIntroNoCaption = 20;
inline constexpr int32_t kBirthCaptionCount = 44;
inline constexpr uint64_t kBirthOverMs = 175016;

IntroTiming mstart_intro_timing(uint64_t elapsed_ms, int32_t done);
uint32_t mstart_intro_caption(const IntroTiming& timing);  // 0..19, or kIntroNoCaption
void mstart_intro_frame(uint32_t* canvas, const IntroTiming& timing);

BirthTiming mstart_birth_timing(uint64_t elapsed_ms);
// The span of Birth picture k (0..7) at full brightness, in microseconds from the Birth start: 1 with
// start and end set, 0 for any other k.
int32_t mstart_birth_window(int32_t k, uint64_t* start_us, uint64_t* end_us);
// Birth caption n (0..43) from the Birth store, decoded to code points: the count, 0 when the store is
// not open or the entry is missing or empty.
uint64_t mstart_birth_caption(int32_t n, uint32_t* codes, uint64_t capacity);
// menu is the title menu's 1280 x 800 picture the Birth fades out of, or null.
void mstart_birth_frame(uint32_t* canvas, uint64_t elapsed_ms, const uint32_t* menu);

// The dispatch's part for the intro and Birth views: 1 when view is one of them and was drawn.
int32_t modern_startup_draw_timed_view(int32_t view, uint32_t* canvas);
