// Fuzzes GetIndString over string lists: the input's first two bytes are the index, the rest the
// bytes of a string-list resource in a resource file. The answer must be the string a walk that
// stays inside the resource's block finds (its bytes past the data are zero), or the empty string;
// the resource is released, no block is left behind, the 256-byte buffer is not overrun, and
// nothing may read or write outside a block (ASan watches every host byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "game/world/world_resources.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_blocks.h"
#include "support/dgroup_builder.h"
#include "support/game_rules.h"
#include "support/host_files_memory.h"
#include "support/macrsc_writer.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_imports.h"
#include "w16/w16_routines.h"

#include "fuzz_blocks.h"
#include "fuzz_game.h"
#include "fuzz_bytes.h"

namespace {

constexpr uint32_t kGameStringsReturn = 0x10080123;
constexpr uint16_t kBuffer = 0x8000;  // the caller's 256 bytes, a guard byte after them
constexpr int16_t kListId = 300;

void game_strings_check(bool ok) {
  if (!ok) std::abort();
}

// String `index` of the list as a counted string, walking only inside `block` bytes.
std::string expected(const std::string& list, int16_t index) {
  const size_t block = (list.size() + 31) / 32 * 32;
  const auto at = [&](size_t i) { return i < list.size() ? static_cast<uint8_t>(list[i]) : uint8_t{0}; };
  if (index < 1 || block < 2) return std::string(1, '\0');
  const auto count = static_cast<int16_t>(at(0) << 8 | at(1));
  if (count < index) return std::string(1, '\0');
  size_t p = 2;
  for (int16_t i = 1; i < index; ++i) {
    if (p >= block) return std::string(1, '\0');
    p += at(p) + 1u;
  }
  if (p >= block || p + at(p) + 1u > block) return std::string(1, '\0');
  std::string s;
  for (size_t i = 0; i <= at(p); ++i) s += static_cast<char>(at(p + i));
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  const auto index = static_cast<int16_t>(in.take(2));
  const std::string list(reinterpret_cast<const char*>(data) + in.at, size - in.at);
  fuzz_game_machine();
  vm_write_bytes(gg_addr(gg::g_strStringListType), "STR#", 5);
  HostFilesMemory files;
  files.put("QORDATA0.RSC", macrsc_writer_build({macrsc_writer_res("STR#", kListId, list)}).bytes);
  game_strings_check(rt_call_caller_pops(OpenResFile, kGameStringsReturn, gg_addr(gg::g_resFileNames, 0)) == 0);

  const FarPtr buffer = vm_far(kVmDataSelector, kBuffer);
  for (uint32_t i = 0; i < 257; ++i) vm_write8(vm_far_add(buffer, i), 0xA5);
  const uint32_t before = fuzz_live_blocks();
  rt_call_caller_pops(GetIndString, kGameStringsReturn, buffer, static_cast<uint16_t>(kListId),
                      static_cast<uint16_t>(index));
  game_strings_check(fuzz_live_blocks() == before);
  const std::string want = expected(list, index);
  std::string got(want.size(), '\0');
  vm_read_bytes(buffer, got.data(), static_cast<uint32_t>(got.size()));
  game_strings_check(got == want);
  game_strings_check(vm_read8(vm_far_add(buffer, 256)) == 0xA5);
  rt_call_caller_pops(DisposeResourceMgr, kGameStringsReturn);
  w16_routines = W16Routines{};
  return 0;
}
