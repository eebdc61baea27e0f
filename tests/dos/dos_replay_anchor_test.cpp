// The placement anchor of a DOS box over a core window: the window's own corner and centre, the
// shown top-level windows above it as holes (open window covers are none), the game map's client
// origin, the top-level ancestor's chain and the status-window anchor of mode 2.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/menus/dos_boxes.h"
#include "dos_replay_fixture.h"

namespace {

// Looks at the raw bytes, so padding and fields no test names count too. anchor() fills the struct
// with 0xAB first, so a true result means the call itself cleared it.
bool dos_rp_zero(const DosBoxAnchor& a) {
  const auto* p = reinterpret_cast<const uint8_t*>(&a);
  for (size_t i = 0; i < sizeof a; ++i)
    if (p[i]) return false;
  return true;
}

}  // namespace

class DosReplayAnchorTest : public DosReplayTest {
 protected:
  void SetUp() override {
    DosReplayTest::SetUp();
    e_->frame.screen_drawn = 1;  // the host frame with DOS overlays
  }
  // Poisons the result before the call, so a field left unwritten shows as 0xAB bytes instead of a
  // plausible zero. The return value goes to last_, which the next call overwrites.
  DosBoxAnchor anchor(uint16_t window, int32_t mode, int32_t* origin = nullptr) {
    DosBoxAnchor a;
    std::memset(&a, 0xAB, sizeof a);
    last_ = dos_replay_anchor(e_, window, &a, mode, 5, 6, origin);
    return a;
  }
  // Starts at -1, which is neither the 0 nor the 1 the tests expect.
  int32_t last_ = -1;
};

TEST_F(DosReplayAnchorTest, NothingUnlessTheHostFrameShowsWithOverlays) {
  const uint16_t w = window(100, 50, 200, 100);
  e_->frame.screen_drawn = 0;
  EXPECT_TRUE(dos_rp_zero(anchor(w, 0)));
  EXPECT_EQ(last_, 0);
  e_->frame.screen_drawn = 1;
  const uint16_t hidden = create("BmTest", "", kWsPopup, 0, 0, 10, 10);
  EXPECT_TRUE(dos_rp_zero(anchor(hidden, 0)));
  EXPECT_EQ(last_, 0);
  const DosBoxAnchor a = anchor(w, 0);
  EXPECT_EQ(last_, 1);
  EXPECT_EQ(a.anchor_x, 100);
  EXPECT_EQ(a.anchor_y, 50);
  EXPECT_EQ(a.left, 100);
  // Bottom is 50 + 100; the centre is 100 + 200 / 2 and 50 + 100 / 2.
  EXPECT_EQ(a.bottom, 150);
  EXPECT_EQ(a.screen_w, 640);
  EXPECT_EQ(a.screen_h, 480);
  EXPECT_EQ(a.centred, 1);
  EXPECT_EQ(a.centre_x, 200);
  EXPECT_EQ(a.centre_y, 100);
  EXPECT_EQ(a.above, 0);
  EXPECT_EQ(a.holes, 0);
  uint16_t at = w;
  DosBoxAnchor by_address{};
  EXPECT_EQ(dos_replay_anchor_at(e_, &at, &by_address, 0, 0, 0, nullptr), 1);
  // The two structs began differently, zeroed here and 0xAB there, so a byte neither call wrote
  // would break the match.
  EXPECT_EQ(std::memcmp(&by_address, &a, sizeof a), 0);
}

TEST_F(DosReplayAnchorTest, ShownWindowsAboveAreHolesTwelveAtMost) {
  const uint16_t w = window(100, 50, 200, 100);
  std::vector<uint16_t> above;
  // Each new window lands on top of the earlier ones, so the walk down meets x 120 first. Twelve
  // slots take 120 to 10; the window at 0 is left over and raises the full note once.
  for (int16_t i = 0; i < 13; ++i) above.push_back(window(static_cast<int16_t>(i * 10), 0, 20, 20));
  const DosBoxAnchor a = anchor(w, 0);
  EXPECT_EQ(last_, 1);
  EXPECT_EQ(a.holes, 12);
  EXPECT_EQ(dos_data_counter(kRpNoteHolesFull), 1u);
  EXPECT_EQ(a.hole[0][0], 120) << "topmost first";
  EXPECT_EQ(a.hole[0][2], 140);
  EXPECT_EQ(a.hole[11][0], 10);
  // An open window cover's window is no hole; a closing one or a menu cover with that key is.
  e_->covers.slots[0] = DosCover{1, 0, 0, above[12], 0, 0, 0, 10, 10};
  e_->covers.slots[1] = DosCover{1, 1, 0, above[11], 0, 0, 0, 10, 10};
  e_->covers.slots[2] = DosCover{1, 0, 1, above[10], 0, 0, 0, 10, 10};
  // Drops the note of the first pass. With the topmost window covered, exactly twelve candidates
  // remain, 110 down to 0, so the table fills without overflowing.
  dos_data_reset_counters();
  const DosBoxAnchor b = anchor(w, 0);
  EXPECT_EQ(b.holes, 12);
  EXPECT_EQ(b.hole[0][0], 110);
  EXPECT_EQ(b.hole[11][0], 0);
  EXPECT_EQ(dos_data_counter(kRpNoteHolesFull), 0u);
}

TEST_F(DosReplayAnchorTest, TheMapWindowsClientOriginByItsThreeLetterClass) {
  const uint16_t w = window(100, 50, 200, 100);
  ClassSpec lower;
  lower.name = "qor";
  ASSERT_NE(register_class(lower), 0);
  ClassSpec longer;
  longer.name = "qorx";
  ASSERT_NE(register_class(longer), 0);
  const uint16_t map = create("qor", "", kWsPopup | kWsVisible, 10, 20, 300, 200);
  const uint16_t other = create("qorx", "", kWsPopup | kWsVisible, 10, 20, 300, 200);
  // Both windows have the same place and style, so only the class name can decide. The longer name
  // shares the first three letters and must still fail.
  vm_write16(gg::g_mapWindowPort.base(), map);
  int32_t origin[3] = {7, 7, 0};
  anchor(w, 0, origin);
  EXPECT_EQ(origin[2], 0) << "mode 0 does not look";
  anchor(w, 1, origin);
  EXPECT_EQ(origin[0], 10);
  EXPECT_EQ(origin[1], 20);
  EXPECT_EQ(origin[2], 1);
  // The sevens show that a failed lookup leaves the coordinates alone; only the third element
  // tells the caller whether they were found.
  int32_t none[3] = {7, 7, 0};
  vm_write16(gg::g_mapWindowPort.base(), other);
  anchor(w, 1, none);
  EXPECT_EQ(none[2], 0);
  EXPECT_EQ(none[0], 7);
  EXPECT_EQ(last_, 1);
  anchor(w, 1, nullptr);
  EXPECT_EQ(last_, 1);
}

TEST_F(DosReplayAnchorTest, TheTopLevelAncestorAtSixteenLinksAtMost) {
  for (int32_t links : {16, 17}) {
    const uint16_t top = window(0, 0, 300, 300);
    uint16_t w = top;
    // Each window becomes the parent of the next, so the last one lies exactly that many links
    // below top.
    for (int32_t i = 0; i < links; ++i) w = create("BmTest", "", kWsChild | kWsVisible, 1, 1, 200, 200, w);
    const uint16_t over = window(400, 0, 50, 50);
    const DosBoxAnchor a = anchor(w, 0);
    EXPECT_EQ(last_, 1) << links;
    ASSERT_EQ(a.holes, links == 16 ? 1 : 2) << links << ": without an ancestor every shown window is a hole";
    EXPECT_EQ(a.hole[0][0], 400) << links;
    DestroyWindow(over);
    // Takes the chain of children along, so the next pass counts its holes without leftovers from
    // this one.
    DestroyWindow(top);
  }
}

TEST_F(DosReplayAnchorTest, ModeTwoTakesTheStatusWindowsAnchor) {
  const uint16_t w = window(100, 50, 200, 100);
  const uint16_t status = window(8, 400, 200, 80);
  vm_write16(gg::g_statusWindowPort.base(), status);
  const DosBoxAnchor a = anchor(w, 2);
  EXPECT_EQ(last_, 1);
  EXPECT_EQ(a.anchor_x, 8);
  // The anchor is the status window's lower left corner, 400 + 80 = 480, with the box marked as
  // above it instead of centred.
  EXPECT_EQ(a.anchor_y, 480);
  EXPECT_EQ(a.centred, 0);
  EXPECT_EQ(a.above, 1);
  EXPECT_EQ(a.left, 100) << "the window it stands over stays";
  EXPECT_EQ(a.centre_x, 200);
  int16_t half = 0;
  DosBoxAnchor s{};
  EXPECT_EQ(dos_box_status_anchor(e_, &s, &half), 1);
  EXPECT_EQ(half, 100);
  EXPECT_EQ(e_->boxes.status_rect[3], 480);
  // A status window 15 pixels wide gives no status anchor: the window's own stays.
  const uint16_t narrow = window(8, 400, 15, 80);
  // Mode 2 now falls back to what mode 0 gives: the window's own corner, centred.
  vm_write16(gg::g_statusWindowPort.base(), narrow);
  const DosBoxAnchor b = anchor(w, 2);
  EXPECT_EQ(b.anchor_y, 50);
  EXPECT_EQ(b.centred, 1);
  EXPECT_EQ(b.above, 0);
  EXPECT_EQ(dos_box_status_anchor(e_, &s, &half), 0);
}
