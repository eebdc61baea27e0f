// The compositor's central variables and its facade: arming the provenance, loading a pack and
// the on, ready and status answers built from the setting, the pack and the Win16 tagging.
#include "modern/compose/compose_state.h"

#include <cstring>

#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_terrain.h"
#include "modern/pack/pack_routines.h"
#include "w16/gdi/w16_tags.h"

// The pointer is stored, not copied, so the text must outlive the request, as a string literal
// does.
void compose_request_full(const char* reason) {
  ComposeRecord& rec = compose_self();
  rec.full_pending = 1;
  if (rec.full_reason == nullptr) rec.full_reason = reason;
}

void compose_asset_first_use_resize(int32_t count) {
  ComposeRecord& rec = compose_self();
  // Earlier first-draw times are discarded, not carried over, and the array is freed without a
  // lock, so no band may be using it during this call.
  delete[] rec.asset_first_use;
  rec.asset_first_use = count > 0 ? new std::atomic<uint64_t>[static_cast<size_t>(count)]() : nullptr;
  rec.asset_first_use_count = count > 0 ? count : 0;
}

int32_t compose_arm_provenance() {
  ComposeRecord& rec = compose_self();
  // Only the first call switches tagging on; a later one does not undo compose_set_tagging(0).
  if (rec.prov_armed == 0) {
    w16_set_chrome_tagging(1);
    rec.prov_armed = 1;
  }
  return 0;
}

void compose_set_image_budget(uint64_t bytes) { pack_routines.set_image_budget(bytes); }

int32_t compose_load_pack(const char* path) {
  ComposeRecord& rec = compose_self();
  // The former pack goes before the path is looked at, so a null path or a failed load does not
  // bring it back.
  pack_routines.unload();
  if (path == nullptr) {
    rec.pack_message = "no pack";
    return 0;
  }
  // Starts as the current text, so a load that fails without giving a message keeps the previous
  // one.
  const char* message = rec.pack_message;
  if (pack_routines.load(path, &message) != 0) {
    if (message != nullptr) rec.pack_message = message;
    return -1;
  }
  rec.pack_message = rec.prov_armed != 0 ? "" : kComposeRestartMessage;
  return 0;
}

int32_t compose_tagging_on() { return w16_chrome_tagging_on() != 0 ? 1 : 0; }
void compose_set_tagging(int32_t flag) { w16_set_chrome_tagging(flag != 0 ? 1 : 0); }
int32_t compose_prov_live() { return compose_self().prov_armed != 0 && compose_tagging_on() != 0 ? 1 : 0; }

const char* compose_status_text() {
  // Worked out at each call, because tagging can be switched off after a load that left
  // pack_message empty.
  if (pack_routines.is_loaded() != 0 && compose_prov_live() == 0) return kComposeRestartMessage;
  return compose_self().pack_message;
}

void compose_set_enabled(int32_t flag) {
  ComposeRecord& rec = compose_self();
  // Reduced to 0 or 1 first, so a flag of 2 while already on counts as no change and invalidates
  // nothing.
  const int32_t on = flag != 0 ? 1 : 0;
  if (on == rec.modern_on) return;
  rec.modern_on = on;
  compose_invalidate();
}

int32_t compose_enabled() { return compose_self().modern_on; }

int32_t compose_ready() { return pack_routines.is_loaded() != 0 && compose_prov_live() != 0 ? 1 : 0; }

int32_t compose_is_on() { return compose_self().modern_on != 0 && compose_ready() != 0 ? 1 : 0; }

int32_t compose_pack_draws_map() {
  if (compose_is_on() == 0) return 0;
  const PackState* pack = pack_routines.get();
  // Sheet index 0 counts as present; a sheet needs valid squares, while a single asset is enough
  // without them.
  return pack != nullptr && ((pack->terrain_sheet >= 0 && compose_self().squares_valid != 0) || pack->asset_count > 0)
             ? 1
             : 0;
}

void compose_set_clock(uint64_t time_us) {
  // A time given while the compositor is off is dropped, not kept for later.
  if (compose_is_on() != 0) compose_clock_store(time_us);
}

const ComposeStats* compose_stats() { return &compose_self().stats_record; }
