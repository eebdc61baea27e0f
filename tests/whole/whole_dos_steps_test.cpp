// The step reports of the three DOS instances while the whole program plays its intro, title menu
// and Birth natively: start-up's observer over the synthetic DOS edition and PC-98 set, every
// instance's engine observer set as the game begins, the frames stepped on the game's own virtual
// clock, so that no report's frame or time depends on the machine's pace. Each instance's trace is
// cut where its first Birth report comes (the players of the Birth number their sequences 2 and 3,
// the intro's player and the title module report 1): the intro with the title menu before, the
// Birth after, each against its golden text.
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

struct StepsWatch {
  const PresentRecorder* recorder = nullptr;
  uint32_t core_frames = 0;
  uint64_t next_frame_us = 0;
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
        if (now < g_steps.next_frame_us) return;
        g_steps.next_frame_us = now + kStepsFrameUs;
        dos_mux_presentation()->frame(now);
      },
      nullptr});
}

class WholeDosSteps : public WholeDosRun {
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

TEST_F(WholeDosSteps, TheIntroAndTheBirthReportTheirGoldenSteps) {
  static const char* const kStyles[kDosInstances] = {"vga", "ega", "pc98"};
  g_last_turn = 1;
  run(1234);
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
    steps_expect_golden(intro, std::string("dos_steps_intro_") + kStyles[i] + ".txt");
    steps_expect_golden(story, std::string("dos_steps_birth_") + kStyles[i] + ".txt");
  }
}

}  // namespace
