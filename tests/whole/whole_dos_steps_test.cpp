// The step reports of the three DOS instances while the whole program plays its intro, title menu
// and Birth natively: start-up's observer over the synthetic DOS edition and PC-98 set, every
// instance's engine observer set as the game begins, the frames stepped on the game's own virtual
// clock, so that no report's frame or time depends on the machine's pace. Each instance's trace is
// cut where its first Birth report comes (the players of the Birth number their sequences 2 and 3,
// the intro's player and the title module report 1): the intro with the title menu before, the
// Birth after, each against its golden text; once played to its end, once cut by a key the
// harness posts at a fixed moment of the game's clock.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_mux.h"
#include "dos/play/dos_title_module.h"
#include "whole/whole_dos_run.h"

namespace {

using namespace whole_computer_game;

constexpr uint64_t kStepsFrameUs = 1'000'000 / 60;
constexpr uint16_t kStepsKeyDown = 0x0100, kStepsSpace = 0x20;
constexpr uint64_t kStepsKeyAtUs = 3'500'000;

struct StepsWatch {
  const PresentRecorder* recorder = nullptr;
  uint32_t core_frames = 0;
  uint64_t next_frame_us = 0;
  uint64_t key_at_us = 0;  // the intro's key, on the game's clock (0: none)
  bool key_sent = false;
  std::vector<std::string> lines[kDosInstances];
};
StepsWatch g_steps;

template <int I>
void steps_observe(void*, const DosStepReport* r) {
  char line[200];
  std::snprintf(line, sizeof line, "%s %s %u %u %" PRIu64 " %d", r->name != nullptr ? r->name : "?",
                r->mark != nullptr ? r->mark : "-", r->id, r->frame, r->time, r->value);
  g_steps.lines[I].push_back(line);
}

void steps_listen() {
  dos_set_step_observer(dos_instance(0), steps_observe<0>, nullptr);
  dos_set_step_observer(dos_instance(1), steps_observe<1>, nullptr);
  dos_set_step_observer(dos_instance(2), steps_observe<2>, nullptr);
  probe_add_listener(ProbeListener{
      nullptr,
      [](void*, const CallEvent&) {
        whole_dos_hand_on_core_frame(g_steps.recorder, &g_steps.core_frames);
        const uint64_t now = w16_virtual_us();
        if (g_steps.key_at_us != 0 && !g_steps.key_sent && now >= g_steps.key_at_us) {
          w16_queue_post(0, kStepsKeyDown, kStepsSpace, 0, 0, 0);
          g_steps.key_sent = true;
        }
        if (now < g_steps.next_frame_us) return;
        g_steps.next_frame_us = now + kStepsFrameUs;
        dos_mux_presentation()->frame(now);
      },
      nullptr});
}

class WholeDosSteps : public WholeDosRun {
 public:
  int32_t play(uint16_t seed) { return run(seed); }

 protected:
  void SetUp() override {
    WholeDosRun::SetUp();
    g_steps = StepsWatch{};
    g_steps.recorder = &present_;
    g_run.on_begin = steps_listen;
  }
};

// The lines against golden/<name> beside this file, the first differing line named;
// QOR_WRITE_GOLDEN=1 in the environment writes them instead.
void steps_expect_golden(const std::vector<std::string>& lines, const std::string& name) {
  const std::filesystem::path golden = std::filesystem::path(QOR_SOURCE_DIR) / "tests/whole/golden" / name;
  if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
    std::ofstream out(golden, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in.good()) << golden << " is missing (QOR_WRITE_GOLDEN=1 writes it)";
  std::vector<std::string> want;
  for (std::string l; std::getline(in, l);) want.push_back(l);
  for (size_t i = 0; i < std::min(want.size(), lines.size()); ++i)
    if (want[i] != lines[i]) {
      ADD_FAILURE() << name << " line " << i + 1 << ": \"" << lines[i] << "\", the golden has \"" << want[i] << "\"";
      return;
    }
  EXPECT_EQ(lines.size(), want.size()) << name;
}

// The run to the first turn, each instance's trace cut into the intro's and the Birth's and held
// against golden/dos_steps_<intro|birth><suffix>_<style>.txt.
template <class Fixture>
void steps_run_against_goldens(Fixture& run_of, const std::string& suffix) {
  static const char* const kStyles[kDosInstances] = {"vga", "ega", "pc98"};
  g_last_turn = 1;
  run_of.play(1234);
  EXPECT_EQ(g_run.fault_kind, 0) << g_run.fault;
  for (const std::string& f : g_run.failures) ADD_FAILURE() << f;
  for (int32_t i = 0; i < kDosInstances; ++i) {
    const std::vector<std::string>& lines = g_steps.lines[i];
    size_t birth = lines.size();
    for (size_t k = 0; k < lines.size() && birth == lines.size(); ++k) {
      std::istringstream fields(lines[k]);
      std::string name, mark;
      unsigned id = 0;
      fields >> name >> mark >> id;
      if (id >= 2) birth = k;
    }
    const std::vector<std::string> intro(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(birth));
    const std::vector<std::string> story(lines.begin() + static_cast<std::ptrdiff_t>(birth), lines.end());
    EXPECT_FALSE(intro.empty()) << kStyles[i];
    EXPECT_FALSE(story.empty()) << kStyles[i] << ": no Birth report";
    steps_expect_golden(intro, "dos_steps_intro" + suffix + "_" + kStyles[i] + ".txt");
    steps_expect_golden(story, "dos_steps_birth" + suffix + "_" + kStyles[i] + ".txt");
  }
}

// The intro played to its end, the title menu and the Birth.
TEST_F(WholeDosSteps, TheIntroAndTheBirthReportTheirGoldenSteps) { steps_run_against_goldens(*this, ""); }

// A key cuts the intro at a moment of the game's clock: the replicas' traces follow that moment,
// never the machine's pace.
TEST_F(WholeDosSteps, AKeyCuttingTheIntroGivesItsGoldenSteps) {
  g_steps.key_at_us = kStepsKeyAtUs;
  steps_run_against_goldens(*this, "_cut");
  EXPECT_TRUE(g_steps.key_sent);
}

}  // namespace
