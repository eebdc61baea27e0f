// The sound-effect device over a recording wave output: what it opens, plays and frees, what a
// failure leaves behind, how the host clock's pause holds an effect, and where the bytes of an
// effect slot come from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host/host_sfx.h"
#include "support/host_double.h"
#include "support/riff_writer.h"

namespace {

// The wave output the device sees: each call logged, failures chosen per call.
struct Wave {
  std::string log;
  std::vector<uint8_t> format;
  const uint8_t* prepared = nullptr;
  uint32_t prepared_bytes = 0;
  bool fail_open = false, fail_prepare = false, fail_write = false;
  int32_t done = 0;
};
Wave* g_wave = nullptr;
int g_device_tag = 0;

HostWaveOutOps recording_ops() {
  return HostWaveOutOps{
      .open = [](const uint8_t* format, uint32_t bytes) -> void* {
        g_wave->log += "open ";
        g_wave->format.assign(format, format + bytes);
        return g_wave->fail_open ? nullptr : &g_device_tag;
      },
      .prepare = [](void*, const uint8_t* bytes, uint32_t size) -> int32_t {
        g_wave->log += "prepare ";
        g_wave->prepared = bytes;
        g_wave->prepared_bytes = size;
        return g_wave->fail_prepare ? -1 : 0;
      },
      .write = [](void*) -> int32_t { g_wave->log += "write "; return g_wave->fail_write ? -1 : 0; },
      .pause = [](void*) -> int32_t { g_wave->log += "pause "; return 0; },
      .restart = [](void*) -> int32_t { g_wave->log += "restart "; return 0; },
      .reset = [](void*) { g_wave->log += "reset "; },
      .unprepare = [](void*) { g_wave->log += "unprepare "; },
      .close = [](void*) { g_wave->log += "close "; },
      .done = [](void*) -> int32_t { return g_wave->done; },
  };
}

class HostSfx : public ::testing::Test {
 protected:
  void SetUp() override {
    g_wave = &wave_;
    saved_hooks_ = host_hook_routines;
    host_wave_out_ops() = recording_ops();
    host_sfx_install_hooks();
  }
  void TearDown() override {
    host_sfx_stop();
    host_wave_out_ops() = host_wave_out_ops_default();
    host_hook_routines = saved_hooks_;
    host_sfx_routines = HostSfxRoutines{};
    g_wave = nullptr;
  }
  // A block the device may come to own, as the sound player hands it over.
  static uint8_t* block(const std::vector<uint8_t>& image) {
    uint8_t* b = static_cast<uint8_t*>(host_calloc(image.size()));
    std::memcpy(b, image.data(), image.size());
    return b;
  }
  HostDouble host_;
  Wave wave_;
  HostHookRoutines saved_hooks_;
};

TEST_F(HostSfx, PlaysTheDataWhereItLiesAndFreesTheOwnedBlockAtTheStop) {
  const std::vector<uint8_t> image = riff_pcm_wave(40, 2, 22050, 16);
  uint8_t* owned = block(image);
  ASSERT_EQ(host_sfx_play(owned, image.size(), owned), 0);
  EXPECT_EQ(wave_.log, "open prepare write ");
  EXPECT_EQ(wave_.prepared, owned + 44);  // no copy: the header points into the image
  EXPECT_EQ(wave_.prepared_bytes, 40u);
  std::vector<uint8_t> expected_format = riff_pcm_format(2, 22050, 16);
  expected_format.insert(expected_format.end(), {0, 0});
  EXPECT_EQ(wave_.format, expected_format);
  EXPECT_EQ(host_sfx_device_open(), 1);
  EXPECT_EQ(host_sfx_owned(), owned);
  wave_.log.clear();
  host_sfx_stop();  // frees owned (the sanitizer's leak check holds the device to it)
  EXPECT_EQ(wave_.log, "reset unprepare close ");
  EXPECT_EQ(host_sfx_device_open(), 0);
  EXPECT_EQ(host_sfx_owned(), nullptr);
}

TEST_F(HostSfx, ANewEffectStopsTheOneBeforeAndATruncatedOnePlaysTheBytesPresent) {
  const std::vector<uint8_t> first = riff_pcm_wave(40);
  ASSERT_EQ(host_sfx_play(first.data(), first.size(), block(first)), 0);
  const std::vector<uint8_t> truncated = riff_wave({{"fmt ", riff_pcm_format(1, 8000, 8)}, {"data", {1, 2, 3}, 1000, false}});
  ASSERT_EQ(host_wav_valid(truncated.data(), truncated.size()), 0);
  wave_.log.clear();
  ASSERT_EQ(host_sfx_play(truncated.data(), truncated.size(), nullptr), 0);
  EXPECT_EQ(wave_.log, "reset unprepare close open prepare write ");
  EXPECT_EQ(wave_.prepared_bytes, 3u);
  EXPECT_EQ(host_sfx_owned(), nullptr);
}

TEST_F(HostSfx, AFailureClosesTheDeviceAndLeavesTheBlockWithTheCaller) {
  struct Case {
    const char* what;
    bool fail_open, fail_prepare, fail_write;
    bool data_first;
    const char* log;
  };
  const Case cases[] = {
      {"data before fmt", false, false, false, true, ""},
      {"open fails", true, false, false, false, "open "},
      {"prepare fails", false, true, false, false, "open prepare close "},
      {"write fails", false, false, true, false, "open prepare write reset unprepare close "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wave_.fail_open = c.fail_open, wave_.fail_prepare = c.fail_prepare, wave_.fail_write = c.fail_write;
    wave_.log.clear();
    const std::vector<uint8_t> image =
        c.data_first ? riff_wave({{"data", {1, 2, 3, 4}}, {"fmt ", riff_pcm_format(1, 8000, 8)}}) : riff_pcm_wave(40);
    uint8_t* owned = block(image);
    EXPECT_EQ(host_sfx_play(owned, image.size(), owned), -1);
    EXPECT_EQ(wave_.log, c.log);
    EXPECT_EQ(host_sfx_device_open(), 0);
    EXPECT_EQ(host_sfx_owned(), nullptr);
    owned[0] = 0;  // still the caller's: the sanitizer would see a use after free
    host_free(owned);
  }
}

TEST_F(HostSfx, TheClockPauseHoldsAPlayingEffectAndOneThatStartsDuringIt) {
  const std::vector<uint8_t> image = riff_pcm_wave(40);
  ASSERT_EQ(host_sfx_play(image.data(), image.size(), nullptr), 0);
  wave_.log.clear();
  host_pause();
  host_pause();  // nested: asked once
  EXPECT_EQ(wave_.log, "pause ");
  EXPECT_EQ(host_sfx_paused(), 1);
  host_resume();
  host_resume();
  EXPECT_EQ(wave_.log, "pause restart ");
  EXPECT_EQ(host_sfx_paused(), 0);

  // Started while the clock stands still: paused before its write, restarted by the resume.
  host_sfx_stop();
  wave_.log.clear();
  host_pause();
  ASSERT_EQ(host_sfx_play(image.data(), image.size(), nullptr), 0);
  EXPECT_EQ(host_sfx_paused(), 1);
  host_resume();
  EXPECT_EQ(wave_.log, "open prepare pause write restart ");

  // An effect that has finished playing is left alone.
  wave_.log.clear();
  wave_.done = 1;
  host_pause();
  host_resume();
  EXPECT_EQ(wave_.log, "");
  EXPECT_EQ(host_sfx_paused(), 0);
}

// The sources the device may ask: the source in force, source 4's reader, custom slot 5.
struct Sources {
  int32_t in_force = 0;
  uint32_t reader_bytes = 12;
  int32_t reader_calls = 0;
};
Sources* g_sources = nullptr;
const uint8_t kCustom[16] = {'R', 'I', 'F', 'F'};

TEST_F(HostSfx, SlotDataComesFromTheSourceInForce) {
  Sources sources;
  g_sources = &sources;
  host_sfx_routines = HostSfxRoutines{
      .source_in_force = [] { return g_sources->in_force; },
      .read_effect = [](int32_t source, int32_t slot, uint8_t** data, uint32_t* size, char** name) -> int32_t {
        ++g_sources->reader_calls;
        if (source != 4 || slot != 5) return -1;
        *data = static_cast<uint8_t*>(host_calloc(g_sources->reader_bytes));
        *size = g_sources->reader_bytes;
        *name = static_cast<char*>(host_calloc(8));
        std::memcpy(*name, "boom", 5);
        return 0;
      },
      .custom_sound = [](int32_t slot, const uint8_t** data, uint32_t* size) -> int32_t {
        if (slot != 5) return -1;
        *data = kCustom;
        *size = sizeof kCustom;
        return 0;
      },
  };
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  char* name = nullptr;
  const HostSfxCounts before = host_sfx_counts();

  sources.in_force = 0;  // the system's sounds: nothing here, nothing asked
  EXPECT_EQ(host_sfx_slot_data(5, &data, &size, &name), -1);
  EXPECT_EQ(sources.reader_calls, 0);

  sources.in_force = 9;
  ASSERT_EQ(host_sfx_slot_data(5, &data, &size, &name), 0);
  EXPECT_EQ(data, kCustom);
  EXPECT_EQ(size, sizeof kCustom);
  EXPECT_EQ(host_sfx_slot_data(6, &data, &size, &name), -1);

  sources.in_force = 4;
  ASSERT_EQ(host_sfx_slot_data(5, &data, &size, &name), 0);
  EXPECT_EQ(size, 12u);
  EXPECT_STREQ(name, "boom");
  host_free(const_cast<uint8_t*>(data));
  host_free(name);
  sources.reader_bytes = 11;  // too short to be a WAV: the reader's blocks are freed here
  EXPECT_EQ(host_sfx_slot_data(5, &data, &size, &name), -1);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(host_sfx_slot_data(24, &data, &size, &name), -1);

  const HostSfxCounts after = host_sfx_counts();
  EXPECT_EQ(after.custom - before.custom, 1u);
  EXPECT_EQ(after.source[4] - before.source[4], 1u);
  g_sources = nullptr;
}

TEST(HostSfxUnset, WithoutTheSoundSubsystemOnlyTheSystemSoundsAndNoCustomOnes) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(host_sfx_slot_data(0, &data, &size, nullptr), -1);
  EXPECT_EQ(host_sfx_routines.source_in_force(), 0);
}

}  // namespace
