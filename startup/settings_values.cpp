// The name tables of the settings values and the window choice's state machine.
#include "startup/settings_values.h"

#include <cstddef>

namespace {

constexpr const char* kAudioNames[kAudioSourceCount] = {"windows", "dos-ibm", "dos-tandy", "dos-adlib-sb",
                                                         "dos-mt32", "amiga",   "atari-st",  "snes",
                                                         "pc98",     "custom"};
constexpr const char* kSfxNames[kSfxSlotCount] = {
    "airnuke.wav", "alex.wav",    "cannon.wav", "ceas.wav",   "eliz.wav",   "fred.wav",
    "gand.wav",    "geng.wav",    "hama.wav",   "linc.wav",   "lose2.wav",  "mao.wav",
    "mont.wav",    "napo.wav",    "opening.wav", "rams.wav",  "shak.wav",   "stal.wav",
    "s_beep.wav",  "s_land.wav",  "s_nuke.wav", "they_die.wav", "we_die.wav", "wintune.wav"};
constexpr const char* kPlayStyles[2] = {"windowed", "windowless"};
constexpr const char* kPresentations[3] = {"win31", "system75", "native"};
// The availability bits each presentation needs; "win31" needs none.
constexpr uint32_t kPresentationNeeds[3] = {0, kChoiceSystem75, kChoiceNative};

bool is(const char16_t* value, const char* ascii) {
  if (value == nullptr) return false;
  size_t i = 0;
  for (; ascii[i] != 0; ++i)
    if (value[i] != static_cast<unsigned char>(ascii[i])) return false;
  return value[i] == 0;
}

int32_t index_of(const char16_t* value, const char* const* names, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (is(value, names[i])) return i;
  return -1;
}

uint32_t clamp(Choice* c, uint32_t available) {
  uint32_t bits = 0;
  if (c->play_style != 0 && !(c->play_style == 1 && (available & kChoiceWindowless))) {
    c->play_style = 0;
    bits |= 1;
  }
  const uint32_t p = static_cast<uint32_t>(c->window_presentation);
  if (p > 2 || (kPresentationNeeds[p] & available) != kPresentationNeeds[p]) {
    c->window_presentation = 0;
    bits |= 2;
  }
  if (c->native_menu != 0) {
    if (available & kChoiceNativeMenu) {
      c->native_menu = 1;
    } else {
      c->native_menu = 0;
      bits |= 4;
    }
  }
  return bits;
}

// Shared by requests and deferred changes; the veto is consulted only when asked for.
int32_t apply(WindowChoice* wc, Choice choice, const WindowChoiceOps* ops, bool consult_veto) {
  const Choice old = wc->applied;
  Choice next = choice;
  if (consult_veto && ops != nullptr && ops->veto != nullptr && ops->veto(ops->context, &old, &next) != 0)
    return kChoiceVetoed;
  if (ops != nullptr && ops->apply != nullptr) ops->apply(ops->context, &old, &next);
  wc->applied = next;
  if (ops != nullptr && ops->notify != nullptr) ops->notify(ops->context, &old, &next);
  return kChoiceApplied;
}

}  // namespace

const char* settings_audio_name(int32_t index) {
  return index >= 0 && index < kAudioSourceCount ? kAudioNames[index] : nullptr;
}

int32_t settings_audio_from_keys(const char16_t* audio_source, const char16_t* alt_sounds) {
  if (audio_source == nullptr) return is(alt_sounds, "0") ? 0 : 9;
  return index_of(audio_source, kAudioNames, kAudioSourceCount);
}

int32_t settings_audio_available(int32_t index, const uint32_t* states) {
  if (index < 0 || index >= kAudioSourceCount) return 0;
  return (states[index] & 3) == 3 ? index : 0;
}

const char* settings_sfx_name(int32_t slot) { return slot >= 0 && slot < kSfxSlotCount ? kSfxNames[slot] : nullptr; }

int32_t settings_sfx_index(const char* path) {
  if (path == nullptr) return -1;
  const char* name = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '/' || *p == ':' || *p == '\\') name = p + 1;
  for (int32_t slot = 0; slot < kSfxSlotCount; ++slot) {
    const char* t = kSfxNames[slot];
    size_t i = 0;
    for (; name[i] != 0 && t[i] != 0; ++i) {
      const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
      if (c != t[i]) break;
    }
    if (name[i] == 0 && t[i] == 0) return slot;
  }
  return -1;
}

const char* settings_play_style_name(int32_t index) { return index >= 0 && index < 2 ? kPlayStyles[index] : nullptr; }
const char* settings_window_presentation_name(int32_t index) {
  return index >= 0 && index < 3 ? kPresentations[index] : nullptr;
}

uint32_t settings_window_choice_from_keys(const char16_t* play_style, const char16_t* windowless,
                                          const char16_t* window_presentation, const char16_t* native_game_menu,
                                          Choice* out) {
  uint32_t invalid = 0;
  out->play_style = index_of(play_style, kPlayStyles, 2);
  if (out->play_style < 0) {
    out->play_style = is(windowless, "1") ? 1 : 0;
    if (play_style != nullptr) invalid |= 1;
  }
  out->window_presentation = index_of(window_presentation, kPresentations, 3);
  if (out->window_presentation < 0) {
    out->window_presentation = 0;
    if (window_presentation != nullptr) invalid |= 2;
  }
  out->native_menu = 0;
  if (is(native_game_menu, "1")) {
    out->native_menu = 1;
  } else if (native_game_menu != nullptr && !is(native_game_menu, "0")) {
    invalid |= 4;
  }
  return invalid;
}

int32_t window_choice_equal(Choice a, Choice b) {
  return a.play_style == b.play_style && a.window_presentation == b.window_presentation &&
                 a.native_menu == b.native_menu
             ? 1
             : 0;
}

uint32_t window_choice_init(WindowChoice* wc, Choice choice, uint32_t available) {
  *wc = WindowChoice{};
  wc->available = available;
  wc->requested = choice;
  wc->applied = choice;
  return clamp(&wc->applied, available);
}

uint32_t window_choice_add_flags(WindowChoice* wc, uint32_t bits) {
  wc->available |= bits;
  return wc->available;
}

int32_t window_choice_request(WindowChoice* wc, Choice choice, int32_t defer, const WindowChoiceOps* ops) {
  const Choice restore = wc->pending ? wc->previous_request : wc->requested;
  wc->requested = choice;
  Choice clamped = choice;
  clamp(&clamped, wc->available);
  if (window_choice_equal(clamped, wc->applied)) {
    wc->pending = 0;
    return kChoiceNothing;
  }
  if (defer) {
    wc->deferred = clamped;
    wc->previous_request = restore;
    wc->pending = 1;
    return kChoiceDeferred;
  }
  wc->pending = 0;
  const int32_t result = apply(wc, clamped, ops, true);
  if (result == kChoiceVetoed) wc->requested = restore;
  return result;
}

int32_t window_choice_apply_pending(WindowChoice* wc, int32_t still_modal, const WindowChoiceOps* ops) {
  if (!wc->pending) return kChoiceNothing;
  if (still_modal) return kChoiceDeferred;
  wc->pending = 0;
  const int32_t result = apply(wc, wc->deferred, ops, true);
  if (result == kChoiceVetoed) wc->requested = wc->previous_request;
  return result;
}

uint32_t window_choice_remove_flags(WindowChoice* wc, uint32_t bits, const WindowChoiceOps* ops) {
  Choice before = wc->applied;
  const uint32_t already = clamp(&before, wc->available);
  wc->available &= ~bits;
  Choice next = wc->applied;
  const uint32_t forced = clamp(&next, wc->available);
  if (wc->pending) {
    clamp(&wc->deferred, wc->available);
    if (window_choice_equal(wc->deferred, next)) wc->pending = 0;
  }
  if (window_choice_equal(next, wc->applied)) return 0;
  apply(wc, next, ops, false);
  return forced & ~already;
}
