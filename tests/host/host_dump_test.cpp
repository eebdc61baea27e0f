// BMP dumps and capture records: byte layouts, ImageMagick reading our files back, failed writes
// (a full disk) answered and not counted, and which presents and frames dump what.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_bytes.h"
#include "host/host_dump.h"
#include "host/host_window.h"
#include "present/present_routines.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Each byte of the path's string becomes one UTF-16 unit with no decoding, so the result names the
// same file only while the path is plain ASCII.
std::u16string u16(const fs::path& p) {
  const std::string s = p.string();
  return std::u16string(s.begin(), s.end());
}

// A picture whose pixel at (x, y) is 0x00RRGGBB = (x * 40, y * 60, x + y) in each channel.
std::vector<uint32_t> picture(int32_t w, int32_t h) {
  // The width is widened before the product, and the rows lie without gaps, top row first. Pixel
  // (3, 1) is 0x00783C04: red 120, green 60, blue 4, the values the 24-bit layout test looks up.
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      p[y * w + x] = static_cast<uint32_t>((x * 40 & 0xFF) << 16 | (y * 60 & 0xFF) << 8 | (x + y));
  return p;
}

// Entry i is the triple (i, 255 - i, i / 2), so swapped channels show up in a comparison: entry 7
// is 7, 248, 3. The name notwithstanding, the colours are not greys.
std::vector<uint8_t> grey_palette() {
  std::vector<uint8_t> pal(768);
  for (int32_t i = 0; i < 256; ++i) {
    pal[3 * i] = static_cast<uint8_t>(i);
    pal[3 * i + 1] = static_cast<uint8_t>(255 - i);
    pal[3 * i + 2] = static_cast<uint8_t>(i / 2);
  }
  return pal;
}

// Gives each test an empty folder and dumps that are switched off, and puts the process-wide host
// and present state back afterwards. Without that, function pointers and buffers set by one test
// would still be in force in the next.
class HostDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run tag and the test's name both go into the folder's name, so tests of this fixture do
    // not write into each other's folder.
    dir_ = fs::temp_directory_path() / ("qor64-dump-" + test_run_tag() + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    host_set_dump_frames(nullptr);
    host_set_dump_presented(nullptr);
  }
  void TearDown() override {
    host_set_dump_frames(nullptr);
    host_set_dump_presented(nullptr);
    // The capture file is let go before the folder is removed, since Windows does not delete a
    // file that is still open.
    host_capture_set_file(nullptr);
    // In the capture tests this points into a vector of the derived fixture, which is destroyed
    // right after TearDown, so the pointer must be dropped here.
    host_back_buffer = HostBackBuffer{};
    present_routines = PresentRoutines{};
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(HostDumpTest, Bmp24RowsAreBottomUpBlueGreenRedPaddedToFourBytes) {
  // A width of 641 makes 1923 bytes per row, one short of a multiple of four, so every row ends in
  // exactly one padding byte.
  const std::vector<uint32_t> pic = picture(641, 2);
  const fs::path file = dir_ / "wide.bmp";
  ASSERT_EQ(host_write_bmp24(u16(file).c_str(), pic.data(), 641, 2), 0);
  const std::vector<uint8_t> b = read_file_bytes(file);
  // The pixels follow a 14-byte file header and a 40-byte info header, hence 54, and two rows of
  // 1924 bytes come after them.
  ASSERT_EQ(b.size(), 54u + 1924u * 2);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // The offsets are those of the BMP headers: file size at 2, start of the pixels at 10, width at
  // 18, height at 22, bits per pixel at 28, image size at 34. The positive height is what tells a
  // reader that the bottom row comes first.
  EXPECT_EQ(load_le32(&b[2]), 54u + 1924u * 2);
  EXPECT_EQ(load_le32(&b[10]), 54u);
  EXPECT_EQ(load_le32(&b[18]), 641u);
  EXPECT_EQ(load_le32(&b[22]), 2u);
  EXPECT_EQ(load_le16(&b[28]), 24u);
  EXPECT_EQ(load_le32(&b[34]), 1924u * 2);
  EXPECT_EQ(load_le32(&b[38]), 2835u);
  // The file's first row is the picture's bottom row (y = 1): pixel x = 3 is blue 4, green 60, red 120.
  EXPECT_EQ(b[54 + 9], 4);
  EXPECT_EQ(b[54 + 10], 60);
  EXPECT_EQ(b[54 + 11], 120);
  // Offset 1923 within the row is the single byte after 641 x 3 bytes of pixels.
  EXPECT_EQ(b[54 + 1923], 0) << "padding";
  // This is the green byte of x = 3 again, now in the row y = 0, where green is 0 instead of 60.
  EXPECT_EQ(b[54 + 1924 + 10], 0) << "the top row second";
}

TEST_F(HostDumpTest, Bmp8HoldsThePaletteAsBlueGreenRedZeroAndPaddedIndexRows) {
  const std::vector<uint8_t> pal = grey_palette();
  const uint8_t pixels[2 * 5] = {1, 2, 3, 4, 5, 10, 20, 30, 40, 50};
  const fs::path file = dir_ / "eight.bmp";
  ASSERT_EQ(host_write_bmp8(u16(file).c_str(), pixels, 5, 2, pal.data()), 0);
  const std::vector<uint8_t> b = read_file_bytes(file);
  // 1078 is the 54 bytes of headers plus 256 palette entries of four bytes. Rows of five indexes
  // are padded to eight.
  ASSERT_EQ(b.size(), 1078u + 8u * 2);
  EXPECT_EQ(load_le32(&b[10]), 1078u);
  EXPECT_EQ(load_le16(&b[28]), 8u);
  EXPECT_EQ(load_le32(&b[46]), 256u);
  // The palette passed in holds entry 7 as red 7, green 248, blue 3, and the file must hold it as
  // 3, 248, 7, 0.
  EXPECT_EQ(b[54 + 4 * 7], 3);    // blue of entry 7
  EXPECT_EQ(b[54 + 4 * 7 + 1], 248);
  EXPECT_EQ(b[54 + 4 * 7 + 2], 7);
  EXPECT_EQ(b[54 + 4 * 7 + 3], 0);
  const std::vector<uint8_t> rows(b.begin() + 1078, b.end());
  // The second row of the source comes first in the file, and each row has three zero bytes behind
  // its five indexes.
  EXPECT_EQ(rows, (std::vector<uint8_t>{10, 20, 30, 40, 50, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));
}

// ImageMagick's reading of a file as raw red, green, blue bytes; empty without ImageMagick.
std::vector<uint8_t> magick_rgb(const fs::path& file, const fs::path& out) {
  const std::string cmd = "convert '" + file.string() + "' -depth 8 'rgb:" + out.string() + "' 2>/dev/null";
  // A failed conversion yields an empty vector, which never equals the expected pixels, so the
  // caller's comparison fails rather than passing unnoticed.
  if (std::system(cmd.c_str()) != 0) return {};
  return read_file_bytes(out);
}

TEST_F(HostDumpTest, ImageMagickReadsOurDumpsWithOurPixels) {
#ifdef _WIN32
  GTEST_SKIP() << "ImageMagick reads the native build's dumps";
#endif
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // Seven pixels need padding in both formats: 21 bytes become 24, and 7 become 8. Reading the
  // padding as pixels would shear the picture.
  const int32_t w = 7;
  const int32_t h = 3;
  const std::vector<uint32_t> pic = picture(w, h);
  ASSERT_EQ(host_write_bmp24(u16(dir_ / "p24.bmp").c_str(), pic.data(), w, h), 0);
  std::vector<uint8_t> want24;
  // The raw output runs from the top row down in red, green, blue order, so this comparison covers
  // both the row flip and the channel order of the file.
  for (uint32_t p : pic) want24.insert(want24.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  EXPECT_EQ(magick_rgb(dir_ / "p24.bmp", dir_ / "p24.rgb"), want24);

  const std::vector<uint8_t> pal = grey_palette();
  std::vector<uint8_t> indexes(static_cast<size_t>(w) * h);
  std::vector<uint8_t> want8;
  for (size_t i = 0; i < indexes.size(); ++i) {
    // The 21 indexes run from 3 to 223 in steps of 11, so they are all different and none wraps
    // past 255.
    indexes[i] = static_cast<uint8_t>(i * 11 + 3);
    want8.insert(want8.end(), {pal[3 * indexes[i]], pal[3 * indexes[i] + 1], pal[3 * indexes[i] + 2]});
  }
  ASSERT_EQ(host_write_bmp8(u16(dir_ / "p8.bmp").c_str(), indexes.data(), w, h, pal.data()), 0);
  EXPECT_EQ(magick_rgb(dir_ / "p8.bmp", dir_ / "p8.rgb"), want8);
}

TEST_F(HostDumpTest, AFailedWriteIsAnsweredAndAFailedPresentedDumpIsNotCounted) {
  // The device can be opened, but every write to it fails as on a full disk, so the failure comes
  // after the open has succeeded.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::vector<uint32_t> pic = picture(64, 64);
  const std::vector<uint8_t> pal = grey_palette();
  const std::vector<uint8_t> indexes(64 * 64, 9);
  // Large files fail while being written, small ones only when the stream's buffer is written out.
  for (const int32_t side : {64, 2}) {
    // In 24 bits, side 64 makes 12342 bytes and side 2 only 70. The small file fits in a stream
    // buffer, so its error is seen only if the final flush is checked too.
    EXPECT_EQ(host_write_bmp24(u"/dev/full", pic.data(), side, side), -1) << side;
    EXPECT_EQ(host_write_bmp8(u"/dev/full", indexes.data(), side, side, pal.data()), -1) << side;
  }
  // Here the open itself fails, because the parent folder does not exist; the line after it passes
  // no pixels at all. Both are answered with the same -1.
  EXPECT_EQ(host_write_bmp24(u16(dir_ / "no" / "such.bmp").c_str(), pic.data(), 64, 64), -1);
  EXPECT_EQ(host_write_bmp24(u16(dir_ / "none.bmp").c_str(), nullptr, 64, 64), -1);

  // The lambda below must convert to a plain function pointer and so cannot capture; it reaches
  // the picture through this static.
  static const std::vector<uint32_t>* shown = &pic;
  // The static's initialiser runs only once per process, so a repeated run of the test has to
  // point it at the new local vector.
  shown = &pic;
  present_routines.presented_picture = [](const uint32_t** pixels, int32_t* width, int32_t* height) {
    *pixels = shown->data();
    *width = 64;
    *height = 64;
    return 1;
  };
  host_set_dump_presented(u16(dir_).c_str());
  // The link takes the name of the first presented dump, so only that one ends up on the full
  // device and the second is an ordinary file.
  fs::create_symlink("/dev/full", dir_ / "presented-00001.bmp");
  host_dump_frame(indexes.data(), 64, 64, pal.data());
  // The end of frame is counted although no frame folder is set and the presented write failed.
  EXPECT_EQ(host_dump_counts().frames, 1u);
  EXPECT_EQ(host_dump_counts().presented, 0u);
  host_dump_frame(indexes.data(), 64, 64, pal.data());
  EXPECT_EQ(host_dump_counts().presented, 1u);
  // The number in the name goes with the frame and not with the count of successful dumps: the
  // second frame writes 00002 while the presented count is 1. A failure thus leaves a gap in the
  // numbers.
  EXPECT_EQ(read_file_bytes(dir_ / "presented-00002.bmp").size(), 54u + 192u * 64);
}

TEST_F(HostDumpTest, EndsOfFrameAreNumberedFromOneAndFollowTheActivePresentation) {
  const std::vector<uint8_t> pal = grey_palette();
  const std::vector<uint8_t> indexes(4 * 2, 5);
  host_set_dump_frames(u16(dir_ / "frames").c_str());
  fs::create_directories(dir_ / "frames");
  host_set_dump_presented(u16(dir_).c_str());
  // With 0 the presentation does not follow the game's frames, so an end of frame must write the
  // frame file but no presented one.
  present_routines.follows_core_frames = [] { return 0; };
  host_dump_frame(indexes.data(), 4, 2, pal.data());
  EXPECT_EQ(read_file_bytes(dir_ / "frames" / "frame-00001.bmp").size(), 1078u + 4 * 2);
  EXPECT_FALSE(fs::exists(dir_ / "presented-00001.bmp")) << "the presentation draws its own pictures";
  host_set_dump_presented(u16(dir_).c_str());  // a new folder starts the counts again
  host_dump_frame(indexes.data(), 4, 2, pal.data());
  // Two frames were dumped in all, but setting the presented folder again restarted the frame
  // count as well, so it stands at 1.
  EXPECT_EQ(host_dump_counts().frames, 1u);
}

TEST_F(HostDumpTest, TickDumpsOnlyForAPresentationsOwnPictures) {
  const std::vector<uint32_t> pic = picture(6, 4);
  host_set_dump_presented(u16(dir_).c_str());
  // These three are static because the captureless lambdas below read them at each call; the loop
  // changes them between presents without installing new functions.
  static int32_t reason = 1;
  static int32_t follows = 0;
  static int32_t own = 0;
  present_routines.present_reason = [] { return reason; };
  present_routines.follows_core_frames = [] { return follows; };
  present_routines.picture = [](uint8_t** pixels, int32_t* w, int32_t* h, uint8_t* palette) {
    // The caller gets a pointer to these pixels, so they have to outlive the call. The palette, by
    // contrast, is written into the caller's own buffer.
    static uint8_t eight[3 * 2] = {1, 2, 3, 4, 5, 6};
    if (!own) return 0;
    *pixels = eight;
    *w = 3;
    *h = 2;
    palette[0] = 1;
    return 1;
  };
  // Each row gives the state for one present and the size of the file it should leave. Six 24-bit
  // pixels take 18 bytes padded to 20, over four rows; three 8-bit pixels are padded to 4, over
  // two rows.
  struct Case {
    int32_t reason, follows, own;
    size_t bytes;  // of the next tick file, 0: none written
  } cases[] = {
      {1, 0, 0, 0},              // a core frame: dumped at its end of frame instead
      {2, 1, 0, 0},              // the game's frames: likewise
      {2, 0, 0, 54 + 20 * 4},    // an advance: the presented pixels, 24-bit
      {3, 0, 1, 1078 + 4 * 2},   // a relayout of a presentation with its own 8-bit picture
  };
  // Advances only when a file was written, so the test also proves that skipped presents use up no
  // number.
  uint32_t next = 1;
  for (const Case& c : cases) {
    reason = c.reason;
    follows = c.follows;
    own = c.own;
    // An empty rectangle paints nothing but still dumps; no back buffer is needed for that.
    host_present_rect(0, 0, 0, 0, pic.data(), 6, 4);
    // The first character of the name is the separator behind the folder part. Left in place, the
    // path would count as rooted and joining it would discard dir_.
    const fs::path file = dir_ / host_dump_name(u"", "tick", next).substr(1);
    if (c.bytes == 0) {
      EXPECT_FALSE(fs::exists(file)) << c.reason << " " << c.follows;
    } else {
      EXPECT_EQ(read_file_bytes(file).size(), c.bytes) << c.reason << " " << c.own;
      ++next;
    }
  }
  EXPECT_EQ(host_dump_counts().ticks, 2u);
}

// Adds an 8 x 8 back buffer that counts as on screen and an open capture file, so that presents
// and direct records both have somewhere to go.
class HostCaptureTest : public HostDumpTest {
 protected:
  void SetUp() override {
    // The base must run first, because it creates the folder the capture file is opened in.
    HostDumpTest::SetUp();
    bits_ = picture(8, 8);
    // The back buffer only points at the pixels of bits_, so bits_ must not be resized or
    // reassigned while a test is running.
    host_back_buffer = HostBackBuffer{bits_.data(), 8, 8, 1};
    host_capture_set_file(host_dump_open(u16(dir_ / "cap").c_str()));
  }
  // Ends the capture before reading, so the bytes are complete on disk. Nothing is recorded after
  // this until a file is set again.
  std::vector<uint8_t> taken() {
    host_capture_set_file(nullptr);
    return read_file_bytes(dir_ / "cap");
  }
  std::vector<uint32_t> bits_;
};

TEST_F(HostCaptureTest, RecordsKeepEveryOtherPixelOfEveryOtherRowFromTheEvenOnes) {
  // The right and bottom edges are exclusive: from 1 to 4 only column 2 is even, from 1 to 5
  // columns 2 and 4 are. Counting starts at even coordinates of the back buffer, not at the
  // rectangle's corner.
  struct Case {
    Rect r;
    std::vector<std::pair<int, int>> pixels;  // (x, y) in file order
  } cases[] = {
      {{1, 1, 4, 4}, {{2, 2}}},
      {{1, 1, 5, 5}, {{2, 2}, {4, 2}, {2, 4}, {4, 4}}},
      {{-3, 6, 2, 99}, {{0, 6}}},  // clipped to the back buffer
  };
  for (const Case& c : cases) {
    // The previous case ended its capture in taken(), so each case opens the file afresh and the
    // size check below sees a single record.
    host_capture_set_file(host_dump_open(u16(dir_ / "cap").c_str()));
    host_capture_record(1, c.r.x0, c.r.y0, c.r.x1, c.r.y1);
    const std::vector<uint8_t> b = taken();
    // A record is a 40-byte header followed by three bytes for each pixel kept.
    ASSERT_EQ(b.size(), 40 + 3 * c.pixels.size()) << c.r.x0 << "," << c.r.y0;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CAP1");
    EXPECT_EQ(load_le32(&b[4]), 1u);
    EXPECT_EQ(load_le32(&b[16]), 8u);
    EXPECT_EQ(load_le32(&b[20]), 8u);
    // The header holds the rectangle after clipping: the third case, -3, 6, 2, 99, is stored as 0,
    // 6, 2, 8.
    const Rect clipped{std::max(c.r.x0, 0), std::max(c.r.y0, 0), std::min(c.r.x1, 8), std::min(c.r.y1, 8)};
    EXPECT_EQ(load_le32(&b[24]), static_cast<uint32_t>(clipped.x0));
    EXPECT_EQ(load_le32(&b[36]), static_cast<uint32_t>(clipped.y1));
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      const uint32_t p = bits_[c.pixels[i].second * 8 + c.pixels[i].first];
      // Pixels are stored as red, green, blue, the reverse of the order in the BMP files.
      EXPECT_EQ(b[40 + 3 * i], uint8_t(p >> 16));
      EXPECT_EQ(b[40 + 3 * i + 1], uint8_t(p >> 8));
      EXPECT_EQ(b[40 + 3 * i + 2], uint8_t(p));
    }
  }
}

TEST_F(HostCaptureTest, OnlyPresentsThatReachTheWindowAreRecorded) {
  host_present_rect(0, 0, 0, 0, nullptr, 0, 0);  // empty
  host_present_rect(6, 6, 4, 9, nullptr, 0, 0);  // empty the other way
  // This one would carry the kind 2, so the final check on the kind would notice it if it were the
  // record that got through.
  host_capture_record(2, 9, 9, 12, 12);           // wholly outside
  host_present_rect(0, 0, 2, 2, nullptr, 0, 0);
  host_back_buffer.on_screen = 0;                 // no window
  host_present_rect(0, 0, 2, 2, nullptr, 0, 0);
  const std::vector<uint8_t> b = taken();
  // One record with one pixel: of the 2 x 2 rectangle only (0, 0) has both coordinates even. Even
  // a record without pixels would add its 40-byte header.
  ASSERT_EQ(b.size(), 40u + 3u);
  EXPECT_EQ(load_le32(&b[4]), 1u);
}

// With the speed log open, every present that reaches the window is timed once as a show; with it
// shut the host clock is not even read for it.
TEST_F(HostCaptureTest, PresentsThatReachTheWindowAreTimedOnlyWhileTheSpeedLogIsOpen) {
  static int32_t shows = 0;
  static int32_t log_open = 0;
  shows = 0;
  present_routines.speed_log_on = [] { return log_open; };
  present_routines.speed_log_show = [](uint64_t) { ++shows; };
  // The loop value serves both as the log's state and as the expected number of shows: none while
  // it is shut, one while it is open, since the empty present does not count.
  for (const int32_t open : {0, 1}) {
    log_open = open;
    shows = 0;
    host_present_rect(0, 0, 2, 2, nullptr, 0, 0);
    host_present_rect(0, 0, 0, 0, nullptr, 0, 0);  // empty: nothing reaches the window
    EXPECT_EQ(shows, open) << open;
  }
}

}  // namespace
