// What a listener hears of one instance's entries: the name of every screen-module part an entry hands
// its event to, in the order the entries hand it on (a part that takes a flag is heard with it, the
// others with -1). Nothing in the program installs one; the entries' order tests do
// (tests/support/dos_part_recorder.h).
#pragma once
#include <cstdint>

struct DosPartListener {
  void (*heard)(void* context, const char* part, int32_t flag);
  void* context;
};

inline void dos_part_heard(const DosPartListener& listener, const char* part, int32_t flag = -1) {
  if (listener.heard) listener.heard(listener.context, part, flag);
}
