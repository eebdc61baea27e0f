// Short stores the drawing calls make many times a frame, made inline: clearing a record whose
// size the compiler would otherwise clear with a string instruction (slow to start for a hundred
// bytes), and copying a few bytes without a library call. Both store exactly what memset and
// memcpy would.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// All bytes of *p to 0, as `*p = T{}` leaves a record of plain fields.
template <class T>
inline void w16_zero(T* p) {
  static_assert(std::is_trivially_copyable_v<T>);
  auto* b = reinterpret_cast<unsigned char*>(p);
  constexpr size_t n = sizeof(T);
  if constexpr (n < 16) {
    std::memset(b, 0, n);
  } else {
    using Chunk = uint64_t __attribute__((vector_size(16)));
    const Chunk zero{};
    for (size_t i = 0; i + 16 <= n; i += 16) std::memcpy(b + i, &zero, 16);
    if constexpr (n % 16 != 0) std::memcpy(b + n - 16, &zero, 16);
  }
}

// n bytes from src to dst (not overlapping), as memcpy; up to 16 in at most two stores of a size.
inline void w16_copy_short(uint8_t* dst, const uint8_t* src, size_t n) {
  const auto two = [&](auto chunk) {
    decltype(chunk) a, b;
    std::memcpy(&a, src, sizeof a);
    std::memcpy(&b, src + n - sizeof b, sizeof b);
    std::memcpy(dst, &a, sizeof a);
    std::memcpy(dst + n - sizeof b, &b, sizeof b);
  };
  if (n >= 8 && n <= 16) two(uint64_t{});
  else if (n >= 4 && n < 8) two(uint32_t{});
  else if (n >= 2 && n < 4) two(uint16_t{});
  else if (n == 1) *dst = *src;
  else if (n > 16) std::memcpy(dst, src, n);
}
