// Platform start, the scratch selector, the emulated DOS environment and the task that the
// game's start-up code asks for: its PSP, its environment with the program path, the instance
// data words of DGROUP and the start registers.
#include "w16/kernel/w16_platform.h"

#include <cstring>

#include "host/host_api.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_window.h"
#include "w16/w16_routines.h"

namespace {
// The order is behaviour: later starts use what earlier ones set up (the screen before the
// fonts, the fonts and stock objects before the DCs, all of them before the standard classes).
// Each subsystem fills its row's routine when it is built.
constexpr W16StartRoutine kStartOrder[] = {
    {.name = "palettes and the screen", .start = &w16_palette_start},
    {.name = "fonts", .start = &w16_font_start},
    {.name = "GDI objects and stock objects", .start = &w16_gdi_start},
    {.name = "device contexts", .start = &w16_dc_start},
    {.name = "window manager and standard classes", .start = &w16_register_standard_classes},
};
constexpr uint32_t kStartCount = sizeof(kStartOrder) / sizeof(kStartOrder[0]);
static_assert(kStartCount == 5);

constexpr char kDefaultEnvironment[] = "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\WINDOWS\0windir=C:\\WINDOWS\0";
static_assert(sizeof(kDefaultEnvironment) == kW16DefaultEnvironmentBytes);  // with the final NUL
constexpr char kProgramPath[] = "C:\\QOR\\QOR.EXE";

constexpr uint16_t kInstanceHandle = 0x1422;  // the data segment's handle
constexpr uint16_t kStackTopWord = 0xB4BE;
constexpr uint16_t kStackBottomWord = 0xD8BE;

uint32_t g_scratch_level = 0;  // bytes in use, 0 to 65,536
uint8_t g_environment[kW16EnvironmentMaxBytes];
uint32_t g_environment_size = 0;  // 0: the default
uint16_t g_environment_selector = 0;
}  // namespace

const W16StartRoutine* w16_platform_start_routines(uint32_t* count) {
  if (count) *count = kStartCount;
  return kStartOrder;
}

void w16_platform_start() {
  w16_install_routines();
  const DescriptorEntry* d = vm_descriptor(kW16ScratchSelector);
  if (d != nullptr && d->type == kDescUnused) {
    vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes);
  }
  g_scratch_level = 0;
  for (const W16StartRoutine& r : kStartOrder) {
    if (r.start != nullptr) r.start();
  }
}

uint32_t w16_scratch_alloc(uint32_t n) {
  const uint64_t size = (static_cast<uint64_t>(n) + 1u) & ~uint64_t{1};
  if (size == 0 || g_scratch_level + size > kW16ScratchBytes) {
    host_log(kW16ScratchExhaustedText);
    return 0;
  }
  const uint32_t at = g_scratch_level;
  // Through the checked path: a 7FF8 that was already defined smaller faults, never overruns.
  std::memset(mem_host(vm_far(kW16ScratchSelector, at), static_cast<uint32_t>(size)), 0, size);
  g_scratch_level += static_cast<uint32_t>(size);
  return vm_far(kW16ScratchSelector, at);
}

uint32_t w16_scratch_mark() { return g_scratch_level; }

void w16_scratch_release(uint32_t mark) {
  if (mark < g_scratch_level) g_scratch_level = mark;
}

int32_t w16_set_environment(const uint8_t* block, uint32_t size) {
  if (block == nullptr) {
    g_environment_size = 0;
    return 0;
  }
  if (size < 3 || size > kW16EnvironmentMaxBytes || block[0] == 0 || block[size - 1] != 0 || block[size - 2] != 0) {
    return -1;
  }
  std::memcpy(g_environment, block, size);
  g_environment_size = size;
  return 0;
}

int32_t w16_init_task(W16TaskRegisters* regs) {
  const uint8_t* env = g_environment_size != 0 ? g_environment : reinterpret_cast<const uint8_t*>(kDefaultEnvironment);
  const uint32_t env_size = g_environment_size != 0 ? g_environment_size : kW16DefaultEnvironmentBytes;

  const uint16_t psp = vm_alloc_block(kW16PspBytes, 0, nullptr);
  if (psp == 0) return -1;
  const uint16_t env_sel = vm_alloc_block(env_size + 17, 0, nullptr);
  if (env_sel == 0) return -1;

  // Blocks come zeroed; only the PSP's non-zero bytes are written.
  vm_write8(vm_far(psp, 0x00), 0xCD);  // INT 20h
  vm_write8(vm_far(psp, 0x01), 0x20);
  vm_write16(vm_far(psp, 0x2C), env_sel);
  vm_write8(vm_far(psp, 0x80), 0);     // empty command tail
  vm_write8(vm_far(psp, 0x81), 0x0D);

  vm_write_bytes(vm_far(env_sel, 0), env, env_size);
  vm_write16(vm_far(env_sel, env_size), 1);
  vm_write_bytes(vm_far(env_sel, env_size + 2), kProgramPath, sizeof(kProgramPath));
  g_environment_selector = env_sel;

  for (uint32_t off = 0; off <= 0x0E; off += 2) vm_write16(vm_far(kVmDataSelector, off), 0);
  vm_write16(vm_far(kVmDataSelector, 0x0A), kStackTopWord);
  vm_write16(vm_far(kVmDataSelector, 0x0C), kStackBottomWord);
  vm_write16(vm_far(kVmDataSelector, 0x0E), kStackBottomWord);

  *regs = W16TaskRegisters{.ax = 1, .bx = 0x0081, .cx = 0x2400, .dx = 1, .di = kInstanceHandle, .si = 0, .es = psp};
  return 0;
}

uint16_t w16_environment_selector() { return g_environment_selector; }
