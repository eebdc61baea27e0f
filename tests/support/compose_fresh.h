// A compositor record of a test's own, and the compositor started afresh within a test: the record
// in force given back and renewed, the calling thread's compose state zeroed, the Win16 tagging
// off and the pack's and zoom layer's tables at their least bodies. Header-only: only the tests
// that link the compositor include it.
#pragma once
#include <memory>

#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"
#include "w16/gdi/w16_tags.h"
#include "zoom/zoom_routines.h"

// A compositor record of the test's own, in force for the object's life: at its end what the
// record holds is given back and the record in force before is in force again.
class ComposeOwnRecord {
 public:
  ComposeOwnRecord() : record_(std::make_unique<ComposeRecord>()), was_(compose_use(record_.get())) {}
  ~ComposeOwnRecord() {
    compose_close();
    compose_use(was_);
  }
  ComposeOwnRecord(const ComposeOwnRecord&) = delete;
  ComposeOwnRecord& operator=(const ComposeOwnRecord&) = delete;

 private:
  std::unique_ptr<ComposeRecord> record_;
  ComposeRecord* was_;
};

inline void compose_fresh() {
  pack_routines = PackRoutines{};
  zoom_routines = ZoomRoutines{};
  compose_close();
  compose_record_renew();
  compose_thread() = ComposeThreadState{};
  if (w16_chrome_tagging_on() != 0) w16_set_chrome_tagging(0);
}

// What a compose takes of the mirror's requests (the full compose with its reason, the regions,
// the layout and halo marks), so that the next frame's decision stands alone.
inline void compose_requests_taken() {
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  compose_self().full_reason_code = 0;
  compose_self().regions.count = 0;
  compose_self().regions_pending = 0;
  compose_self().layout_dirty = 0;
  compose_self().text_mask_stale = 0;
}
