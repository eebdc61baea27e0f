// The test-side resource-file writer: the map holds the type list, then the names, then the
// reference lists, which a reader that follows the offsets must not mind.
#include "macrsc_writer.h"

#include <cstring>

#include "host/host_bytes.h"

// Turns a list of resources into the bytes of one resource file and notes where each map field
// landed. macrsc_writer_res makes the single records; macrsc_writer_build groups them by type,
// works out all map sizes, writes the data, and then fills in the map. The sizes come first
// because the map may precede the data, and places are kept as offsets because the byte vector
// moves as it grows.
MacrscWriterRes macrsc_writer_res(const std::string& type, int16_t id, const std::string& data,
                                  const std::string& name, uint8_t attributes) {
  MacrscWriterRes r;
  r.type = type;
  r.id = id;
  r.attributes = attributes;
  r.named = !name.empty();
  r.name = name;
  r.data.assign(data.begin(), data.end());
  return r;
}

// Each type must have at least four characters, as four are copied into its entry. With types A,
// B, A the map lists resources 0, 2, 1, and ref_entries, name_entries and data_records follow that
// order, not the caller's.
MacrscWriterImage macrsc_writer_build(const std::vector<MacrscWriterRes>& resources,
                                      const MacrscWriterOptions& options) {
  std::vector<std::string> types;
  std::vector<std::vector<size_t>> members;
  for (size_t i = 0; i < resources.size(); ++i) {
    size_t t = 0;
    while (t < types.size() && types[t] != resources[i].type) ++t;
    if (t == types.size()) {
      types.push_back(resources[i].type);
      members.emplace_back();
    }
    members[t].push_back(i);
  }
  MacrscWriterImage out;
  std::vector<uint8_t>& b = out.bytes;
  const uint32_t type_list = 28;
  uint32_t names_size = 0;
  for (const auto& r : resources) names_size += r.named ? 1 + static_cast<uint32_t>(r.name.size()) : 0;
  // Offsets within the map: 28 bytes up to the type count, 2 for the count, 8 per type, then
  // names, then 12 per reference. One type with one resource named "Ab" gives name_list 38,
  // refs_at 41 and map_size 53.
  const uint32_t name_list = 30 + 8 * static_cast<uint32_t>(types.size());
  const uint32_t refs_at = name_list + names_size;
  const uint32_t map_size = refs_at + 12 * static_cast<uint32_t>(resources.size());
  const uint32_t data_offset = options.map_first ? 16 + map_size : options.data_offset;
  b.assign(data_offset, 0);
  std::vector<uint32_t> record_of(resources.size());
  for (size_t i = 0; i < resources.size(); ++i) {
    record_of[i] = static_cast<uint32_t>(b.size());
    const auto& d = resources[i].data;
    b.resize(b.size() + 4);
    store_be32(b.data() + b.size() - 4, static_cast<uint32_t>(d.size()));
    b.insert(b.end(), d.begin(), d.end());
  }
  // Taken before the gap and the map are appended, so that neither counts as data.
  const uint32_t data_length = static_cast<uint32_t>(b.size()) - data_offset;
  if (options.map_first) {
    out.map = 16;
  } else {
    b.resize(b.size() + options.map_gap);
    out.map = static_cast<uint32_t>(b.size());
    b.resize(b.size() + map_size);
  }
  const uint32_t map = out.map;
  store_be32(b.data(), data_offset);
  store_be32(b.data() + 4, map);
  store_be32(b.data() + 8, data_length);
  store_be32(b.data() + 12, map_size);
  // The map begins with a copy of the file header, so all four header fields must be written by
  // now.
  std::memcpy(b.data() + map, b.data(), 16);
  store_be16(b.data() + map + 22, options.attributes);
  store_be16(b.data() + map + 24, type_list);
  store_be16(b.data() + map + 26, name_list);
  store_be16(b.data() + map + 28, static_cast<uint32_t>(types.size()) - 1);
  uint32_t ref_index = 0, name_at = 0;
  for (size_t t = 0; t < types.size(); ++t) {
    const uint32_t e = map + 30 + 8 * static_cast<uint32_t>(t);
    out.type_entries.push_back(e);
    std::memcpy(b.data() + e, types[t].data(), 4);
    store_be16(b.data() + e + 4, static_cast<uint32_t>(members[t].size()) - 1);
    // Counted from the type list, not from the map's start. In the example above the first entry
    // holds 41 - 28 = 13.
    store_be16(b.data() + e + 6, refs_at + 12 * ref_index - type_list);
    for (size_t i : members[t]) {
      const MacrscWriterRes& r = resources[i];
      const uint32_t at = map + refs_at + 12 * ref_index++;
      out.ref_entries.push_back(at);
      out.data_records.push_back(record_of[i]);
      store_be16(b.data() + at, static_cast<uint16_t>(r.id));
      store_be16(b.data() + at + 2, r.named ? name_at : 0xFFFF);
      b[at + 4] = r.attributes;
      // Relative to the data's start and stored in three bytes, so it must stay below 16 MiB.
      // After a first resource of 5 bytes the second has 9: four of length and five of data.
      const uint32_t rel = record_of[i] - data_offset;
      b[at + 5] = static_cast<uint8_t>(rel >> 16);
      b[at + 6] = static_cast<uint8_t>(rel >> 8);
      b[at + 7] = static_cast<uint8_t>(rel);
      out.name_entries.push_back(r.named ? map + name_list + name_at : 0);
      if (r.named) {
        b[map + name_list + name_at] = static_cast<uint8_t>(r.name.size());
        std::memcpy(b.data() + map + name_list + name_at + 1, r.name.data(), r.name.size());
        name_at += 1 + static_cast<uint32_t>(r.name.size());
      }
    }
  }
  return out;
}
