// The Birth replica beside the game's own movie player: the rule set's Birth played frame by frame
// by AdvanceMovie in the story window, and the replica started from the same player and stepped to
// the same frames, must show the same movie window and the same screen colours.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "present/birth/bs_replica.h"
#include "present/birth/bs_store.h"
#include "present/core_snapshot.h"
#include "host/host_files.h"
#include "shell_movie_fixture.h"
#include "support/test_files.h"
#include "w16/gdi/w16_screen.h"

namespace {

class MovieBirthTest : public MovieTest {
 protected:
  void SetUp() override {
    MovieTest::SetUp();
    const std::vector<std::vector<uint8_t>> files = rsc_edition_files();
    reopen_files(files);
    // The store reads the data folder, as the game's own reader reads its folder.
    root_ = std::filesystem::temp_directory_path() / ("qor-mbirth-" + test_run_tag());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    for (uint32_t n = 0; n < files.size(); ++n)
      std::ofstream(root_ / ("qordata" + std::to_string(n) + ".rsc"), std::ios::binary)
          .write(reinterpret_cast<const char*>(files[n].data()), static_cast<std::streamsize>(files[n].size()));
    ASSERT_EQ(host_set_data_folder(root_.u16string().c_str()), 0);
    ASSERT_EQ(bs_assets_open(), 0) << bs_assets_message();
    // The captions' font (number 17): every printable character a glyph of its own pattern, so that
    // a caption and its shadow ink many pixels.
    FntDesc d;
    d.face = "BirthTest";
    d.pixel_height = 8;
    d.ascent = 7;
    for (int c = 33; c < 127; ++c) {
      std::vector<std::string> rows;
      for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 5; ++x) row += ((c * 7 + x * 3 + y * 5) % 4 == 0 || x == 0) ? '#' : '.';
        rows.push_back(row);
      }
      d.glyphs.push_back({static_cast<uint8_t>(c), {5, rows}});
    }
    gg_write16(gg::g_qorFonts, 17, make_font(d));
  }
  void TearDown() override {
    bs_slot_clear(&slot_);
    bs_assets_close();
    host_set_data_folder(nullptr);
    std::filesystem::remove_all(root_);
    MovieTest::TearDown();
  }
  // One frame of the game's movie per advance, the clock set one tick past its position.
  void play_to(FarPtr player, int32_t frame) {
    while (position(player) <= frame) {
      const uint32_t start = vm_read32(vm_far_add(player, sequence_player::kStartTick));
      set_tick(static_cast<int64_t>(start) + position(player) + 1);
      advance(player);
    }
  }
  // The differing pixels of the movie window and the differing realised screen colours.
  void expect_same(int32_t frame) {
    const BirthReplica& r = *slot_.replica;
    int32_t x = 0, y = 0;
    W16Region region{};
    ASSERT_EQ(core_window_region(slot_.window, &x, &y, &region), 0);
    int32_t pixels = 0;
    for (int32_t j = 0; j < r.height; ++j)
      for (int32_t k = 0; k < r.width; ++k)
        pixels += w16_screen_pixels()[(y + j) * w16_screen_width() + x + k] != r.pixels[j * r.width + k] ? 1 : 0;
    EXPECT_EQ(pixels, 0) << "frame " << frame;
    int32_t colours = 0;
    for (int32_t i = 0; i < slot_.realised_count; ++i)
      colours += std::memcmp(w16_screen_palette() + 3 * slot_.index_map[i], r.screen_palette + 3 * slot_.index_map[i],
                             3) != 0
                     ? 1
                     : 0;
    EXPECT_EQ(colours, 0) << "frame " << frame;
  }
  BirthReplicaSlot slot_;
  std::filesystem::path root_;
};

TEST_F(MovieBirthTest, TheReplicaShowsWhatTheGamesPlayerShows) {
  set_tick(0);
  const FarPtr player = create(script(GameRules::birth_shape(1000)));
  call_(SeekSequence, VM_FN(SeekSequence), Dword{player}, Dword{1000});
  const char* message = nullptr;
  ASSERT_EQ(bs_replica_start(&slot_, player, 1000, &message), 0) << message;
  ASSERT_TRUE(slot_.mapped);
  // The first swap, a mid-fade, its end, a caption and its clearing, a shadowed caption, the second
  // scene's fade-out and swap, and the last frame.
  for (int32_t frame : {1001, 1005, 1009, 1010, 1015, 1017, 1055, 1061, 1479}) {
    play_to(player, frame);
    ASSERT_EQ(bs_replica_run_to(slot_.replica, frame), 0) << slot_.replica->message;
    expect_same(frame);
  }
  destroy(player);
}

}  // namespace
