// Font data for the glyph rasteriser: the fingerprint's sampling, the family name of a font file
// and of a collection (DejaVu when it is installed, built fonts otherwise), and the font cache,
// which tells apart fonts of one fingerprint by their whole data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/host_font.h"
#include "support/host_double.h"
#include "support/sfnt_writer.h"
#include "support/test_files.h"

namespace {

const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::u16string family_of(const std::vector<uint8_t>& font, int32_t capacity = kHostFontFamilyUnits) {
  std::vector<char16_t> out(capacity > 0 ? capacity : 1, u'?');
  if (nw_font_family(font.data(), font.size(), out.data(), capacity) != 1) return u"<none>";
  return std::u16string(out.data());
}

TEST(HostFont, FingerprintSamplesEveryByteUpTo65536AndEvenlySpacedBytesAbove) {
  std::vector<uint8_t> small(65536, 7);
  const uint64_t base = nw_font_fingerprint(small.data(), small.size());
  small[65535] = 8;  // the last byte of a small font counts
  EXPECT_NE(nw_font_fingerprint(small.data(), small.size()), base);
  // The size takes part: equal bytes, one byte more.
  std::vector<uint8_t> zeros(10, 0), more(11, 0);
  EXPECT_NE(nw_font_fingerprint(zeros.data(), zeros.size()), nw_font_fingerprint(more.data(), more.size()));

  // 196,608 bytes: every third byte is sampled.
  std::vector<uint8_t> large(3 * 65536, 1);
  const uint64_t large_base = nw_font_fingerprint(large.data(), large.size());
  large[4] = 9;  // between samples
  EXPECT_EQ(nw_font_fingerprint(large.data(), large.size()), large_base);
  large[6] = 9;  // a sample
  EXPECT_NE(nw_font_fingerprint(large.data(), large.size()), large_base);
}

TEST(HostFont, FamilyNameOfBuiltFonts) {
  const std::u16string family = u"Qor Serif";
  struct Case {
    const char* what;
    std::vector<uint8_t> font;
    std::u16string expected;
  };
  auto named = [](std::vector<SfntWriterName> records, int32_t stated = -1) {
    return sfnt_font({{"head", std::vector<uint8_t>(54, 0)}, {"name", sfnt_name_table(records, stated)}});
  };
  const SfntWriterName mac{.platform = 1, .encoding = 0, .language = 0, .text = u"Mac"};
  const SfntWriterName style{.name_id = 2, .text = u"Bold"};
  const SfntWriterName windows{.text = family};
  std::vector<uint8_t> truncated = named({windows});
  truncated.erase(truncated.end() - 4, truncated.end());
  std::vector<uint8_t> empty_first = named({SfntWriterName{.length = 0}, windows});
  std::vector<uint8_t> name_past_end = sfnt_font({{"name", sfnt_name_table({windows}), 1 << 20}});
  std::vector<uint8_t> garbage(200);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 73 + 11);
  std::vector<uint8_t> garbage_name = sfnt_font({{"name", garbage}});
  const std::vector<Case> cases = {
      {"after a Mac record and a style record", named({mac, style, windows}), family},
      {"any encoding and language", named({SfntWriterName{.encoding = 0, .language = 0x407, .text = u"Sym"}}), u"Sym"},
      {"a second name table record after one that points outside", 
       sfnt_font({{"name", {1, 2}, 1 << 20}, {"name", sfnt_name_table({windows})}}), family},
      {"only a Mac record", named({mac}), u"<none>"},
      {"string cut by the end of the file", truncated, u"<none>"},
      {"the first family record empty: a later one is not tried", empty_first, u"<none>"},
      {"record count past the table", named({windows}, 40), family},
      {"string offset past the end", named({SfntWriterName{.text = family, .offset = 4000}}), u"<none>"},
      {"name table past the end", name_past_end, u"<none>"},
      {"no name table", sfnt_font({{"head", std::vector<uint8_t>(54, 0)}}), u"<none>"},
      {"table count past the file", sfnt_font({{"name", sfnt_name_table({windows})}}, 900), family},
      {"garbage name table", garbage_name, u"<none>"},
      {"garbage", garbage, u"<none>"},
      {"11 bytes", std::vector<uint8_t>(11, 0), u"<none>"},
      {"a collection of one", sfnt_collection({named({windows})}), family},
      {"a collection's first font counts", sfnt_collection({sfnt_named_font(u"First"), sfnt_named_font(u"Second")}),
       u"First"},
      {"a collection pointing past its end", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7F, 0, 0, 0}, u"<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(family_of(c.font), c.expected);
  }
  // The capacity counts the terminating zero.
  const std::vector<uint8_t> font = named({windows});
  EXPECT_EQ(family_of(font, 10), family);
  EXPECT_EQ(family_of(font, 9), u"<none>");
  EXPECT_EQ(family_of(font, 0), u"<none>");
}

TEST(HostFont, DejaVuSansAndACollectionWrappingIt) {
  const std::vector<uint8_t> font = read_file_bytes(kDejaVuSans);
  if (font.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed (" << kDejaVuSans << ")";
  EXPECT_EQ(family_of(font), u"DejaVu Sans");
  EXPECT_EQ(family_of(sfnt_collection({font})), u"DejaVu Sans");
  // Cut inside the name table, or before its table record, there is no family.
  for (size_t keep : {font.size() / 2, size_t{100}, size_t{12}}) {
    SCOPED_TRACE(keep);
    const std::vector<uint8_t> cut(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_EQ(family_of(cut), u"<none>");
  }
}

// The system's side of the cache: installs counted, handles told apart, some refused.
struct Installs {
  int32_t installed = 0;
  int32_t removed = 0;
  uint32_t fonts = 1;  // what an install reports it holds
  bool refuse = false;
};
Installs* g_installs = nullptr;
int g_handles[64];

HostFontInstallOps counting_ops() {
  return HostFontInstallOps{
      .install = [](const uint8_t*, uint32_t, uint32_t* fonts) -> void* {
        if (g_installs->refuse) return nullptr;
        *fonts = g_installs->fonts;
        return &g_handles[g_installs->installed++];
      },
      .remove = [](void*) { ++g_installs->removed; },
  };
}

class HostFontCache : public ::testing::Test {
 protected:
  void SetUp() override {
    g_installs = &installs_;
    host_font_cache_clear(counting_ops());  // fonts an earlier test of this process cached
    installs_ = Installs{};
  }
  void TearDown() override {
    host_font_cache_clear(counting_ops());
    g_installs = nullptr;
  }
  HostDouble host_;
  Installs installs_;
};

TEST_F(HostFontCache, FontsOfOneFingerprintGetEntriesOfTheirOwn) {
  // Two fonts of one size that differ only between the sampled bytes: one fingerprint.
  std::vector<uint8_t> first = sfnt_named_font(u"First");
  const size_t name_end = first.size();
  first.resize(4 * 65536, 0);
  std::vector<uint8_t> second = sfnt_named_font(u"Second");
  ASSERT_EQ(second.size(), name_end + 4);  // the same layout, a longer name
  second.resize(first.size(), 0);
  std::vector<uint8_t> second_same_samples = first;
  for (size_t i = 0; i < second.size(); ++i) {
    if (i % 4 != 0) second_same_samples[i] = second[i];
  }
  ASSERT_EQ(nw_font_fingerprint(first.data(), first.size()),
            nw_font_fingerprint(second_same_samples.data(), second_same_samples.size()));
  ASSERT_NE(first, second_same_samples);

  const HostFontEntry* a = host_font_cache_entry(first.data(), first.size(), counting_ops());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::u16string(a->family), u"First");
  const HostFontEntry* b = host_font_cache_entry(second_same_samples.data(), second_same_samples.size(), counting_ops());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a->font, b->font);
  EXPECT_EQ(installs_.installed, 2);
  // A copy of the first font's data is a hit, whatever buffer it comes in.
  const std::vector<uint8_t> copy = first;
  EXPECT_EQ(host_font_cache_entry(copy.data(), copy.size(), counting_ops()), a);
  EXPECT_EQ(installs_.installed, 2);
  EXPECT_EQ(host_font_cache_count(), 2);
}

TEST_F(HostFontCache, SixteenFontsAtMostAndRefusalsAreNotKept) {
  std::vector<std::vector<uint8_t>> fonts;
  for (int32_t i = 0; i < 17; ++i) fonts.push_back(sfnt_named_font(u"Font " + std::u16string(1, u'A' + i)));
  // Refused installs, fonts that hold nothing and fonts without a family are not cached.
  installs_.refuse = true;
  EXPECT_EQ(host_font_cache_entry(fonts[0].data(), fonts[0].size(), counting_ops()), nullptr);
  installs_.refuse = false;
  installs_.fonts = 0;
  EXPECT_EQ(host_font_cache_entry(fonts[0].data(), fonts[0].size(), counting_ops()), nullptr);
  installs_.fonts = 1;
  const std::vector<uint8_t> nameless = sfnt_font({{"head", std::vector<uint8_t>(54, 0)}});
  EXPECT_EQ(host_font_cache_entry(nameless.data(), nameless.size(), counting_ops()), nullptr);
  EXPECT_EQ(installs_.removed, 2);  // the empty install and the nameless one
  EXPECT_EQ(host_font_cache_count(), 0);

  std::vector<const HostFontEntry*> entries;
  for (int32_t i = 0; i < 16; ++i) {
    entries.push_back(host_font_cache_entry(fonts[i].data(), fonts[i].size(), counting_ops()));
    ASSERT_NE(entries.back(), nullptr) << i;
  }
  EXPECT_EQ(host_font_cache_entry(fonts[16].data(), fonts[16].size(), counting_ops()), nullptr);
  for (int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(host_font_cache_entry(fonts[i].data(), fonts[i].size(), counting_ops()), entries[i]) << i;
  }
  EXPECT_EQ(installs_.installed, 2 + 16);  // the two refused ones' tries, then one per font
  EXPECT_EQ(host_font_cache_entry(nullptr, 100, counting_ops()), nullptr);
}

}  // namespace
