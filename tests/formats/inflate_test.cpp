// Tests of inflate and CRC-32: zlib as the oracle on real and random data in both modes, a
// plain reference decoder as the oracle on damaged streams (results, bytes, flush pieces,
// refills, input used), one hand-made stream per error code, and runs on several threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "formats/deflate_tables.h"
#include "formats/inflate.h"
#include "inflate_reference.h"
#include "support/host_double.h"
#include "support/test_files.h"

#if defined(QOR_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// --- Bit streams by hand -----------------------------------------------------------------

struct InflateBitWriter {
  Bytes bytes;
  uint32_t bit = 0;
  void put(uint32_t value, int32_t n) {  // n bits, least significant first
    for (int32_t i = 0; i < n; ++i) {
      if (bit == 0) bytes.push_back(0);
      bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << bit);
      bit = (bit + 1) & 7;
    }
  }
  void code(uint32_t code, int32_t len) {  // a Huffman code, most significant bit first
    for (int32_t i = len - 1; i >= 0; --i) put((code >> i) & 1, 1);
  }
  void align() { bit = 0; }
};

// Canonical codes for a list of lengths.
std::vector<uint32_t> canonical(const std::vector<int>& lengths) {
  int count[16] = {};
  for (int l : lengths) count[l]++;
  count[0] = 0;
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (int len = 1; len < 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i)
    if (lengths[i]) codes[i] = next[lengths[i]]++;
  return codes;
}

void fixed_literal(InflateBitWriter& w, int sym) {
  if (sym < 144) w.code(0x30 + sym, 8);
  else if (sym < 256) w.code(0x190 + sym - 144, 9);
  else if (sym < 280) w.code(sym - 256, 7);
  else w.code(0xC0 + sym - 280, 8);
}

// A code-length symbol of a dynamic header and the value of its extra bits.
struct LengthSymbol {
  int symbol;
  uint32_t extra;
};

std::vector<LengthSymbol> plain(const std::vector<int>& lengths) {
  std::vector<LengthSymbol> s;
  for (int l : lengths) s.push_back({l, 0});
  return s;
}

// Writes a dynamic block header: counts, a complete code-length code over all 19 symbols
// (thirteen of 4 bits, six of 5), and the given code-length symbols.
void dynamic_header(InflateBitWriter& w, bool last, int literal_count, int distance_count,
                    const std::vector<LengthSymbol>& symbols) {
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::vector<int> cl(19);
  for (int i = 0; i < 19; ++i) cl[i] = i < 13 ? 4 : 5;
  const auto codes = canonical(cl);
  w.put(last, 1);
  w.put(2, 2);
  w.put(literal_count - 257, 5);
  w.put(distance_count - 1, 5);
  w.put(15, 4);
  for (int i = 0; i < 19; ++i) w.put(cl[order[i]], 3);
  for (const auto& s : symbols) {
    w.code(codes[s.symbol], cl[s.symbol]);
    if (s.symbol == 16) w.put(s.extra, 2);
    if (s.symbol == 17) w.put(s.extra, 3);
    if (s.symbol == 18) w.put(s.extra, 7);
  }
}

Bytes stored_block(bool last, const Bytes& data, bool bad_complement = false) {
  InflateBitWriter w;
  w.put(last, 1);
  w.put(0, 2);
  w.align();
  const uint32_t len = static_cast<uint32_t>(data.size());
  const uint32_t nlen = (~len & 0xFFFF) ^ (bad_complement ? 1 : 0);
  for (uint32_t v : {len & 0xFF, len >> 8, nlen & 0xFF, nlen >> 8}) w.bytes.push_back(static_cast<uint8_t>(v));
  w.bytes.insert(w.bytes.end(), data.begin(), data.end());
  return w.bytes;
}

// --- Running both modes ------------------------------------------------------------------

struct Outcome {
  int32_t result = 0;
  Bytes output;                // the whole output buffer, or everything flushed
  std::vector<uint64_t> pieces;  // sizes handed to the flush routine
  uint64_t used = 0;
  uint32_t refills = 0;
  bool operator==(const Outcome& o) const {
    return result == o.result && output == o.output && pieces == o.pieces && used == o.used &&
           refills == o.refills;
  }
};

struct StreamContext {
  const Bytes* input;
  size_t position = 0;
  size_t piece;
  Outcome* run;
  uint32_t fail_flush_at = 0;  // 1-based flush call that fails; 0 never
};

int32_t refill_pieces(void* context, const uint8_t** input, uint64_t* size) {
  auto* c = static_cast<StreamContext*>(context);
  c->run->refills++;
  if (c->position >= c->input->size()) return 1;
  const size_t n = std::min(c->piece, c->input->size() - c->position);
  *input = c->input->data() + c->position;
  *size = n;
  c->position += n;
  return 0;
}

int32_t flush_collect(void* context, const uint8_t* bytes, uint64_t count) {
  auto* c = static_cast<StreamContext*>(context);
  c->run->pieces.push_back(count);
  if (c->fail_flush_at != 0 && c->run->pieces.size() == c->fail_flush_at) return 1;
  c->run->output.insert(c->run->output.end(), bytes, bytes + count);
  return 0;
}

using BufferFn = int32_t (*)(const uint8_t*, uint64_t, uint8_t*, uint64_t, uint64_t*);
using StreamFn = int32_t (*)(InflateRefill, void*, InflateFlush, void*, uint8_t*, uint64_t, uint64_t*);

Outcome run_buffer(BufferFn fn, const Bytes& in, uint64_t out_size) {
  Outcome r;
  r.output.assign(out_size, 0xA5);
  r.result = fn(in.data(), in.size(), r.output.data(), out_size, &r.used);
  return r;
}

Outcome run_stream(StreamFn fn, const Bytes& in, size_t piece, bool with_flush, uint64_t expected,
               uint32_t fail_flush_at = 0) {
  Outcome r;
  StreamContext c{&in, 0, piece, &r, fail_flush_at};
  Bytes buffer(expected + 1, 0xA5);  // never a null buffer, even for 0 bytes
  r.result = fn(refill_pieces, &c, with_flush ? flush_collect : nullptr, &c,
                with_flush ? nullptr : buffer.data(), expected, &r.used);
  if (!with_flush) r.output.assign(buffer.begin(), buffer.end() - 1);
  return r;
}

int32_t fast_buffer(const uint8_t* in, uint64_t n, uint8_t* out, uint64_t m, uint64_t* used) {
  return inflate_buffer64(in, n, out, m, used);
}

int32_t inflate_whole(const Bytes& in, uint64_t out_size, Bytes* out = nullptr) {
  Bytes o(out_size);
  const int32_t r = inflate_buffer64(in.data(), in.size(), o.data(), out_size, nullptr);
  if (out) *out = o;
  return r;
}

// --- Data --------------------------------------------------------------------------------

Bytes random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

Bytes words(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"the", "river", "city", "of", "gold", "and", "a", "turn",
                                       "qorvania", "settler", "road", "to", "build", "when", "in",
                                       "army", "harbour", "trade", "north", "temple", "\n"};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = kWords[rng() % 21];
    b.insert(b.end(), w, w + std::strlen(w));
    b.push_back(rng() % 9 == 0 ? ',' : ' ');
  }
  b.resize(n);
  return b;
}

// Runs of every short period (overlapping copies) mixed with random stretches.
Bytes patterns(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const size_t period = 1 + rng() % 9, run = rng() % 600;
    Bytes unit = random_bytes(period, rng());
    for (size_t i = 0; i < run; ++i) b.push_back(unit[i % period]);
    for (size_t i = rng() % 40; i > 0; --i) b.push_back(static_cast<uint8_t>(rng()));
  }
  b.resize(n);
  return b;
}

#if defined(QOR_HAVE_ZLIB)

Bytes read_file(const std::string& path) { return read_file_bytes(path); }

Bytes zlib_deflate(const Bytes& in, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  Bytes out(deflateBound(&z, in.size()) + 64);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// zlib's raw inflate of at most `limit` bytes: true with the output and input used when the
// stream ends properly within the limit.
bool zlib_inflate(const Bytes& in, size_t limit, Bytes* out, uint64_t* used) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  // One room for every call, as large as the largest limit yet: a fresh megabyte for each of thousands of
  // streams, zeroed and mapped anew, was most of the comparison's time.
  static Bytes room;
  if (room.size() < limit + 1) room.resize(limit + 1);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = room.data();
  z.avail_out = static_cast<uInt>(limit + 1);
  const int r = inflate(&z, Z_FINISH);
  out->assign(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(z.total_out));
  *used = z.total_in;
  inflateEnd(&z);
  return r == Z_STREAM_END && out->size() <= limit;
}

struct Corpus {
  std::string name;
  Bytes data;
};

std::vector<Corpus> corpora() {
  std::vector<Corpus> c;
  c.push_back({"random", random_bytes(100000, 1)});
  c.push_back({"words", words(300000, 2)});
  c.push_back({"patterns", patterns(200000, 3)});
  c.push_back({"empty", {}});
  c.push_back({"one byte", {0x42}});
  Bytes source = read_file(std::string(QOR_SOURCE_DIR) + "/formats/inflate.cpp");
  Bytes header = read_file(std::string(QOR_SOURCE_DIR) + "/formats/inflate.h");
  source.insert(source.end(), header.begin(), header.end());
  c.push_back({"source text", source});
  Bytes binary = read_file(std::string(QOR_BINARY_DIR) + "/libqor_formats.a");
  if (binary.size() > 400000) binary.resize(400000);
  c.push_back({"binary", binary});
  c.push_back({"compressed", zlib_deflate(words(300000, 4), 9, Z_DEFAULT_STRATEGY)});
  return c;
}

struct Setting {
  const char* name;
  int level, strategy;
};
const Setting kSettings[] = {{"stored", 0, Z_DEFAULT_STRATEGY}, {"fixed", 6, Z_FIXED},
                             {"fast", 1, Z_DEFAULT_STRATEGY},   {"default", 6, Z_DEFAULT_STRATEGY},
                             {"best", 9, Z_DEFAULT_STRATEGY},   {"huffman", 6, Z_HUFFMAN_ONLY},
                             {"rle", 6, Z_RLE}};

TEST(Inflate, MatchesZlibOnRealAndRandomDataInBothModes) {
  HostDouble host;
  int block_types[4] = {};
  for (const Corpus& corpus : corpora()) {
    ASSERT_TRUE(corpus.name == "empty" || !corpus.data.empty()) << corpus.name << " missing";
    for (const Setting& s : kSettings) {
      SCOPED_TRACE(corpus.name + " / " + s.name);
      const Bytes z = zlib_deflate(corpus.data, s.level, s.strategy);
      block_types[(z[0] >> 1) & 3]++;  // the first block's type

      Outcome b = run_buffer(fast_buffer, z, corpus.data.size());
      EXPECT_EQ(b.result, 0);
      EXPECT_TRUE(b.output == corpus.data);
      EXPECT_EQ(b.used, z.size());

      uint32_t used32 = 0;
      Bytes o(corpus.data.size());
      EXPECT_EQ(inflate_buffer(z.data(), static_cast<uint32_t>(z.size()), o.data(),
                               static_cast<uint32_t>(o.size()), &used32), 0);
      EXPECT_EQ(used32, z.size());

      // Byte-at-a-time refills through the flushing window, and big refills into a buffer.
      Outcome one = run_stream(inflate_stream, z, 1, true, corpus.data.size());
      EXPECT_EQ(one.result, 0);
      EXPECT_TRUE(one.output == corpus.data);
      EXPECT_EQ(one.used, z.size());
      Outcome big = run_stream(inflate_stream, z, 65536, false, corpus.data.size());
      EXPECT_EQ(big.result, 0);
      EXPECT_TRUE(big.output == corpus.data);
      EXPECT_EQ(big.used, z.size());
      Outcome window = run_stream(inflate_stream, z, 1 << 20, true, corpus.data.size());
      EXPECT_TRUE(window.output == corpus.data);
      EXPECT_EQ(window.used, z.size());
    }
  }
  EXPECT_GT(block_types[0], 0);
  EXPECT_GT(block_types[1], 0);
  EXPECT_GT(block_types[2], 0);
}

// zlib and this decoder agree on which damaged streams decode, and to what.
TEST(Inflate, AgreesWithZlibOnDamagedStreams) {
  std::mt19937 rng(7);
  const Bytes sources[] = {words(3000, 5), patterns(5000, 6), random_bytes(700, 8)};
  int agreed_success = 0;
  for (int i = 0; i < 3000; ++i) {
    const Bytes& src = sources[i % 3];
    Bytes z = zlib_deflate(src, 1 + i % 9, i % 5 == 4 ? Z_FIXED : Z_DEFAULT_STRATEGY);
    for (int k = 1 + rng() % 3; k > 0; --k) z[rng() % z.size()] ^= static_cast<uint8_t>(1 << (rng() % 8));
    Bytes expected;
    uint64_t zused = 0;
    const bool ok = zlib_inflate(z, 1 << 20, &expected, &zused);
    Outcome b = run_buffer(fast_buffer, z, ok ? expected.size() : src.size());
    if (ok) {
      ++agreed_success;
      EXPECT_EQ(b.result, 0) << "stream " << i;
      EXPECT_TRUE(b.output == expected) << "stream " << i;
      EXPECT_EQ(b.used, zused) << "stream " << i;
    } else {
      EXPECT_NE(b.result, 0) << "stream " << i;
    }
  }
  EXPECT_GT(agreed_success, 10);
}

#endif  // QOR_HAVE_ZLIB

// Streams made by hand with this decoder's own building blocks, for the reference comparison
// where zlib is absent, and damaged in every way a mutation can.
Bytes fixed_stream(const Bytes& data) {
  InflateBitWriter w;
  w.put(1, 1);
  w.put(1, 2);
  for (size_t i = 0; i < data.size(); ++i) {
    // Take a match of 4..10 bytes within the last 64 when one is there, else a literal.
    size_t best = 0, best_len = 0;
    for (size_t d = 1; d <= 64 && d <= i; ++d) {
      size_t l = 0;
      while (l < 10 && i + l < data.size() && data[i + l] == data[i + l - d]) ++l;
      if (l > best_len) best_len = l, best = d;
    }
    if (best_len >= 4) {
      const int len_sym = best_len <= 10 ? 257 + static_cast<int>(best_len) - 3 : 0;
      if (len_sym != 0) {
        fixed_literal(w, len_sym);
        const int d = static_cast<int>(best);  // distance codes 0..11 cover 1..64
        static const int base[12] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49};
        static const int extra[12] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
        int code = 0;
        while (code < 11 && base[code + 1] <= d) ++code;
        w.code(static_cast<uint32_t>(code), 5);
        w.put(static_cast<uint32_t>(d - base[code]), extra[code]);
        i += best_len - 1;
        continue;
      }
    }
    fixed_literal(w, data[i]);
  }
  fixed_literal(w, 256);
  return w.bytes;
}

struct Source {
  Bytes stream;
  uint64_t size;  // what the undamaged stream decodes to
};

std::vector<Source> damage_sources() {
  std::vector<Source> s;
  const Bytes w = words(2000, 11), p = patterns(3000, 12);
  s.push_back({fixed_stream(w), w.size()});
  s.push_back({fixed_stream(p), p.size()});
  const Bytes head = words(300, 13), rest = words(500, 14);
  Bytes multi = stored_block(false, head);
  Bytes tail = fixed_stream(rest);
  multi.insert(multi.end(), tail.begin(), tail.end());
  s.push_back({multi, head.size() + rest.size()});
#if defined(QOR_HAVE_ZLIB)
  for (const auto& [data, level, strategy] :
       {std::tuple{words(5000, 15), 9, int{Z_DEFAULT_STRATEGY}},
        std::tuple{patterns(90000, 16), 6, int{Z_DEFAULT_STRATEGY}},  // crosses the window
        std::tuple{random_bytes(3000, 17), 6, int{Z_DEFAULT_STRATEGY}},
        std::tuple{words(4000, 18), 6, int{Z_HUFFMAN_ONLY}}}) {
    s.push_back({zlib_deflate(data, level, strategy), data.size()});
  }
#endif
  return s;
}

// The reference decoder and this one agree, mode for mode, on every damaged stream: result,
// every output byte, the pieces flushed, the refill calls and the input used.
TEST(Inflate, MatchesReferenceOnDamagedStreamsInEveryMode) {
  HostDouble host;
  std::mt19937 rng(99);
  const std::vector<Source> sources = damage_sources();
  int outcomes[16] = {};
  for (int i = 0; i < 1500; ++i) {
    const Source& src = sources[i % sources.size()];
    Bytes z = src.stream;
    switch (rng() % 4) {
      case 0:
        z.resize(rng() % (z.size() + 1));
        break;
      case 1:
        for (int k = 1 + rng() % 3; k > 0; --k) z[rng() % z.size()] ^= static_cast<uint8_t>(1 << (rng() % 8));
        break;
      case 2:
        z[rng() % z.size()] = static_cast<uint8_t>(rng());
        break;
      default:
        break;
    }
    const uint64_t sizes[] = {src.size, static_cast<uint64_t>(rng() % 300000), static_cast<uint64_t>(rng() % 5000)};
    for (uint64_t out_size : sizes) {
      SCOPED_TRACE("stream " + std::to_string(i) + " size " + std::to_string(out_size));
      Outcome fast = run_buffer(fast_buffer, z, out_size);
      Outcome ref = run_buffer(reference_inflate_buffer, z, out_size);
      EXPECT_TRUE(fast == ref) << fast.result << " vs " << ref.result << ", used " << fast.used << " vs " << ref.used;
      outcomes[-ref.result]++;
      const size_t piece = i % 3 == 0 ? 1 : 1 + rng() % 5000;
      for (bool with_flush : {false, true}) {
        const uint32_t fail_at = with_flush && rng() % 4 == 0 ? 1 + rng() % 3 : 0;
        Outcome fs = run_stream(inflate_stream, z, piece, with_flush, out_size, fail_at);
        Outcome rs = run_stream(reference_inflate_stream, z, piece, with_flush, out_size, fail_at);
        EXPECT_TRUE(fs == rs) << "flush " << with_flush << " piece " << piece << ": " << fs.result
                              << " vs " << rs.result << ", used " << fs.used << " vs " << rs.used
                              << ", refills " << fs.refills << " vs " << rs.refills;
        outcomes[-rs.result]++;
      }
    }
  }
  // The comparison covered successes and the common failures.
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[2], 0);
  EXPECT_GT(outcomes[10], 0);
  EXPECT_GT(outcomes[14], 0);
}

// --- One hand-made stream per error code -------------------------------------------------

struct ErrorCase {
  const char* name;
  Bytes stream;
  uint64_t out_size;
  int32_t expected;
};

std::vector<int> lit_lengths_basic() {
  // Literals 'a' and 'b', end of block and length symbol 257: four codes of length 2.
  std::vector<int> l(257 + 1, 0);
  l['a'] = l['b'] = l[256] = l[257] = 2;
  return l;
}

std::vector<ErrorCase> error_cases() {
  std::vector<ErrorCase> cases;
  {
    InflateBitWriter w;
    w.put(1, 1);
    w.put(3, 2);
    cases.push_back({"block type 3", w.bytes, 0, kInflateBadBlockType});
  }
  cases.push_back({"stored block longer than the output", stored_block(true, {1, 2, 3, 4, 5}), 4, kInflateNoRoom});
  cases.push_back({"stored length without its complement", stored_block(true, {1, 2, 3}, true), 3,
                   kInflateStoredLength});
  {
    InflateBitWriter w;
    w.put(1, 1);
    w.put(2, 2);
    w.put(30, 5);  // 287 literal/length codes
    w.put(0, 5);
    w.put(0, 4);
    w.bytes.resize(20);
    cases.push_back({"287 literal/length codes", w.bytes, 0, kInflateTooManyCodes});
  }
  {
    InflateBitWriter w;
    w.put(1, 1);
    w.put(2, 2);
    w.put(0, 5);
    w.put(0, 5);
    w.put(0, 4);                              // four code-length codes: 16, 17, 18, 0
    for (int i = 0; i < 4; ++i) w.put(i == 3 ? 1 : 0, 3);  // only symbol 0, length 1
    w.bytes.resize(20);
    cases.push_back({"incomplete code-length code", w.bytes, 0, kInflateCodeLengthCode});
  }
  {
    InflateBitWriter w;
    dynamic_header(w, true, 257, 1, {{16, 0}});
    w.bytes.resize(w.bytes.size() + 8);
    cases.push_back({"repeat with no previous length", w.bytes, 0, kInflateBadRepeat});
  }
  {
    InflateBitWriter w;
    dynamic_header(w, true, 257, 1, {{18, 127}, {18, 127}, {18, 127}});  // 3 x 138 > 258
    w.bytes.resize(w.bytes.size() + 8);
    cases.push_back({"repeat past the declared lengths", w.bytes, 0, kInflateBadRepeat});
  }
  {
    InflateBitWriter w;
    std::vector<int> l = lit_lengths_basic();
    l[257] = 0;  // three codes of length 2: incomplete
    l.push_back(1);
    dynamic_header(w, true, 258, 1, plain(l));
    w.bytes.resize(w.bytes.size() + 8);
    cases.push_back({"incomplete literal/length code", w.bytes, 0, kInflateLiteralLengths});
  }
  {
    InflateBitWriter w;
    std::vector<int> l = lit_lengths_basic();
    l.push_back(2);
    l.push_back(2);  // two distance codes of length 2 and nothing else
    dynamic_header(w, true, 258, 2, plain(l));
    w.bytes.resize(w.bytes.size() + 8);
    cases.push_back({"two distance codes of length 2", w.bytes, 0, kInflateDistanceLengths});
  }
  {
    InflateBitWriter w;
    std::vector<int> l = lit_lengths_basic();
    l[256] = 0;
    l['c'] = 2;
    l.push_back(1);
    dynamic_header(w, true, 258, 1, plain(l));
    w.bytes.resize(w.bytes.size() + 8);
    cases.push_back({"no end-of-block code", w.bytes, 0, kInflateNoEndOfBlock});
  }
  {
    Bytes s = fixed_stream(words(100, 21));
    s.resize(s.size() - 2);
    cases.push_back({"input ends", s, 100, kInflateInputEnded});
  }
  {
    InflateBitWriter w;
    w.put(1, 1);
    w.put(1, 2);
    fixed_literal(w, 'x');
    fixed_literal(w, 257);
    w.code(30, 5);  // fixed distance code 30 does not exist
    fixed_literal(w, 256);
    cases.push_back({"fixed distance code 30 matches nothing", w.bytes, 4, kInflateInputEnded});
  }
  {
    InflateBitWriter w;
    w.put(1, 1);
    w.put(1, 2);
    fixed_literal(w, 286);
    fixed_literal(w, 256);
    cases.push_back({"literal/length symbol 286", w.bytes, 1, kInflateBadLiteralSymbol});
  }
  {
    InflateBitWriter w;
    w.put(1, 1);
    w.put(1, 2);
    fixed_literal(w, 'x');
    fixed_literal(w, 257);
    w.code(1, 5);  // distance 2, one byte written so far
    fixed_literal(w, 256);
    cases.push_back({"distance before the first byte", w.bytes, 4, kInflateDistanceTooFar});
  }
  cases.push_back({"stream shorter than the output", stored_block(true, {1, 2, 3}), 4, kInflateWrongSize});
  return cases;
}

TEST(Inflate, HandMadeStreamGivesEachErrorCode) {
  HostDouble host;
  for (const ErrorCase& c : error_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inflate_whole(c.stream, c.out_size), c.expected);
    Outcome one = run_stream(inflate_stream, c.stream, 1, true, c.out_size);
    EXPECT_EQ(one.result, c.expected);
    EXPECT_EQ(run_buffer(reference_inflate_buffer, c.stream, c.out_size).result, c.expected);
  }
  // -12 cannot occur: no DEFLATE stream can hold distance symbols 30 or 31 (a dynamic block
  // declares at most 30 distance codes; fixed codes 30 and 31 match nothing, giving -10).
  // -15: the flush routine refuses the first piece it is given.
  const Bytes big = stored_block(true, words(1000, 22));
  EXPECT_EQ(run_stream(inflate_stream, big, 64, true, 1000, 1).result, kInflateFlushFailed);
  // No output buffer and no flush routine.
  EXPECT_EQ(inflate_stream(refill_pieces, nullptr, nullptr, nullptr, nullptr, 0, nullptr), kInflateNoRoom);
}

TEST(Inflate, EdgeCases) {
  // An empty stored last block gives 0 bytes, also with no output buffer at all.
  const Bytes empty = stored_block(true, {});
  EXPECT_EQ(inflate_buffer(empty.data(), static_cast<uint32_t>(empty.size()), nullptr, 0, nullptr), 0);
  // One byte more than the output holds: -2.
  EXPECT_EQ(inflate_whole(stored_block(true, {1, 2, 3}), 2), kInflateNoRoom);
  // A distance of 1 after one literal repeats it; input used stops at the last code's byte.
  {
    InflateBitWriter w;
    w.put(1, 1);
    w.put(1, 2);
    fixed_literal(w, 'q');
    fixed_literal(w, 258);  // length 4
    w.code(0, 5);           // distance 1
    fixed_literal(w, 256);
    const size_t stream_size = w.bytes.size();
    w.bytes.push_back(0xEE);  // a trailing byte is not taken
    Bytes out;
    uint64_t used = 0;
    out.resize(5);
    EXPECT_EQ(inflate_buffer64(w.bytes.data(), w.bytes.size(), out.data(), 5, &used), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "qqqqq");
    EXPECT_EQ(used, stream_size);
  }
  // A single distance code of length 1 is accepted and used.
  {
    InflateBitWriter w;
    std::vector<int> l = lit_lengths_basic();
    l.push_back(1);
    dynamic_header(w, true, 258, 1, plain(l));
    const auto codes = canonical(lit_lengths_basic());
    w.code(codes['a'], 2);
    w.code(codes[257], 2);  // length 3
    w.code(0, 1);           // distance 1
    w.code(codes['b'], 2);
    w.code(codes[256], 2);
    Bytes out;
    EXPECT_EQ(inflate_whole(w.bytes, 5, &out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "aaaab");
  }
  // A literal/length code of only the end-of-block symbol, length 1, gives an empty block.
  {
    InflateBitWriter w;
    std::vector<int> l(257, 0);
    l[256] = 1;
    l.push_back(0);
    dynamic_header(w, true, 257, 1, plain(l));
    w.code(0, 1);
    EXPECT_EQ(inflate_whole(w.bytes, 0), 0);
  }
}

// --- Match copies ------------------------------------------------------------------------

// A match in the fixed code.
void fixed_match(InflateBitWriter& w, uint32_t length, uint32_t distance) {
  int l = 28;
  while (kDeflateLengthBase[l] > length) --l;
  fixed_literal(w, 257 + l);
  w.put(length - kDeflateLengthBase[l], kDeflateLengthExtra[l]);
  int d = 29;
  while (kDeflateDistanceBase[d] > distance) --d;
  w.code(static_cast<uint32_t>(d), 5);
  w.put(distance - kDeflateDistanceBase[d], kDeflateDistanceExtra[d]);
}

// Every length at every short period and a few long distances, with the match starting near
// the buffer's start and further in, ending at the buffer's end or followed by literals (the
// fast loop then takes it): the output is the byte-by-byte copy, and nothing past it is touched.
TEST(Inflate, EveryMatchShapeCopiesExactly) {
  std::mt19937 rng(5);
  int failures = 0;
  for (uint32_t distance : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 300u}) {
    for (uint32_t lead : {distance, distance + 1, 8u, 20u, 310u}) {
      if (lead < distance) continue;
      for (uint32_t length = 3; length <= 258; ++length) {
        for (uint32_t tail : {0u, 9u}) {
          Bytes expected;
          InflateBitWriter w;
          w.put(1, 1);
          w.put(1, 2);
          for (uint32_t i = 0; i < lead; ++i) {
            expected.push_back(static_cast<uint8_t>(rng()));
            fixed_literal(w, expected.back());
          }
          fixed_match(w, length, distance);
          for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
          for (uint32_t i = 0; i < tail; ++i) {
            expected.push_back(static_cast<uint8_t>('a' + i));
            fixed_literal(w, expected.back());
          }
          fixed_literal(w, 256);
          Bytes out(expected.size());  // exactly sized: the sanitizer sees any byte past it
          uint64_t used = 0;
          const int32_t r = inflate_buffer64(w.bytes.data(), w.bytes.size(), out.data(), out.size(), &used);
          if (r != 0 || out != expected || used != w.bytes.size()) {
            ADD_FAILURE() << "distance " << distance << " lead " << lead << " length " << length
                          << " tail " << tail << ": result " << r;
            if (++failures > 5) return;
          }
        }
      }
    }
  }
}

// --- CRC-32 ------------------------------------------------------------------------------

// A short match whose decoding is the last thing before a defect (symbol 286, with input enough
// after it for the fast loop) leaves every output byte after it as the caller filled it, at
// every length up to a word, at short periods and far.
TEST(Inflate, ShortMatchBeforeADefectTouchesNothingPastIt) {
  std::mt19937 rng(9);
  for (uint32_t distance : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 300u}) {
    for (uint32_t length = 3; length <= 10; ++length) {
      const uint32_t lead = distance < 8 ? 4 + distance : distance;
      Bytes expected;
      InflateBitWriter w;
      w.put(1, 1);
      w.put(1, 2);
      for (uint32_t i = 0; i < lead; ++i) {
        expected.push_back(static_cast<uint8_t>(rng()));
        fixed_literal(w, expected.back());
      }
      fixed_match(w, length, distance);
      for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
      fixed_literal(w, 286);
      w.bytes.resize(w.bytes.size() + 16);
      Bytes out(expected.size() + 40, 0xA5);
      expected.resize(out.size(), 0xA5);
      const int32_t r = inflate_buffer64(w.bytes.data(), w.bytes.size(), out.data(), out.size(), nullptr);
      EXPECT_EQ(r, kInflateBadLiteralSymbol);
      EXPECT_EQ(out, expected) << "distance " << distance << " length " << length;
    }
  }
}

TEST(Crc32, CheckValueChainingAndTheNibbleDefinition) {
  EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(reference_crc32(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(crc32_update(0, "", 0), 0u);
  EXPECT_EQ(crc32_update(0x12345678u, nullptr, 0), 0x12345678u);
  const Bytes data = random_bytes(100000, 31);
  const uint32_t whole = crc32_update(0, data.data(), data.size());
  EXPECT_EQ(whole, reference_crc32(0, data.data(), data.size()));
  std::mt19937 rng(32);
  for (int i = 0; i < 200; ++i) {
    // Odd starts and lengths exercise the unaligned head and the tail.
    const size_t start = rng() % 64, n = rng() % 3000;
    const uint8_t* p = data.data() + start;
    const size_t cut = n == 0 ? 0 : rng() % n;
    const uint32_t chained = crc32_update(crc32_update(0, p, cut), p + cut, n - cut);
    EXPECT_EQ(chained, reference_crc32(0, p, n));
#if defined(QOR_HAVE_ZLIB)
    EXPECT_EQ(chained, static_cast<uint32_t>(crc32(crc32(0, p, static_cast<uInt>(cut)), p + cut,
                                                   static_cast<uInt>(n - cut))));
#endif
  }
}

// --- Threads -----------------------------------------------------------------------------

TEST(Inflate, ConcurrentRunsKeepTheirOwnState) {
  std::vector<Bytes> data, streams;
  for (uint32_t t = 0; t < 4; ++t) {
    data.push_back(patterns(150000, 40 + t));
    streams.push_back(fixed_stream(data.back()));
  }
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 5; ++k) {
        Bytes out(data[t].size());
        uint64_t used = 0;
        if (inflate_buffer64(streams[t].data(), streams[t].size(), out.data(), out.size(), &used) != 0 ||
            out != data[t] || crc32_update(0, out.data(), out.size()) !=
                                  crc32_update(0, data[t].data(), data[t].size())) {
          failures[t]++;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
