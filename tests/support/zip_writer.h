// Builds ZIP archives in memory for tests: stored entries, deflated ones (any raw DEFLATE
// payload, or the data wrapped in stored DEFLATE blocks), ZIP64 records, and every field a
// test may want wrong (sizes, CRC, flags, local header, extra fields, disk numbers).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZipWriterEntry {
  std::string name;                   // central directory name
  std::vector<uint8_t> payload;       // the bytes after the local header
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint16_t flags = 0;
  uint16_t made_by = 20;              // high byte: the system that made it (3 Unix)
  uint32_t external_attributes = 0;
  uint16_t disk_start = 0;
  uint16_t dos_time = 0x6000, dos_date = 0x5A21;
  std::vector<uint8_t> central_extra, local_extra;
  bool local_name_differs = false;    // use local_name in the local header
  std::string local_name;
  int32_t local_method = -1;          // -1: the central method
  bool zip64 = false;                 // sizes and offset as all ones plus a ZIP64 extra field
  int64_t local_offset = -1;          // -1: where the writer put the local header
};

struct ZipWriterImage {
  std::vector<uint8_t> bytes;
  std::vector<uint64_t> local_offsets;    // of each local header
  std::vector<uint64_t> central_offsets;  // of each central record
  uint64_t end_offset = 0;                // of the end of central directory record
};

struct ZipWriterOptions {
  std::string comment;
  bool zip64_end = false;      // ZIP64 end record and locator before the end record
  bool end_all_ones = false;   // the end record's counts, size and offset all ones (with zip64_end)
};

// A stored entry with the right CRC-32 and sizes; a name ending in "/" makes a folder.
ZipWriterEntry zip_writer_stored(const std::string& name, const std::vector<uint8_t>& data);
// A deflated entry: `deflated` is the raw DEFLATE payload of `data`; empty wraps `data` in
// stored DEFLATE blocks.
ZipWriterEntry zip_writer_deflated(const std::string& name, const std::vector<uint8_t>& data,
                                   const std::vector<uint8_t>& deflated = {});
ZipWriterImage zip_writer_build(const std::vector<ZipWriterEntry>& entries, const ZipWriterOptions& options = {});
uint32_t zip_writer_crc32(const std::vector<uint8_t>& data);
std::vector<uint8_t> zip_writer_bytes(const std::string& text);

// Little-endian patches for damaging an image in place.
void zip_writer_put16(std::vector<uint8_t>& bytes, uint64_t at, uint16_t value);
void zip_writer_put32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value);
