// Font files for the tests of the family-name reader and of the glyph rasteriser.
#include "support/sfnt_writer.h"

namespace {
void sfnt_put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void sfnt_put32(std::vector<uint8_t>& out, uint32_t v) {
  sfnt_put16(out, v >> 16);
  sfnt_put16(out, v & 0xFFFF);
}
uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
  return uint32_t{in[at]} << 24 | uint32_t{in[at + 1]} << 16 | uint32_t{in[at + 2]} << 8 | in[at + 3];
}
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
}  // namespace

std::vector<uint8_t> sfnt_font(const std::vector<SfntWriterTable>& tables, int32_t tables_stated) {
  std::vector<uint8_t> out;
  sfnt_put32(out, 0x00010000);
  sfnt_put16(out, static_cast<uint32_t>(tables_stated >= 0 ? tables_stated : static_cast<int32_t>(tables.size())));
  sfnt_put16(out, 0);
  sfnt_put16(out, 0);
  sfnt_put16(out, 0);
  size_t at = 12 + 16 * tables.size();
  std::vector<size_t> places;
  for (const SfntWriterTable& t : tables) {
    places.push_back(at);
    at += (t.body.size() + 3) & ~size_t{3};
  }
  for (size_t i = 0; i < tables.size(); ++i) {
    const SfntWriterTable& t = tables[i];
    out.insert(out.end(), t.tag.begin(), t.tag.begin() + 4);
    sfnt_put32(out, 0);  // checksum: nothing here reads it
    sfnt_put32(out, static_cast<uint32_t>(t.offset >= 0 ? t.offset : static_cast<int64_t>(places[i])));
    sfnt_put32(out, static_cast<uint32_t>(t.body.size()));
  }
  for (const SfntWriterTable& t : tables) {
    out.insert(out.end(), t.body.begin(), t.body.end());
    out.resize((out.size() + 3) & ~size_t{3}, 0);
  }
  return out;
}

std::vector<uint8_t> sfnt_name_table(const std::vector<SfntWriterName>& records, int32_t records_stated) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> storage;
  sfnt_put16(out, 0);
  sfnt_put16(out, static_cast<uint32_t>(records_stated >= 0 ? records_stated : static_cast<int32_t>(records.size())));
  sfnt_put16(out, static_cast<uint32_t>(6 + 12 * records.size()));
  for (const SfntWriterName& r : records) {
    const size_t place = storage.size();
    for (char16_t u : r.text) sfnt_put16(storage, u);
    sfnt_put16(out, r.platform);
    sfnt_put16(out, r.encoding);
    sfnt_put16(out, r.language);
    sfnt_put16(out, r.name_id);
    sfnt_put16(out, static_cast<uint32_t>(r.length >= 0 ? r.length : static_cast<int32_t>(2 * r.text.size())));
    sfnt_put16(out, static_cast<uint32_t>(r.offset >= 0 ? r.offset : static_cast<int32_t>(place)));
  }
  out.insert(out.end(), storage.begin(), storage.end());
  return out;
}

std::vector<uint8_t> sfnt_named_font(const std::u16string& family) {
  return sfnt_font({{"name", sfnt_name_table({SfntWriterName{.text = family}})}});
}

std::vector<uint8_t> sfnt_collection(const std::vector<std::vector<uint8_t>>& fonts) {
  std::vector<uint8_t> out = {'t', 't', 'c', 'f'};
  sfnt_put32(out, 0x00010000);
  sfnt_put32(out, static_cast<uint32_t>(fonts.size()));
  size_t at = out.size() + 4 * fonts.size();
  for (const std::vector<uint8_t>& f : fonts) {
    sfnt_put32(out, static_cast<uint32_t>(at));
    at += (f.size() + 3) & ~size_t{3};
  }
  for (const std::vector<uint8_t>& f : fonts) {
    const size_t start = out.size();
    out.insert(out.end(), f.begin(), f.end());
    out.resize((out.size() + 3) & ~size_t{3}, 0);
    const uint32_t tables = uint32_t{f[4]} << 8 | f[5];
    for (uint32_t i = 0; i < tables; ++i) {
      const size_t record = start + 12 + 16 * i;
      set32(out, record + 8, get32(out, record + 8) + static_cast<uint32_t>(start));
    }
  }
  return out;
}
