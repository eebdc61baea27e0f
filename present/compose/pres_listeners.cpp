#include "present/compose/pres_listeners.h"

#include "modern/modern_routines.h"
#include "present/birth/bs_driver.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/pres_siblings.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr uint32_t kListenHooks = kProbeHookCount;
constexpr uint16_t kListenEventDamage = 22;  // a rectangle of the game screen was drawn
constexpr uint16_t kListenEventBitmap = 23;  // a bitmap was created, changed or deleted

// The map painter's calls: what it draws only the shown style needs.
constexpr uint16_t kListenDropAlways[] = {92,  94,  97,  121, 122, 124, 125, 127, 128, 129,
                                          163, 165, 166, 168, 207, 208, 219, 221, 231};
// Calls other painters make too: dropped only from the map painter's own call sites.
constexpr uint16_t kListenDropAtSites[] = {70, 93, 188};

struct ListenSite {
  uint16_t hook;
  uint32_t return_address;  // segment:offset
};
constexpr ListenSite kListenSites[] = {
    {188, 0x12081A1Du},  // RandomBelow in DrawTilesToPort
    {188, 0x12081A29u},  // RandomBelow in DrawTilesToPort
    {93, 0x11100D9Au},   // CopyPortToWindow in DrawMapTile
    {70, 0x12082046u},   // DrawTextInRect in DrawCityLabels
};

struct ListenDropTable {
  uint8_t rows[kListenHooks];
};

const ListenDropTable& listen_drop_table() {
  static const ListenDropTable table = [] {
    ListenDropTable t{};
    for (uint16_t h : kListenDropAlways) t.rows[h] = 1;
    for (uint16_t h : kListenDropAtSites) t.rows[h] = 2;
    return t;
  }();
  return table;
}

bool listen_at_painter_site(const CallEvent& e) {
  for (const ListenSite& s : kListenSites)
    if (s.hook == e.hook && s.return_address == e.return_address) return true;
  return false;
}

void listen_settle() {
  if (pres_async_in_flight()) pres_async_finish();
}

}  // namespace

uint8_t pres_listen_drop_row(uint32_t hook) { return hook < kListenHooks ? listen_drop_table().rows[hook] : 0; }

int32_t pres_listen_idle(const PresentationOps* ops) {
  const PresController& c = pres_ctl;
  if (!c.own_clock || ops == nullptr || ops->listens_when_hidden || ops == pres_effective_ops()) return 0;
  for (int32_t k = 0; k < kPresRegistrySize; ++k)
    if (c.registry[k] == ops) return 1;
  return 0;
}

void pres_filter_window_event(void* context, const WindowEvent& event) {
  listen_settle();
  const PresentationOps* ops = static_cast<const PresentationOps*>(context);
  if (ops == nullptr || ops->on_window_event == nullptr) return;
  if ((event.kind == kListenEventDamage || event.kind == kListenEventBitmap) && pres_listen_idle(ops)) return;
  ops->on_window_event(ops->context, &event);
}

void pres_filter_call(void* context, const CallEvent& event) {
  listen_settle();
  const PresentationOps* ops = static_cast<const PresentationOps*>(context);
  if (ops == nullptr || ops->on_call == nullptr) return;
  const uint8_t row = pres_listen_drop_row(event.hook);
  if (row != 0 && pres_listen_idle(ops)) {
    if (row == 1) return;
    if (listen_at_painter_site(event)) return;
  }
  if (event.hook == kHookAdvanceMovie && pres_ctl.own_clock) {
    const bool active = ops == pres_effective_ops();
    const bool birth = ops->draws_birth_sequence && bs_running();
    if (!active && !birth) return;
  }
  ops->on_call(ops->context, &event);
}

void pres_own_window_listener(void*, const WindowEvent& event) {
  listen_settle();
  zoom_routines.on_window_event(event);
  modern_routines.startup_on_window_event(event);
}

void pres_own_call_listener(void*, const CallEvent& event) {
  listen_settle();
  zoom_routines.on_call(event);
  modern_routines.pack_prov_observe(event);
  modern_routines.startup_on_call(event);
}
