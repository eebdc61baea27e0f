// The computer game of the whole program with start-up's observer over the synthetic DOS edition
// and PC-98 set written by tests/support, so that start-up enables the three DOS instances and
// registers their multiplexer as the "dos" presentation. The tests and the benchmarks of the DOS
// styles in the whole program share it.
#pragma once
#include <memory>

#include "dos/core/dos_mux.h"
#include "dos/dos_routines.h"
#include "formats/dos/dos_data.h"
#include "formats/dos/dos_pc98.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"
#include "whole/whole_computer_game.h"

namespace whole_computer_game {

class WholeDosRun : public WholeComputerGameTest {
 protected:
  void SetUp() override {
    WholeComputerGameTest::SetUp();
    saved_routines_ = dos_routines;
    dos_install_routines();
    source_ = std::make_unique<DosEditionSource>(dos_edition_whole());
    source_->pinned_table = pinned_table_for(&source_->edition, &pc98_edition());
    pinned_install(source_->pinned_table.rows.data(), static_cast<uint32_t>(source_->pinned_table.rows.size()));
    ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
    ASSERT_EQ(dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr), 1);
    world_.pc98_present = 1;
    g_run.probes = true;
  }
  void TearDown() override {
    WholeComputerGameTest::TearDown();
    dos_mux_init();
    dos_pc98_close();
    dos_data_close();
    source_.reset();
    dos_routines = saved_routines_;
  }

  DosRoutines saved_routines_;
  std::unique_ptr<DosEditionSource> source_;
};

// The core frame the program presented since the last look, handed to the multiplexer as the
// controller hands each one on: true when there was one.
inline bool whole_dos_hand_on_core_frame(const PresentRecorder* recorder, uint32_t* seen) {
  if (recorder == nullptr || recorder->frames == *seen) return false;
  *seen = recorder->frames;
  const RecordedCoreFrame* f = recorder->last_frame();
  if (f == nullptr) return false;
  dos_mux_presentation()->invalidate(f->pixels, f->width, f->height, f->palette, &f->damage);
  return true;
}

}  // namespace whole_computer_game
