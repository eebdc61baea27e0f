// Fuzzes the real-mode interpreter with arbitrary bytes as code and memory: the registers, a seed of the port
// and interrupt answers, then the bytes, laid at CS:IP and at DS:SI. Stepped to a budget, every step ends with a
// status of its own, a failure leaves CS:IP where the fault fields say, and no access leaves the 1 MB (the
// memory is a heap block of exactly 1 MB, so AddressSanitizer sees any byte past it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_bytes.h"
#include "sound/x86/cpu86.h"

namespace {

void x86_check(bool ok) {
  if (!ok) std::abort();
}

struct FuzzX86Answers {
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

uint8_t fuzz_x86_in(void* user, uint16_t, uint16_t, uint16_t) {
  return static_cast<uint8_t>(static_cast<FuzzX86Answers*>(user)->next());
}
void fuzz_x86_out(void* user, uint16_t, uint8_t, uint16_t) { static_cast<FuzzX86Answers*>(user)->next(); }
// Handles about half the interrupts, and now and then moves the code somewhere else, as a driver host may.
int32_t fuzz_x86_interrupt(void* user, Cpu86* cpu, uint8_t) {
  const uint32_t r = static_cast<FuzzX86Answers*>(user)->next();
  if (r & 2) cpu->ip = static_cast<uint16_t>(r >> 16);
  return static_cast<int32_t>(r & 1);
}

constexpr uint32_t kFuzzX86Budget = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<uint8_t[]> memory(new uint8_t[kCpu86MemoryBytes]);
  std::memset(memory.get(), 0, kCpu86MemoryBytes);
  FuzzBytes in{data, size};
  Cpu86 cpu{};
  uint16_t* regs[] = {&cpu.ax, &cpu.cx, &cpu.dx, &cpu.bx, &cpu.sp, &cpu.bp, &cpu.si,
                      &cpu.di, &cpu.es, &cpu.cs, &cpu.ss, &cpu.ds, &cpu.ip, &cpu.flags};
  for (uint16_t* r : regs) *r = static_cast<uint16_t>(in.take(2));
  FuzzX86Answers answers{in.take(4) | 1};
  cpu.memory = memory.get();
  cpu.port_in = fuzz_x86_in;
  cpu.port_out = fuzz_x86_out;
  cpu.interrupt = fuzz_x86_interrupt;
  cpu.user = &answers;
  const size_t code = in.at < size ? size - in.at : 0;
  for (size_t i = 0; i < code && i < 0x10000; ++i) {
    cpu86_write8(&cpu, cpu.cs, static_cast<uint16_t>(cpu.ip + i), data[in.at + i]);
    cpu86_write8(&cpu, cpu.ds, static_cast<uint16_t>(cpu.si + i), data[in.at + i]);
  }
  uint32_t budget = kFuzzX86Budget;
  while (budget > 0) {
    const uint32_t steps = cpu.steps;
    const int32_t status = cpu86_step(&cpu);
    x86_check(status == kCpu86Executed || (status >= kCpu86Unsupported && status <= kCpu86DivideRefused));
    x86_check(cpu.steps != steps);
    if (status != kCpu86Executed) {
      x86_check(cpu.cs == cpu.fault_cs && cpu.ip == cpu.fault_ip);
      // Go on past a failure, so one input covers more than its first stop.
      cpu.ip = static_cast<uint16_t>(cpu.ip + 1);
    }
    --budget;
  }
  // The far call under a budget too: it always answers, and a used-up budget says where.
  const uint16_t args[2] = {static_cast<uint16_t>(answers.next()), static_cast<uint16_t>(answers.next())};
  const int32_t status = cpu86_call_far(&cpu, cpu.cs, cpu.ip, args, 2, 500);
  x86_check(status >= kCpu86Executed && status <= kCpu86DivideRefused);
  if (status == kCpu86BudgetUsed) x86_check(cpu.fault_cs == cpu.cs && cpu.fault_ip == cpu.ip && cpu.fault_code == 0);
  return 0;
}
