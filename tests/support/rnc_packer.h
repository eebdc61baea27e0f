// A test-side RNC ProPack method-1 packer: canonical code tables, a CRC-16 of its own, chunks,
// a table of 0 symbols for one that repeats the previous table of its kind. Its bit writer mirrors
// the reader's fetch of a word only when it runs short, so literal bytes land where the reader looks.
// RncStream writes hand-made streams for the faults a real packer never makes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct RncPackOptions {
  uint32_t chunk_bytes = 0x3000;   // output bytes per chunk (raised when 255 chunks would not hold the data)
  bool reuse_tables = true;        // a table equal to the previous one of its kind goes as 0 symbols
  bool matches = true;             // false: literal runs only
};

std::vector<uint8_t> rnc_pack(const std::vector<uint8_t>& data, const RncPackOptions& options = {});
// CRC-16, reflected polynomial 0xA001, computed bit by bit.
uint16_t rnc_crc16(const uint8_t* data, uint64_t length);
// The 18-byte header in front of a packed stream; the packed CRC is computed.
std::vector<uint8_t> rnc_file(const std::vector<uint8_t>& stream, uint32_t unpacked_size, uint16_t unpacked_crc,
                              uint8_t chunks, uint8_t method = 1);
// After a test changed the stream of a file: the header's packed CRC made right again.
void rnc_fix_packed_crc(std::vector<uint8_t>& file);

class RncStream {
 public:
  // value's low `count` bits, read by the unpacker as one group (count at most 16).
  void group(uint32_t value, uint32_t count);
  // A code table: lengths of symbols 0..n-1 (n 0..16; 0 symbols writes the count alone).
  void table(const std::vector<uint8_t>& lengths);
  // A value under the last table given for `kind` (0 literal runs, 1 distances, 2 counts).
  void value(uint32_t kind, uint32_t v);
  void literal(const uint8_t* bytes, uint32_t n);
  void set_kind(uint32_t kind) { kind_ = kind; }  // the kind the next table() describes
  std::vector<uint8_t> bytes;

 private:
  void bit_out(uint32_t bit);
  std::vector<size_t> slots_;
  size_t slot_ = 0;
  uint32_t fill_ = 0;    // bits written into slots_[slot_]
  uint32_t avail_ = 0;   // bits the reader holds at this point
  uint32_t kind_ = 0;
  std::vector<uint8_t> lengths_[3];
};
