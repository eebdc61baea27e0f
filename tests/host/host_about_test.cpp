// The About box's template and its licence text: our texts first, the library licence directly
// after them with form feeds dropped and LF lines given CR LF, the note when it is missing, and
// the stop two characters before the buffer's end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host_about.h"
#include "host/host_exit.h"
#include "support/dialog_units.h"

namespace {

std::u16string assemble(const std::string& resource) {
  std::vector<char16_t> out(kHostLicenceUnits);
  const int32_t n = host_about_assemble(reinterpret_cast<const uint8_t*>(resource.data()),
                                        static_cast<uint32_t>(resource.size()), out.data());
  EXPECT_EQ(out[n], 0);
  return std::u16string(out.data(), n);
}

// Our texts alone: what comes before a one-character resource.
std::u16string own_texts() {
  const std::u16string with_one = assemble("Q");
  return with_one.substr(0, with_one.size() - 1);
}

TEST(HostAbout, ResourceFollowsOurTextsDirectly) {
  const std::u16string base = own_texts();
  ASSERT_GT(base.size(), 1000u);
  EXPECT_EQ(base.find(u"Copyright (c) 2026 the qor64 authors"), 7u);
  EXPECT_NE(base.find(u"Public domain font."), std::u16string::npos);
  EXPECT_EQ(base.substr(base.size() - 2), u"\r\n");

  // Form feeds gone, each lone LF given a CR, CR LF kept as it is, bytes above 127 kept as
  // characters of the same value.
  const std::u16string got = assemble("A\nB\r\nC\fD\n\n\xE9");
  EXPECT_EQ(got.substr(0, base.size()), base);
  EXPECT_EQ(got.substr(base.size()), u"A\r\nB\r\nCD\r\n\r\n\u00E9");
}

TEST(HostAbout, MissingOrEmptyResourceGivesTheNote) {
  std::vector<char16_t> out(kHostLicenceUnits);
  const int32_t n = host_about_assemble(nullptr, 0, out.data());
  const std::u16string text(out.data(), n);
  const std::u16string note =
      u"The text of the GNU Lesser General Public License version 2.1 is missing from this program's resources.";
  ASSERT_GE(text.size(), note.size());
  EXPECT_EQ(text.substr(text.size() - note.size()), note);
  EXPECT_EQ(assemble(""), text);
}

// A resource longer than the buffer stops two characters short of its end: 60,584 characters
// and the zero, the last unit of the buffer untouched. A lone LF at the edge gives only its CR.
TEST(HostAbout, StopsTwoCharactersBeforeTheEnd) {
  std::vector<char16_t> out(kHostLicenceUnits, u'#');
  const std::string big(70000, 'x');
  const int32_t n = host_about_assemble(reinterpret_cast<const uint8_t*>(big.data()), 70000, out.data());
  EXPECT_EQ(n, kHostLicenceUnits - 2);
  EXPECT_EQ(out[n - 1], u'x');
  EXPECT_EQ(out[n], 0);
  EXPECT_EQ(out[kHostLicenceUnits - 1], u'#');

  const int32_t own = static_cast<int32_t>(own_texts().size());
  std::string edge(static_cast<size_t>(kHostLicenceUnits - 3 - own), 'y');
  edge += "\nz";
  std::vector<char16_t> out2(kHostLicenceUnits);
  const int32_t m = host_about_assemble(reinterpret_cast<const uint8_t*>(edge.data()),
                                        static_cast<uint32_t>(edge.size()), out2.data());
  EXPECT_EQ(m, kHostLicenceUnits - 2);
  EXPECT_EQ(out2[m - 1], u'\r');
}

// The system's own copy of the LGPL 2.1 (Debian's common licences), as resource 3 carries it.
TEST(HostAbout, RealLicenceTextHasNoFormFeedsAndOnlyCrLf) {
  std::ifstream in("/usr/share/common-licenses/LGPL-2.1", std::ios::binary);
  if (!in) GTEST_SKIP() << "no /usr/share/common-licenses/LGPL-2.1 on this machine";
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::u16string got = assemble(text);
  const size_t start = own_texts().size();
  EXPECT_EQ(got.substr(start, 40), u"                  GNU LESSER GENERAL PUB");
  EXPECT_EQ(got.find(u'\f'), std::u16string::npos);
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == u'\n') {
      ASSERT_EQ(got[i - 1], u'\r') << i;
    }
  }
  EXPECT_NE(got.find(u"END OF TERMS AND CONDITIONS"), std::u16string::npos);
}

TEST(HostAbout, TemplateUnitsEqualHandBuiltReference) {
  DialogTemplate t;
  host_about_template(&t);
  DialogUnits want(0x80C808C0, 7, 0, 0, 260, 196, u"About Tam Orrin's Qorvania 64bit v1.3", 9, u"Segoe UI");
  want.control(0x50000003, 10, 10, 21, 20, 201, 0x82, u"");
  want.control(0x50000000, 42, 10, 208, 9, 0xFFFF, 0x82,
               u"qor64 \u2014 Tam Orrin's Qorvania as a native 64-bit program");
  want.control(0x50000000, 42, 21, 208, 9, 0xFFFF, 0x82,
               u"Written by the qor64 authors; it plays from your own copy of the game.");
  want.control(0x50010100, 42, 32, 208, 9, 202, 0x82, kHostAboutLink);
  want.control(0x50000000, 10, 48, 240, 9, 0xFFFF, 0x82, u"Licenses:");
  want.control(0x50A00804, 10, 59, 240, 108, 203, 0x81, u"");
  want.control(0x5001000B, 200, 174, 50, 15, 1, 0x80, u"OK");
  ASSERT_EQ(t.overflow, 0);
  EXPECT_EQ(std::vector<uint16_t>(t.units, t.units + t.count), want.units);
}

TEST(HostExitTemplate, UnitsEqualHandBuiltReference) {
  DialogTemplate t;
  host_exit_template(&t);
  DialogUnits want(0x80C808C0, 4, 0, 0, 232, 66, u"Tam Orrin's Qorvania 64bit", 9, u"Segoe UI");
  want.control(0x50000003, 10, 10, 21, 20, 211, 0x82, u"");
  want.control(0x50000000, 40, 12, 182, 20, 212, 0x82,
               u"A game is in progress. If you exit now, any unsaved progress will be lost.");
  want.control(0x5003400B, 106, 42, 60, 15, 213, 0x80, u"Exit Anyway");
  want.control(0x5001400B, 172, 42, 50, 15, 2, 0x80, u"Cancel");
  ASSERT_EQ(t.overflow, 0);
  EXPECT_EQ(std::vector<uint16_t>(t.units, t.units + t.count), want.units);
}

}  // namespace
