// The probes' hook table with one more key behind its last hook: the runtime's rand, which no
// presentation watches, so its events are counted here and never reach the event list.
#include "support/game_call.h"

#include <vector>

#include "machine/vm_frame.h"
#include "present/core_reentry.h"
#include "present/present_routines.h"

namespace {
// Keeps one hook table in three runs: the probes' hooks, then rand at this index, then the extras
// in the order they were added. A hook's index is its only identity, so install, on_call and trace
// must agree on this layout. Events arrive through the listener, which counts rand and records the
// others for trace to name.
constexpr uint16_t kRandHook = kProbeHookCount;
}

// The listener holds this object's address, so the object must not move while it is registered.
GameCall::GameCall() {
  present_install_routines();
  probe_clear();
  EXPECT_EQ(probe_add_listener(ProbeListener{nullptr, &GameCall::on_call, this}), 0);
  install();
}

void GameCall::install() {
  std::vector<uint32_t> addresses(kProbeHookCount + 1 + extras_.size());
  std::vector<uint8_t> flags(addresses.size());
  for (uint32_t i = 0; i < kProbeHookCount; ++i) {
    addresses[i] = kProbeHooks[i].address;
    flags[i] = static_cast<uint8_t>(kProbeHooks[i].flags);
  }
  addresses[kRandHook] = VM_FROM(rand);
  flags[kRandHook] = kVmHookOnEntry;
  for (size_t i = 0; i < extras_.size(); ++i) {
    addresses[kRandHook + 1 + i] = extras_[i].address;
    flags[kRandHook + 1 + i] = extras_[i].flags;
  }
  EXPECT_EQ(core_install_probes(addresses.data(), flags.data(), static_cast<uint32_t>(addresses.size())), 0)
      << "the probes could not be installed";
}

// Only the name's pointer is kept, so the text must outlive this object. The whole table is then
// installed again with the new entry at its end.
void GameCall::also_watch(uint32_t address, const char* name, uint8_t flags) {
  extras_.push_back(Extra{address, name, flags});
  install();
}

GameCall::~GameCall() {
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  probe_clear();
  core_reentry_flag = 0;
  present_routines = PresentRoutines{};
}

void GameCall::on_call(void* context, const CallEvent& event) {
  auto* self = static_cast<GameCall*>(context);
  if (event.hook == kRandHook) ++self->draws_;
  else self->events_.push_back(event);
}

void GameCall::clear() {
  draws_ = 0;
  events_.clear();
}

std::vector<std::string> GameCall::trace() const {
  std::vector<std::string> out;
  for (const CallEvent& e : events_) {
    const char* name = e.hook < kProbeHookCount && kProbeHooks[e.hook].name ? kProbeHooks[e.hook].name : "?";
    // The first extra sits at kRandHook + 1 and maps to extras_[0]; testing for a greater index
    // first keeps the subtraction from going below zero.
    if (e.hook > kRandHook && e.hook - kRandHook - 1u < extras_.size()) name = extras_[e.hook - kRandHook - 1u].name;
    out.push_back(std::string(name) + (e.phase == kVmHookEventEntry ? ">" : "<"));
  }
  return out;
}
