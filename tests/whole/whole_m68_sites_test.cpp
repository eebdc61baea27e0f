// The 68000 scenes following the game's own calls by where they return to: the remaining dialogs scene
// through an audience's list of nations to hire, the endings scene through the game's newspaper. Each
// scene is fed by the probe as the presentation feeds it, from the game's functions run natively.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/ai_audience_fixture.h"
#include "game/scenes_story_test.h"
#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_edition.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/m68_fixture.h"
#include "m68/scenes/m68_endings.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "support/edition_m68.h"

namespace {

constexpr uint32_t kWholeSitesHireList = 0x11601C9B;

// The remaining dialogs scene beside an audience: it marks the speech that lists the nations to hire
// (its menu then takes no Escape), and no other.
class WholeM68AudienceSites : public AudienceTest {
 protected:
  struct Speech {
    uint32_t site;
    int32_t depth, audience_depth;  // the scene's count of speeches under way, and the marked one's
  };

  void SetUp() override {
    AudienceTest::SetUp();
    opened_ = std::make_unique<M68OpenedSource>(kM68EditionAmiga, m68_endings_edition(false));
    ASSERT_NE(opened_->source, nullptr) << opened_->message;
    scene_ = static_cast<M68ReplicaModule*>(host_calloc(sizeof(M68ReplicaModule)));
    ASSERT_EQ(m68_replica_init(nullptr, scene_, opened_->source), 1);
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &WholeM68AudienceSites::on_call, this}), 0);
  }
  void TearDown() override {
    m68_replica_release(scene_);
    host_free(scene_);
    opened_.reset();
    AudienceTest::TearDown();
  }
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<WholeM68AudienceSites*>(context);
    m68_replica_on_call(self->scene_, &e, nullptr);
    if (e.hook == kHookShowLeaderMessage && e.phase == kVmHookEventEntry)
      self->speeches_.push_back({e.return_address, self->scene_->track.leader_depth, self->scene_->track.audience_leader_depth});
  }

  std::unique_ptr<M68OpenedSource> opened_;
  M68ReplicaModule* scene_ = nullptr;
  std::vector<Speech> speeches_;
};

TEST_F(WholeM68AudienceSites, TheSceneMarksTheAudiencesListOfNationsToHire) {
  world().alive(0x2A);
  both(kNation, kHuman, 0x0003);
  set(gg::g_treasury, kHuman, 100);
  set(gg::g_treasury, kNation, 1000);
  hold(0, {0, 1, 0});  // the greeting, the war on a third nation, the first nation listed
  ASSERT_EQ(transcript.size(), 4u) << "the greeting, the menu, the list, the answer";
  int32_t marked = 0;
  for (const Speech& s : speeches_) {
    if (s.site == kWholeSitesHireList) {
      ++marked;
      EXPECT_GT(s.depth, 0);
      EXPECT_EQ(s.audience_depth, s.depth) << "the list of nations marked";
    } else {
      EXPECT_EQ(s.audience_depth, 0) << std::hex << s.site;
    }
  }
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(scene_->track.audience_leader_depth, 0) << "the mark gone with its speech";
}

// The endings scene beside the game's newspaper: it takes the line's draws for its row of figures and
// publishes its page at the game's copy of the page to the window.
class WholeM68NewspaperSites : public StoryTest {
 protected:
  struct AtCopy {
    int32_t mode, ok, shown, random_count;
  };

  void SetUp() override {
    StoryTest::SetUp();
    world().city(kCapital, 12, 22, kHuman, 5);
    city_record(kCapital).set_improvements(1u);
    text(gg::g_cityNames, "HoX", kCapital);
    for (const auto& [g, t] : {std::pair{&gg::g_strNewsMastheadA, " Times"}, {&gg::g_strNewsMastheadB, " Post"},
                               {&gg::g_strNewsMastheadCHead, "The "}, {&gg::g_strNewsMastheadCTail, " Star"},
                               {&gg::g_strNewsMastheadDHead, "Our "}, {&gg::g_strNewsMastheadDTail, " Herald"},
                               {&gg::g_strNewsMastheadShort, " News"}, {&gg::g_strNewsCornerA, "Late"},
                               {&gg::g_strNewsCornerB, "Final"}, {&gg::g_strNewsDateline, "Price 1"},
                               {&gg::g_strNewsYearHead, "Year "}, {&gg::g_strNewsMottoKey, "MOTTA"},
                               {&gg::g_strNewsMottoFile, "NEWS"}})
      text(*g, t);
    saved_host_ = m68_screen_host;
    m68_screen_host = M68ScreenHost{[] { return 2; }, [](const M68Edition*) { return uint64_t{1000000}; },
                                      [](const M68Edition*) { return 16; }};
    opened_ = std::make_unique<M68OpenedSource>(kM68EditionAmiga, m68_endings_edition(false));
    ASSERT_NE(opened_->source, nullptr) << opened_->message;
    scene_ = static_cast<M68EndingsModule*>(host_calloc(sizeof(M68EndingsModule)));
    ASSERT_EQ(m68_endings_init(nullptr, scene_, opened_->source), 1);
    scene_->edition = m68_edition(kM68EditionAmiga);
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &WholeM68NewspaperSites::on_call, this}), 0);
  }
  void TearDown() override {
    m68_endings_release(scene_);
    host_free(scene_);
    opened_.reset();
    m68_screen_host = saved_host_;
    StoryTest::TearDown();
  }
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<WholeM68NewspaperSites*>(context);
    m68_endings_on_call(self->scene_, &e, nullptr);
    const M68EndingsState& st = self->scene_->state;
    if (e.hook == kHookCopyPortToWindow && e.phase == kVmHookEventLeave && e.return_address >> 16 == 0x1138)
      self->copies_.push_back({st.mode, st.ok, st.shown, st.random_count});
  }

  M68ScreenHost saved_host_{};
  std::unique_ptr<M68OpenedSource> opened_;
  M68EndingsModule* scene_ = nullptr;
  std::vector<AtCopy> copies_;
};

TEST_F(WholeM68NewspaperSites, TheSceneTakesTheLinesDrawsAndPublishesAtThePagesCopy) {
  text(gg::g_messageText, "HoX grows");
  call_(ShowNewspaper, VM_FN(ShowNewspaper), w(kCapital));
  ASSERT_EQ(copies_.size(), 1u) << "the page's one copy to the window";
  EXPECT_EQ(copies_[0].mode, 1) << "the newspaper";
  EXPECT_EQ(copies_[0].ok, 1);
  EXPECT_EQ(copies_[0].random_count, 32) << "each step's second draw of the line";
  EXPECT_EQ(copies_[0].shown, 1) << "the page published at the game's copy";
  EXPECT_EQ(scene_->state.mode, 0) << "ended with the game's newspaper";
}

}  // namespace
