// A scene module's state as the core keeps it (states[scene]): made with host memory and the
// module's init when the core initialises the row, freed with the module's release.
#pragma once
#include <cstdint>

#include "host/host_api.h"
#include "m68/core/m68_core.h"

template <class State>
State* m68_row_state(M68Edition* edition, int32_t scene) {
  return edition != nullptr ? static_cast<State*>(m68_core(edition)->states[scene]) : nullptr;
}

template <class State>
void m68_row_free(M68Edition* edition, int32_t scene, void (*release)(State*)) {
  State* s = m68_row_state<State>(edition, scene);
  if (s == nullptr) return;
  release(s);
  host_free(s);
  m68_core(edition)->states[scene] = nullptr;
}

// Frees the row's state first; 1 with a new one kept, 0 when the module's init refused.
template <class State>
int32_t m68_row_make(M68Edition* edition, int32_t scene, const EditionSource* source,
                     int32_t (*init)(M68Edition*, State*, const EditionSource*), void (*release)(State*)) {
  m68_row_free<State>(edition, scene, release);
  auto* s = static_cast<State*>(host_calloc(sizeof(State)));
  if (init(edition, s, source) == 0) {
    host_free(s);
    return 0;
  }
  m68_core(edition)->states[scene] = s;
  return 1;
}
