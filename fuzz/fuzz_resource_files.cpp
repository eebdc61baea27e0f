// Fuzzes the resource manager: the input is a fetch script (its first byte the script's length)
// and a resource file. The file is opened on the image path, every fetch of the script made and
// released, the Qorlexicon's five sections loaded from the file's string lists as its browser loads
// them, and the manager disposed; then the same on the stream path. Both paths must agree on
// the open's result, on the nodes and on every fetched byte; a refused file leaves no node and no
// open file; every release and dispose leaves the blocks and files as they were; the sections keep
// to their 250 table entries and their names block; and nothing may read or write outside a block
// or the file (ASan watches every host byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "game/reports/reports_lexicon.h"
#include "game/shell/shell_list_dialog.h"
#include "game/world/world_resources.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_stream.h"
#include "machine/vm_blocks.h"
#include "support/dgroup_builder.h"
#include "support/game_rules.h"
#include "support/host_files_memory.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_imports.h"
#include "w16/w16_routines.h"

#include "fuzz_blocks.h"
#include "fuzz_game.h"
#include "fuzz_bytes.h"

namespace {

constexpr uint32_t kResourceFilesReturn = 0x10080123;
constexpr uint16_t kScratch = 0x8000;  // type codes and names of the fetches
constexpr uint16_t kSectionTable = 0x8100;  // the sections' 250 far pointers, a guard word behind them
constexpr uint16_t kCursors = 0x8600;      // the names and table cursors and the count
constexpr uint16_t kGuard = 0xA5A5;

void resource_files_check(bool ok) {
  if (!ok) std::abort();
}

uint16_t resource_files_peek(uint16_t h, uint32_t field) {
  const uint16_t v = static_cast<uint16_t>(vm_read16(vm_far_add(GlobalLock(h), field)));
  GlobalUnlock(h);
  return v;
}

std::string bytes_of(uint16_t h, uint32_t n) {
  std::string s(n, '\0');
  const FarPtr p = GlobalLock(h);
  for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<char>(vm_read8(vm_huge_add(p, i)));
  GlobalUnlock(h);
  return s;
}

// The nodes' bytes in list order, the DOS handles and link handles left out.
std::string nodes() {
  std::string s;
  const uint16_t files = static_cast<uint16_t>(gg_read16(gg::g_hResFileListHead));
  if (files == 0) return s;
  for (uint16_t f = files; f != 0; f = resource_files_peek(f, rfile::kNext))
    s += bytes_of(f, rfile::kAttributes + 2).substr(2);
  for (uint16_t t = resource_files_peek(static_cast<uint16_t>(gg_read16(gg::g_hResTypeListHead)), restype::kNext);
       t != 0; t = resource_files_peek(t, restype::kNext)) {
    s += bytes_of(t, restype::kEntryHead);
    const uint16_t count = resource_files_peek(t, restype::kCount);
    uint16_t e = resource_files_peek(t, restype::kEntryHead);
    for (uint16_t i = 0; i < count && e != 0; ++i) {
      e = resource_files_peek(e, resentry::kNext);
      if (e != 0) s += bytes_of(e, resentry::kData);
    }
  }
  return s;
}

// The five sections' lists one after another, as the browser loads them for its list of all.
std::string sections() {
  const FarPtr block = rt_call_caller_pops(NewPtr, kResourceFilesReturn, kLexoNamesBytes);
  resource_files_check(block != 0);
  const FarPtr table = vm_far(kVmDataSelector, kSectionTable), names = vm_far(kVmDataSelector, kCursors);
  const FarPtr cursor = vm_far_add(names, 4), count = vm_far_add(names, 8);
  vm_write16(vm_far_add(table, 4 * kLexoMaxEntries), kGuard);
  vm_write32(names, block);
  vm_write32(cursor, table);
  vm_write16(count, 0);
  struct List {
    uint16_t id, first, last;
  };
  static constexpr List kLists[] = {{130, 1, 67}, {131, 2, 999}, {132, 1, 999}, {133, 1, 12}, {134, 1, 999}};
  {
    const ScopedIndStringRangeBound bound({kLexoMaxEntries, vm_far_add(block, kLexoNamesBytes)});
    for (const List& l : kLists)
      rt_call_caller_pops(LoadIndStringRange, kResourceFilesReturn, l.id, l.first, l.last, names, cursor, count);
  }
  const uint16_t n = static_cast<uint16_t>(vm_read16(count));
  resource_files_check(n <= kLexoMaxEntries && vm_read16(vm_far_add(table, 4 * kLexoMaxEntries)) == kGuard);
  resource_files_check(vm_sel(vm_read32(names)) == vm_sel(block) && vm_off(vm_read32(names)) <= kLexoNamesBytes);
  std::string loaded;
  for (uint16_t i = 0; i < n; ++i) {
    const FarPtr text = vm_read32(vm_far_add(table, 4u * i));
    resource_files_check(vm_sel(text) == vm_sel(block));
    for (uint32_t k = vm_off(text); k < kLexoNamesBytes && vm_read8(vm_far(vm_sel(block), k)) != 0; ++k)
      loaded += static_cast<char>(vm_read8(vm_far(vm_sel(block), k)));
    loaded += '|';
  }
  rt_call_caller_pops(DisposPtr, kResourceFilesReturn, block);
  return loaded;
}

struct Run {
  uint32_t opened;
  std::string nodes;
  std::vector<std::string> fetched;  // "" for a fetch that gave 0
  std::string sections;               // the names the sections loaded
};

Run run(bool stream, const uint8_t* script, size_t script_size, HostFilesMemory& files) {
  gg_write16(gg::g_hResFileListHead, 0, 0);
  gg_write16(gg::g_hResTypeListHead, 0, 0);
  gg_write16(gg::g_numResTypes, 0, 0);
  gg_write8(gg::g_numResFiles, 0, 0);
  const uint32_t before = fuzz_live_blocks();
  Run r;
  const FarPtr name = gg_addr(gg::g_resFileNames, 0);
  r.opened = rt_call_caller_pops(stream ? OpenResFileStdio : OpenResFile, kResourceFilesReturn, name);
  r.nodes = nodes();
  if (r.opened != 0) {
    resource_files_check(r.nodes.empty() && files.open_slot_count() == 0 && fuzz_live_blocks() == before);
    return r;
  }
  const uint32_t with_nodes = fuzz_live_blocks();
  FuzzBytes in{script, script_size};
  while (in.at < in.size) {
    const uint32_t kind = in.take(1);
    const FarPtr code = vm_far(kVmDataSelector, kScratch);
    vm_write32(code, in.take(4));
    uint16_t h;
    if (kind & 1) {
      const uint32_t length = in.take(1) % 40;
      const FarPtr text = vm_far(kVmDataSelector, kScratch + 8);
      // The name compare reads position 1 even behind an empty name: the buffer starts clean in
      // both runs.
      vm_fill_far(text, 0, 48);
      for (uint32_t i = 0; i < length; ++i) vm_write8(vm_far_add(text, i), in.take(1));
      vm_write8(vm_far_add(text, length), 0);
      h = static_cast<uint16_t>(rt_call_caller_pops(GetNamedResource, kResourceFilesReturn, code, text));
    } else {
      h = static_cast<uint16_t>(
          rt_call_caller_pops(GetResource, kResourceFilesReturn, code, static_cast<uint16_t>(in.take(2))));
    }
    r.fetched.push_back(h == 0 ? std::string() : "+" + bytes_of(h, GlobalSize(h)));
    rt_call_caller_pops(ReleaseResource, kResourceFilesReturn, h);
    resource_files_check(fuzz_live_blocks() == with_nodes);
  }
  r.sections = sections();
  resource_files_check(fuzz_live_blocks() == with_nodes);
  rt_call_caller_pops(DisposeResourceMgr, kResourceFilesReturn);
  resource_files_check(files.open_slot_count() == 0 && fuzz_live_blocks() == before);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t script_size = data[0] < size - 1 ? data[0] : size - 1;
  const uint8_t* script = data + 1;
  const std::vector<uint8_t> file(data + 1 + script_size, data + size);
  fuzz_game_machine();
  HostFilesMemory files;
  files.put("QORDATA0.RSC", file);
  // The runtime's heap keeps the segment of the first stream's buffer: made once here, so the
  // counts of blocks below show only the manager's.
  const FarPtr primer = rt_call_caller_pops(rt16::fopen, kResourceFilesReturn, gg_addr(gg::g_resFileNames, 0),
                                            gg_addr(gg::g_strResFileMode));
  resource_files_check(primer != 0);
  rt_call_caller_pops(rt16::fgetc, kResourceFilesReturn, primer);
  rt_call_caller_pops(rt16::fclose, kResourceFilesReturn, primer);
  const Run image = run(false, script, script_size, files);
  const Run stream = run(true, script, script_size, files);
  resource_files_check(image.opened == stream.opened && image.nodes == stream.nodes &&
                       image.fetched == stream.fetched && image.sections == stream.sections);
  w16_routines = W16Routines{};
  return 0;
}
