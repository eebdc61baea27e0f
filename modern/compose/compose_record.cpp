// The program's compositor record and the record in force.
#include "modern/compose/compose_record.h"

#include <atomic>
#include <memory>

namespace {
std::atomic<uint64_t> compose_record_serials{0};
}  // namespace

uint64_t compose_record_next_serial() { return compose_record_serials.fetch_add(1, std::memory_order_relaxed) + 1; }

namespace {
ComposeRecord compose_record_program;
}  // namespace

ComposeRecord* compose_record_in_force = &compose_record_program;

ComposeRecord* compose_use(ComposeRecord* record) {
  ComposeRecord* was = compose_record_in_force;
  compose_record_in_force = record;
  return was;
}

void compose_record_renew() {
  ComposeRecord* record = compose_record_in_force;
  std::destroy_at(record);
  std::construct_at(record);
}
