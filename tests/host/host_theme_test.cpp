// Dark-mode decisions over a fake system: which build gets which title-bar attribute, the theme
// library's routines used only when all four are there, and the registry's answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_theme.h"
#include "present/present_routines.h"

namespace {

// Holds what the fake ops answer and logs, in order, what they were asked to do. The defaults
// describe a dark system on build 19041 with all four ordinals present.
struct FakeSystem {
  uint32_t build = 19041;
  std::vector<uint16_t> ordinals{135, 133, 104, 136};
  int32_t value_read = 1;
  uint32_t light = 0;
  std::vector<std::string> calls;
};
// The ops are lambdas without captures and plain functions, so they reach the running test's state
// through this pointer. It is set only between SetUp and TearDown.
FakeSystem* fake = nullptr;

void theme_note(const std::string& s) { fake->calls.push_back(s); }
int32_t set_mode(int32_t mode) {
  theme_note("mode " + std::to_string(mode));
  return 0;
}
int32_t allow(void*, int32_t flag) {
  theme_note("allow " + std::to_string(flag));
  return 1;
}
void refresh() { theme_note("refresh"); }
void flush() { theme_note("flush"); }

const HostThemeOps kFakeOps{
    [] { return fake->build; },
    [](uint16_t ordinal) -> HostThemeAny {
      bool there = false;
      for (uint16_t o : fake->ordinals) there |= o == ordinal;
      if (!there) return nullptr;
      switch (ordinal) {
        // set_mode and allow have signatures other than HostThemeAny, so they must be cast back to
        // their exact types before being called. refresh and flush already match.
        case 135: return reinterpret_cast<HostThemeAny>(set_mode);
        case 133: return reinterpret_cast<HostThemeAny>(allow);
        case 104: return refresh;
        // Stands for 136 only: an ordinal missing from the list has already returned nullptr.
        default: return flush;
      }
    },
    [](uint32_t* value) {
      *value = fake->light;
      return fake->value_read;
    },
    [](void*, uint32_t attribute, uint32_t value) {
      theme_note("attribute " + std::to_string(attribute) + "=" + std::to_string(value));
    },
    [](void*) { theme_note("frame"); },
};

class HostThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &system_;
    host_theme_ops() = kFakeOps;
    host_theme_unbind();
  }
  // The default ops go back before the unbind, so the next binding asks them and not the fake; the
  // pointer is cleared once nothing installed uses it.
  void TearDown() override {
    host_set_modern_look(0);
    host_theme_ops() = host_theme_ops_default();
    host_theme_unbind();
    fake = nullptr;
  }
  FakeSystem system_;
  // Only its address matters: it serves as a window handle that the fake ops never look into.
  int window_ = 0;
};

// The builds stand in pairs on either side of each step: 17762/17763 for attribute 19, 18361/18362
// for the routines, 18984/18985 for the move from 19 to 20.
TEST_F(HostThemeTest, TitleBarAttributeAndRoutinesFollowTheBuild) {
  struct Case {
    uint32_t build;
    std::vector<std::string> calls;
  } cases[] = {
      {17134, {}},
      {17762, {}},
      {17763, {"attribute 19=1"}},  // the attribute, but the theme routines came later
      {18361, {"attribute 19=1"}},
      {18362, {"mode 2", "refresh", "flush", "allow 1", "attribute 19=1"}},
      {18984, {"mode 2", "refresh", "flush", "allow 1", "attribute 19=1"}},
      {18985, {"mode 2", "refresh", "flush", "allow 1", "attribute 20=1"}},
      {22631, {"mode 2", "refresh", "flush", "allow 1", "attribute 20=1"}},
  };
  for (const Case& c : cases) {
    system_.build = c.build;
    system_.calls.clear();
    // Without this the first case's build would be kept for all the others.
    host_theme_unbind();
    host_apply_theme_to(&window_, 0);
    EXPECT_EQ(system_.calls, c.calls) << c.build;
  }
}

// One missing ordinal keeps the other three from being called as well, yet the title-bar attribute
// is still set; it is 20 because the build stays at 19041.
TEST_F(HostThemeTest, ThreeOfTheFourOrdinalsBindNone) {
  for (uint16_t missing : {135, 133, 104, 136}) {
    system_.ordinals = {135, 133, 104, 136};
    std::erase(system_.ordinals, missing);
    system_.calls.clear();
    host_theme_unbind();
    host_apply_theme_to(&window_, 0);
    EXPECT_EQ(host_theme_routines_bound(), 0) << missing;
    EXPECT_EQ(system_.calls, std::vector<std::string>{"attribute 20=1"}) << missing;
  }
}

TEST_F(HostThemeTest, TheRegistryValueDecidesAndTheModernLookDarkensTheHostWindowOnly) {
  struct Case {
    int32_t read;
    uint32_t light;
    int32_t modern;
    std::vector<std::string> calls;
  } cases[] = {
      {1, 0, 0, {"mode 2", "refresh", "flush", "allow 1", "attribute 20=1", "frame"}},
      {1, 1, 0, {"mode 3", "refresh", "flush", "allow 0", "attribute 20=0", "frame"}},
      {0, 0, 0, {"mode 3", "refresh", "flush", "allow 0", "attribute 20=0", "frame"}},  // missing: light
      {1, 1, 1, {"mode 3", "refresh", "flush", "allow 1", "attribute 20=1", "frame"}},
  };
  // No unbind here: the registry value is read again at each apply, while the binding stays. The
  // last row has a light system with the look on, so the process gets mode 3 but the window gets
  // allow 1 and attribute 20=1.
  for (const Case& c : cases) {
    system_.value_read = c.read;
    system_.light = c.light;
    host_set_modern_look(c.modern);
    system_.calls.clear();
    host_apply_theme_to(&window_, 1);
    EXPECT_EQ(system_.calls, c.calls) << c.read << c.light << c.modern;
    // Groups as (read && light == 0) ? 1 : 0. The modern look has no part in it, so the last row
    // expects 0.
    EXPECT_EQ(host_system_dark_last(), c.read && c.light == 0 ? 1u : 0u);
  }
  system_.calls.clear();
  host_apply_theme_to(nullptr, 1);  // before the window: the process only
  EXPECT_EQ(system_.calls, (std::vector<std::string>{"mode 3", "refresh", "flush"}));
}

// Build 17000 is too old for the routines. Raising it to 19041 without an unbind changes neither
// the remembered build nor the failed binding.
TEST_F(HostThemeTest, BindingIsTriedOnce) {
  system_.build = 17000;
  host_apply_theme_to(&window_, 0);
  system_.build = 19041;
  EXPECT_EQ(host_windows_build(), 17000u);
  EXPECT_EQ(host_theme_routines_bound(), 0);
}

// After each pump pass the title bar follows the Modern look (the compositor drawing over the
// windows style): a change only, never at first while it is off; dark with it or with a dark
// system, and in the Modern colours from build 22000 on, the system's own (all ones) after it.
struct LookStep {
  // The look counts as on for draws 1 with kind 0; {1, 1} does not start it and {1, 3} ends it.
  int32_t draws, kind;
};
int32_t g_draws = 0;
int32_t g_kind = 0;

TEST_F(HostThemeTest, TitleBarFollowsTheModernLookByChanges) {
  // No mode, refresh or flush is expected here: this path changes the window, not the process.
  const std::vector<std::string> on22 = {"allow 1", "attribute 20=1", "attribute 35=1183757", "attribute 34=6923976",
                                         "attribute 36=14282228", "frame"};
  const std::vector<std::string> off22 = {"allow 0", "attribute 20=0", "attribute 35=4294967295",
                                          "attribute 34=4294967295", "attribute 36=4294967295", "frame"};
  struct Case {
    const char* name;
    uint32_t build;
    bool system_dark;
    std::vector<LookStep> steps;
    std::vector<std::vector<std::string>> calls;  // per step
  };
  const Case cases[] = {
      {"off at first: nothing", 22000, false, {{0, 0}, {1, 1}}, {{}, {}}},
      {"on, again, off", 22000, false, {{1, 0}, {1, 0}, {0, 0}}, {on22, {}, off22}},
      {"another style ends it", 22000, false, {{1, 0}, {1, 3}}, {on22, off22}},
      {"dark system keeps it dark",
       22000,
       true,
       {{1, 0}, {0, 0}},
       {on22,
        {"allow 1", "attribute 20=1", "attribute 35=4294967295", "attribute 34=4294967295", "attribute 36=4294967295",
         "frame"}}},
      {"no colours before 22000", 21999, false, {{1, 0}, {0, 0}}, {{"allow 1", "attribute 20=1", "frame"},
                                                                  {"allow 0", "attribute 20=0", "frame"}}},
  };
  present_routines.modern_draws = [] { return g_draws; };
  present_routines.active_kind = [] { return g_kind; };
  // The cases share window_, and each ends with the look off, so the next one's first step with it
  // on is a change.
  for (const Case& c : cases) {
    system_.build = c.build;
    system_.light = c.system_dark ? 0 : 1;
    host_theme_unbind();
    host_system_dark();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      g_draws = c.steps[i].draws;
      g_kind = c.steps[i].kind;
      // Also discards anything logged by the unbind and the host_system_dark call, leaving just
      // this step's calls.
      system_.calls.clear();
      host_title_bar_refresh(&window_);
      EXPECT_EQ(system_.calls, c.calls[i]) << c.name << " step " << i;
    }
  }
  // A new window starts with nothing applied: the look in force is applied to it.
  int other = 0;
  // The build is still 21999 and the system light from the last case, so the three calls are
  // allow, attribute 20 and frame.
  g_draws = 1;
  g_kind = 0;
  system_.calls.clear();
  host_title_bar_refresh(&other);
  EXPECT_EQ(system_.calls.size(), 3u) << "no colours on build 21999";
  EXPECT_EQ(host_modern_look(), 1) << "a colour-set change keeps the title dark";
  // TearDown leaves present_routines alone, so the lambdas are dropped here. The checks above are
  // EXPECTs, which carry on after a failure, so this line is still reached.
  present_routines = PresentRoutines{};
}

TEST(HostTheme, ColourSetChangeIsTheWholeNameInAnyCase) {
  EXPECT_EQ(host_is_colour_set_change(u"ImmersiveColorSet"), 1);
  EXPECT_EQ(host_is_colour_set_change(u"immersivecolorset"), 1);
  // One letter too many here and a shortened name next: a comparison by prefix would wrongly
  // accept one of them.
  EXPECT_EQ(host_is_colour_set_change(u"ImmersiveColorSetX"), 0);
  EXPECT_EQ(host_is_colour_set_change(u"ImmersiveColor"), 0);
  EXPECT_EQ(host_is_colour_set_change(u"WindowMetrics"), 0);
  EXPECT_EQ(host_is_colour_set_change(nullptr), 0);
}

}  // namespace
