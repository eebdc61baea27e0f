// The replay's texts as short marks and its name lists (130 to 149 as names of their entries), for
// the fixtures of the replay's player, menu and conqueror ending.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm_memory.h"
#include "support/rsc_writer.h"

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
