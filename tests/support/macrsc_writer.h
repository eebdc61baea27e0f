// Builds resource-fork files in memory for tests, laid out unlike the product's writer (a data
// offset of the test's choice, the map's lists in another order) and with the offset of every map
// field reported, so a test can damage any of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MacrscWriterRes {
  std::string type;            // four characters
  int16_t id = 0;
  uint8_t attributes = 0;
  bool named = false;
  std::string name;
  std::vector<uint8_t> data;
};

struct MacrscWriterImage {
  std::vector<uint8_t> bytes;
  uint32_t map = 0;                       // offset of the map
  std::vector<uint32_t> type_entries;     // offset of each type list entry
  std::vector<uint32_t> ref_entries;      // offset of each reference entry, in parsed order
  std::vector<uint32_t> name_entries;     // offset of each name's length byte (0 without a name)
  std::vector<uint32_t> data_records;     // offset of each resource's length field
};

struct MacrscWriterOptions {
  uint32_t data_offset = 16;    // where the resource data begin
  uint16_t attributes = 0;      // the file's
  uint32_t map_gap = 0;         // zero bytes between the data and the map
  bool map_first = false;       // the map right after the header, the data after it (data_offset unused)
};

// Types in order of first appearance, references in the given order within their type.
MacrscWriterImage macrsc_writer_build(const std::vector<MacrscWriterRes>& resources,
                                      const MacrscWriterOptions& options = {});
// A resource with the given bytes; a non-empty name makes it named.
MacrscWriterRes macrsc_writer_res(const std::string& type, int16_t id, const std::string& data,
                                  const std::string& name = "", uint8_t attributes = 0);
