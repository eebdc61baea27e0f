// SHA-256 of FIPS 180-4. Partial blocks collect in the context; whole blocks of the input
// are compressed in place, by the x86 SHA extensions when the processor has them, else by
// the portable rounds. Both paths produce the same words for every block.
#include "host/host_sha256.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "host/host_bytes.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kInitial[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                  0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};

alignas(16) constexpr uint32_t kRound[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u};

inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void blocks_portable(uint32_t state[8], const uint8_t* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = load_be32(data + 4 * i);
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
      uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#ifdef QOR_SHA256_X86
// The SHA extensions keep the eight words as two vectors, (a, b, e, f) and (c, d, g, h),
// highest lane first; each rnds2 does two rounds and swaps the roles of the two vectors.
__attribute__((target("sha,sse4.1"))) void blocks_x86(uint32_t state[8], const uint8_t* data, size_t blocks) {
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abef_in = abef;
    const __m128i cdgh_in = cdgh;
    __m128i w[4];
    for (int i = 0; i < 4; ++i) {
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byte_swap);
    }
    // Word group h (4..15) is msg2(msg1(w[h-4], w[h-3]) + (w[h-1]:w[h-2] >> 4 bytes), w[h-1]). Its
    // msg1 is issued three groups ahead, as soon as w[h-3] exists, and the rest one group ahead,
    // between the two round pairs, so the schedule's latency hides under the rounds'. w[] is a
    // ring of four: the slot of w[h-4] takes its msg1 term, then w[h] itself.
    for (int group = 0; group < 16; ++group) {
      const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * group));
      const __m128i wk = _mm_add_epi32(w[group & 3], k);
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
      if (group >= 3 && group <= 14) {
        const __m128i x = _mm_add_epi32(w[(group + 1) & 3], _mm_alignr_epi8(w[group & 3], w[(group + 3) & 3], 4));
        w[(group + 1) & 3] = _mm_sha256msg2_epu32(x, w[group & 3]);
      }
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
      if (group >= 1 && group <= 12) w[(group + 3) & 3] = _mm_sha256msg1_epu32(w[(group + 3) & 3], w[group & 3]);
    }
    abef = _mm_add_epi32(abef, abef_in);
    cdgh = _mm_add_epi32(cdgh, cdgh_in);
  }

  __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  dcba = _mm_blend_epi16(feba, dchg, 0xF0);
  hgfe = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

// Asks CPUID directly: not every compiler's __builtin_cpu_supports knows the SHA extensions.
bool processor_has_sha() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  bool ssse3 = (ecx >> 9) & 1u, sse41 = (ecx >> 19) & 1u;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  bool sha = (ebx >> 29) & 1u;
  return sha && ssse3 && sse41;
}
#else
bool processor_has_sha() { return false; }
#endif

using BlocksRoutine = void (*)(uint32_t state[8], const uint8_t* data, size_t blocks);

BlocksRoutine best_routine() {
#ifdef QOR_SHA256_X86
  if (processor_has_sha()) return blocks_x86;
#endif
  return blocks_portable;
}

// Chosen on first use, so hashing from another file's static initialiser works too.
std::atomic<BlocksRoutine> g_blocks{nullptr};

inline void compress(uint32_t state[8], const uint8_t* data, size_t blocks) {
  BlocksRoutine r = g_blocks.load(std::memory_order_relaxed);
  if (r == nullptr) {
    r = best_routine();
    g_blocks.store(r, std::memory_order_relaxed);
  }
  r(state, data, blocks);
}

void add_count(Sha256Context* ctx, uint64_t length) {
  uint64_t total = ((uint64_t{ctx->count_high} << 32) | ctx->count_low) + length;
  ctx->count_low = static_cast<uint32_t>(total);
  ctx->count_high = static_cast<uint32_t>(total >> 32);
}

}  // namespace

bool sha256_select_accelerated(bool wanted) {
  BlocksRoutine r = wanted ? best_routine() : blocks_portable;
  g_blocks.store(r, std::memory_order_relaxed);
  return r != blocks_portable;
}

void sha256_init(Sha256Context* ctx) {
  std::memcpy(ctx->state, kInitial, sizeof kInitial);
  std::memset(ctx->block, 0, sizeof ctx->block);
  ctx->fill = 0;
  ctx->count_low = 0;
  ctx->count_high = 0;
}

void sha256_transform(Sha256Context* ctx, const uint8_t block[64]) { compress(ctx->state, block, 1); }

void sha256_update(Sha256Context* ctx, const void* bytes, uint64_t length) {
  if (length == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  add_count(ctx, length);
  if (ctx->fill > 0) {
    uint64_t take = 64 - ctx->fill;
    if (take > length) take = length;
    std::memcpy(ctx->block + ctx->fill, p, static_cast<size_t>(take));
    ctx->fill += static_cast<uint32_t>(take);
    p += take;
    length -= take;
    if (ctx->fill < 64) return;
    compress(ctx->state, ctx->block, 1);
    ctx->fill = 0;
  }
  uint64_t whole = length / 64;
  if (whole > 0) {
    compress(ctx->state, p, static_cast<size_t>(whole));
    p += whole * 64;
    length -= whole * 64;
  }
  if (length > 0) {
    std::memcpy(ctx->block, p, static_cast<size_t>(length));
    ctx->fill = static_cast<uint32_t>(length);
  }
}

void sha256_final(Sha256Context* ctx, uint8_t out[32]) {
  uint64_t bits = ((uint64_t{ctx->count_high} << 32) | ctx->count_low) << 3;
  uint32_t fill = ctx->fill;
  ctx->block[fill++] = 0x80;
  if (fill > 56) {
    std::memset(ctx->block + fill, 0, 64 - fill);
    compress(ctx->state, ctx->block, 1);
    fill = 0;
  }
  std::memset(ctx->block + fill, 0, 56 - fill);
  store_be32(ctx->block + 56, static_cast<uint32_t>(bits >> 32));
  store_be32(ctx->block + 60, static_cast<uint32_t>(bits));
  compress(ctx->state, ctx->block, 1);
  ctx->fill = 0;
  for (int i = 0; i < 8; ++i) store_be32(out + 4 * i, ctx->state[i]);
}

void sha256_hex(const void* bytes, uint64_t length, char out[65]) {
  static constexpr char kDigits[] = "0123456789abcdef";
  Sha256Context ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes, length);
  uint8_t digest[32];
  sha256_final(&ctx, digest);
  for (int i = 0; i < 32; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  out[64] = '\0';
}
