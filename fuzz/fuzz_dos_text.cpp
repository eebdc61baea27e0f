// Fuzzes FONTS.QR with every accessor over every font, character and row, and both kinds of text
// file, looking up each topic's key and a key made from the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/dos/dosfmt_text.h"

namespace {

// The same bytes go to three parsers in turn, and one that refuses them does not stop the next.
// Font results are not compared with anything, so that part only exposes crashes and bad reads,
// while the text parts also check what they get.
void dos_text_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cap also makes the narrowing to 32 bits lossless.
  if (size > (1u << 20)) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  FontSet fonts;
  if (dos_fonts_parse(data, n, &fonts) == 0) {
    // These are count + 2 numbers for count fonts, so at least two name no font; characters and
    // rows likewise run one past either end.
    for (int32_t f = 0; f <= fonts.count + 1; ++f) {
      const int32_t height = dos_data_fontset_height(&fonts, f);
      for (int32_t c = -1; c <= 256; ++c) {
        dos_font_char_width(&fonts, f, c);
        for (int32_t r = -1; r <= height; ++r) dos_font_glyph_row(&fonts, f, c, r);
      }
    }
  }
  DosLineText lines;
  if (dos_line_text_parse(data, n, &lines) == 0) {
    for (uint32_t i = 0; i < lines.line_count; ++i) {
      dos_text_check(lines.lines[i].offset + lines.lines[i].length <= n && lines.lines[i].length <= 255);
    }
    dos_line_text_free(&lines);
  }
  DosKeyedText keyed;
  if (dos_keyed_text_parse(data, n, &keyed) == 0) {
    const uint8_t* body = nullptr;
    uint32_t body_size = 0;
    for (uint32_t i = 0; i < keyed.topic_count; ++i) {
      const DosTopic& t = keyed.topics[i];
      // Keys lie unterminated in the input, hence the copy; a zero byte inside one shortens the
      // key looked up.
      const std::string key(reinterpret_cast<const char*>(data + t.key_offset), t.key_length);
      const int32_t count = dos_keyed_text_topic(&keyed, key.c_str(), &body, &body_size);
      // body outlives each pass, so a failed lookup must itself set it to null rather than leave
      // the previous topic's pointer.
      dos_text_check(count == -1 ? body == nullptr : body_size > 0);
    }
    const std::string probe(reinterpret_cast<const char*>(data), size < 12 ? size : 12);
    dos_keyed_text_topic(&keyed, probe.c_str(), &body, &body_size);
    dos_keyed_text_free(&keyed);
  }
  return 0;
}
