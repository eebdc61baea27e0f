// The sound-effect device on the system's wave output (Wine): without an audio device an effect
// does not play, the device stays closed and the block stays with the caller.
#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "host/host_sfx.h"
#include "support/riff_writer.h"

namespace {

TEST(HostSfxDisplay, WithoutAnAudioDeviceNothingPlaysAndTheBlockStaysWithTheCaller) {
  if (waveOutGetNumDevs() != 0) GTEST_SKIP() << "this machine has an audio device";
  const std::vector<uint8_t> image = riff_pcm_wave(2000, 1, 11025, 8);
  ASSERT_EQ(host_wav_valid(image.data(), image.size()), 1);
  uint8_t* owned = static_cast<uint8_t*>(host_calloc(image.size()));
  std::memcpy(owned, image.data(), image.size());
  EXPECT_EQ(host_sfx_play(owned, image.size(), owned), -1);
  EXPECT_EQ(host_sfx_device_open(), 0);
  EXPECT_EQ(host_sfx_owned(), nullptr);
  host_sfx_stop();  // nothing to stop, and owned is not the device's to free
  EXPECT_EQ(std::memcmp(owned, image.data(), image.size()), 0);
  host_free(owned);
}

}  // namespace
#endif
