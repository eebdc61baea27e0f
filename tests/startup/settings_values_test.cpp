// The name tables of the settings values, the window keys and the window choice's transitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/settings_values.h"

namespace {

// Records every routine call of one change; the veto refuses while refuse is set, the apply
// routine may adjust the new choice.
struct Recorder {
  std::vector<std::string> calls;
  bool refuse = false;
  bool force_windowed = false;
  WindowChoiceOps ops{&Recorder::veto, &Recorder::apply, &Recorder::notify, this};

  static std::string text(const Choice* c) {
    return std::to_string(c->play_style) + std::to_string(c->window_presentation) + std::to_string(c->native_menu);
  }
  static int32_t veto(void* self, const Choice* old_choice, Choice* new_choice) {
    auto* r = static_cast<Recorder*>(self);
    r->calls.push_back("veto " + text(old_choice) + ">" + text(new_choice));
    return r->refuse ? 1 : 0;
  }
  static void apply(void* self, const Choice* old_choice, Choice* new_choice) {
    auto* r = static_cast<Recorder*>(self);
    r->calls.push_back("apply " + text(old_choice) + ">" + text(new_choice));
    if (r->force_windowed) new_choice->play_style = 0;
  }
  static void notify(void* self, const Choice* old_choice, const Choice* new_choice) {
    static_cast<Recorder*>(self)->calls.push_back("notify " + text(old_choice) + ">" + text(new_choice));
  }
};

std::string text(Choice c) { return Recorder::text(&c); }

constexpr uint32_t kAll = kChoiceWindowless | kChoiceSystem75 | kChoiceNative | kChoiceNativeMenu;

}  // namespace

TEST(SettingsValues, NameTables) {
  EXPECT_STREQ(settings_audio_name(0), "windows");
  EXPECT_STREQ(settings_audio_name(3), "dos-adlib-sb");
  EXPECT_STREQ(settings_audio_name(9), "custom");
  EXPECT_EQ(settings_audio_name(10), nullptr);
  EXPECT_EQ(settings_audio_name(-1), nullptr);
  EXPECT_STREQ(settings_sfx_name(0), "airnuke.wav");
  EXPECT_STREQ(settings_sfx_name(14), "opening.wav");
  EXPECT_STREQ(settings_sfx_name(23), "wintune.wav");
  EXPECT_EQ(settings_sfx_name(24), nullptr);
  EXPECT_STREQ(settings_play_style_name(1), "windowless");
  EXPECT_EQ(settings_play_style_name(2), nullptr);
  EXPECT_STREQ(settings_window_presentation_name(1), "system75");
  EXPECT_EQ(settings_window_presentation_name(3), nullptr);
}

TEST(SettingsValues, AudioKeysAndAvailability) {
  EXPECT_EQ(settings_audio_from_keys(nullptr, nullptr), 9);
  EXPECT_EQ(settings_audio_from_keys(nullptr, u"0"), 0);
  EXPECT_EQ(settings_audio_from_keys(nullptr, u"1"), 9);
  EXPECT_EQ(settings_audio_from_keys(u"pc98", u"0"), 8);
  EXPECT_EQ(settings_audio_from_keys(u"PC98", nullptr), -1);
  EXPECT_EQ(settings_audio_from_keys(u"", nullptr), -1);

  const uint32_t states[10] = {3, 3, 1, 2, 7, 3, 0, 0, 0, 0xFF};
  EXPECT_EQ(settings_audio_available(4, states), 4);
  EXPECT_EQ(settings_audio_available(2, states), 0);
  EXPECT_EQ(settings_audio_available(3, states), 0);
  EXPECT_EQ(settings_audio_available(9, states), 9);
  EXPECT_EQ(settings_audio_available(10, states), 0);
}

TEST(SettingsValues, SoundEffectIndexMatchesTheLastNamePart) {
  const std::pair<const char*, int32_t> cases[] = {
      {"C:\\x\\OPENING.WAV", 14}, {"opening.wav", 14},   {"d:/snd/We_Die.Wav", 22}, {"A:airnuke.wav", 0},
      {"opening.wav.bak", -1},    {"opening.wa", -1},    {"xopening.wav", -1},      {"C:\\x\\", -1},
      {"", -1},                   {nullptr, -1},
  };
  for (const auto& [path, slot] : cases) {
    SCOPED_TRACE(path ? path : "(null)");
    EXPECT_EQ(settings_sfx_index(path), slot);
  }
}

TEST(SettingsValues, WindowKeys) {
  struct Case {
    const char16_t *play_style, *windowless, *presentation, *menu;
    std::string choice;
    uint32_t invalid;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "000", 0},
      {u"windowless", nullptr, u"native", u"1", "121", 0},
      {u"windowed", u"1", u"system75", u"0", "010", 0},
      {nullptr, u"1", nullptr, nullptr, "100", 0},
      {u"borderless", u"1", nullptr, nullptr, "100", 1},
      {u"Windowless", u"0", nullptr, nullptr, "000", 1},
      {nullptr, nullptr, u"win95", nullptr, "000", 2},
      {nullptr, nullptr, u"", nullptr, "000", 2},
      {nullptr, nullptr, nullptr, u"yes", "000", 4},
      {u"?", nullptr, u"?", u"?", "000", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice + " " + std::to_string(c.invalid));
    Choice out{9, 9, 9};
    EXPECT_EQ(settings_window_choice_from_keys(c.play_style, c.windowless, c.presentation, c.menu, &out), c.invalid);
    EXPECT_EQ(text(out), c.choice);
  }
}

TEST(WindowChoiceTest, InitClampsAgainstTheAvailability) {
  WindowChoice wc;
  EXPECT_EQ(window_choice_init(&wc, Choice{1, 2, 1}, 0), 7u);
  EXPECT_EQ(text(wc.applied), "000");
  EXPECT_EQ(text(wc.requested), "121");
  EXPECT_EQ(window_choice_init(&wc, Choice{1, 2, 1}, kAll), 0u);
  EXPECT_EQ(text(wc.applied), "121");
  EXPECT_EQ(window_choice_init(&wc, Choice{2, 3, 5}, kAll), 3u);
  EXPECT_EQ(text(wc.applied), "001");
  EXPECT_EQ(window_choice_init(&wc, Choice{0, 1, 0}, kChoiceNative), 2u);  // system75 needs its own bit
  EXPECT_EQ(window_choice_add_flags(&wc, kChoiceSystem75), kChoiceNative | kChoiceSystem75);
  EXPECT_EQ(text(wc.applied), "000");  // adding availability changes nothing else
}

TEST(WindowChoiceTest, Transitions) {
  // Each step: request (or apply_pending when defer is 2) and the expected result and state.
  struct Step {
    const char* name;
    Choice choice;
    int32_t defer;  // 0 now, 1 deferred, 2 apply the pending change, 3 apply while still modal
    bool refuse;
    int32_t result;
    std::string applied, requested;
    uint32_t pending;
    std::vector<std::string> calls;
  };
  const Step steps[] = {
      {"same request", {0, 0, 0}, 0, false, 0, "000", "000", 0, {}},
      {"apply now", {1, 0, 0}, 0, false, 1, "100", "100", 0, {"veto 000>100", "apply 000>100", "notify 000>100"}},
      {"defer", {0, 2, 0}, 1, false, 2, "100", "020", 1, {}},
      {"still modal", {}, 3, false, 2, "100", "020", 1, {}},
      {"deferred again", {0, 1, 0}, 1, false, 2, "100", "010", 1, {}},
      {"vetoed pending", {}, 2, true, 3, "100", "100", 0, {"veto 100>010"}},
      {"defer once more", {0, 2, 1}, 1, false, 2, "100", "021", 1, {}},
      {"same request clears pending", {1, 0, 0}, 0, false, 0, "100", "100", 0, {}},
      {"nothing pending", {}, 2, false, 0, "100", "100", 0, {}},
      {"vetoed now", {0, 2, 1}, 0, true, 3, "100", "100", 0, {"veto 100>021"}},
      {"clamped request", {1, 7, 3}, 0, false, 1, "101", "173", 0, {"veto 100>101", "apply 100>101", "notify 100>101"}},
  };
  WindowChoice wc;
  window_choice_init(&wc, Choice{0, 0, 0}, kAll);
  Recorder r;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    r.calls.clear();
    r.refuse = s.refuse;
    const int32_t result = s.defer >= 2 ? window_choice_apply_pending(&wc, s.defer == 3, &r.ops)
                                        : window_choice_request(&wc, s.choice, s.defer, &r.ops);
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(text(wc.applied), s.applied);
    EXPECT_EQ(text(wc.requested), s.requested);
    EXPECT_EQ(wc.pending, s.pending);
    EXPECT_EQ(r.calls, s.calls);
  }
}

TEST(WindowChoiceTest, ApplyRoutineMayAdjustAndNullRoutinesAreSkipped) {
  WindowChoice wc;
  window_choice_init(&wc, Choice{0, 0, 0}, kAll);
  Recorder r;
  r.force_windowed = true;
  EXPECT_EQ(window_choice_request(&wc, Choice{1, 2, 0}, 0, &r.ops), 1);
  EXPECT_EQ(text(wc.applied), "020");
  EXPECT_EQ(r.calls.back(), "notify 000>020");

  const WindowChoiceOps none{};
  EXPECT_EQ(window_choice_request(&wc, Choice{1, 1, 1}, 0, &none), 1);
  EXPECT_EQ(text(wc.applied), "111");
  EXPECT_EQ(window_choice_request(&wc, Choice{0, 0, 0}, 0, nullptr), 1);
  EXPECT_EQ(text(wc.applied), "000");
  EXPECT_EQ(window_choice_request(&wc, Choice{1, 0, 0}, 1, nullptr), 2);
  EXPECT_EQ(window_choice_apply_pending(&wc, 0, nullptr), 1);
  EXPECT_EQ(text(wc.applied), "100");
  EXPECT_EQ(window_choice_equal(Choice{1, 2, 3}, Choice{1, 2, 3}), 1);
  EXPECT_EQ(window_choice_equal(Choice{1, 2, 3}, Choice{1, 2, 4}), 0);
}

TEST(WindowChoiceTest, WithdrawingAvailabilityForcesTheChoiceBackWithoutAVeto) {
  WindowChoice wc;
  window_choice_init(&wc, Choice{1, 2, 1}, kAll);
  Recorder r;
  r.refuse = true;  // never consulted
  EXPECT_EQ(window_choice_remove_flags(&wc, kChoiceWindowless, &r.ops), 1u);
  EXPECT_EQ(text(wc.applied), "021");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"apply 121>021", "notify 121>021"}));
  r.calls.clear();
  EXPECT_EQ(window_choice_remove_flags(&wc, kChoiceWindowless, &r.ops), 0u);
  EXPECT_TRUE(r.calls.empty());

  // Presentation and menu together; a pending change is clamped too and dropped when it
  // then equals the new choice.
  EXPECT_EQ(window_choice_request(&wc, Choice{0, 2, 0}, 1, &r.ops), 2);
  EXPECT_EQ(window_choice_remove_flags(&wc, kChoiceNative | kChoiceNativeMenu, nullptr), 6u);
  EXPECT_EQ(text(wc.applied), "000");
  EXPECT_EQ(wc.pending, 0u);

  // No native menu without bit 3: a field that was already forced back is not reported again.
  window_choice_init(&wc, Choice{0, 0, 1}, 0);
  EXPECT_EQ(text(wc.applied), "000");
  wc.applied.native_menu = 1;  // as an apply routine may have left it
  EXPECT_EQ(window_choice_remove_flags(&wc, kChoiceWindowless, nullptr), 0u);
  EXPECT_EQ(text(wc.applied), "000");
}
