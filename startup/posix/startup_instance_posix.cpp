// The single-instance routines of the native test build: there is never another copy, so the
// mutex is always taken and nobody owns a block.
#include "startup/startup_instance.h"

#include <unistd.h>

int32_t instance_acquire(InstanceNames*) { return 1; }
int32_t instance_read_owner(InstanceNames*, OwnerInfo*) { return kOwnerNone; }
int32_t instance_same_executable(InstanceNames*, const char16_t*) { return 1; }
void* instance_find_window(InstanceNames*, uint32_t, int32_t* visible) {
  *visible = 0;
  return nullptr;
}
void instance_activate(InstanceNames*, void*) {}
void instance_message_box(InstanceNames*, const char16_t*, const char16_t*, uint32_t) {}
void instance_sleep(InstanceNames*, uint32_t milliseconds) { usleep(milliseconds * 1000u); }
void instance_publish_texts(InstanceNames*, const char*, const char*) {}
