// A second watcher of the machine's calls beside the hooks installed now (the probes, say): the
// installed hooks keep their positions and flags, and each event one of them asked for still goes
// to their installer's callback; the joined keys' events go to the joiner's callback too. One join
// at a time: a later one replaces it.
#pragma once
#include <cstdint>

#include "machine/vm_frame.h"

// 0, or -1 when the machine cannot hold them all or an installed hook is no game function's (the
// hooks are then as they were). A joined key already installed keeps its position and adds flags.
int32_t vm_hooks_join(const uint32_t* keys, const uint8_t* flags, uint32_t count, VmCallHook own,
                      VmCallHook forward);
