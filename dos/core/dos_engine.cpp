// The instance records: their constants, start-up's style setters, the screens' part of the reset
// and the one instance that files counted problems under its screen ids.
#include "dos/core/dos_engine.h"

#include <cstring>

#include "formats/dos/dosfmt_data.h"
#include "present/core_snapshot.h"
#include "present/probe_tables.h"

namespace {

// The count hook is a plain routine of the data set: it reaches the one record that installed it.
const DosEngine* g_count_hook_engine = nullptr;

uint16_t count_hook(int32_t, const uint32_t*) {
  return g_count_hook_engine ? dos_diag_screen_id(g_count_hook_engine) : 0;
}

}  // namespace

uint16_t dos_probe_hook_flags(uint16_t hook) {
  return hook < kProbeHookCount && kProbeHooks[hook].address != 0 ? probe_hook_flags(kProbeHooks[hook].address) : 0;
}

int16_t dos_probe_find_callsite(uint16_t hook, uint32_t return_address) {
  if (hook >= kProbeHookCount || kProbeHooks[hook].address == 0) return -1;
  return probe_find_callsite(kProbeHooks[hook].address, return_address);
}

void dos_engine_init(DosEngine* engine, int32_t index) {
  std::memset(engine, 0, sizeof *engine);
  engine->style = &kDosInstanceStyles[index >= 0 && index < kDosInstances ? index : 0];
  engine->ega_style = engine->style->ega_style;
  engine->pc98_style = engine->style->pc98_style;
  engine->look = dos_look_style(engine->ega_style, engine->pc98_style);
  engine->probes = DosProbeQueries{dos_probe_hook_flags, dos_probe_find_callsite};
  dos_timing_init(engine);
  dos_corewatch_reset(engine);
  dos_city_sources_init(engine);
  engine->input_core = DosInputCoreQueries{dos_core_menu_bar_open, core_active_window, core_focus_window};
}

void dos_set_ega_style(DosEngine* engine, int32_t flag) {
  if (!engine->style->style_settable) return;
  engine->ega_style = flag != 0 ? 1 : 0;
  engine->look = dos_look_style(engine->ega_style, engine->pc98_style);
}

void dos_set_pc98_style(DosEngine* engine, int32_t flag) {
  if (!engine->style->style_settable) return;
  engine->pc98_style = flag != 0 ? 1 : 0;
  engine->look = dos_look_style(engine->ega_style, engine->pc98_style);
}

void dos_engine_reset_screens(DosEngine* engine) {
  dos_surface_reset(engine);
  dos_screen_set_double(dos_front_screen(engine), engine->look->double_front);
  dos_set_sixteen_colours(engine, engine->look->sixteen_colours);
}

void dos_engine_install_count_hook(DosEngine* engine) {
  if (!engine->style->count_hook) return;
  g_count_hook_engine = engine;
  dos_data_set_count_hook(count_hook);
}

void dos_engine_release_count_hook(DosEngine* engine) {
  if (g_count_hook_engine != engine) return;
  g_count_hook_engine = nullptr;
  dos_data_set_count_hook(nullptr);
}
