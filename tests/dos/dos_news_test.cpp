// The newspaper module over scripted game calls: which screen each start makes, the screens marked
// and given back, the front page kept and restored, the covered window, the bitmaps it refuses,
// the research nation, its reports; and the texts it takes from the game and the DOS data set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"
#include "tests/dos/dos_news_fixture.h"

namespace {

using DosNewsStates = DosNewsTest;

// Everything follows from one start call whose argument is the 16-bit word 0xFFFE, that is -2. The
// module then marks replica 119, waits for its dialog, claims that dialog's window and lets go
// when close_paper runs. Each mark has to come back as it was before the start.
TEST_F(DosNewsStates, TheCabinetMarksItsScreensClaimsItsWindowAndEndsWithTheCall) {
  replica_below(97);  // whatever lies below, -2 is the cabinet
  // Set by hand so that the end can tell marks apart: 25 was already active when the module
  // started, so clearing it at the end would take away somebody else's replica. 119 was not, and
  // goes back to 0.
  dos_set_replica_active(e(), 25, 1);  // a replica of the dialog's own before it
  call(kHookShowNewspaper, 1, kNewsAtGovt, {0xFFFE}, 1000);
  EXPECT_EQ(dos_news_state(e()), kDosNewsCabinet);
  EXPECT_EQ(st().waiting, 1);
  EXPECT_EQ(st().page.cabinet, 1);
  EXPECT_EQ(dos_news_busy(e()), 0) << "the cabinet keeps the pointer";
  EXPECT_EQ(dos_replica_active(e(), 119), 1);
  EXPECT_EQ(dos_replica_active(e(), 25), 1);
  EXPECT_EQ(dos_replica_active(e(), 101), 0);
  EXPECT_EQ(st().front_saved, 1);
  ASSERT_NE(step("news"), nullptr);
  EXPECT_EQ(step("news")->value, 119);
  EXPECT_EQ(step("news")->mark, "O5:1BA2");
  EXPECT_EQ(step("news")->id, 3);

  // A dialog of another template is not the cabinet's.
  window(kWinEvDialogCreated, 0x600, 149);
  // Dialog 149 must leave the module waiting. Had it been adopted, the real dialog 148 that
  // follows would find no open wait and its window would never be claimed.
  EXPECT_EQ(st().window, 0);
  EXPECT_EQ(dos_news_waiting(e()), 0);
  window(kWinEvDialogCreated, 0x601, 148);
  EXPECT_EQ(st().window, 0x601);
  EXPECT_EQ(st().waiting, 0);
  EXPECT_EQ(dos_news_window(e()), 0x601);
  EXPECT_EQ(dos_news_waiting(e()), 1);
  DosBitmapClaim claim{};
  void* data = nullptr;
  // The window asks for 512 by 320 and the claim answers with the DOS screen's 320 by 200 at one
  // unit. A result of 1 means claimed, 0 means not this module's bitmap, and -1, seen with the
  // refused bitmaps further down, means that nobody shall have it.
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindWindow, 0x601, 512, 320, 0, &claim, &data), 1);
  EXPECT_EQ(claim.units, 1);
  EXPECT_EQ(claim.width, 320);
  EXPECT_EQ(claim.height, 200);
  DosBitmapEntry entry{};
  // An entry is recognised by the provider data that the claim handed out, so the pointer must be
  // stored unchanged.
  entry.provider_data = data;
  EXPECT_EQ(dos_is_news_bitmap(e(), &entry), 1);
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindWindow, 0x601, 512, 320, 1, &claim, &data), 0) << "flag set";
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindWindow, 0x602, 512, 320, 0, &claim, &data), 0);

  close_paper(6000);
  EXPECT_EQ(dos_news_state(e()), kDosNewsOff);
  EXPECT_EQ(dos_replica_active(e(), 119), 0);
  EXPECT_EQ(dos_replica_active(e(), 25), 1) << "given back as it was";
  EXPECT_EQ(dos_replica_active(e(), 97), 1) << "a mark the module did not set stays";
  EXPECT_EQ(dos_return_fade_kind(e()), 0);
  ASSERT_NE(step("news_end"), nullptr);
  EXPECT_EQ(step("news_end")->mark, "O5:1BA2");
  EXPECT_EQ(step("news_end")->time, 6000u);
  EXPECT_EQ(dos_news_window(e()), 0);
  // The same handle and size that were claimed above are turned down now, because the claim
  // depends on the module's state and not on the handle alone.
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindWindow, 0x601, 512, 320, 0, &claim, &data), 0);
}

// Both cases open the same paper with the same argument; what lies below decides. Over an active
// replica the paper marks 101 and 25, saves the front page and draws into it. Over the plain map
// it marks and saves nothing and leaves the page's pixels alone.
TEST_F(DosNewsStates, ANewspaperIsDrawnIntoAnActiveReplicaAndOverThePlainMapAsOverlays) {
  struct Case {
    bool replica;
    uint8_t over_map;
    // paper_mark serves as the expected value for both replica marks and for front_saved, since
    // the page needs saving just where it is drawn into. A fade of -1 means that none was
    // requested, while 0 is a real fade kind.
    int32_t paper_mark, fade;
  };
  for (const Case& c : {Case{true, 0, 1, 0}, Case{false, 1, 0, -1}}) {
    start(0);
    if (c.replica) replica_below(97);
    // A uniform page makes any drawing show up as a difference. The fill covers the whole pitch,
    // padding included, so the comparison with the copy is well defined.
    std::memset(page()->pixels, 9, static_cast<size_t>(page()->pitch) * page()->height);
    const std::vector<uint8_t> before = pixels(page());
    open_paper(3, 0x610);
    EXPECT_EQ(dos_news_state(e()), kDosNewsPaper);
    EXPECT_EQ(st().over_map, c.over_map) << c.replica;
    EXPECT_EQ(dos_news_busy(e()), 1);
    EXPECT_EQ(dos_replica_active(e(), 101), c.paper_mark) << c.replica;
    EXPECT_EQ(dos_replica_active(e(), 25), c.paper_mark) << c.replica;
    EXPECT_EQ(st().front_saved, c.paper_mark);
    EXPECT_EQ(dos_news_waiting(e()), c.replica ? 1 : 0) << "only a window of its own waits";
    EXPECT_EQ(step("news")->mark, "O21:0000");
    EXPECT_EQ(step("news")->value, 101);
    call(kHookCopyPortToWindow, 1, kNewsAtShow, {}, 2000);
    ASSERT_NE(step("news_shown"), nullptr);
    EXPECT_EQ(step("news_shown")->value, c.over_map);
    EXPECT_EQ(pixels(page()) != before, c.replica) << "drawn into the front page over the replica only";
    close_paper();
    EXPECT_EQ(dos_return_fade_kind(e()), c.fade) << "over the map no fade is asked";
    // Checked in both cases: the replica case proves the restore, and the map case proves that
    // closing does not write a page that was never saved.
    EXPECT_EQ(pixels(page()), before) << "the page comes back";
    EXPECT_EQ(dos_replica_active(e(), 101), 0);
    EXPECT_EQ(dos_replica_active(e(), 97), c.replica ? 1 : 0);
  }
}

// A discovery is recognised by the address the dialog call comes from, and the dialog number then
// selects the variant: 147 sets variant2. Starting a newspaper while it runs must first end the
// discovery completely, or its marks on 23 and 24 would outlive it.
TEST_F(DosNewsStates, TheDiscoveryStartsOnItsDialogAndANewspaperEndsItFirst) {
  call(kHookGR_DialogOpen, 1, 0x11700656, {146}, 500);
  EXPECT_EQ(dos_news_state(e()), kDosNewsOff) << "another call site";
  call(kHookGR_DialogOpen, 1, kNewsAtDiscovery, {147}, 1000);
  EXPECT_EQ(dos_news_state(e()), kDosNewsDiscovery);
  EXPECT_EQ(st().variant2, 1);
  EXPECT_EQ(st().expected_dialog, 147);
  EXPECT_EQ(st().shown, 1);
  EXPECT_EQ(dos_news_busy(e()), 1);
  EXPECT_EQ(dos_replica_active(e(), 23), 1);
  EXPECT_EQ(dos_replica_active(e(), 24), 1);
  EXPECT_EQ(step("news")->value, 24);
  EXPECT_EQ(step("news")->mark, "R:0ADE:1584");
  // The second argument is the phase: 1 on entering the game's call, 2 on its return. A dialog can
  // be adopted only between the two, so the one created next stays unclaimed even though its
  // template is the expected 147.
  call(kHookGR_DialogOpen, 2, kNewsAtDiscovery, {}, 1000);
  EXPECT_EQ(st().waiting, 0) << "the dialog call has returned";
  window(kWinEvDialogCreated, 0x620, 147);
  EXPECT_EQ(st().window, 0) << "no longer waiting";

  news_steps().clear();
  // A return fade is left pending on purpose, so that the newspaper arrives while the discovery
  // still has one outstanding.
  dos_request_return_fade(e(), 2);
  open_paper(0, 0x630, 0x10000100, 3000);
  EXPECT_EQ(dos_news_state(e()), kDosNewsPaper);
  EXPECT_EQ(dos_replica_active(e(), 23), 0) << "the discovery's marks are undone";
  EXPECT_EQ(dos_replica_active(e(), 24), 0);
  const std::vector<std::string> names = step_names();
  // The size is asserted first because size() - 2 is unsigned and would wrap to a huge index on a
  // shorter list. The order matters too: news_end of the old screen comes before news of the new
  // one.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "news_end");
  EXPECT_EQ(names.back(), "news");
  EXPECT_EQ(step("news_end")->mark, "R:0ADE:1584");
  EXPECT_EQ(step("disc_faded"), nullptr) << "the fade was abandoned";
}

// Here the dialog is created before the opening call returns, so its window is adopted. From then
// on the destruction of exactly that handle ends the module, without a closing call; 0x641 going
// away changes nothing.
TEST_F(DosNewsStates, TheCoveredWindowEndsTheModuleWhenItGoes) {
  call(kHookGR_DialogOpen, 1, kNewsAtDiscovery, {146}, 1000);
  window(kWinEvDialogCreated, 0x640, 146);
  EXPECT_EQ(st().window, 0x640);
  window(kWinEvDestroyed, 0x641);
  EXPECT_EQ(dos_news_state(e()), kDosNewsDiscovery);
  window(kWinEvDestroyed, 0x640, 0, 4000);
  EXPECT_EQ(dos_news_state(e()), kDosNewsOff);
  EXPECT_EQ(step("news_end")->time, 4000u);
}

// The module notes bitmaps created between its start and its end, and drops a note when the bitmap
// is deleted. Of the three handles 0x700 is too early and 0x702 is deleted again, which leaves
// 0x701 as the one answered with -1, until the end clears that as well.
TEST_F(DosNewsStates, OnlyBitmapsMadeWhileItRunsAreRefused) {
  bitmap(0x700, 1);  // before the start
  open_paper(0, 0x650);
  bitmap(0x701, 1);
  bitmap(0x702, 1);
  bitmap(0x702, 3);
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindBitmap, 0x700, 64, 64, 0, &claim, &data), 0);
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindBitmap, 0x701, 64, 64, 0, &claim, &data), -1);
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindBitmap, 0x702, 64, 64, 0, &claim, &data), 0) << "deleted again";
  close_paper();
  EXPECT_EQ(dos_news_provider(e(), kDosBitmapKindBitmap, 0x701, 64, 64, 0, &claim, &data), 0) << "ended";
}

// Entering CompleteResearch stores its argument, nation 1, and the return puts -1 back. The DOS
// sentence needs both a stored nation and the research call site; if either is lacking, the body
// is the game's message as it stands.
TEST_F(DosNewsStates, TheResearchNationLastsUntilCompleteResearchReturns) {
  discovery_pieces();
  message("Roman know the art of Masonry.");
  call(kHookCompleteResearch, 1, 0x10000200, {1});
  call(kHookShowNewspaper, 1, kNewsAtResearch, {0});
  EXPECT_STREQ(st().page.body, "Roman sages find\nthe secret of Masonry!");
  close_paper();
  call(kHookShowNewspaper, 1, kNewsAtResearch, {0});
  EXPECT_STREQ(st().page.body, "Roman sages find\nthe secret of Masonry!") << "kept across newspapers";
  close_paper();
  call(kHookShowNewspaper, 1, 0x10000100, {0});
  EXPECT_STREQ(st().page.body, "Roman know the art of Masonry.") << "another caller: the game's text";
  close_paper();
  // Without this reset a later paper from the same call site would still be reworded for the old
  // nation.
  call(kHookCompleteResearch, 2, 0x10000200);
  EXPECT_EQ(e()->news.research_nation, -1);
  call(kHookShowNewspaper, 1, kNewsAtResearch, {0});
  EXPECT_STREQ(st().page.body, "Roman know the art of Masonry.");
}

// ---- the texts

using DosNewsTexts = DosNewsTest;

// The size counts the terminating zero, and a character that converts to several letters is
// written whole or not at all. For "x\xC6y", x, AE and the zero need 4 bytes: size 4 gives "xAE",
// while size 3 stops at "x" instead of leaving half a pair.
TEST_F(DosNewsTexts, ConversionBreaksOnceForCrLfAndCutsAtAWholePiece) {
  struct Case {
    const char* text;
    int32_t size;
    const char* out;
  };
  const Case cases[] = {
      {"a\r\nb", 16, "a\nb"},     {"a\rb\nc", 16, "a\nb\nc"},     {"\r\n\r\n", 16, "\n\n"},
      {"x\xC6y", 16, "xAEy"},     {"x\xC6y", 3, "x"},            {"x\xC6y", 4, "xAE"},
      {"\x01z", 8, "?z"},         {"", 8, ""},
  };
  for (const Case& c : cases) {
    char out[16];
    // Filled with a visible letter so that a missing terminator makes the comparison fail, where a
    // zeroed buffer would hide it.
    std::memset(out, 'Q', sizeof out);
    dos_news_convert(c.text, static_cast<int32_t>(std::strlen(c.text)), out, c.size);
    EXPECT_STREQ(out, c.out) << c.text << " " << c.size;
  }
}

// The slot is chosen by the call site, not by the text. A draw from an address that is not listed,
// such as the one with "elsewhere", must not overwrite a slot filled before it.
TEST_F(DosNewsTexts, TheGamesTextsFillTheirSlotsAtTheirSites) {
  open_paper(0, 0x660);
  draw_text(kHookDrawCenteredScreenText, kNewsAtTitle, "THE TIMES");
  draw_text(kHookDrawScreenText, kNewsAtCorner, "10c");
  draw_text(kHookDrawScreenText, 0x11380566, "elsewhere");
  draw_text(kHookDrawCenteredScreenText, kNewsAtTop, "Line one\r\nand two");
  draw_text(kHookDrawCenteredScreenText, kNewsAtCabinet, "CABINET");
  EXPECT_STREQ(st().page.title, "THE TIMES");
  EXPECT_STREQ(st().page.corner, "10c");
  EXPECT_STREQ(st().page.right_line, "");
  EXPECT_STREQ(st().page.top_line, "Line one\nand two");
  EXPECT_STREQ(st().cabinet_title, "CABINET");
  EXPECT_STREQ(st().page.left_ornament, kDosNewsOrnaments[0]);
  EXPECT_STREQ(st().page.right_ornament, kDosNewsOrnaments[1]);
  // The two words are the low and high half of the text's address, so {0, 0} is null. It empties
  // the title rather than leaving "THE TIMES" in place.
  call(kHookDrawCenteredScreenText, 1, kNewsAtTitle, {0, 0});
  EXPECT_STREQ(st().page.title, "") << "a null pointer";
}

// Loading a KNG entry takes over the top line, and the game's own draw at kNewsAtTop is then
// ignored. NEWSBREAK shows that an empty DOS text still counts as found: the line stays empty. A
// wrong tag or a missing key leaves the game's line in use.
TEST_F(DosNewsTexts, KingTxtGivesTheTopLineAndSuppressesTheGames) {
  // Four characters and the terminator. The accented last letter must come out as a plain e,
  // giving "Qore" in the finished line.
  vm_write_bytes(gg::g_textSubstParams.base(), "Qor\xE9", 5);
  struct Case {
    const char* tag;
    const char* key;
    const char* top;
    uint8_t suppressed;
  };
  const Case cases[] = {
      {"KNG", "NEWSTOP", "The Qore Herald", 1},
      {"KNG", "NEWSBREAK", "", 1},
      {"ERR", "NEWSTOP", "The game's", 0},
      {"KNG", "MISSING", "The game's", 0},
  };
  for (const Case& c : cases) {
    start(0);
    texts_used_ = 0;
    open_paper(0, 0x670);
    const uint32_t tag = text(c.tag), key = text(c.key);
    call(kHookLoadTextResource, 1, kNewsAtKing, {lo(tag), hi(tag), lo(key), hi(key)});
    EXPECT_EQ(st().dos_top_line, c.suppressed) << c.tag << " " << c.key;
    draw_text(kHookDrawCenteredScreenText, kNewsAtTop, "The game's");
    EXPECT_STREQ(st().page.top_line, c.top) << c.tag << " " << c.key;
  }
}

// The message is taken apart and rebuilt: "know" leads to "sages", "find" to "scholars". MASONRY
// is found regardless of case and printed in the listed spelling. A different verb, an empty name,
// a missing full stop or a nation whose adjective does not open the message gives no sentence.
TEST_F(DosNewsTexts, TheDiscoverySentenceNeedsTheGamesShape) {
  discovery_pieces();
  struct Case {
    int32_t nation;
    const char* message;
    const char* sentence;  // null: none
  };
  const Case cases[] = {
      {1, "Roman know the art of Masonry.", "Roman sages find\nthe secret of Masonry!"},
      {1, "Roman find the art of Writing.", "Roman scholars find\nthe secret of Writing!"},
      {1, "Roman know the art of MASONRY.", "Roman sages find\nthe secret of Masonry!"},
      {1, "Roman learn the art of Masonry.", nullptr},
      {1, "Roman know the art of .", nullptr},
      {1, "Roman know the art of Masonry", nullptr},
      {8, "Roman know the art of Masonry.", nullptr},
      {2, "Roman know the art of Masonry.", nullptr},
  };
  for (const Case& c : cases) {
    message(c.message);
    // The preset text shows that a refusal returns 0 without touching the buffer, so a caller can
    // keep what it had there.
    char out[kDosNewsBody] = "unchanged";
    const int32_t made = dos_news_discovery_text(e(), c.nation, out, sizeof out);
    EXPECT_EQ(made, c.sentence != nullptr ? 1 : 0) << c.message << " " << c.nation;
    EXPECT_STREQ(out, c.sentence != nullptr ? c.sentence : "unchanged") << c.message;
  }
  // A short destination takes what fits.
  message("Roman know the art of Masonry.");
  // "Roman sages" is 11 characters, which with the terminator fills the 12 bytes exactly. A cut
  // sentence still counts as made and returns 1.
  char small[12];
  ASSERT_EQ(dos_news_discovery_text(e(), 1, small, sizeof small), 1);
  EXPECT_STREQ(small, "Roman sages");
}

// A message has to read adjective, piece 0 or 1, piece 2, name, piece 3, with nothing missing. In
// "X A C nameD" the adjective X is followed by " A ", so the variant is 0, then "C " and D enclose
// "name". An empty adjective or an empty name is refused too.
TEST(DosNewsMatch, PiecesNamesAndVariants) {
  const char* const pieces[4] = {" A ", " B ", "C ", "D"};
  struct Case {
    const char* message;
    const char* adjective;
    int32_t ok, variant;
    const char* name;
  };
  const Case cases[] = {
      {"X A C nameD", "X", 1, 0, "name"}, {"X B C nD", "X", 1, 1, "n"},  {"X Z C nameD", "X", 0, 0, ""},
      {"X A C D", "X", 0, 0, ""},         {"X A C nameD", "", 0, 0, ""}, {"Y A C nameD", "X", 0, 0, ""},
      {"X A nameD", "X", 0, 0, ""},       {"X A C name", "X", 0, 0, ""},
  };
  for (const Case& c : cases) {
    char name[96] = "";
    int32_t variant = -1;
    EXPECT_EQ(dos_news_match_discovery(c.message, static_cast<int32_t>(std::strlen(c.message)), c.adjective, pieces,
                                       name, sizeof name, &variant),
              c.ok)
        << c.message;
    if (c.ok) {
      EXPECT_EQ(variant, c.variant) << c.message;
      EXPECT_STREQ(name, c.name) << c.message;
    }
  }
  // The message is the one that matched as the first case; the empty piece 2 alone makes it fail,
  // since an absent text would otherwise match anywhere.
  const char* const no_c[4] = {" A ", " B ", "", "D"};
  char name[96];
  int32_t variant = 0;
  EXPECT_EQ(dos_news_match_discovery("X A C nameD", 11, "X", no_c, name, sizeof name, &variant), 0);
}

}  // namespace
