// STAND-IN(modern): the pass draws nothing and marks nothing yet.
#include "modern/chrome/chrome_pass.h"

#include "modern/chrome/chrome_scan.h"

void chrome_pass(const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, Rect*) {}
void chrome_pass_with_kind(int32_t, const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, Rect*) {}
int32_t chrome_pass_mark(const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*, const Rect*,
                         Rect* marked) {
  *marked = Rect{0, 0, 0, 0};
  return 0;
}
void chrome_set_force(int32_t flag) { chrome_scan_state.force = flag != 0 ? 1 : 0; }
