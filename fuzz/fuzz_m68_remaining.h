// The remaining dialogs' module of an edition over its synthetic files, made once for the fuzz
// targets that draw its boxes.
#pragma once
#include <cstdint>

#include "host/host_api.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "support/edition_m68.h"

inline M68ReplicaModule* fuzz_remaining_module(int32_t edition) {
  static M68Reader reader{edition == kM68EditionAtariSt ? M68AtariEdition().all() : M68AmigaEdition().all(), {}, {},
                          {}};
  static char message[256];
  static EditionSource* source = m68_source_open(m68_edition(edition), M68Reader::read, &reader, message, sizeof message);
  static M68ReplicaModule* module = [] {
    auto* m = static_cast<M68ReplicaModule*>(host_calloc(sizeof(M68ReplicaModule)));
    return source != nullptr && m68_replica_init(nullptr, m, source) != 0 ? m : nullptr;
  }();
  return module;
}
