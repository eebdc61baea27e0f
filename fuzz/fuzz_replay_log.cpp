// Fuzzes the replay's reading of its log, which a saved game brings: the input's first byte picks
// the mode (bit 0: 3, the lines also written to the replay text file in the host's files in
// memory; else 4, silent) and the human slot (bits 1 to 3), the next two the log's length (any
// word, a negative one too), the rest the log's bytes. PlayReplay must leave every slot's nation
// and names as they were, write nothing outside its own tables and the line it builds (every other
// game byte compared), and in mode 3 write whole lines only; nothing may read or write outside a
// block (ASan watches every host byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/reports/reports_replay.h"
#include "game/reports_replay_fixture.h"
#include "game/world/world_file_spec.h"
#include "machine/runtime/rt_call.h"
#include "support/host_files_memory.h"
#include "w16/w16_imports.h"

#include "fuzz_bytes.h"

namespace {

constexpr uint32_t kReplayLogReturn = 0x10080123;
constexpr uint16_t kReplayLogRectOffset = 0xC000, kWindowOffset = 0xC100;
constexpr char kReplayLogPath[] = "C:\\QOR\\REPLAY.TXT";

void replay_log_check(bool ok) {
  if (!ok) std::abort();
}

FarPtr replay_log_at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

// What the replay may write: its city table and search, the event's slot, the line and its number,
// the string lists' lookup buffer, the text file's record, the port it draws into, the GR
// library's drawing state (the window copied to, the brush and pen), and the names, which are
// compared as strings.
bool may_change(const GameGlobal& g) {
  for (const GameGlobal* allowed :
       {&gg::g_replayCityOwner, &gg::g_replayCityX, &gg::g_replayCityY, &gg::g_replayNearestCityDist,
        &gg::g_replayEventQor, &gg::g_messageText, &gg::g_numberTextBuffer, &gg::g_indStringBuffer, &gg::g_replayFile,
        &gg::g_replayPort, &gg::g_curWindowPort, &gg::g_hCurrentBrush, &gg::g_hCurrentPen, &gg::g_qorAdjectives,
        &gg::g_qorPluralNames})
    if (allowed->segment == g.segment && allowed->offset == g.offset) return true;
  return false;
}

// The slots' adjectives and plural names as strings: a name that was longer for a while leaves its
// tail behind the terminator, as strcpy does.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const GameGlobal* g : {&gg::g_qorAdjectives, &gg::g_qorPluralNames})
    for (uint32_t s = 0; s < 8; ++s) {
      std::string name;
      for (uint32_t i = 0; i < 32; ++i) {
        const auto c = static_cast<char>(vm_read8(vm_far_add(gg_addr(*g, s), i)));
        if (c == 0) break;
        name += c;
      }
      out.push_back(name);
    }
  return out;
}

// Every game byte the replay must leave alone, row by row (aliases lie inside their rows).
std::vector<std::string> game_bytes() {
  std::vector<std::string> out;
  for (const gg::Row& row : gg::kRows) {
    std::string s;
    if (!row.alias && !may_change(row.global)) {
      const FarPtr p = gg_addr(row.global);
      for (uint32_t i = 0; i < row.global.bytes(); ++i) s += static_cast<char>(vm_read8(vm_huge_add(p, i)));
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  const uint32_t road = in.take(1);
  const auto length = static_cast<uint16_t>(in.take(2));
  const uint16_t mode = (road & 1) != 0 ? 3 : 4;
  const uint16_t human = static_cast<uint16_t>(road >> 1 & 7);

  HostFilesMemory files;
  replay_log_check(replay_machine_start(files, kReplayLogReturn));

  // A map of sea and land bodies, names for every city and slot, slot 3 first played by nation 11.
  const uint16_t map_block = GlobalAlloc(0x42, 64000);
  replay_log_check(map_block != 0);
  const FarPtr map = GlobalLock(map_block);
  for (uint32_t i = 0; i < 64000; ++i) vm_write8(vm_huge_add(map, i), static_cast<uint8_t>((i * 7 / 5) % 16));
  gg_write32(gg::g_lpScreenBuffer, 0, map);
  for (uint32_t k = 0; k < gg::g_cityNames.count; ++k)
    vm_write_bytes(gg_addr(gg::g_cityNames, k), "City", 5);
  gg_write16(gg::g_humanPlayer, 0, human);
  gg_write16(gg::g_altQorSetMask, 0, 1u << 3);
  for (uint16_t s = 0; s < 8; ++s) {
    gg_write16(gg::g_playerQorId, s, s == 3 ? 11u : s);
    const std::string adjective = "Adj" + std::to_string(s == 3 ? 11 : s), plural = "Pl" + std::to_string(s == 3 ? 11 : s);
    vm_write_bytes(gg_addr(gg::g_qorAdjectives, s), adjective.c_str(), static_cast<uint32_t>(adjective.size() + 1));
    vm_write_bytes(gg_addr(gg::g_qorPluralNames, s), plural.c_str(), static_cast<uint32_t>(plural.size() + 1));
  }
  for (uint32_t i = 0; i < gg::g_replayLog.count; ++i)
    gg_write8(gg::g_replayLog, i, in.at + i < size ? data[in.at + i] : 0);
  gg_write16(gg::g_replayLogLength, 0, length);
  gg_write16(gg::g_replayMode, 0, mode);

  // The replay port and a port standing for the window; the text file open as the menu opens it.
  replay_log_check(replay_open_ports(kReplayLogReturn, replay_log_at(kWindowOffset),
                                     replay_log_at(kReplayLogRectOffset), kReplayLogPath));
  const FarPtr spec = gg_addr(gg::g_replayFile);
  if (mode == 3) {
    replay_log_check(rt_call_caller_pops(OpenFileSpec, kReplayLogReturn, spec, kFileSpecReadWriteCreate,
                                         gg_addr(gg::g_replayFileHandle)) == 0);
  }
  const std::vector<std::string> before = game_bytes(), names_before = names();

  rt_call_caller_pops(PlayReplay, kReplayLogReturn);

  replay_log_check(game_bytes() == before);
  replay_log_check(names() == names_before);
  if (mode == 3) {
    rt_call_caller_pops(CloseFileSpec, kReplayLogReturn, spec);
    const std::vector<uint8_t>& text = files.contents("REPLAY.TXT");
    replay_log_check(text.empty() || text.back() == '\n');
    for (const uint8_t c : text) replay_log_check(c != 0 && c != '\r');
  }
  rt_call_caller_pops(GR_PortClose, kReplayLogReturn, replay_log_at(kWindowOffset));
  rt_call_caller_pops(GR_PortClose, kReplayLogReturn, gg_addr(gg::g_replayPort));
  rt_call_caller_pops(DisposeResourceMgr, kReplayLogReturn);
  GlobalUnlock(map_block);
  GlobalFree(map_block);
  w16_routines = W16Routines{};
  return 0;
}
