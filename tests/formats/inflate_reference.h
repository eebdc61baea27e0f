// A deliberately plain DEFLATE decoder used only as a test oracle: a 32-bit bit buffer filled a
// byte at a time, a 9-bit direct table in buffer mode, bit-by-bit decoding in stream mode, and
// room made for every symbol. The fast decoder must match it in result, output bytes, flush
// pieces, refill calls and input used, on good and damaged streams alike.
#pragma once
#include <cstdint>

#include "formats/inflate.h"

int32_t reference_inflate_buffer(const uint8_t* input, uint64_t input_size, uint8_t* output,
                                 uint64_t output_size, uint64_t* input_used);
// With a flush routine the window has kInflateWindowBytes and `output` is ignored.
int32_t reference_inflate_stream(InflateRefill refill, void* refill_context, InflateFlush flush,
                                 void* flush_context, uint8_t* output, uint64_t expected_size,
                                 uint64_t* input_used);
// The CRC-32 one nibble at a time through the 16-entry remainder table.
uint32_t reference_crc32(uint32_t crc, const uint8_t* data, uint64_t length);
