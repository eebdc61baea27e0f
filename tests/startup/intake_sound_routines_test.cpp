// The sound identities start-up asks for before the sound drivers exist: sizes and pinned digests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_pinned.h"
#include "sound/sound_routines.h"
#include "support/edition_writer.h"
#include "support/host_double.h"

TEST(IntakeSoundIdentify, Pc98DriverAndSnesImage) {
  HostDouble host;
  std::vector<uint8_t> driver(32086, 0x11);
  std::vector<uint8_t> image(1572864);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> headed(512, 0xEE);
  headed.insert(headed.end(), image.begin(), image.end());
  const std::string driver_digest = edition_digest(driver), image_digest = edition_digest(image);
  const PinnedFile rows[] = {{PinnedList::sound, "YSOUND.QRL", 32086, driver_digest.c_str()},
                             {PinnedList::sound, "SNES", 1572864, image_digest.c_str()}};
  pinned_install(rows, 2);
  const SoundRoutines& sound = sound_routines;
  EXPECT_EQ(sound.snd_pc98_identify(driver.data(), 32086), 1);
  EXPECT_EQ(sound.snd_pc98_identify(driver.data(), 32085), 0);
  const std::vector<uint8_t> changed = edition_changed(driver, 100);
  EXPECT_EQ(sound.snd_pc98_identify(changed.data(), 32086), 0);
  EXPECT_EQ(sound.snd_pc98_identify(nullptr, 32086), 0);
  EXPECT_EQ(sound.snd_snes_identify(image.data(), 1572864), 1);
  EXPECT_EQ(sound.snd_snes_identify(headed.data(), 1573376), 1);
  EXPECT_EQ(sound.snd_snes_identify(headed.data(), 1572864), 0);  // the header read as the image
  EXPECT_EQ(sound.snd_snes_identify(nullptr, 1572864), 0);
  pinned_install(nullptr, 0);
  // Unpinned rows take any file of the right size.
  EXPECT_EQ(sound.snd_pc98_identify(changed.data(), 32086), 1);
  EXPECT_EQ(sound.snd_snes_identify(headed.data(), 1573376), 1);
}
