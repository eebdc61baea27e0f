// FONTS.QR, line texts and keyed texts: layouts refused, widths and glyph rows, lines with either
// line end, and topics found through the checksum index, by scanning, or not at all.
#include <gtest/gtest.h>

#include <string>

#include "formats/dos/dosfmt_reason.h"
#include "formats/dos/dosfmt_text.h"
#include "host/host_bytes.h"
#include "support/dos_edition.h"

namespace {

int32_t parse_fonts(const Bytes& file, FontSet* out) {
  return dos_fonts_parse(file.data(), static_cast<uint32_t>(file.size()), out);
}

TEST(DosFonts, LayoutsAreRefused) {
  FontSpec ok;
  FontSet set;
  ASSERT_EQ(parse_fonts(dos_fonts_build({ok}), &set), 0);
  EXPECT_EQ(set.count, 1);
  EXPECT_EQ(parse_fonts(Bytes{1}, &set), 1);
  EXPECT_EQ(set.count, 0);
  struct Case {
    const char* what;
    Bytes file;
  };
  FontSpec three = ok;
  three.bytes_per_row = 3;
  FontSpec reversed = ok;
  reversed.first = 'z', reversed.last = 'a';
  Bytes short_bitmap = dos_fonts_build({ok});
  short_bitmap.pop_back();
  Bytes low_offset = dos_fonts_build({ok});
  store_le16(low_offset.data() + 2, 7);
  Bytes far_offset = dos_fonts_build({ok});
  store_le16(far_offset.data() + 2, static_cast<uint16_t>(far_offset.size() + 1));
  Bytes no_widths = dos_fonts_build({ok});  // the width table would start before the file
  store_le16(no_widths.data() + 2, 8 + 95);
  Bytes no_offsets = {2, 0, 4, 0};
  Bytes count_zero = {0, 0};
  std::vector<FontSpec> many(65, ok);
  const Case cases[] = {{"3 bytes a row", dos_fonts_build({three})}, {"65 fonts", dos_fonts_build(many)},
                        {"no fonts", count_zero},                   {"offsets cut", no_offsets},
                        {"last below first", dos_fonts_build({reversed})}, {"bitmap cut", short_bitmap},
                        {"offset 7", low_offset},                   {"offset past the end", far_offset},
                        {"width table cut", no_widths}};
  for (const Case& c : cases) {
    EXPECT_EQ(parse_fonts(c.file, &set), 7) << c.what;
    EXPECT_EQ(set.count, 0);
  }
  std::vector<FontSpec> sixty_four(64, ok);
  EXPECT_EQ(parse_fonts(dos_fonts_build(sixty_four), &set), 0);
}

TEST(DosFonts, WidthsHeightsAndGlyphRows) {
  FontSpec proportional;
  proportional.first = 'A';
  proportional.last = 'C';
  proportional.widths = {5, 0, 9};
  proportional.spacing = 0xFF;  // narrows every character by one
  proportional.rows_a = 2;
  proportional.rows_b = 1;
  proportional.bitmap = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33};
  FontSpec fixed;
  fixed.first = 'A';
  fixed.last = 'B';
  fixed.bytes_per_row = 2;
  fixed.fixed_width = 12;
  fixed.spacing = 2;
  fixed.rows_a = 1;
  fixed.rows_b = 0;
  fixed.bitmap = {0xAB, 0xCD, 0xEF, 0x01};
  const Bytes file = dos_fonts_build({proportional, fixed});
  FontSet set;
  ASSERT_EQ(parse_fonts(file, &set), 0);
  EXPECT_EQ(dos_font_char_width(&set, 1, 'A'), 4);
  EXPECT_EQ(dos_font_char_width(&set, 1, 'B'), -1);
  EXPECT_EQ(dos_font_char_width(&set, 1, 'D'), 0);
  EXPECT_EQ(dos_font_char_width(&set, 2, 'B'), 14);
  EXPECT_EQ(dos_font_char_width(&set, 2, 200), 0);
  EXPECT_EQ(dos_font_char_width(&set, 3, 'A'), 0);
  EXPECT_EQ(dos_data_fontset_height(&set, 1), 3);
  EXPECT_EQ(dos_data_fontset_height(&set, 0), 0);
  // A one-byte font: the glyph's byte high, the next character's byte low, 0 past the data.
  EXPECT_EQ(dos_font_glyph_row(&set, 1, 'A', 1), 0x2122);
  EXPECT_EQ(dos_font_glyph_row(&set, 1, 'C', 0), 0x1321);
  EXPECT_EQ(dos_font_glyph_row(&set, 1, 'A', 3), 0);
  EXPECT_EQ(dos_font_glyph_row(&set, 1, '@', 0), 0);
  EXPECT_EQ(dos_font_glyph_row(&set, 2, 'B', 0), 0xEF01);
  FontSet cut = set;
  cut.size = static_cast<uint32_t>(file.size() - 1);
  EXPECT_EQ(dos_font_glyph_row(&cut, 2, 'B', 0), 0xEF00);
  EXPECT_EQ(dos_font_get(&set, 2)->data_offset + 4, file.size());
}

std::vector<std::string> lines_of(const Bytes& text) {
  DosLineText lt;
  EXPECT_EQ(dos_line_text_parse(text.data(), static_cast<uint32_t>(text.size()), &lt), 0);
  std::vector<std::string> out;
  for (uint32_t i = 0; i < lt.line_count; ++i) {
    out.emplace_back(reinterpret_cast<const char*>(lt.data + lt.lines[i].offset), lt.lines[i].length);
  }
  dos_line_text_free(&lt);
  return out;
}

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(DosLineTexts, EitherLineEndGivesTheSameLines) {
  // The blank run after a line is skipped, so the second line loses its indent.
  const std::vector<std::string> expected = {"First line", "Second, indented", "Third"};
  EXPECT_EQ(lines_of(dos_lines_build({"First line", "  Second, indented", "Third"}, false)), expected);
  EXPECT_EQ(lines_of(dos_lines_build({"First line", "  Second, indented", "Third"}, true)), expected);
  // Blank lines and leading blanks after a line vanish; SUB ends the text, so does the end.
  EXPECT_EQ(lines_of(bytes_of("a\r\n\r\n\t  b\n\x1A" "c\n")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(lines_of(bytes_of("a\nb")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(lines_of(bytes_of("a\x1A" "b")), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(lines_of(bytes_of("\r\nhidden")).empty());
  EXPECT_TRUE(lines_of(Bytes{}).empty());
  DosLineText lt;
  const Bytes longest = bytes_of(std::string(255, 'x') + "\n");
  EXPECT_EQ(dos_line_text_parse(longest.data(), static_cast<uint32_t>(longest.size()), &lt), 0);
  dos_line_text_free(&lt);
  const Bytes too_long = bytes_of(std::string(256, 'x') + "\n");
  EXPECT_EQ(dos_line_text_parse(too_long.data(), static_cast<uint32_t>(too_long.size()), &lt), 8);
  EXPECT_EQ(lt.lines, nullptr);
}

class DosKeyed : public ::testing::Test {
 protected:
  void TearDown() override { dos_keyed_text_free(&text); }
  int32_t parse(const Bytes& b) {
    file = b;
    dos_keyed_text_free(&text);
    return dos_keyed_text_parse(file.data(), static_cast<uint32_t>(file.size()), &text);
  }
  std::string body(const char* key, int32_t* lines = nullptr) {
    const uint8_t* p = nullptr;
    uint32_t size = 0;
    const int32_t n = dos_keyed_text_topic(&text, key, &p, &size);
    if (lines) *lines = n;
    return p ? std::string(reinterpret_cast<const char*>(p), size) : "<none>";
  }
  const DosTopic& topic(const char* key) {
    for (uint32_t i = 0; i < text.topic_count; ++i) {
      if (std::string(reinterpret_cast<const char*>(file.data() + text.topics[i].key_offset), text.topics[i].key_length) == key) {
        return text.topics[i];
      }
    }
    ADD_FAILURE() << key;
    return text.topics[0];
  }
  Bytes file;
  DosKeyedText text{};
};

const std::vector<TopicSpec> kTopics = {
    {"*CITY", {"A city grows.", "It needs food."}},
    {"*UNIT", {"Units move."}},
    {"*MAP", {"The map."}},
};

TEST_F(DosKeyed, TopicsThroughTheIndex) {
  ASSERT_EQ(parse(dos_keyed_build(kTopics)), 0);
  EXPECT_EQ(text.topic_count, 4u);  // the closing key line is a topic without a body
  int32_t lines = 0;
  EXPECT_EQ(body("*CITY", &lines), "A city grows. It needs food. ");
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(body("*UNIT"), "Units move. ");
  EXPECT_EQ(body("*END", &lines), "<none>");
  EXPECT_EQ(lines, -1);
  EXPECT_EQ(body("*NONE", &lines), "<none>");
  EXPECT_EQ(lines, -1);
  const DosTopic& city = topic("*CITY");
  EXPECT_EQ(city.mode, 1u);
  EXPECT_EQ(city.located_by, city.key_offset);
  EXPECT_EQ(city.probes, 1u);
  EXPECT_EQ(city.body_lines, 2);
  // The same text with LF only reads the same.
  KeyedOptions lf;
  lf.crlf = false;
  ASSERT_EQ(parse(dos_keyed_build(kTopics, lf)), 0);
  EXPECT_EQ(body("*CITY"), "A city grows. It needs food. ");
}

TEST_F(DosKeyed, EmptySlotsAndSlotsPastTheEndLeadToScanning) {
  const uint8_t s = dos_key_checksum("*UNIT");
  const uint32_t slot = s + s / 32;
  const uint8_t t = static_cast<uint8_t>(s + 1);
  const uint32_t next_slot = t + t / 32;
  const uint16_t unit_offset = load_le16(dos_keyed_build(kTopics).data() + 2 * slot);
  // An empty slot stops the probing even when the next slot would have held the key.
  for (uint16_t empty : {uint16_t{0x3030}, uint16_t{511}, uint16_t{0}}) {
    KeyedOptions options;
    options.slots[slot] = empty;
    options.slots[next_slot] = unit_offset;
    ASSERT_EQ(parse(dos_keyed_build(kTopics, options)), 0) << empty;
    EXPECT_EQ(body("*UNIT"), "Units move. ") << empty;
    EXPECT_EQ(topic("*UNIT").mode, 2u) << empty;
    EXPECT_EQ(topic("*UNIT").probes, 0u) << empty;
    EXPECT_EQ(topic("*UNIT").located_by, topic("*UNIT").key_offset);
    EXPECT_EQ(body("*CITY"), "A city grows. It needs food. ");
  }
  // A slot at or past the end reads as an empty line and probing goes on to the next slot.
  for (uint16_t past : {static_cast<uint16_t>(dos_keyed_build(kTopics).size()), uint16_t{0xFFF0}}) {
    KeyedOptions options;
    options.slots[slot] = past;
    options.slots[next_slot] = unit_offset;
    ASSERT_EQ(parse(dos_keyed_build(kTopics, options)), 0);
    EXPECT_EQ(topic("*UNIT").mode, 1u) << past;
    EXPECT_EQ(topic("*UNIT").probes, 2u) << past;
    EXPECT_EQ(body("*UNIT"), "Units move. ");
  }
  KeyedOptions options;
  // Nothing indexed at all: every topic by scanning.
  options = KeyedOptions{};
  options.unindexed = true;
  ASSERT_EQ(parse(dos_keyed_build(kTopics, options)), 0);
  EXPECT_EQ(topic("*MAP").mode, 2u);
  EXPECT_EQ(body("*MAP"), "The map. ");
}

TEST_F(DosKeyed, EqualKeysAnswerWithTheFirst) {
  std::vector<TopicSpec> twice = kTopics;
  twice.push_back({"*CITY", {"Second city text."}});
  ASSERT_EQ(parse(dos_keyed_build(twice)), 0);
  EXPECT_EQ(body("*CITY"), "A city grows. It needs food. ");
}

TEST_F(DosKeyed, KeyLinesAtTheStartOfABodyArePassedOver) {
  ASSERT_EQ(parse(dos_keyed_build({{"*A", {}}, {"*B", {"Shared."}}})), 0);
  EXPECT_EQ(body("*A"), "Shared. ");
  EXPECT_EQ(body("*B"), "Shared. ");
}

TEST_F(DosKeyed, RecordsThatFailTheWholeFile) {
  KeyedOptions options;
  options.closing = "The end, but no key line";
  EXPECT_EQ(parse(dos_keyed_build(kTopics, options)), 8);
  EXPECT_EQ(text.topics, nullptr);
  EXPECT_EQ(parse(Bytes(525, ' ')), 8);
  options = KeyedOptions{};
  options.preamble = "";  // the text begins with an empty line
  EXPECT_EQ(parse(dos_keyed_build(kTopics, options)), 8);
  options.crlf = false;
  EXPECT_EQ(parse(dos_keyed_build(kTopics, options)), 8);
  std::vector<TopicSpec> long_line = {{"*LONG", {std::string(256, 'y')}}};
  EXPECT_EQ(parse(dos_keyed_build(long_line)), 8);
  // A SUB at 512 ends the text before it starts: no topics, no error.
  Bytes sub(600, 0x1A);
  EXPECT_EQ(parse(sub), 0);
  EXPECT_EQ(text.topic_count, 0u);
  // Key lines starting at or before 525 lie where the index may be probed: not topics.
  options = KeyedOptions{};
  options.preamble = "*SHORT";  // 512-519, and "*CITY" starts at 520
  ASSERT_EQ(parse(dos_keyed_build(kTopics, options)), 0);
  EXPECT_EQ(text.topic_count, 3u);
  EXPECT_EQ(body("*CITY"), "<none>");
  EXPECT_EQ(body("*UNIT"), "Units move. ");
}

}  // namespace
