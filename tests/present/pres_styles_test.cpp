// The table of styles and the choice of style, with fake neighbours standing in for the DOS
// engine, the 68000 editions, the SNES machine and the Modern compositor, and with the least
// bodies the neighbours have until they arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "m68/m68_routines.h"
#include "modern/modern_routines.h"
#include "present/birth/bs_driver.h"
#include "present/birth/bs_store.h"
#include "present/pres_controller.h"
#include "present/pres_queries.h"
#include "present/probe.h"
#include "snes/snes_routines.h"
#include "support/host_double.h"

namespace {

int32_t g_available = 1;
int32_t g_modern_on = 0;
int32_t g_ready = 1;
const char* g_status = "no pack";
std::string g_dos_reason;
std::vector<uint16_t> g_style_calls;

int32_t fake_available(void*, const char** reason) {
  if (reason) *reason = g_dos_reason.c_str();
  return g_available;
}
void fake_on_call(void*, const CallEvent* e) { g_style_calls.push_back(e->hook); }

const PresentationOps kDos{.name = "dos",
                           .available = fake_available,
                           .on_call = fake_on_call,
                           .draws_birth_sequence = 1,
                           .shows_dos_instances = 1};
const PresentationOps kAmiga{.name = "amiga", .available = fake_available};
const PresentationOps kAtarist{.name = "atarist", .available = fake_available};
const PresentationOps kSnes{.name = "snes", .available = fake_available};

class PresStyles : public ::testing::Test {
 protected:
  void SetUp() override {
    pres_controller_clear();
    probe_clear();
    g_available = 1;
    g_modern_on = 0;
    g_ready = 1;
    g_status = "no pack";
    g_dos_reason = "The DOS files are missing.";
    g_style_calls.clear();
  }
  void TearDown() override {
    dos_routines = DosRoutines{};
    m68_routines = M68Routines{};
    snes_routines = SnesRoutines{};
    modern_routines = ModernRoutines{};
    probe_clear();
    pres_controller_clear();
    // A Birth asked for opens the store (failing, with no game files) and enables the driver.
    bs_assets_close();
    bs_set_enabled(0);
  }
  static void fake_neighbours() {
    dos_routines.available = [](const char** reason) { return fake_available(nullptr, reason); };
    dos_routines.mux_enabled_mask = [] { return 7; };
    dos_routines.mux_shown_index = [] { return 0; };
    dos_routines.presentation = [] { return &kDos; };
    m68_routines.presentation = [](int32_t edition) { return edition == kM68Amiga ? &kAmiga : &kAtarist; };
    snes_routines.presentation = [] { return &kSnes; };
    modern_routines.compose_ready = [] { return g_ready; };
    modern_routines.compose_enabled = [] { return g_modern_on; };
    modern_routines.compose_set_enabled = [](int32_t flag) { g_modern_on = flag; };
    modern_routines.compose_status_text = [] { return g_status; };
  }
  HostDouble host;
};

TEST_F(PresStyles, NextStyleVisitsEveryRegisteredStyleAndEveryDosInstance) {
  fake_neighbours();
  ASSERT_EQ(pres_register_all(), 0);
  for (int32_t k = 0; k < 5; ++k) EXPECT_NE(pres_ops(k), nullptr) << k;
  const int32_t want[][2] = {{1, 0}, {1, 1}, {1, 2}, {2, -1}, {3, -1}, {4, -1}, {5, -1}, {0, -1}};
  for (const auto& w : want) {
    ASSERT_EQ(pres_choose_kind(-1), 0);
    EXPECT_EQ(pres_kind_in_force(), w[0]);
    if (w[1] >= 0) {
      EXPECT_EQ(pres_dos_instance(), w[1]);
    }
  }
  EXPECT_EQ(pres_pending_kind(), -1) << "back to windows, which is active";
  EXPECT_EQ(g_modern_on, 0);
  EXPECT_TRUE(host.reports.empty());
  EXPECT_EQ(host.beeps, 0);
}

TEST_F(PresStyles, ChoosingTheActiveKindsModernSettingSwitchesAtOnce) {
  fake_neighbours();
  ASSERT_EQ(pres_register_all(), 0);
  EXPECT_EQ(pres_choose_kind(0), 1) << "already in force";
  EXPECT_EQ(pres_choose_kind(5), 0);
  EXPECT_EQ(pres_pending_kind(), -1);
  EXPECT_EQ(g_modern_on, 1);
  EXPECT_EQ(pres_kind_in_force(), 5);
  EXPECT_EQ(pres_choose_kind(5), 1);
  EXPECT_EQ(pres_choose_kind(0), 0);
  EXPECT_EQ(g_modern_on, 0);
  EXPECT_EQ(pres_choose_kind(3), 0);
  EXPECT_EQ(pres_pending_kind(), 3);
  EXPECT_EQ(pres_active_kind(), 0) << "the switch waits for the advance";
  EXPECT_EQ(pres_choose_kind(9), -1);
}

TEST_F(PresStyles, LeastNeighboursRefuseDosWithItsReasonAndHintOnceThenBeep) {
  ASSERT_EQ(pres_register_all(), 0);
  for (int32_t k = 1; k < 5; ++k) EXPECT_EQ(pres_ops(k), nullptr) << "only windows registers";
  EXPECT_EQ(probe_listener_count(), 1u);
  EXPECT_EQ(pres_kind_in_force(), 0);
  EXPECT_EQ(pres_choose_kind(-1), -1);
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0],
            "Tam Orrin's Qorvania 64bit|Qorvania for DOS was not found (Qor-DOS.zip in the GameData folder beside "
            "qor64.exe, or --dos-data). To use them, choose Graphics > \"Locate DOS files\x85\" in the window menu; "
            "the DOS graphics become available the next time qor64 starts.");
  EXPECT_EQ(pres_choose_kind(-1), -1);
  EXPECT_EQ(pres_choose_kind(4), -1);
  EXPECT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(pres_kind_in_force(), 0);
}

TEST_F(PresStyles, RefusalTexts) {
  struct Case {
    int32_t kind;
    int32_t located;
    const char* hint;
    const char* status;
    std::string want;
  };
  const std::string dos = "The DOS files are missing.";
  const std::vector<Case> cases = {
      {1, 1, " Own hint.", "no pack",
       dos + " The DOS files you located are used from the next start: restart qor64 to use the DOS graphics."},
      {1, 0, " Own hint.", "no pack", dos + " Own hint."},
      {7, 0, " Own hint.", "no pack", "There is no such graphics profile. Own hint."},
      {2, 0, nullptr, "no pack", "The Amiga files have not been located."},
      {3, 0, nullptr, "no pack", "The Atari ST files have not been located."},
      {4, 0, nullptr, "no pack", "The SNES files have not been located."},
      {5, 0, nullptr, "no pack",
       "The Modern graphics need a Modern pack: put Qor-Modern.zip, or the folder Qor-Modern holding its "
       "manifest.json, in the GameData folder, then restart qor64."},
      {5, 0, nullptr, "manifest.json is damaged", "The Modern pack cannot be used: manifest.json is damaged"},
  };
  g_available = 0;
  g_ready = 0;
  for (const Case& c : cases) {
    pres_controller_clear();
    probe_clear();
    fake_neighbours();
    m68_routines.presentation = M68Routines{}.presentation;
    snes_routines.presentation = SnesRoutines{}.presentation;
    g_status = c.status;
    pres_set_dos_located(c.located);
    pres_set_dos_locate_hint(c.hint);
    ASSERT_EQ(pres_register_all(), 0);
    host.reports.clear();
    EXPECT_EQ(pres_choose_kind(c.kind), -1);
    ASSERT_EQ(host.reports.size(), 1u) << c.kind;
    EXPECT_EQ(host.reports[0], std::string("Tam Orrin's Qorvania 64bit|") + c.want) << c.kind;
  }
  // The set-up answer: the reason alone, nothing shown.
  const char* reason = nullptr;
  host.reports.clear();
  EXPECT_EQ(pres_set_initial_kind(4, &reason), -1);
  EXPECT_STREQ(reason, "The SNES files have not been located.");
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(PresStyles, ALongReasonIsCutToFitTheMessage) {
  fake_neighbours();
  g_available = 0;
  g_dos_reason = std::string(700, 'r');
  ASSERT_EQ(pres_register_all(), 0);
  EXPECT_EQ(pres_choose_kind(1), -1);
  ASSERT_EQ(host.reports.size(), 1u);
  const std::string text = host.reports[0].substr(host.reports[0].find('|') + 1);
  EXPECT_EQ(text.size(), 639u);
  EXPECT_EQ(text.substr(text.size() - 13), "qor64 starts.") << "the hint is kept whole";
}

TEST_F(PresStyles, NamesDosInstancesAndInitialKind) {
  const char* names[] = {"windows", "dos", "amiga", "atarist", "snes", "modern", "?", "?"};
  const int32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, -1};
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(pres_kind_name(kinds[i]), names[i]);

  fake_neighbours();
  dos_routines.mux_enabled_mask = [] { return 5; };  // VGA and PC-98
  ASSERT_EQ(pres_register_all(), 0);
  EXPECT_EQ(pres_select_dos_instance(1), -1) << "EGA is not enabled";
  EXPECT_EQ(pres_select_dos_instance(3), -1);
  EXPECT_EQ(pres_select_dos_instance(2), 0);
  EXPECT_EQ(pres_dos_instance(), 2);
  EXPECT_EQ(pres_select_dos_instance(0), 0);
  EXPECT_EQ(pres_ctl.pending_dos_instance, -1) << "the shown instance is not pending";

  const char* reason = nullptr;
  EXPECT_EQ(pres_set_initial_kind(5, &reason), 0);
  EXPECT_EQ(pres_active_kind(), 0);
  EXPECT_EQ(g_modern_on, 1);
  EXPECT_EQ(pres_set_initial_kind(2, &reason), 0);
  EXPECT_EQ(pres_active_kind(), 2);
  EXPECT_EQ(g_modern_on, 0);
  g_ready = 0;
  EXPECT_EQ(pres_set_initial_kind(5, &reason), -1);
  EXPECT_EQ(pres_active_kind(), 2);
}

TEST_F(PresStyles, ListenersForwardCallsAndRefusalsEndTheRegistration) {
  fake_neighbours();
  ASSERT_EQ(pres_register_all(), 0);
  // The dos record's call listener, the Birth driver's listener and the controller's own.
  EXPECT_EQ(probe_listener_count(), 3u);
  CallEvent e{};
  e.hook = 42;
  probe_dispatch_call(e);
  ASSERT_EQ(g_style_calls.size(), 1u);
  EXPECT_EQ(g_style_calls[0], 42);

  probe_clear();
  for (uint32_t i = 0; i < kProbeMaxListeners - 1; ++i) probe_add_listener(ProbeListener{});
  EXPECT_EQ(pres_register_all(), -1);

  const char* reason = nullptr;
  // The dos style is registered: the Birth store decides, and without the game's files it cannot open.
  EXPECT_EQ(pres_birth_unavailable(1, &reason), -1);
  EXPECT_STREQ(reason, "The Windows Birth pictures cannot be used: QorData0..4.rsc picture QrPc 128 (not found).");
  dos_routines = DosRoutines{};
  probe_clear();
  ASSERT_EQ(pres_register_all(), 0);
  EXPECT_EQ(pres_birth_unavailable(0, &reason), 0);
  EXPECT_EQ(pres_birth_unavailable(1, &reason), -1);
  EXPECT_STREQ(reason, "The DOS graphics are not available in this run: the Windows Birth plays natively.");
}

}  // namespace
