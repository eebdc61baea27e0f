// Sequence players for the sequencer's tests: a step routine that plays a script of steps written
// as lambdas and records every entry, and an observer that records every report.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dos/core/seq/dos_seq.h"
#include "formats/dos/dosfmt_data.h"
#include "dos/core/surface/dos_surface.h"
#include "dos_engine_fixture.h"

struct DosSeqEntry {
  uint16_t step;
  int32_t reason;
  uint32_t frame;
  uint64_t time;
};

// Step n of the script runs at the n-th entry; past the script's end the sequence ends.
struct DosSeqScript {
  std::vector<std::function<int32_t(DosSequencePlayer*, int32_t)>> steps;
  std::vector<DosSeqEntry> entries;
};

inline int32_t dos_seq_script_routine(DosSequencePlayer* p, int32_t reason) {
  auto* script = static_cast<DosSeqScript*>(p->data);
  script->entries.push_back(DosSeqEntry{p->step_number, reason, p->frame, p->now});
  if (static_cast<size_t>(p->step_number) >= script->steps.size()) return 0;
  return script->steps[p->step_number++](p, reason);
}

struct DosSeqRecorded {
  std::string name;
  std::string mark;
  uint8_t id;
  uint32_t frame;
  uint64_t time;
  int32_t value;
};

inline void dos_seq_record(void* data, const DosStepReport* r) {
  static_cast<std::vector<DosSeqRecorded>*>(data)->push_back(
      DosSeqRecorded{r->name, r->mark, r->id, r->frame, r->time, r->value});
}

// The lines a trace golden holds: "name mark value @frame", one a line.
inline std::string dos_seq_trace(const std::vector<DosSeqRecorded>& reports) {
  std::ostringstream o;
  for (const DosSeqRecorded& r : reports) o << r.name << " " << r.mark << " " << r.value << " @" << r.frame << "\n";
  return o.str();
}

// The values of the reports of one name, in order.
inline std::vector<int32_t> dos_seq_values(const std::vector<DosSeqRecorded>& reports, const std::string& name) {
  std::vector<int32_t> out;
  for (const DosSeqRecorded& r : reports)
    if (r.name == name) out.push_back(r.value);
  return out;
}

// Compares with tests/dos/golden/<name>; QOR_WRITE_GOLDEN writes it instead.
inline void dos_seq_expect_trace(const std::string& trace, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(QOR_SOURCE_DIR) / "tests/dos/golden" / name;
  if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << trace;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden " << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_TRUE(want.str() == trace) << "the trace differs from " << path;
}

// "name value @frame" for each report, the marks left out.
inline std::string dos_seq_names(const std::vector<DosSeqRecorded>& reports) {
  std::ostringstream o;
  for (const DosSeqRecorded& r : reports) o << (o.tellp() > 0 ? " " : "") << r.name << " " << r.value << " @" << r.frame;
  return o.str();
}

// A VGA instance (or another) with its front screen and one player playing a script, recorded.
class DosSeqTest : public ::testing::Test {
 protected:
  explicit DosSeqTest(int32_t index = 0) : engine(index) {}
  void SetUp() override {
    dos_data_reset_counters();
    dos_engine_reset_screens(engine);
    dos_seq_init(engine, &player, dos_seq_script_routine, dos_front_screen(engine), nullptr, &script);
    dos_seq_set_observer(&player, dos_seq_record, &reports);
  }
  // The virtual time of frame f of a run started at start.
  uint64_t at(uint32_t f) { return dos_seq_frame_time(&player, f); }
  void step(std::function<int32_t(DosSequencePlayer*, int32_t)> s) { script.steps.push_back(std::move(s)); }
  std::string names() const { return dos_seq_names(reports); }

  DosTestEngine engine;
  DosSequencePlayer player{};
  DosSeqScript script;
  std::vector<DosSeqRecorded> reports;
};
