// The one raw DEFLATE decoder (RFC 1951) and the one CRC-32 of the system, shared by the
// ZIP readers and the PNG reader. All state lives in the caller's records and constant
// tables, so any thread may run them, one thread to a run.
#pragma once
#include <cstdint>

// Result codes of an inflate run; every defect of a stream has its own negative code.
enum InflateResult : int32_t {
  kInflateOk = 0,
  kInflateBadBlockType = -1,        // a block of type 3
  kInflateNoRoom = -2,              // output full, past the expected total, or no output buffer
  kInflateStoredLength = -3,        // stored LEN does not match its one's complement NLEN
  kInflateTooManyCodes = -4,        // more than 286 literal/length or 30 distance codes
  kInflateCodeLengthCode = -5,      // code-length code incomplete or over-subscribed
  kInflateBadRepeat = -6,           // repeat with no previous length, or past the declared count
  kInflateLiteralLengths = -7,      // literal/length lengths over-subscribed or incomplete
  kInflateDistanceLengths = -8,     // distance lengths over-subscribed or incomplete
  kInflateNoEndOfBlock = -9,        // symbol 256 has length 0
  kInflateInputEnded = -10,         // the input ended, or a code that matches nothing
  kInflateBadLiteralSymbol = -11,   // literal/length symbol 286 or 287
  kInflateBadDistanceSymbol = -12,  // distance symbol 30 or 31
  kInflateDistanceTooFar = -13,     // a distance before the first output byte
  kInflateWrongSize = -14,          // the stream ended with another output size than expected
  kInflateFlushFailed = -15,        // the flush routine failed
};

// Supplies more input: sets *input and *input_size and answers 0; any other answer, a null
// buffer or a size of 0 means the input has ended (it is not asked again).
typedef int32_t (*InflateRefill)(void* context, const uint8_t** input, uint64_t* input_size);
// Takes finished output; answers 0 to go on, anything else fails the run with -15.
typedef int32_t (*InflateFlush)(void* context, const uint8_t* bytes, uint64_t count);

// Output window of a run with a flush routine: 32,768 bytes of history, the longest match and
// room to work in. The room is large so that flushes, each of which moves the history down, are
// few; a run whose whole output is smaller gets a window of just that size, which flushes at the
// same points (only at the end).
inline constexpr uint64_t kInflateWindowBytes = 32768 + 262144 + 1024;

// A canonical Huffman code: counts per length and the symbols in code order (the exact
// bit-by-bit decode), plus a two-level lookup table built from them for the fast path.
inline constexpr int32_t kInflateMaxSymbols = 288;
inline constexpr int32_t kInflateFastEntries = 2560;  // 10-bit root + worst complete subtables
struct HuffmanTable {
  int16_t count[16];                      // codes of each length 0..15
  int16_t symbol[kInflateMaxSymbols];     // symbols sorted by code length, then value
  int32_t root_bits;                      // bits indexing the first level of `fast`
  uint32_t fast[kInflateFastEntries];     // see inflate.cpp for the entry layout
  uint8_t root_code_bits[1024];           // literal/length codes: each first-level entry's bit count
};

// One inflate run. The bit buffer is 64 bits wide so the fast path can take eight input bytes
// at once; whole bytes it holds beyond what was asked for are given back to the input before
// anything is reported, so positions are exactly those of a byte-at-a-time reader.
struct InflateState {
  const uint8_t* input;
  uint64_t input_size;
  uint64_t input_position;
  uint64_t input_taken;         // input of earlier refills
  InflateRefill refill;
  void* refill_context;
  uint64_t bit_buffer;          // least significant bit first
  int32_t bit_count;
  uint8_t* output;
  uint64_t output_capacity;
  uint64_t output_position;
  InflateFlush flush;
  void* flush_context;
  uint64_t flushed_total;       // bytes handed to flush and dropped from the buffer
  uint64_t expected_total;      // the most output allowed with a flush routine
  uint64_t flushed_position;    // within the buffer
  int32_t input_ended;
};

// Inflates all of `input` into exactly `output_size` bytes (capacity and expected size at once;
// a shorter stream gives -14). *input_used (may be null) gets the bytes the stream took.
int32_t inflate_buffer(const uint8_t* input, uint32_t input_size, uint8_t* output,
                       uint32_t output_size, uint32_t* input_used);
int32_t inflate_buffer64(const uint8_t* input, uint64_t input_size, uint8_t* output,
                         uint64_t output_size, uint64_t* input_used);
// Inflates input from `refill`. With `flush`, output goes through a window of
// kInflateWindowBytes (from host_calloc) to the flush routine and `output` is ignored;
// without it, into `output` of expected_size bytes (null: -2). Either way the total must equal
// expected_size (-14 otherwise).
int32_t inflate_stream(InflateRefill refill, void* refill_context, InflateFlush flush,
                       void* flush_context, uint8_t* output, uint64_t expected_size,
                       uint64_t* input_used);

// CRC-32 of ISO 3309 and ZIP (reflected EDB88320h, complemented before and after), chainable:
// crc32_update(crc32_update(0, a, n), b, m) is the checksum of a followed by b.
uint32_t crc32_update(uint32_t crc, const void* data, uint64_t length);
// Chooses the processor's carry-less multiply (when present) or the table method for
// crc32_update; returns whether the multiply is now in use. Both give identical checksums;
// tests and benchmarks switch to compare them.
bool crc32_select_accelerated(bool wanted);
