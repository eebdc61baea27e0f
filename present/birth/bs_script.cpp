// The Birth script's shape check and the pacing of the replica by the DOS engine's Birth: each DOS
// step maps onto the frame of the script item it plays, fades in proportion to their progress.
#include "present/birth/bs_script.h"

#include <cstring>

namespace {

constexpr const char* kBsNoScript = "no script";
constexpr const char* kBsTexts = "the texts are not STR# 139 #1..#44 in frame order";
constexpr const char* kBsSwaps = "the SwapAndShow items are not eight in frame order";
constexpr const char* kBsKind = "an item type the Birth script does not have";
constexpr const char* kBsCounts = "not eight SwapAndShow items and 44 texts";
constexpr const char* kBsFadeLevel = "a fade that does not reach its full level";
constexpr const char* kBsFadeInStart = "a FadeIn that does not start at a SwapAndShow";
constexpr const char* kBsFadeOuts = "the FadeOut items are not eight in frame order";
constexpr const char* kBsFadeOutCount = "not eight FadeOut items";
constexpr const char* kBsFadeOutScene = "a FadeOut outside its scene";
constexpr const char* kBsSwapFadeIn = "a SwapAndShow without its FadeIn";

// The texts are string constants, so the caller may keep the pointer. A null message is accepted.
int32_t bs_refuse(const char** message, const char* text) {
  if (message) *message = text;
  return -1;
}

// Packs a fade into four slots: first frame, last frame, steps, frames per step. Frames 100 to 140
// with param1 8 become 100, 140, 8, 5. param1 must be at least 1, which bs_check_script tests
// before calling.
void bs_put_fade(int32_t* at, const BirthScriptItem& item) {
  at[0] = item.start_frame;
  at[1] = item.end_frame;
  at[2] = item.param1;
  // A span wider than int32 keeps its step in the unsigned wrap bs_fade_value adds it back in.
  at[3] = static_cast<int32_t>(static_cast<uint32_t>((int64_t{item.end_frame} - item.start_frame) / item.param1));
}

// A fade's frame for the DOS step's progress n of len.
int32_t bs_fade_value(const int32_t* fade, uint32_t n, uint32_t len) {
  const auto steps = static_cast<uint32_t>(fade[2]), per = static_cast<uint32_t>(fade[3]);
  // Progress is rounded down to whole steps, and a zero length counts as finished. For the fade
  // 100, 140, 8, 5, progress 3 of 10 gives 24 / 10 = 2 steps and frame 110; progress 10 of 10
  // gives 140.
  const uint32_t done = len == 0 || n >= len ? steps : n * steps / len;
  return static_cast<int32_t>(static_cast<uint32_t>(fade[0]) + per * done);
}

}  // namespace

// Decodes a packed little-endian record byte by byte, so neither alignment nor struct padding
// matters. The last field ends at byte 25.
BirthScriptItem bs_item_from_record(const uint8_t* r) {
  auto i16 = [r](int32_t at) { return static_cast<int16_t>(r[at] | r[at + 1] << 8); };
  auto i32 = [r](int32_t at) {
    // Widening before the shift keeps the top byte out of a signed int's sign bit.
    return static_cast<int32_t>(uint32_t{r[at]} | uint32_t{r[at + 1]} << 8 | uint32_t{r[at + 2]} << 16 |
                                uint32_t{r[at + 3]} << 24);
  };
  BirthScriptItem it;
  it.kind = i16(0);
  it.left = i16(2), it.top = i16(4), it.right = i16(6), it.bottom = i16(8);
  it.start_frame = i32(10), it.end_frame = i32(14);
  it.param1 = i16(18), it.param2 = i16(20), it.param3 = i16(22), it.param4 = i16(24);
  return it;
}

// Copies with memcpy because the record may be unaligned; the fields are taken in the host's byte
// order. Bytes 20 to 31 are not used.
DosBirthState bs_dos_state_from_record(const uint8_t record[32]) {
  DosBirthState d{};
  std::memcpy(&d.kind, record, 4);
  std::memcpy(&d.value, record + 4, 4);
  std::memcpy(&d.kind_frame, record + 8, 4);
  std::memcpy(&d.kind_length, record + 12, 4);
  std::memcpy(&d.frame, record + 16, 4);
  return d;
}

int32_t bs_check_script(const BirthScriptItem* items, int32_t count, int32_t positions[kBsPositions],
                        const char** message) {
  if (message) *message = "";
  // Captions, swaps and fade-ins are stored from index 1 and fade-outs from index 0, so the unused
  // entries read as zero.
  std::memset(positions, 0, sizeof(int32_t) * kBsPositions);
  if (items == nullptr || count <= 0) return bs_refuse(message, kBsNoScript);
  int32_t texts = 0, swaps = 0, last = 0;
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const BirthScriptItem& it = items[i];
    // The flag makes the first end frame count even when it is negative, which a plain comparison
    // with 0 would miss.
    if (!any || it.end_frame > last) last = it.end_frame, any = true;
    switch (it.kind) {
      case kBsText:
        // Captions must be numbered 1, 2, 3 and so on, and each must start after the previous one
        // has ended. Because storage starts at 1, index texts is the previous caption: with two
        // stored, the third is compared with the end at index 2.
        if (texts >= kBsCaptions || it.param1 != 139 || it.param2 != texts + 1 || it.start_frame >= it.end_frame ||
            (texts > 0 && it.start_frame <= positions[kBsCaptionEndAt + texts]))
          return bs_refuse(message, kBsTexts);
        ++texts;
        positions[kBsCaptionStartAt + texts] = it.start_frame;
        positions[kBsCaptionEndAt + texts] = it.end_frame;
        break;
      case kBsSwapAndShow:
        if (swaps >= kBsScenes || (swaps > 0 && it.start_frame <= positions[kBsSwapAt + swaps]))
          return bs_refuse(message, kBsSwaps);
        positions[kBsSwapAt + ++swaps] = it.start_frame;
        break;
      // Accepted without being recorded. Fades wait for the second pass, because a FadeIn is
      // matched against the swap frames and its swap may come later in the list.
      case kBsLoadClut:
      case kBsFadeIn:
      case kBsFadeOut:
      case kBsSetFont:
      case kBsLoadPicture:
        break;
      default:
        return bs_refuse(message, kBsKind);
    }
  }
  if (swaps != kBsScenes || texts != kBsCaptions) return bs_refuse(message, kBsCounts);
  bool faded_in[kBsScenes + 1] = {};
  int32_t fade_outs = 0;
  for (int32_t i = 0; i < count; ++i) {
    const BirthScriptItem& it = items[i];
    if (it.kind != kBsFadeIn && it.kind != kBsFadeOut) continue;
    // At least one frame for each step: 8 steps over 7 frames are refused. This also keeps the
    // division in bs_put_fade away from zero.
    if (it.param1 < 1 || int64_t{it.end_frame} - it.start_frame < it.param1) return bs_refuse(message, kBsFadeLevel);
    if (it.kind == kBsFadeIn) {
      // A FadeIn belongs to the scene whose swap starts on the same frame, and a scene takes no
      // more than one.
      int32_t scene = 0;
      for (int32_t s = 1; s <= kBsScenes && scene == 0; ++s)
        if (positions[kBsSwapAt + s] == it.start_frame) scene = s;
      if (scene == 0 || faded_in[scene]) return bs_refuse(message, kBsFadeInStart);
      faded_in[scene] = true;
      bs_put_fade(positions + kBsFadeInAt + 4 * scene, it);
    } else {
      // Fade-out i, counted from 0, belongs to scene i + 1.
      if (fade_outs >= kBsScenes || (fade_outs > 0 && it.start_frame <= positions[kBsFadeOutAt + 4 * (fade_outs - 1)]))
        return bs_refuse(message, kBsFadeOuts);
      bs_put_fade(positions + kBsFadeOutAt + 4 * fade_outs, it);
      ++fade_outs;
    }
  }
  if (fade_outs != kBsScenes) return bs_refuse(message, kBsFadeOutCount);
  // Each scene's swap must not come before the end of the previous scene's fade-out, and must come
  // before the start of its own. For scene 3 these are fade-outs 1 and 2.
  for (int32_t s = 1; s <= kBsScenes; ++s) {
    const int32_t swap = positions[kBsSwapAt + s];
    if (s >= 2 && swap < positions[kBsFadeOutAt + 4 * (s - 2) + 1]) return bs_refuse(message, kBsFadeOutScene);
    if (!faded_in[s]) return bs_refuse(message, kBsSwapFadeIn);
    if (swap >= positions[kBsFadeOutAt + 4 * (s - 1)]) return bs_refuse(message, kBsFadeOutScene);
  }
  // The first frame after every item has ended.
  positions[kBsLastFrameAt] = last + 1;
  return 0;
}

int32_t bs_scene_item(const int32_t positions[kBsPositions], const DosBirthState& dos, int32_t frame) {
  const int32_t* p = positions;
  // A frame counter behind the start of its step counts as no progress; the subtraction would
  // otherwise wrap to a huge value and finish the fade at once.
  const uint32_t n = dos.frame < dos.kind_frame ? 0 : dos.frame - dos.kind_frame;
  const auto len = static_cast<uint32_t>(dos.kind_length);
  const int32_t k = dos.value;
  int32_t result = frame;
  switch (dos.kind) {
    case kBsDosPre: result = p[kBsSwapAt + 1]; break;
    case kBsDosFadeOut:
      // k names the scene being entered, so the fade-out played is that of the scene before: k = 2
      // uses entry 0. Entry 7, the last scene's, is left to kBsDosPostFade.
      if (k >= 2 && k <= 8) result = bs_fade_value(p + kBsFadeOutAt + 4 * (k - 2), n, len);
      break;
    case kBsDosFadeIn:
      if (k >= 1 && k <= 8) result = bs_fade_value(p + kBsFadeInAt + 4 * k, n, len);
      break;
    case kBsDosPic:
      // One frame short of the fade-in's end frame, where that item is still active.
      if (k >= 1 && k <= 8) result = p[kBsFadeInAt + 4 * k + 1] - 1;
      break;
    case kBsDosText:
      if (k >= 1 && k <= kBsCaptions) result = p[kBsCaptionStartAt + k];
      break;
    case kBsDosClear:
      if (k >= 1 && k <= kBsCaptions) result = p[kBsCaptionEndAt + k];
      break;
    case kBsDosBuilding: result = p[kBsCaptionEndAt + kBsCaptions]; break;
    case kBsDosPostFade: result = bs_fade_value(p + kBsFadeOutAt + 4 * 7, n, len); break;
    case kBsDosSetup: result = p[kBsLastFrameAt]; break;
    default: break;
  }
  // The result never goes back before the frame passed in. An unknown kind or a value out of range
  // leaves the frame as it was.
  return result > frame ? result : frame;
}
