// CRC-32 (reflected polynomial EDB88320h) for ZIP entries and PNG chunks. Where the processor
// multiplies without carries (PCLMULQDQ), whole 16-byte blocks are folded four lanes at a time and
// reduced to 32 bits at the end; otherwise, and for the head and tail bytes, eight bytes at a time
// through eight 256-entry tables derived from the polynomial at compile time. Every path gives the
// same result as a nibble-at-a-time loop over the 16-entry remainder table.
#include <atomic>
#include <cstring>

#include "formats/inflate.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_CRC32_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

struct Crc32Tables {
  uint32_t t[8][256];
  constexpr Crc32Tables() : t{} {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};

constexpr Crc32Tables kTables;
static_assert(kTables.t[0][16] == 0x1DB71064u && kTables.t[0][128] == 0xEDB88320u,
              "remainders of the 4-bit values 1 and 8");

// The routines take and give the register, the complement of the chainable checksum.
uint32_t crc_tables(uint32_t c, const uint8_t* p, uint64_t length) {
  const auto& t = kTables.t;
  while (length != 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
    c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
    --length;
  }
  while (length >= 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + 4, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    lo = __builtin_bswap32(lo);
    hi = __builtin_bswap32(hi);
#endif
    lo ^= c;
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    length -= 8;
  }
  while (length-- != 0) c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
  return c;
}

#ifdef QOR_CRC32_X86
// Folding in the bit-reflected domain: a 128-bit remainder whose halves are multiplied by
// x^(d+32) and x^(d-32) mod P (reflected, 33 bits) moves d bits further along the message. The
// constants are those powers for d = 512 (four lanes) and d = 128 (one lane), x^64 mod P for the
// 64 to 32 bit step, and P with floor(x^64 / P) for the final Barrett reduction.
constexpr long long kFold512Lo = 0x154442BD4, kFold512Hi = 0x1C6E41596;
constexpr long long kFold128Lo = 0x1751997D0, kFold128Hi = 0x0CCAA009E;
constexpr long long kFold64 = 0x163CD6124;
constexpr long long kPoly = 0x1DB710641, kMu = 0x1F7011641;

__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t crc_folded(uint32_t c, const uint8_t* p, uint64_t length) {
  if (length < 64) return crc_tables(c, p, length);
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  length -= 64;
  const __m128i k512 = _mm_set_epi64x(kFold512Hi, kFold512Lo);
  // Four independent lanes keep the multiplier busy while each product is still in flight.
  while (length >= 64) {
    x0 = fold(x0, k512, load(p));
    x1 = fold(x1, k512, load(p + 16));
    x2 = fold(x2, k512, load(p + 32));
    x3 = fold(x3, k512, load(p + 48));
    p += 64;
    length -= 64;
  }
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  __m128i x = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
  while (length >= 16) {
    x = fold(x, k128, load(p));
    p += 16;
    length -= 16;
  }
  // 128 to 64 bits, 64 to 32 bits, then the remainder by Barrett reduction.
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  x = _mm_xor_si128(_mm_clmulepi64_si128(x, k128, 0x10), _mm_srli_si128(x, 8));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), _mm_set_epi64x(0, kFold64), 0x00),
                    _mm_srli_si128(x, 4));
  const __m128i barrett = _mm_set_epi64x(kMu, kPoly);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
  c = static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
  return crc_tables(c, p, length);
}

// Asks CPUID directly, as the SHA-256 code does, so that every compiler agrees.
bool processor_has_clmul() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool pclmul = (ecx >> 1) & 1u, sse41 = (ecx >> 19) & 1u;
  return pclmul && sse41;
}
#endif

using CrcRoutine = uint32_t (*)(uint32_t c, const uint8_t* p, uint64_t length);

CrcRoutine best_routine() {
#ifdef QOR_CRC32_X86
  if (processor_has_clmul()) return crc_folded;
#endif
  return crc_tables;
}

// Chosen on first use, so checksums from another file's static initialiser work too.
std::atomic<CrcRoutine> g_routine{nullptr};

}  // namespace

bool crc32_select_accelerated(bool wanted) {
  const CrcRoutine r = wanted ? best_routine() : crc_tables;
  g_routine.store(r, std::memory_order_relaxed);
  return r != crc_tables;
}

uint32_t crc32_update(uint32_t crc, const void* data, uint64_t length) {
  CrcRoutine r = g_routine.load(std::memory_order_relaxed);
  if (r == nullptr) {
    r = best_routine();
    g_routine.store(r, std::memory_order_relaxed);
  }
  return ~r(~crc, static_cast<const uint8_t*>(data), length);
}
