// Builds TrueType-style font files in memory for tests: a table directory over any tables, a
// "name" table of chosen records (lengths and offsets may lie), and collections wrapping whole
// font files with their table offsets moved to where the fonts now lie.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SfntWriterTable {
  std::string tag;                  // four characters
  std::vector<uint8_t> body;
  int64_t offset = -1;              // the offset the directory states; -1: where the body lies
};

struct SfntWriterName {
  uint16_t platform = 3, encoding = 1, language = 0x409, name_id = 1;
  std::u16string text{};            // stored big-endian
  int32_t length = -1;              // the stated byte length; -1: the text's
  int32_t offset = -1;              // the stated offset into the storage; -1: where the text lies
};

// A font file: the directory (version 0x00010000) and the tables, each on a 4-byte boundary.
// tables_stated, when not -1, is the table count the header states.
std::vector<uint8_t> sfnt_font(const std::vector<SfntWriterTable>& tables, int32_t tables_stated = -1);
// A "name" table body; records_stated, when not -1, is the record count it states.
std::vector<uint8_t> sfnt_name_table(const std::vector<SfntWriterName>& records, int32_t records_stated = -1);
// A font with one name table holding one Windows family record.
std::vector<uint8_t> sfnt_named_font(const std::u16string& family);
// A "ttcf" collection of whole font files, each table offset moved by where its font now lies.
std::vector<uint8_t> sfnt_collection(const std::vector<std::vector<uint8_t>>& fonts);
