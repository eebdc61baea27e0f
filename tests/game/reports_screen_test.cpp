// The report screen's frame on w16 with the synthetic edition's template 148: the header's lines by
// government and its colours, the closing wait, the advisor portrait's palette, the percentages, and
// a screen that cannot open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports_fixture.h"
#include "support/edition_writer.h"
#include "support/ne_current_module.h"

namespace {

// Drives the report screen's opening, closing, portrait and percentage routines through call_ and
// compares what they leave behind: recorded text lines, entries with their return addresses,
// pixels and game globals. The tests that open a screen with a header also close it, because the
// close makes the final wait and ends the dialog. Where calls are counted through entries(),
// entries_ is emptied just before the call under test, so that the opening's own calls stay out of
// the count.
class ReportScreenTest : public ReportsTest {
 protected:
  FarPtr title() { return put_text(0xD000, "Head"); }
};

TEST_F(ReportScreenTest, TheSecondHeaderLineFollowsTheGovernmentClass) {
  struct Case {
    int16_t government;
    std::string start;  // what the line begins with
  };
  // Governments 0 to 5 share their text in pairs. Value 6 selects none, so whatever the message
  // buffer already held stays at the head of the line.
  const Case cases[] = {{0, "[0132]"}, {1, "[0132]"}, {2, "[0139]"}, {3, "[0139]"},
                        {4, "[0141]"}, {5, "[0141]"}, {6, "kept"}};
  for (const Case& c : cases) {
    set_word(gg::g_government, kHuman, c.government);
    // Five bytes, the terminator included. It is written anew for each government, since an
    // earlier header may have changed the buffer; for 6 the line must begin "kept[014A]".
    vm_write_bytes(gg_addr(gg::g_messageText), "kept", 5);
    lines_of(OpenReportScreenWithHeader, VM_FN(OpenReportScreenWithHeader), Dword{title()}, w(1));
    call_(CloseReportScreen, VM_FN(CloseReportScreen));
    ASSERT_EQ(lines_.size(), 3u) << c.government;
    EXPECT_EQ(lines_[0], (Line{"Head", 160, 2, 15}));
    EXPECT_EQ(lines_[1], (Line{c.start + "[014A]" + GameRules::kPluralNames[kHuman], 160, 10, 15})) << c.government;
    // rfind from position 0 can match only at the very start, so this checks a prefix and leaves
    // the rest of the line open.
    EXPECT_EQ(lines_[2].text.rfind(std::string(GameRules::kLeaderTitles[c.government]) + "A" +
                                       GameRules::kLeaderNames[kHuman] + "ta",
                                   0),
              0u)
        << lines_[2].text;
    EXPECT_EQ(lines_[2].y, 18);
  }
}

TEST_F(ReportScreenTest, MonochromeHeadersAreColourZeroButTheDialogTakesTheAskedColour) {
  for (const uint16_t mono : {0, 1}) {
    gg_set_word(gg::g_monochromeMode, mono);
    call_(OpenReportScreenWithHeader, VM_FN(OpenReportScreenWithHeader), Dword{title()}, w(9));
    const uint16_t dialog = window_of(gg_read32(gg::g_reportWindow));
    // Dialog and port are read at the same point, well below the header lines. With colour 9
    // asked, the dialog shows entry 9 in both modes, while the port, 512 bytes to a row, shows
    // entry 0 once monochrome is set.
    EXPECT_EQ(screen_at(dialog, 500, 300), GameRules::kEgaToSystemColor[9]) << mono;
    EXPECT_EQ(port_pixels()[300 * 512 + 500], GameRules::kEgaToSystemColor[mono != 0 ? 0 : 9]) << mono;
    call_(CloseReportScreen, VM_FN(CloseReportScreen));
  }
}

// The close's page copy and its wait return to their own sites: the looks that redraw reports tell
// the page's show and the player's wait apart by them.
TEST_F(ReportScreenTest, TheClosesCopyAndWaitReturnToTheirOwnSites) {
  call_(OpenReportScreenWithHeader, VM_FN(OpenReportScreenWithHeader), Dword{title()}, w(1));
  entries_.clear();
  call_(CloseReportScreen, VM_FN(CloseReportScreen));
  const std::vector<Entry> copies = entries(VM_FROM(CopyPortToWindow)), waits = entries(VM_FROM(WaitForKeyOrClick));
  ASSERT_EQ(copies.size(), 1u);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(copies[0].ret, 0x101803BEu);
  EXPECT_EQ(waits[0].ret, 0x101803C6u);
}

TEST_F(ReportScreenTest, AppendPercentKeepsItsProductsWithinSixteenBits) {
  struct Case {
    int16_t part, whole;
    std::string text;
  };
  // Results are cut, not rounded: 299 * 100 / 300 gives 99. 1000 * 100 would not fit in sixteen
  // bits, but 1000 * 10 / (3000 / 10) does and gives 33. The same form accounts for 300 of 39: 39
  // / 10 is cut to 3, and 3000 / 3 gives 1000 where the exact ratio is 769.
  for (const Case& c : {Case{5, 20, "25"}, {450, 900, "50"}, {0, 1, "0"}, {-3, 4, "-75"}, {299, 300, "99"},
                        {300, 1000, "30"}, {300, 39, "1000"}, {1000, 3000, "33"}}) {
    vm_write_bytes(gg_addr(gg::g_messageText), "%", 2);
    call_(AppendPercent, VM_FN(AppendPercent), w(c.part), w(c.whole));
    EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "%" + c.text) << c.part << " of " << c.whole;
  }
}

TEST_F(ReportScreenTest, ClosingTakesOneKeyOrClickAndForgetsTheButton) {
  for (const Answer& a : {click(100, 100), key('q')}) {
    pages_.clear();
    script_ = {a};
    call_(OpenReportScreenWithHeader, VM_FN(OpenReportScreenWithHeader), Dword{title()}, w(1));
    // Set after the opening, so the 0 read below can only come from the close.
    gg_set_word(gg::g_mouseButtonDown, 1);
    call_(CloseReportScreen, VM_FN(CloseReportScreen));
    EXPECT_EQ(pages_.size(), 1u);
    EXPECT_TRUE(script_.empty());
    EXPECT_EQ(gg_word(gg::g_mouseButtonDown), 0) << "the closing click does not act again";
    EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u) << "the dialog is closed";
    const std::vector<std::string> trace = call_.trace();
    // A name absent from the trace yields trace.size(), so the first comparison proves that the
    // wait is there before the second compares positions.
    const auto at = [&](const std::string& s) { return std::find(trace.begin(), trace.end(), s) - trace.begin(); };
    EXPECT_LT(at("WaitForKeyOrClick<"), static_cast<ptrdiff_t>(trace.size()));
    EXPECT_LT(at("WaitForKeyOrClick<"), at("GR_DialogClose>"));
  }
}

TEST_F(ReportScreenTest, ThePortraitPutsTheAdvisorColoursIntoThePaletteFromItsWatchedCall) {
  call_(OpenReportScreenWithHeader, VM_FN(OpenReportScreenWithHeader), Dword{title()}, w(1));
  entries_.clear();
  call_(DrawAdvisorPortrait, VM_FN(DrawAdvisorPortrait), Dword{gg_addr(gg::g_reportPort)}, w(2), w(100), w(50));
  const std::vector<Entry> animate = entries(VM_FROM(AnimatePaletteFromGrPort));
  ASSERT_EQ(animate.size(), 1u);
  EXPECT_EQ(animate[0].ret, 0x10182519u);
  // Words 4 and 5 are the first entry and the count: 72 and 80 cover entries 72 to 151, the range
  // the loop below compares.
  EXPECT_EQ(animate[0].words[4], 72);
  EXPECT_EQ(animate[0].words[5], 80);
  const auto table = static_cast<uint16_t>(call_(GetPortColorTable, VM_FN(GetPortColorTable), Dword{gg_addr(gg::g_reportPort)}));
  const FarPtr port_colours = GlobalLock(table), advisor_colours = GlobalLock(gg_read16(gg::g_hAdvisorColorTable));
  for (uint32_t i = 72; i < 152; ++i)
    EXPECT_EQ(vm_read32(vm_far_add(port_colours, 4 * i)), vm_read32(vm_far_add(advisor_colours, 4 * i))) << i;
  GlobalUnlock(table);
  GlobalUnlock(gg_read16(gg::g_hAdvisorColorTable));
  const std::vector<uint8_t> pixels = port_pixels();
  // The point (110, 60) lies ten pixels inside the corner (100, 50) given to the portrait, and the
  // screen was opened with background colour 1.
  EXPECT_NE(pixels[60 * 512 + 110], GameRules::kEgaToSystemColor[1]) << "the portrait covers the background";
  call_(CloseReportScreen, VM_FN(CloseReportScreen));
}

TEST_F(ReportScreenTest, AReportWhoseScreenCannotOpenDrawsAndClosesNothing) {
  // The current module becomes one that is given nothing but a name, so the reports find nothing
  // in it to open their screen with.
  NeWriter none;
  none.module_name = "QOR";
  make_current_module(none);
  // Written once, before the loop: the first report has to clear this value, and the later ones
  // have to leave the window at 0.
  gg_write32(gg::g_reportWindow, 0, 0x12345678);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it the
  // five would have different types and the list could not be deduced.
  for (auto* run : {+[](GameCall& c) { c(ShowScienceReport, VM_FN(ShowScienceReport), Word{1}); },
                    +[](GameCall& c) { c(ShowMilitaryReport, VM_FN(ShowMilitaryReport), Word{1}); },
                    +[](GameCall& c) { c(ShowWorldMap, VM_FN(ShowWorldMap), Word{1}); },
                    +[](GameCall& c) { c(ShowWondersOfTheWorld, VM_FN(ShowWondersOfTheWorld)); },
                    +[](GameCall& c) { c(ShowQorDossier, VM_FN(ShowQorDossier), Word{2}); }}) {
    entries_.clear();
    run(call_);
    EXPECT_EQ(gg_read32(gg::g_reportWindow), 0u);
    for (const uint32_t f : {VM_FROM(GR_PortOpen), VM_FROM(GR_PortClose), VM_FROM(GR_DialogClose),
                             VM_FROM(WaitForKeyOrClick), VM_FROM(DrawScreenText), VM_FROM(DrawCenteredShadowedScreenText)})
      EXPECT_TRUE(entries(f).empty()) << std::hex << f;
    EXPECT_EQ(gg_read16(gg::g_tileScaleNum), 1);
    EXPECT_EQ(gg_read16(gg::g_tileScaleDen), 1);
  }
  EXPECT_EQ(gg_word(gg::g_mapDrawMode), 0);
  EXPECT_EQ(gg_word(gg::g_autoFlushToWindow), 1);
  EXPECT_EQ(gg_word(gg::g_mapRedrawIdle), 1);
}

}  // namespace
