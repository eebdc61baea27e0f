// The human's discovery screen and the dialogs of research completion as the player sees them:
// the synthetic edition's templates 146 and 147 with the frame pictures 142 and 143 and the
// advance's picture, a golden of the screen as it waits for a key, the five watched calls with
// their return addresses, and the next research chosen in the real text dialog (a click and OK,
// or help and then OK).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cities/cities_research.h"
#include "map_menuz_fixture.h"
#include "return_sites.h"
#include "support/rsc_writer.h"

namespace {

constexpr uint32_t kFlushInputEvents = 0x11F04EA0, kGrPicRead = 0x10B8079D, kShowQorlexiconEntry = 0x10200000,
                   kRunLexoModalLoop = 0x10682728, kSetTileScale = 0x11A8002C;
constexpr int16_t kHuman = 1;

class DiscoveryScreenTest : public MenuZTest {
 protected:
  void SetUp() override {
    MenuZTest::SetUp();
    std::vector<std::string> advances, improvements, units;
    for (int i = 0; i < 72; ++i) advances.push_back("A" + std::to_string(i));
    for (int i = 0; i < 46; ++i) improvements.push_back("I" + std::to_string(i));
    for (int i = 0; i < 28; ++i) units.push_back("U" + std::to_string(i));
    std::vector<MacrscWriterRes> resources = {rsc_string_list(130, advances), rsc_string_list(131, improvements),
                                              rsc_string_list(132, units)};
    for (uint32_t k = 0; k < 2; ++k) resources.push_back(rsc_picture(static_cast<int16_t>(142 + k), rsc_discovery_frame(k)));
    for (const uint32_t a : kRscAdvancePictures)
      resources.push_back(rsc_picture(static_cast<int16_t>(1100 + a), rsc_advance_picture(a)));
    reopen_resources(resources);
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &DiscoveryScreenTest::on_site, this}), 0);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    vm_write16(vm_far_add(gg_addr(gg::g_screenPort), 16), 1);
    for (uint32_t f : {1u, 2u, 7u}) gg_write16(gg::g_qorFonts, f, font_);
    world().human(kHuman);
    gg_set_word(gg::g_gameTurn, 50);
    gg_set_word(gg::g_audienceResponse, 0xFFFF);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, n);
    gg_write16(gg::g_qorTechCount, kHuman, 12);
    for (int16_t a = 0; a < 12; ++a) learn(a);
    gg_set_word(gg::g_difficultyLevel, 0);
    gg_set_word(gg::g_gameOptions, 0x0009);  // advice and the discovery pictures
    gg_set_word(gg::g_researchTarget, 12);
    vm_write8(gg_addr(gg::g_monoDrawColor), 4);
  }

  static void learn(int16_t a) {
    const uint32_t word = static_cast<uint32_t>(kHuman * 5 + a / 16);
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (a % 16));
  }

  static void on_site(void* context, const CallEvent& e) {
    auto* self = static_cast<DiscoveryScreenTest*>(context);
    if (e.site >= 0 && e.phase == 1) {
      const std::string label = kProbeCallSites[e.site].label;
      if (label.find("@1170:") != std::string::npos) self->sites_.push_back({label, e.return_address});
    }
    if (e.callee == kGrPicRead && e.phase == 1) self->pictures_.push_back(vm_read16(vm_far(kVmDataSelector, e.args)));
    auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    if (e.callee == kShowQorlexiconEntry && e.phase == 1) self->pages_.emplace_back(word(0), word(1));
    if (e.callee == kSetTileScale && e.phase == 1) self->scales_.emplace_back(word(0), word(1));
    // A Qorlexicon page the discovery opens is closed at once, before its first step.
    if (e.callee == kRunLexoModalLoop && e.phase == 1)
      post(window_of(gg_read32(gg::g_currentDialogPort)), kW16WmCommand, 102);
    // The discovery waits for a key: look at the screen, then press one.
    if (e.callee == kFlushInputEvents && e.phase == 2 && e.site >= 0 &&
        std::string(kProbeCallSites[e.site].label) == "FlushInputEvents@1038:0C38") {
      EXPECT_FALSE(self->waited_) << "one wait";
      const uint16_t window = window_of(gg_read32(gg::g_currentDialogPort));
      self->shot_ = window_picture(window, &self->shot_width_, &self->shot_height_);
      self->waited_ = true;
      post(window, kWmChar, 'x');
    }
  }

  int16_t complete() { return static_cast<int16_t>(call_(CompleteResearch, VM_FN(CompleteResearch), w(kHuman), w(0))); }

  struct Site {
    std::string label;
    uint32_t return_address;
    bool operator==(const Site&) const = default;
  };
  std::vector<Site> sites_;
  std::vector<uint16_t> pictures_;
  std::vector<std::pair<int16_t, int16_t>> pages_, scales_;  // ShowQorlexiconEntry's and SetTileScale's words
  std::vector<uint32_t> shot_;
  int32_t shot_width_ = 0, shot_height_ = 0;
  bool waited_ = false;
};

TEST_F(DiscoveryScreenTest, TheScreenLooksAsItsGoldenAndTheWatchedCallsAreReported) {
  steps_ = {typed(kReturn), click(2), command(101)};  // the recommendation, then the third choice
  ReturnSites waits;
  waits.listen(VM_FROM(WaitForKeyOrClick));
  const int16_t target = complete();
  ASSERT_TRUE(waited_);
  EXPECT_EQ(waits.returns, std::vector<uint32_t>{0x11702664}) << "the wait over the picture, from its own site";
  expect_golden("discovery.png", shot_, shot_width_, shot_height_);
  EXPECT_EQ(sites_, (std::vector<Site>{{"GR_DialogOpen@1170:246D", 0x11702472},
                                       {"AnimatePaletteFromGrPort@1170:24A2", 0x117024A7},
                                       {"AnimatePaletteFromGrPort@1170:25BB", 0x117025C0},
                                       {"ShowTextDialog@1170:286F", 0x11702874},
                                       {"ShowTextDialog@1170:29EC", 0x117029F1}}));
  EXPECT_EQ(pictures_.front(), 142) << "the frame, read by LoadPictureToPortBitmap";
  EXPECT_EQ(pictures_[1], 1112) << "the advance's picture";
  EXPECT_EQ(opens_.front(), (std::array<uint32_t, 2>{0x11702472, 146}));
  EXPECT_EQ(palette_calls_.front(), (std::array<uint32_t, 3>{0x117024A7, 72, 64}));
  EXPECT_EQ(palette_calls_[1], (std::array<uint32_t, 3>{0x117025C0, 136, 96}));
  std::vector<std::pair<int16_t, int16_t>> eighths;  // the discovery's zoom, not a page's
  for (const auto& s : scales_)
    if (s.second == 8) eighths.push_back(s);
  EXPECT_EQ(eighths, (std::vector<std::pair<int16_t, int16_t>>{{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}}));
  // The candidates after advance 12: 13, 14, 15, 20 and 25; the third is chosen.
  EXPECT_EQ(target, 15);
  EXPECT_EQ(gg_word(gg::g_researchTarget), 15);
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u) << "every dialog closed";
}

// Once advance 54 is known the second template and frame, and the plain font; a help request
// shows the chosen advance's page and the same list again, where OK then takes the selection.
TEST_F(DiscoveryScreenTest, TheSecondStyleAndAHelpRequest) {
  learn(54);
  gg_set_word(gg::g_gameOptions, 0x0008);  // no advice
  steps_ = {click(1), command(102), click(3), command(101)};
  const int16_t target = complete();
  ASSERT_TRUE(waited_);
  EXPECT_EQ(opens_.front(), (std::array<uint32_t, 2>{0x11702472, 147}));
  EXPECT_EQ(pictures_.front(), 143);
  ASSERT_EQ(pages_.size(), 2u);
  EXPECT_EQ(pages_[1], (std::pair<int16_t, int16_t>{14, 0})) << "help on the second choice";
  EXPECT_EQ(target, 20) << "the fourth choice of the same list";
  int choices = 0;
  for (const Site& s : sites_) choices += s.label == "ShowTextDialog@1170:29EC" ? 1 : 0;
  EXPECT_EQ(choices, 2);
}

}  // namespace
