// The computer game of the whole program with start-up's observer over the synthetic DOS edition
// and PC-98 set written by tests/support, so that start-up enables the three DOS instances and
// registers their multiplexer as the "dos" presentation. The tests and the benchmarks of the DOS
// styles in the whole program share it.
#pragma once
#include <memory>

#include "dos/core/dos_mux.h"
#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_pinned.h"
#include "present/core_events.h"
#include "present/present_routines.h"
#include "support/dos_edition.h"
#include "whole/whole_computer_game.h"

namespace whole_computer_game {

// The recorder in the controller's place keeps the game's window events; the DOS runs hand each
// one on to the probes as well, as the controller's own emitters do, so that the instances follow
// the game's windows, dialogs and menus.
inline PresentRoutines g_dos_recorded_routines{};
inline void whole_dos_hand_on_window_events() {
  g_dos_recorded_routines = present_routines;
  PresentRoutines& r = present_routines;
  r.emit_create = [](uint16_t kind, uint16_t window, uint32_t style, uint32_t ex_style, uint16_t parent, uint16_t id,
                     uint16_t template_id, uint32_t template_name) {
    g_dos_recorded_routines.emit_create(kind, window, style, ex_style, parent, id, template_id, template_name);
    core_emit_create_event(kind, window, style, ex_style, parent, id, template_id, template_name);
  };
  r.emit_window = [](uint16_t kind, uint16_t window, uint16_t value) {
    g_dos_recorded_routines.emit_window(kind, window, value);
    core_emit_window_event(kind, window, value);
  };
  r.emit_move = [](uint16_t window, const W16Rect& old_rect, const W16Rect& new_rect) {
    g_dos_recorded_routines.emit_move(window, old_rect, new_rect);
    core_emit_move_event(window, old_rect, new_rect);
  };
  r.emit_raise = [](uint16_t window, uint16_t above) {
    g_dos_recorded_routines.emit_raise(window, above);
    core_emit_raise_event(window, above);
  };
  r.emit_control = [](uint16_t kind, uint16_t window, uint16_t value) {
    g_dos_recorded_routines.emit_control(kind, window, value);
    core_emit_control_event(kind, window, value);
  };
  r.emit_listbox = [](uint16_t window, uint16_t change, int16_t value) {
    g_dos_recorded_routines.emit_listbox(window, change, value);
    core_emit_listbox_event(window, change, value);
  };
  r.emit_edit = [](uint16_t window, uint16_t change) {
    g_dos_recorded_routines.emit_edit(window, change);
    core_emit_edit_event(window, change);
  };
  r.emit_menu = [](uint16_t kind, uint16_t window, uint16_t menu, uint8_t level, int16_t item, const W16Rect* rect) {
    g_dos_recorded_routines.emit_menu(kind, window, menu, level, item, rect);
    core_emit_menu_event(kind, window, menu, level, item, rect);
  };
  // The drawing, bitmap and palette reports as well: the modules take their moments from the game's
  // drawing (the city screen is drawn when the game copies its picture into its window).
  r.emit_draw = [](const DrawRecord* record) {
    g_dos_recorded_routines.emit_draw(record);
    core_emit_draw_event(record);
  };
  r.emit_damage = [](const W16Rect& rect) {
    g_dos_recorded_routines.emit_damage(rect);
    core_emit_damage_event(rect);
  };
  r.emit_bitmap = [](uint16_t kind, uint16_t bitmap, uint16_t dc, const W16Rect* rect) {
    g_dos_recorded_routines.emit_bitmap(kind, bitmap, dc, rect);
    core_emit_bitmap_event(kind, bitmap, dc, rect);
  };
  r.emit_palette = [](uint32_t kind, uint16_t palette, uint32_t value1, uint32_t value2, uint16_t dc, uint32_t flag,
                      uint16_t window) {
    g_dos_recorded_routines.emit_palette(kind, palette, value1, value2, dc, flag, window);
    core_emit_palette_event(kind, palette, value1, value2, dc, flag, window);
  };
  r.emit_cursor = [](uint16_t cursor, uint16_t previous) {
    g_dos_recorded_routines.emit_cursor(cursor, previous);
    core_emit_cursor_event(cursor, previous);
  };
}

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
    whole_dos_hand_on_window_events();
  }
  void TearDown() override {
    present_routines = g_dos_recorded_routines;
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
  const PresentationOps* dos = dos_mux_presentation();
  dos->invalidate(dos->context, f->pixels, f->width, f->height, f->palette, &f->damage);
  return true;
}

}  // namespace whole_computer_game
