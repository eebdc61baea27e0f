// The program's compositor record and the record in force.
#include "modern/compose/compose_record.h"

#include <memory>

#include "modern/compose/compose_thread.h"

namespace {
ComposeRecord compose_record_program;
}  // namespace

ComposeRecord* compose_record_in_force = &compose_record_program;

ComposeRecord* compose_use(ComposeRecord* record) {
  ComposeRecord* was = compose_record_in_force;
  compose_record_in_force = record;
  compose_thread_record_serial.fetch_add(1, std::memory_order_relaxed);
  return was;
}

void compose_record_renew() {
  ComposeRecord* record = compose_record_in_force;
  std::destroy_at(record);
  std::construct_at(record);
  compose_thread_record_serial.fetch_add(1, std::memory_order_relaxed);
}
