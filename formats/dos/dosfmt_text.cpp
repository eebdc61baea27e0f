// Fonts and texts. Lines end at LF or SUB (a CR before the LF is dropped); the blank run after a
// line is skipped, so only the very start of a text can hold an empty line.
#include "formats/dos/dosfmt_text.h"

#include <cstring>

#include "formats/dos/dosfmt_reason.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

// Parses fonts, plain line texts and keyed topic texts without copying the input: the results keep
// offsets or pointers into the caller's bytes, which must outlive them. Both text parsers walk
// with line_at, feeding each line's next back in as the position, and repeat the same walk to
// count first and fill afterwards. The keyed parser resolves its topics and joins their bodies
// once, so a later lookup only compares keys. The font getters rely on the bounds dos_fonts_parse
// has checked.
constexpr uint8_t kSub = 0x1A;
constexpr uint32_t kLongestLine = 255;
constexpr uint32_t kIndexBytes = 512;
// The last slot, s = 255, sits at word 255 + 255 / 32 = 262 and ends at byte 2 * 262 + 2 = 526, so
// a file of this size holds every slot a probe can reach.
constexpr uint32_t kKeyedMinimum = 526;

struct Line {
  uint32_t start, length, next;  // next: where the following line would start
};

// Covers line ends as well as spaces and tabs, so skipping a blank run also drops the next line's
// indentation.
bool blank(uint8_t b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

// The line at pos; false where reading stops (end, SUB, or an empty line).
bool line_at(const uint8_t* data, uint32_t size, uint32_t pos, Line* line) {
  if (pos >= size || data[pos] == kSub) return false;
  uint32_t e = pos;
  while (e < size && data[e] != '\n' && data[e] != kSub) ++e;
  uint32_t length = e - pos;
  // "AB" CR LF gives length 3, cut to 2. A CR before SUB or the end of the data stays in the line.
  if (e < size && data[e] == '\n' && length > 0 && data[e - 1] == '\r') --length;
  if (length == 0) return false;
  // A SUB is not stepped over: next stays on it and the following call returns false.
  uint32_t next = e < size && data[e] == '\n' ? e + 1 : e;
  while (next < size && blank(data[next])) ++next;
  *line = {pos, length, next};
  return true;
}

bool equal_key(const uint8_t* data, const Line& line, const char* key, uint32_t key_length) {
  return line.length == key_length && std::memcmp(data + line.start, key, key_length) == 0;
}

}  // namespace

int32_t dos_fonts_parse(const uint8_t* data, uint32_t size, FontSet* out) {
  // The fonts are built in a local set and copied out at the end, so any failure leaves out
  // zeroed.
  std::memset(out, 0, sizeof(*out));
  if (size < 2) return kDosTruncated;
  const uint32_t n = load_le16(data);
  if (n < 1 || n > kDosMaxFonts || size < 2 + 2 * n) return kDosFontLayout;
  FontSet set{};
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t o = load_le16(data + 2 + 2 * i);
    // The offset points at the glyph rows and the 8 header bytes lie directly before it, so
    // anything below 8 would put the header ahead of the data.
    if (o <= 7 || o > size) return kDosFontLayout;
    const uint8_t* h = data + o - 8;
    DosFont& f = set.fonts[i];
    f = {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], 0, o, 0, nullptr};
    if (f.last < f.first || (f.bytes_per_row != 1 && f.bytes_per_row != 2)) return kDosFontLayout;
    f.char_count = static_cast<uint16_t>(f.last - f.first + 1);
    // Glyphs are stored a row at a time across the whole font: characters 32 to 127 at one byte
    // each make a stride of 96.
    f.row_stride = uint32_t{f.char_count} * f.bytes_per_row;
    if (uint64_t{o} + uint64_t{f.row_stride} * (f.rows_a + f.rows_b) > size) return kDosFontLayout;
    if (f.fixed_width == 0) {
      // A proportional font has one width byte per character just before its header; without this
      // check the table could start before the data.
      if (o - 8 < f.char_count) return kDosFontLayout;
      f.widths = data + o - 8 - f.char_count;
    }
  }
  set.data = data;
  set.size = size;
  set.count = static_cast<int32_t>(n);
  *out = set;
  return kDosDecoded;
}

const DosFont* dos_font_get(const FontSet* fonts, int32_t n) {
  // Font numbers start at 1. A set whose parse failed has count 0, so every number gives null.
  if (!fonts || n < 1 || n > fonts->count) return nullptr;
  return &fonts->fonts[n - 1];
}

int16_t dos_font_char_width(const FontSet* fonts, int32_t n, int32_t character) {
  const DosFont* f = dos_font_get(fonts, n);
  if (!f || character < 0 || character > 127 || character < f->first || character > f->last) return 0;
  // The width table exists only when fixed_width is 0. Width 8 with spacing FFh sums to 107h, cut
  // to 7.
  const uint32_t width = f->fixed_width ? f->fixed_width : f->widths[character - f->first];
  // The sum is a signed byte, so a spacing of FFh narrows every character by one.
  return static_cast<int8_t>(static_cast<uint8_t>(width + f->spacing));
}

int32_t dos_data_fontset_height(const FontSet* fonts, int32_t n) {
  const DosFont* f = dos_font_get(fonts, n);
  return f ? f->rows_a + f->rows_b : 0;
}

uint16_t dos_font_glyph_row(const FontSet* fonts, int32_t n, int32_t character, int32_t row) {
  const DosFont* f = dos_font_get(fonts, n);
  if (!f || character < f->first || character > f->last || row < 0 || row >= f->rows_a + f->rows_b) return 0;
  const uint64_t at = f->data_offset + uint64_t(row) * f->row_stride + uint64_t(character - f->first) * f->bytes_per_row;
  const uint32_t high = at < fonts->size ? fonts->data[at] : 0;
  // With one byte per row this is merely the byte that follows, so only the high half belongs to
  // the character. At the font's last byte it may lie past the data and reads as 0.
  const uint32_t low = at + 1 < fonts->size ? fonts->data[at + 1] : 0;
  return static_cast<uint16_t>(high << 8 | low);
}

int32_t dos_line_text_parse(const uint8_t* data, uint32_t size, DosLineText* out) {
  *out = DosLineText{};
  uint32_t count = 0;
  Line line;
  for (uint32_t pos = 0; line_at(data, size, pos, &line); pos = line.next) {
    if (line.length > kLongestLine) return kDosTextRecord;
    ++count;
  }
  // One entry is allocated even for an empty text. The walk below repeats the counting walk
  // exactly, so i stays within count.
  auto* lines = static_cast<DosTextLine*>(host_calloc(uint64_t{count ? count : 1} * sizeof(DosTextLine)));
  uint32_t i = 0;
  for (uint32_t pos = 0; line_at(data, size, pos, &line); pos = line.next) lines[i++] = {line.start, line.length};
  *out = {data, count, lines};
  return kDosDecoded;
}

void dos_line_text_free(DosLineText* text) {
  host_free(text->lines);
  *text = DosLineText{};
}

namespace {

// Serves failures before the bodies are allocated; it frees only the topics.
int32_t keyed_fail(DosTopic* topics, DosKeyedText* out) {
  host_free(topics);
  *out = DosKeyedText{};
  return kDosTextRecord;
}

}  // namespace

int32_t dos_keyed_text_parse(const uint8_t* data, uint32_t size, DosKeyedText* out) {
  *out = DosKeyedText{};
  if (size < kKeyedMinimum) return kDosTextRecord;
  // An empty first line would stop line_at at once and pass for a text without topics, so it is
  // refused; a SUB there is accepted as an empty text.
  if (data[kIndexBytes] != kSub &&
      (data[kIndexBytes] == '\n' || (data[kIndexBytes] == '\r' && data[kIndexBytes + 1] == '\n'))) {
    return kDosTextRecord;
  }
  // The lines from 512 and the topics among them.
  uint32_t line_count = 0, topic_count = 0;
  Line line;
  for (uint32_t pos = kIndexBytes; line_at(data, size, pos, &line); pos = line.next) {
    if (line.length > kLongestLine) return kDosTextRecord;
    ++line_count;
    // Lines starting below 526 overlap the last slots and are not topics, though the scan for a
    // key still sees them.
    if (data[line.start] == '*' && line.start > kKeyedMinimum - 1) ++topic_count;
  }
  auto* topics = static_cast<DosTopic*>(host_calloc(uint64_t{topic_count ? topic_count : 1} * sizeof(DosTopic)));
  uint32_t t = 0;
  for (uint32_t pos = kIndexBytes; line_at(data, size, pos, &line); pos = line.next) {
    if (data[line.start] == '*' && line.start > kKeyedMinimum - 1) {
      topics[t++] = {line.start, line.length, -1, 0, 0, 0, 0, nullptr, 0};
    }
  }

  uint64_t total = 0;
  for (uint32_t i = 0; i < topic_count; ++i) {
    DosTopic& topic = topics[i];
    const char* key = reinterpret_cast<const char*>(data + topic.key_offset);
    const uint32_t key_length = topic.key_length;
    // The index: probe slots from the key's checksum until an empty slot.
    uint32_t s = 0;
    // The leading '*' has weight 0. "*AB" gives 1 * 65 + 2 * 66 = 197, which is read from word 197
    // + 6 = 203.
    for (uint32_t k = 0; k < key_length && key[k] != 0; ++k) s += k * static_cast<uint8_t>(key[k]);
    s &= 0xFF;
    for (uint32_t probe = 0; probe < 256; ++probe) {
      const uint32_t c = s + s / 32;
      if (2 * c + 2 > size) break;
      const uint32_t v = load_le16(data + 2 * c);
      if (v <= kIndexBytes - 1 || v == 0x3030) break;
      ++topic.probes;
      // A slot pointing at or past the end reads as an empty line; nothing outside is read.
      Line found;
      // Different keys can share a checksum, so the whole line is compared and a mismatch moves on
      // to the next slot, wrapping from 255 to 0.
      if (line_at(data, size, v, &found) && found.length <= kLongestLine && equal_key(data, found, key, key_length)) {
        topic.mode = 1;
        topic.located_by = v;
        topic.body_start = found.next;
        break;
      }
      s = (s + 1) & 0xFF;
    }
    if (topic.mode == 0) {
      // The index did not lead to the key, so the lines are searched in order. The topic's own
      // line is among them; of duplicate keys the first wins.
      for (uint32_t pos = kIndexBytes; line_at(data, size, pos, &line); pos = line.next) {
        if (equal_key(data, line, key, key_length)) {
          topic.mode = 2;
          topic.located_by = line.start;
          topic.body_start = line.next;
          break;
        }
      }
    }
    if (topic.mode == 0) continue;
    // The body: from its start to the next key line, key lines at its start passed over.
    uint32_t pos = topic.body_start;
    // A key with nothing after it stays in the list without a body, and its lookup answers -1.
    if (!line_at(data, size, pos, &line)) {
      topic.mode = 0;
      continue;
    }
    // Adjacent key lines share the body that follows them.
    while (data[line.start] == '*') {
      pos = line.next;
      if (!line_at(data, size, pos, &line)) return keyed_fail(topics, out);
    }
    int32_t lines = 0;
    uint64_t bytes = 0;
    while (true) {
      // Checked again because a slot can point behind a SUB, where the first walk stopped.
      if (line.length > kLongestLine) return keyed_fail(topics, out);
      ++lines;
      bytes += line.length + 1;
      // A body must be closed by another key line; one that runs to the end of the text rejects
      // the whole file.
      if (!line_at(data, size, line.next, &line)) return keyed_fail(topics, out);
      if (data[line.start] == '*') break;
    }
    topic.body_lines = lines;
    topic.body_size = static_cast<uint32_t>(bytes);
    total += bytes;
  }

  auto* bodies = static_cast<uint8_t*>(host_calloc(total ? total : 1));
  uint64_t at = 0;
  for (uint32_t i = 0; i < topic_count; ++i) {
    DosTopic& topic = topics[i];
    if (topic.mode == 0) continue;
    topic.body = bodies + at;
    // This retraces the walk that measured the body, so the results need no check and the copies
    // add up to total.
    line_at(data, size, topic.body_start, &line);
    while (data[line.start] == '*') line_at(data, size, line.next, &line);
    for (int32_t k = 0; k < topic.body_lines; ++k) {
      std::memcpy(bodies + at, data + line.start, line.length);
      at += line.length;
      // Each line ends in a space: "ab" and "cde" become "ab cde ", 7 bytes. No NUL is added, so
      // body_size marks the end.
      bodies[at++] = ' ';
      line_at(data, size, line.next, &line);
    }
  }
  *out = {data, size, topic_count, topics, bodies};
  return kDosDecoded;
}

void dos_keyed_text_free(DosKeyedText* text) {
  // Each topic's body points into bodies and is gone after this; the source data stays with the
  // caller.
  host_free(text->topics);
  host_free(text->bodies);
  *text = DosKeyedText{};
}

int32_t dos_keyed_text_topic(const DosKeyedText* text, const char* key, const uint8_t** body, uint32_t* size) {
  *body = nullptr;
  *size = 0;
  if (!text || !key) return -1;
  const uint32_t key_length = static_cast<uint32_t>(std::strlen(key));
  for (uint32_t i = 0; i < text->topic_count; ++i) {
    const DosTopic& topic = text->topics[i];
    // Key lines hold no NUL in practice; one inside cuts the comparison as it cuts the key.
    const uint8_t* line = text->data + topic.key_offset;
    uint32_t length = 0;
    while (length < topic.key_length && line[length] != 0) ++length;
    // The key must include its '*' and match in case.
    if (length != key_length || std::memcmp(line, key, key_length) != 0) continue;
    if (topic.mode == 0) return -1;
    *body = topic.body;
    *size = topic.body_size;
    return topic.body_lines;
  }
  return -1;
}
