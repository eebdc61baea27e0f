// The PNG writer and its deflate compressor: png_encode turns a 32-bit picture into the bytes
// of a complete PNG file; deflate_fixed makes the zlib stream of its rows as one block of
// fixed Huffman codes with hash-chain matches. Keeps no state between calls (any thread).
#pragma once
#include <cstdint>

// The compressor's output: bits go in least significant first, whole bytes into the buffer.
struct BitWriter {
  uint8_t* bytes;     // host memory
  uint64_t length;    // whole bytes written
  uint64_t capacity;  // bytes allocated; grows to twice plus 4,096 when full
  uint32_t bits;      // bits not yet in a whole byte, lowest first
  int32_t bit_count;
};

// Appends an n-bit Huffman code, most significant bit first (n <= 16).
void bit_put_code(BitWriter* writer, uint32_t code, int32_t n);
// Appends the n low bits of value, least significant first (n <= 16).
void bit_put_bits(BitWriter* writer, uint32_t value, int32_t n);

// A complete zlib stream of data in host memory (never null); *length_out its length.
uint8_t* deflate_fixed(const uint8_t* data, uint64_t length, uint64_t* length_out);

// Writes length, type, data and the CRC-32 of type and data at position; returns the
// position after the chunk.
uint8_t* png_write_chunk(uint8_t* position, const char type[4], const uint8_t* data, uint32_t length);

// pixels as alpha << 24 | red << 16 | green << 8 | blue, rows top to bottom. Returns the file in
// host memory (the caller frees it with host_free) and its size, or null and size 0 for a width
// or height of 0 or less, raw pixels over 2^31 - 1 bytes, or a stream over 2^31 - 1 bytes.
uint8_t* png_encode(const uint32_t* pixels, int32_t width, int32_t height, bool alpha, uint64_t* size_out);
