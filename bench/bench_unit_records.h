// The game benchmarks' yardstick: one pass of host code over every unit record of the first nations,
// reading its type and square, as many rounds as the benchmark ran; x_records is the game's time over it.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "game/game_globals.h"

inline double unit_record_pass_seconds(uint64_t rounds, uint32_t nations, uint32_t units_each) {
  uint32_t sum = 0;
  const auto t = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < rounds; ++i) {
    for (uint32_t nation = 1; nation <= nations; ++nation)
      for (uint32_t s = 0; s < units_each; ++s) {
        const UnitRecord u = unit_record(nation, s);
        sum += u.type() + u.x() + u.y();
      }
    benchmark::DoNotOptimize(sum);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
