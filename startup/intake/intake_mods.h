// The graphics-mod and Modern pack side of the intake: the bounded walk over a mod folder and the
// probe that finds the shallowest pack manifest in it. Runs on the main thread only.
#pragma once
#include <cstdint>

inline constexpr uint32_t kIntakeWalkEntryLimit = 1000000;
inline constexpr uint32_t kIntakeWalkDepthLimit = 8;           // levels listed below the top
inline constexpr uint32_t kIntakeManifestLimit = 67108864;     // 64 MiB
inline constexpr char kIntakePackMarker[] = "qor64-modern-pack";

// Called for every file of a walk with its full path and name; 0 goes on, anything else ends the
// walk and is its result.
using IntakeWalkRoutine = int32_t (*)(void* context, const char16_t* path, const char16_t* name, char* msg,
                                      uint32_t msg_size);

// The context of intake_manifest_probe.
struct IntakeProbeState {
  char16_t best_path[260];  // empty when no manifest was found
  uint32_t best_depth;      // backslashes in best_path; set to UINT32_MAX before the walk
};

// Walks folder (depth 0 for the top) calling routine for each file; links are not entered.
// counter counts entries across the whole walk. 0, the routine's nonzero result, or -1 with a sentence.
int32_t intake_walk_folder(const char16_t* folder, uint32_t depth, uint32_t* counter, IntakeWalkRoutine routine,
                           void* context, char* msg, uint32_t msg_size);
// Keeps the shallowest manifest.json holding the pack marker in the IntakeProbeState; always 0.
int32_t intake_manifest_probe(void* context, const char16_t* path, const char16_t* name, char* msg,
                              uint32_t msg_size);

// Where a Modern pack lies: a ZIP's own path, or the folder holding the shallowest manifest.json
// with the pack marker under the folder (a file stands for its folder). 0, or -1 with out empty.
int32_t intake_mod_path(const char16_t* path, char16_t out[260]);
// The Modern pack of GameData: GameData\qor-modern.zip, else the folder GameData\qor-modern
// (names compared with A-Z folded). 1 with its path, or 0.
int32_t intake_find_modern_pack(const char16_t* program_folder, char16_t out[260]);
