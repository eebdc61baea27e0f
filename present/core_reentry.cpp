// The controller's reentry flag and region-overflow counter: plain main-thread state until
// the controller's own entry and leave routines take them over.
#include "present/core_reentry.h"

int32_t core_reentry_flag = 0;
uint32_t core_region_overflow_count = 0;

void core_count_region_overflow() { ++core_region_overflow_count; }
