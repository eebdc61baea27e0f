// Fuzzes inflate against the plain reference decoder of the tests: any bytes, in buffer mode
// (64-bit and 32-bit) and in stream mode (with and without a flush routine, refills of a size
// taken from the input), must give the same result, output bytes, flush pieces, refills and
// input used.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/inflate.h"
#include "tests/formats/inflate_reference.h"  // the oracle, built without coverage

namespace {

void inflate_check(bool ok) {
  if (!ok) std::abort();
}

struct Outcome {
  int32_t result = 0;
  std::vector<uint8_t> output;
  std::vector<uint64_t> pieces;
  uint64_t used = 0;
  uint32_t refills = 0;
  bool operator==(const Outcome& o) const {
    return result == o.result && output == o.output && pieces == o.pieces && used == o.used && refills == o.refills;
  }
};

struct Feed {
  const uint8_t* data;
  size_t size, position, piece;
  Outcome* out;
  uint32_t fail_flush_at;
};

int32_t refill(void* c, const uint8_t** p, uint64_t* n) {
  Feed* f = static_cast<Feed*>(c);
  f->out->refills++;
  if (f->position >= f->size) return 1;
  *p = f->data + f->position;
  *n = f->size - f->position < f->piece ? f->size - f->position : f->piece;
  f->position += *n;
  return 0;
}

int32_t flush(void* c, const uint8_t* bytes, uint64_t n) {
  Feed* f = static_cast<Feed*>(c);
  f->out->pieces.push_back(n);
  if (f->out->pieces.size() == f->fail_flush_at) return 1;
  f->out->output.insert(f->out->output.end(), bytes, bytes + n);
  return 0;
}

using StreamFn = int32_t (*)(InflateRefill, void*, InflateFlush, void*, uint8_t*, uint64_t, uint64_t*);

Outcome stream(StreamFn fn, const uint8_t* data, size_t size, size_t piece, bool with_flush, uint64_t expected,
               uint32_t fail_at) {
  Outcome o;
  Feed f{data, size, 0, piece, &o, fail_at};
  std::vector<uint8_t> buffer(expected + 1, 0x5A);
  o.result = fn(refill, &f, with_flush ? flush : nullptr, &f, with_flush ? nullptr : buffer.data(), expected, &o.used);
  if (!with_flush) o.output.assign(buffer.begin(), buffer.end() - 1);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Four control bytes: the output size (up to 256 KiB), the refill piece size, the flush
  // failure; the rest is the stream.
  const uint64_t expected = (uint64_t{data[0]} << 10 | uint64_t{data[1]} << 2) & 0x3FFFF;
  const size_t piece = 1 + (data[2] & 0x7F) * (data[2] & 0x80 ? 97 : 1);
  const uint32_t fail_at = data[3] & 3;
  data += 4;
  size -= 4;

  Outcome fast, ref;
  fast.output.assign(expected, 0x5A);
  ref.output.assign(expected, 0x5A);
  fast.result = inflate_buffer64(data, size, fast.output.data(), expected, &fast.used);
  ref.result = reference_inflate_buffer(data, size, ref.output.data(), expected, &ref.used);
  inflate_check(fast == ref);
  Outcome narrow;
  narrow.output.assign(expected, 0x5A);
  uint32_t narrow_used = 0;
  narrow.result = inflate_buffer(data, static_cast<uint32_t>(size), narrow.output.data(),
                                 static_cast<uint32_t>(expected), &narrow_used);
  narrow.used = narrow_used;
  inflate_check(narrow == ref);
  for (bool with_flush : {false, true}) {
    const Outcome f = stream(inflate_stream, data, size, piece, with_flush, expected, with_flush ? fail_at : 0);
    const Outcome r = stream(reference_inflate_stream, data, size, piece, with_flush, expected, with_flush ? fail_at : 0);
    inflate_check(f == r);
  }
  return 0;
}
