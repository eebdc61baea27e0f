// The intro and Birth pictures, drawn from the startup art's prepared pictures, strip, dissolve order,
// motion materials and credit lines, and from the Birth store's captions.
#include "modern/screens/modern_startup_intro.h"

#include <algorithm>

#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"
#include "present/birth/bs_store.h"

namespace {

// All of these count ticks of 1/60 s, and their order matters: pan end 3660, title 3767, closing
// 3836, dissolve 4264, last 4389. mstart_intro_frame takes unsigned differences from them, so
// moving one past another could wrap.
constexpr uint32_t kIntroLastTick = 4389;
constexpr uint32_t kIntroClosing = 3836;
constexpr uint32_t kIntroPanTicks = 3660;
constexpr uint32_t kIntroTitleFirst = 3767;
constexpr uint32_t kIntroDissolveFirst = 4264;
constexpr int32_t kIntroStripTop = 48, kIntroStripBottom = 752;
constexpr uint32_t kIntroCaptionColour = 0xEEE8D5;

// A picture begins to fade in at its start and to fade out at its end. A fade lasts 80 ticks and
// the next start lies 100 after the end, which leaves about 20 dark ticks between two pictures.
constexpr uint32_t kBirthStart[8] = {1000, 1800, 2600, 4400, 5600, 7000, 8800, 11000};
constexpr uint32_t kBirthEnd[8] = {1700, 2500, 4300, 5500, 6900, 8700, 10900, 11400};
// The first tick past kBirthOverMs: 175017 * 60 / 1000 + 1000 = 11501.
constexpr uint32_t kBirthEndedTick = 11501;
constexpr Rect kBirthCaptionBox{60, 610, 1220, 728};

constexpr int64_t kIntroPixels = int64_t{kMstartWidth} * kMstartHeight;

// The 44 caption start ticks: every 200 ticks from 1100, except where a picture starts to fade out.
struct IntroBirthStarts {
  uint32_t tick[kBirthCaptionCount];
  constexpr IntroBirthStarts() : tick{} {
    int32_t n = 0;
    // Of the 51 candidates from 1100 to 11100, the seven ends from 1700 to 10900 drop out, which
    // leaves 44. The eighth end, 11400, lies past the last candidate.
    for (uint32_t j = 0; j <= 50; ++j) {
      const uint32_t t = 1100 + 200 * j;
      bool fading = false;
      for (uint32_t e = 0; e < 7; ++e) fading = fading || t == kBirthEnd[e];
      if (!fading) tick[n++] = t;
    }
  }
};
constexpr IntroBirthStarts kBirthCaptionStarts{};
// An unfilled slot would hold 0, so a change to kBirthEnd that drops more captions fails to
// compile here.
static_assert(kBirthCaptionStarts.tick[kBirthCaptionCount - 1] == 11100);

StartupPicture intro_art_picture(int32_t image) { return startup_art.pictures[image]; }

// The dissolve reads a menu pixel for the whole canvas, and the Birth frame is not cleared
// beforehand, so a smaller picture has to be refused.
bool intro_whole_canvas(const StartupPicture& p) {
  return p.pixels != nullptr && p.width >= kMstartWidth && p.height >= kMstartHeight;
}

// tick must be at least kIntroTitleFirst, because the difference is unsigned.
void intro_title(uint32_t* canvas, int32_t width, uint32_t tick) {
  const uint32_t time_ms = (tick - kIntroTitleFirst) * 1000 / 60;
  mstart_title_shimmer(canvas, intro_art_picture(kArtTitle), -23, width, time_ms);
}

// Each channel of from x level / 255 into to.
void intro_scale(uint32_t* to, const uint32_t* from, uint32_t level) {
  // Each pixel is read before it is written, so to and from may be the same canvas, as in the
  // second half of the Birth's opening.
  for (int64_t i = 0; i < kIntroPixels; ++i) {
    const uint32_t p = from[i];
    to[i] = (((p >> 16) & 0xFFu) * level / 255) << 16 | (((p >> 8) & 0xFFu) * level / 255) << 8 |
            (p & 0xFFu) * level / 255;
  }
}

}  // namespace

// The comparison is made in 64 bits before narrowing, so a very long elapsed time still ends the
// intro. 30500 ms gives tick 1830 and pan 320; from tick 3660 the pan stays at 640 while the stage
// is still 0.
IntroTiming mstart_intro_timing(uint64_t elapsed_ms, int32_t done) {
  if (done == 0) {
    const uint64_t t = elapsed_ms * 60 / 1000;
    if (t < kIntroLastTick) {
      const uint32_t tick = static_cast<uint32_t>(t);
      return IntroTiming{tick, tick >= kIntroClosing ? 1u : 0u, std::min(tick * 640 / kIntroPanTicks, 640u)};
    }
  }
  return IntroTiming{kIntroLastTick, 2, 640};
}

// Each caption owns 180 ticks and shows for the first 165. Tick 400 is 160 ticks into slot 1, so
// caption 1 shows; tick 405 is 165 in, so none does. The twentieth slot ends at tick 3660, just as
// the pan stops.
uint32_t mstart_intro_caption(const IntroTiming& timing) {
  if (timing.stage != 0 || timing.tick < 60) return kIntroNoCaption;
  const uint32_t k = (timing.tick - 60) / 180;
  return k < 20 && (timing.tick - 60) % 180 < 165 ? k : kIntroNoCaption;
}

void mstart_intro_frame(uint32_t* canvas, const IntroTiming& timing) {
  std::fill_n(canvas, kIntroPixels, 0u);
  const StartupArt& art = startup_art;
  // b is how many strip columns have scrolled in, 0 to 2560. At pan 160 it is 640: canvas column
  // 640 shows strip column 0. Starting at first keeps the strip index from going below 0, and the
  // full pan reads up to strip column 2559.
  const int32_t b = static_cast<int32_t>(timing.pan) * 4;
  if (art.strip != nullptr) {
    const int32_t first = kMstartWidth - std::min(b, kMstartWidth);
    for (int32_t y = kIntroStripTop; y < kIntroStripBottom; ++y) {
      const uint32_t* row = art.strip + static_cast<int64_t>(y) * kArtStripWidth + (b - kMstartWidth);
      uint32_t* out = canvas + static_cast<int64_t>(y) * kMstartWidth;
      for (int32_t x = first; x < kMstartWidth; ++x) out[x] = row[x] & 0xFFFFFFu;
    }
  }
  const uint32_t tick = timing.tick;
  // The pan first reaches 640 at tick 3660, so the subtraction cannot wrap for a timing from
  // mstart_intro_timing. The motion stops when the dissolve starts.
  if (timing.pan == 640) {
    const uint32_t motion_ms = (std::min(tick, kIntroDissolveFirst) - kIntroPanTicks) * 1000 / 60;
    mstart_motion_draw(&art.motion[kArtMotionCount - 1], motion_ms, 40, canvas);
  }
  if (tick < kIntroTitleFirst) {
    const uint32_t k = mstart_intro_caption(timing);
    if (k == kIntroNoCaption) return;
    const int32_t atlas = art.credit_flags[k] != 0 ? 1 : 0;
    const TextAtlas* a = mtext_startup_atlas(atlas);
    const char* line = art_credit_line(static_cast<int32_t>(k));
    if (a == nullptr || line == nullptr) return;
    // The two halves add up to h for odd heights too: 31 gives rows 310 to 340.
    const int32_t h = a->height;
    mtext_draw_utf8(canvas, atlas, Rect{120, 325 - h / 2, 1160, 325 + (h + 1) / 2}, line, kIntroCaptionColour,
                    kMtextOneLine | kMtextCentre);
    return;
  }
  if (tick < kIntroClosing) {
    // 2640667 is 3767 * 701, so f counts from the title's first tick. The lettering is uncovered
    // from the left in 16-pixel steps: 16 columns at tick 3767, 1264 at 3834, all from 3835.
    const int32_t f = static_cast<int32_t>((static_cast<int64_t>(tick) * 701 - 2640667) / 600);
    intro_title(canvas, f + 1 < 80 ? (f + 1) * 16 : kMstartWidth, tick);
    return;
  }
  if (tick < kIntroDissolveFirst) {
    intro_title(canvas, kMstartWidth, tick);
    return;
  }
  const StartupPicture menu = intro_art_picture(kArtMenuBackground);
  if (art.dissolve != nullptr && intro_whole_canvas(menu)) {
    // The order holds one rank for each 4 x 4 block, 320 x 200 = 64000 in all. The 125 ticks up to
    // the last one, at 512 ranks a tick, also make 64000, so ranks 0 to 63999 are all uncovered at
    // the end.
    const int32_t reached = static_cast<int32_t>(tick - kIntroDissolveFirst) * 512;
    for (int32_t y = 0; y < kMstartHeight; ++y) {
      const int32_t* ranks = art.dissolve + (y / 4) * 320;
      const uint32_t* from = menu.pixels + static_cast<int64_t>(y) * menu.width;
      uint32_t* out = canvas + static_cast<int64_t>(y) * kMstartWidth;
      for (int32_t x = 0; x < kMstartWidth; ++x)
        if (ranks[x / 4] < reached) out[x] = from[x] & 0xFFFFFFu;
    }
  }
  // Drawn after the dissolve so that the menu background cannot cover the lettering, with its time
  // held still.
  intro_title(canvas, kMstartWidth, kIntroDissolveFirst);
}

BirthTiming mstart_birth_timing(uint64_t elapsed_ms) {
  BirthTiming t{};
  t.ended = elapsed_ms > kBirthOverMs ? 1 : 0;
  t.tick = t.ended ? kBirthEndedTick : static_cast<uint32_t>(elapsed_ms * 60 / 1000 + 1000);
  const uint32_t d = t.tick;
  // The starts ascend, so the last one reached wins. During a dark gap the previous picture stays
  // current.
  for (uint32_t k = 0; k < 8; ++k)
    if (kBirthStart[k] <= d) t.picture = k;
  for (uint32_t j = 0; j < kBirthCaptionCount; ++j)
    if (kBirthCaptionStarts.tick[j] <= d) t.caption = j;
  const uint32_t caption_start = kBirthCaptionStarts.tick[t.caption];
  // The last caption stays 280 ticks instead of 180, until 20 ticks before the last picture fades
  // out.
  const uint32_t shown_until = t.caption == kBirthCaptionCount - 1 ? 11380 : caption_start + 180;
  t.caption_shown = caption_start <= d && d < shown_until ? 1 : 0;
  const uint32_t start = kBirthStart[t.picture], end = kBirthEnd[t.picture];
  // One level takes two ticks. For picture 0, tick 1040 gives 20 on the way in, and tick 1720
  // gives 30 on the way out.
  if (d >= end)
    t.fade = d - end < 80 ? 40 - (d - end) / 2 : 0;
  else
    t.fade = d - start < 80 ? (d - start) / 2 : 40;
  return t;
}

int32_t mstart_birth_window(int32_t k, uint64_t* start_us, uint64_t* end_us) {
  if (k < 0 || k > 7) return 0;
  // 920 is 1000 less the 80 ticks of fading in. Rounded up, picture 0 spans 1333334 to 11666667
  // microseconds.
  if (start_us != nullptr) *start_us = ((kBirthStart[k] - 920) * uint64_t{1000000} + 59) / 60;
  if (end_us != nullptr) *end_us = ((kBirthEnd[k] - 1000) * uint64_t{1000000} + 59) / 60;
  return 1;
}

uint64_t mstart_birth_caption(int32_t n, uint32_t* codes, uint64_t capacity) {
  if (n < 0 || n >= kBirthCaptionCount || bs_assets_status() != kBsOpen) return 0;
  const uint8_t* text = nullptr;
  int32_t length = 0;
  // The store's entries count from 1, so caption 0 is entry 1; a result of 0 means success.
  if (bs_assets_caption(n + 1, &text, &length) != 0 || text == nullptr || length <= 0) return 0;
  return mtext_from_mac_roman(text, static_cast<uint64_t>(length), codes, capacity);
}

void mstart_birth_frame(uint32_t* canvas, uint64_t elapsed_ms, const uint32_t* menu) {
  const BirthTiming t = mstart_birth_timing(elapsed_ms);
  const int32_t k = static_cast<int32_t>(t.picture);
  const int32_t fade = static_cast<int32_t>(t.fade);
  const StartupPicture picture = intro_art_picture(kArtBirthFirst + k);
  if (intro_whole_canvas(picture))
    mstart_brightness(canvas, picture, fade);
  else
    std::fill_n(canvas, kIntroPixels, 0u);
  uint64_t s = 0, u = 0;
  mstart_birth_window(k, &s, &u);
  const uint64_t now_us = elapsed_ms * 1000;
  // The motion waits at 0 during the fade in, runs at full brightness and holds its last moment
  // during the fade out: 10333 ms for picture 0.
  const uint64_t motion_ms = now_us <= s ? 0 : (std::min(now_us, u) - s) / 1000;
  mstart_motion_draw(&startup_art.motion[k], static_cast<uint32_t>(motion_ms), fade, canvas);
  if (t.caption_shown) {
    uint32_t codes[256];
    const uint64_t count = mstart_birth_caption(static_cast<int32_t>(t.caption), codes, 256);
    if (count > 0) mtext_draw_fit(canvas, kBirthCaptionBox, codes, count, kMstartPressed, kMtextCentre);
  }
  if (elapsed_ms < 400 && menu != nullptr) {
    // Down to black from the menu's picture, then up from black to the Birth's.
    if (elapsed_ms < 200)
      intro_scale(canvas, menu, 255 - static_cast<uint32_t>(elapsed_ms * 255 / 200));
    else
      intro_scale(canvas, canvas, static_cast<uint32_t>((elapsed_ms * 255 - 51000) / 200));
  }
}

int32_t modern_startup_draw_timed_view(int32_t view, uint32_t* canvas) {
  const ModernStartupState& s = modern_startup_state();
  if (view == kStartupViewIntro) {
    mstart_intro_frame(canvas, mstart_intro_timing(s.now_ms - s.intro_start_ms, s.intro_done));
    return 1;
  }
  // Tick 1 becomes 17 ms, which mstart_birth_timing turns back into tick 1; 16 ms would give tick
  // 0.
  if (view == kStartupViewBirth) {
    // The tick's own moment, rounded up: truncating it would draw every tick as the one before.
    mstart_birth_frame(canvas, (s.last_birth_tick * 1000 + 59) / 60, s.saved_menu);
    return 1;
  }
  return 0;
}
