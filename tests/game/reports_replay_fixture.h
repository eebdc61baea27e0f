// The replay's texts as short marks and its name lists (130 to 149 as names of their entries), for
// the fixtures of the replay's player, menu and conqueror ending; and the machine, ports and file
// the fuzzer and the benchmark play the replay on.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_resources.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_memory.h"
#include "support/game_machine.h"
#include "support/host_files_memory.h"
#include "support/macrsc_writer.h"
#include "support/rsc_writer.h"
#include "w16/gdi/w16_font.h"

inline void put_replay_texts() {
  const std::vector<std::pair<const GameGlobal*, const char*>> texts = {
      {&gg::g_strReplayYearNegative, " BC"}, {&gg::g_strReplayYearPositive, " AD"}, {&gg::g_strReplayYearEnd, ": "},
      {&gg::g_strReplayFounded, " found "}, {&gg::g_strReplayCaptured, " take "}, {&gg::g_strReplayDestroyed, " falls"},
      {&gg::g_strReplayTreatyEnded, " war "}, {&gg::g_strReplayTreatyMade, " peace "}, {&gg::g_strReplayAdvance, " learn "},
      {&gg::g_strReplayUnit, " build "}, {&gg::g_strReplayGovernment, " rule "}, {&gg::g_strReplayWonder, " wd "},
      {&gg::g_strReplayWonderEarly, "old "}, {&gg::g_strReplayPopulationLead, " #"},
      {&gg::g_strReplayPopulationMiddle, " pop "}, {&gg::g_strReplayPopulationEnd, "."}, {&gg::g_strReplayRanking, "R:"},
      {&gg::g_strReplayRankOddLead, "o"}, {&gg::g_strReplayRankOddEnd, ";"}, {&gg::g_strReplayRankEvenLead, "e"},
      {&gg::g_strReplayRankEvenEnd, ","}, {&gg::g_strReplayQorDestroyed, " gone to "},
      {&gg::g_strReplayMenu, "Replay?_Leave_Cities_All_File"}, {&gg::g_strReplayFileExtension, ".TXT"},
      {&gg::g_strReplayFilePrompt, "Replay file"}, {&gg::g_strReplayFileCancelled, "No file"},
      {&gg::g_strConquerorCaption, "World conquered"}, {&gg::g_strConquerorLeaderEnd, " rules all"},
      {&gg::g_strLeaderAnimationType, "LEAD"}, {&gg::g_strConquestYearNegative, " BC"},
      {&gg::g_strConquestYearPositive, " AD"}, {&gg::g_strColonSpace, ": "}, {&gg::g_strConquestCaptionEnd, " win"},
      {&gg::g_strConquestLeaderLead, "The "}, {&gg::g_strConquestLeaderEnd, " fall"}};
  for (const auto& [g, t] : texts) vm_write_bytes(gg_addr(*g), t, static_cast<uint32_t>(std::string(t).size() + 1));
}

// Lists 130, 131, 132, 141, 148 and 149 of 48 entries "<stem><n>".
inline std::vector<MacrscWriterRes> replay_name_lists() {
  std::vector<MacrscWriterRes> lists;
  for (const auto& [id, stem] : std::vector<std::pair<int16_t, std::string>>{
           {130, "adv"}, {131, "imp"}, {132, "unit"}, {141, "gov"}, {148, "Adj"}, {149, "Pl"}}) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < 48; ++i) names.push_back(stem + std::to_string(i));
    lists.push_back(rsc_string_list(id, names));
  }
  return lists;
}

// Writes records (type, turn, then the argument bytes) to the log and sets its length (-1: the
// bytes written).
inline void put_replay_log(const std::vector<std::vector<uint8_t>>& records, int32_t length = -1) {
  uint32_t at = 0;
  for (const auto& r : records) {
    gg_write8(gg::g_replayLog, at++, static_cast<uint8_t>(r[0] << 4 | (r[1] >> 8 & 15)));
    gg_write8(gg::g_replayLog, at++, static_cast<uint8_t>(r[1]));
    for (uint32_t i = 2; i < r.size(); ++i) gg_write8(gg::g_replayLog, at++, r[i]);
  }
  gg_set_word(gg::g_replayLogLength, length < 0 ? at : static_cast<uint32_t>(length));
}

// A fresh game machine with w16's palette, GDI, DCs and fonts, the name lists as the game's file 0
// (built once) and the replay's texts; false when the file did not open.
inline bool replay_machine_start(HostFilesMemory& files, uint32_t ret) {
  game_machine_start();
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  w16_font_start();
  static const std::vector<uint8_t> lists = macrsc_writer_build(replay_name_lists()).bytes;
  files.put("QORDATA0.RSC", lists);
  if (rt_call_caller_pops(OpenResFile, ret, gg_addr(gg::g_resFileNames, 0)) != 0) return false;
  put_replay_texts();
  return true;
}

// The replay port and, at window_port, a 512 x 320 port standing for its window (rect: room for a
// RECT); the screen record; the replay port selected; the text file's record named path. False
// when a port did not open.
inline bool replay_open_ports(uint32_t ret, FarPtr window_port, FarPtr rect, const char* path) {
  const int16_t whole[4] = {0, 0, 512, 320};
  for (uint32_t i = 0; i < 4; ++i) vm_write16(vm_far_add(rect, 2 * i), static_cast<uint16_t>(whole[i]));
  for (const FarPtr port : {gg_addr(gg::g_replayPort), window_port})
    if (rt_call_caller_pops(GR_PortOpen, ret, port, rect, uint16_t{0}, uint32_t{0}) != 0) return false;
  gg_write32(gg::g_replayWindow, 0, vm_far_add(window_port, gr_port::kRecord));
  gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
  rt_call_caller_pops(SetGrPort, ret, gg_addr(gg::g_replayPort));
  const FarPtr spec = gg_addr(gg::g_replayFile);
  const auto n = static_cast<uint32_t>(std::string(path).size());
  vm_write_bytes(vm_far_add(spec, file_spec::kPath), path, n + 1);
  vm_write16(vm_far_add(spec, file_spec::kPathLength), static_cast<uint16_t>(n));
  return true;
}
