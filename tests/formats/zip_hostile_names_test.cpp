// Archives whose names were chosen to share one slot of a fixed name hash: both ZIP readers
// must open them about as fast as archives of plain names of the same count and length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "formats/zip_file.h"
#include "formats/zip_format.h"
#include "formats/zip_memory.h"
#include "support/host_double.h"
#include "support/zip_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kFileTableStart = 0x14650FB0739D0383u;    // zipf_name_hash's start value
constexpr uint64_t kMemoryTableStart = 0xCBF29CE484222325u;  // the in-memory reader's former start
constexpr uint64_t kLowBits = 0xFFFF;                        // more than either table's slot bits

// 2^steps names whose multiply-xor hash from start agrees in its low 16 bits. Those bits of
// the hash depend only on the same bits of the state before each byte, so a pair of blocks
// that lead from one state to one state can be chained: every choice of block at every step
// gives the same final bits (a multicollision, found by a birthday search per step).
std::vector<std::string> colliding_names(uint64_t start, int steps) {
  const std::string prefix = "m/";
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t state = zip_folded_hash(prefix.c_str(), start);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int step = 0; step < steps; ++step) {
    std::map<uint64_t, std::string> seen;
    bool found = false;
    for (char a : alphabet) {
      for (char b : alphabet) {
        for (char c : alphabet) {
          const std::string block{a, b, c};
          const uint64_t next = zip_folded_hash(block.c_str(), state) & kLowBits;
          auto [it, inserted] = seen.emplace(next, block);
          if (!inserted) {
            pairs.emplace_back(it->second, block);
            state = next;
            found = true;
            break;
          }
        }
        if (found) break;
      }
      if (found) break;
    }
  }
  std::vector<std::string> names;
  for (uint32_t choice = 0; choice < (1u << steps); ++choice) {
    std::string name = prefix;
    for (int step = 0; step < steps; ++step) name += choice >> step & 1 ? pairs[step].second : pairs[step].first;
    names.push_back(name);
  }
  return names;
}

// The same count of names of the same length that no one chose to collide.
std::vector<std::string> plain_names(size_t count, size_t length) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    std::string digits = std::to_string(i);
    names.push_back("m/" + std::string(length - 2 - digits.size(), 'p') + digits);
  }
  return names;
}

Bytes archive_of(const std::vector<std::string>& names) {
  std::vector<ZipWriterEntry> entries;
  for (const std::string& name : names) entries.push_back(zip_writer_stored(name, {}));
  return zip_writer_build(entries).bytes;
}

// The shortest of a few runs, in seconds.
double fastest(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// Linear opening gives a ratio near 1 on a quiet machine; the fixed hash gave hundreds. The
// bound sits far from both, because a busy machine (parallel tests under Wine) has measured 4.
constexpr double kMostSlowdown = 25.0;

TEST(ZipHostileNames, ArchiveFileOpensAsFastAsWithPlainNames) {
  HostDouble host;
  const std::vector<std::string> hostile = colliding_names(kFileTableStart, 13);
  ASSERT_EQ(hostile.size(), 8192u);
  for (const std::string& name : hostile) {
    ASSERT_EQ(zipf_name_hash(name.c_str()) & kLowBits, zipf_name_hash(hostile[0].c_str()) & kLowBits) << name;
  }
  const std::vector<std::string> plain = plain_names(hostile.size(), hostile[0].size());

  std::random_device rd;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string tag = std::to_string(rd());
  const std::filesystem::path files[2] = {folder / ("qor_hostile_" + tag + ".zip"), folder / ("qor_plain_" + tag + ".zip")};
  double seconds[2];
  for (int k = 0; k < 2; ++k) {
    const Bytes image = archive_of(k == 0 ? hostile : plain);
    std::ofstream(files[k], std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    seconds[k] = fastest([&] {
      ZipFile z{};
      char msg[200] = {};
      ASSERT_EQ(zipf_open(&z, files[k].u16string().c_str(), msg, sizeof msg), 0) << msg;
      ASSERT_EQ(z.count, hostile.size());
      EXPECT_EQ(zipf_find(&z, (k == 0 ? hostile : plain).back().c_str()), static_cast<int64_t>(hostile.size() - 1));
      zipf_close(&z);
    });
    std::error_code ec;
    std::filesystem::remove(files[k], ec);
  }
  const double ratio = seconds[0] / seconds[1];
  std::printf("zipf_open, %zu colliding names against plain ones: %.2f\n", hostile.size(), ratio);
  EXPECT_LT(ratio, kMostSlowdown);
}

TEST(ZipHostileNames, ArchiveInMemoryOpensAsFastAsWithPlainNames) {
  HostDouble host;
  const std::vector<std::string> hostile = colliding_names(kMemoryTableStart, 12);
  ASSERT_EQ(hostile.size(), kZipMaxEntries);
  for (const std::string& name : hostile) {
    ASSERT_EQ(zip_folded_hash(name.c_str(), kMemoryTableStart) & kLowBits,
              zip_folded_hash(hostile[0].c_str(), kMemoryTableStart) & kLowBits)
        << name;
  }
  const Bytes images[2] = {archive_of(hostile), archive_of(plain_names(hostile.size(), hostile[0].size()))};
  double seconds[2];
  for (int k = 0; k < 2; ++k) {
    seconds[k] = fastest([&] {
      ZipArchive z{};
      char msg[200] = {};
      ASSERT_EQ(zip_open(&z, images[k].data(), static_cast<uint32_t>(images[k].size()), msg, sizeof msg), 0) << msg;
      ASSERT_EQ(z.entry_count, hostile.size());
      zip_close(&z);
    });
  }
  const double ratio = seconds[0] / seconds[1];
  std::printf("zip_open, %zu colliding names against plain ones: %.2f\n", hostile.size(), ratio);
  EXPECT_LT(ratio, kMostSlowdown);
}

// The slots linear probing looks at to place every name, the table at most a quarter full as
// the readers' tables are.
uint64_t keyed_slot_probes(const std::vector<std::string>& names, uint64_t key) {
  uint64_t size = 16;
  while (size < 2 * names.size() + 2) size *= 2;
  std::vector<uint8_t> used(size);
  uint64_t probes = 0;
  for (const std::string& name : names) {
    uint64_t slot = zip_keyed_hash_at(name.c_str(), key) & (size - 1);
    for (; used[slot] != 0; slot = (slot + 1) & (size - 1)) ++probes;
    used[slot] = 1;
  }
  return probes;
}

// Names built from interchangeable pieces have polynomial hashes that are sums of a few values
// at any key; the table must still spread them as it spreads names drawn at random. Fixed keys,
// so that a key under which they crowd cannot come and go between runs.
TEST(ZipHostileNames, KeyedSlotsSpreadNamesOfInterchangeablePiecesAsRandomNames) {
  const std::vector<std::string> pieces = colliding_names(kMemoryTableStart, 14);
  std::vector<std::string> random_names;
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string name = "m/";
    while (name.size() < pieces[0].size()) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      name += "abcdefghijklmnopqrstuvwxyz0123456789"[x % 36];
    }
    random_names.push_back(name);
  }
  uint64_t key = 0x2545F4914F6CDD1Du;
  for (int k = 0; k < 24; ++k) {
    key = 2 + (key * 6364136223846793005u + 1442695040888963407u) % ((uint64_t{1} << 61) - 4);
    const uint64_t crowded = keyed_slot_probes(pieces, key);
    const uint64_t spread = keyed_slot_probes(random_names, key);
    EXPECT_LT(crowded * 4, spread * 5) << "key " << key << ": " << crowded << " probes against " << spread;
  }
}

}  // namespace
