// What the processor offers the vector paths of the presentation, asked once per caller. Each
// answer includes the operating system saving the registers the path uses (XGETBV), since the
// instruction bits alone do not make the wide registers usable.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

namespace pres_cpu_detail {
// The processor's leaf-7 feature words when the operating system saves every state in xcr0_mask.
inline bool leaf7_with_state(unsigned xcr0_mask, unsigned* ebx7, unsigned* ecx7) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || ((ecx >> 27) & 1u) == 0) return false;  // OSXSAVE
  unsigned xcr0_lo = 0, xcr0_hi = 0;
  __asm__("xgetbv" : "=a"(xcr0_lo), "=d"(xcr0_hi) : "c"(0));
  if ((xcr0_lo & xcr0_mask) != xcr0_mask) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  *ebx7 = ebx;
  *ecx7 = ecx;
  return true;
}
}  // namespace pres_cpu_detail

// AVX2 with the 256-bit registers saved.
inline bool pres_cpu_has_avx2() {
  unsigned ebx = 0, ecx = 0;
  return pres_cpu_detail::leaf7_with_state(0x6u, &ebx, &ecx) && ((ebx >> 5) & 1u) != 0;
}

// AVX-512 F, BW and VBMI with the 512-bit registers saved.
inline bool pres_cpu_has_avx512_vbmi() {
  unsigned ebx = 0, ecx = 0;
  return pres_cpu_detail::leaf7_with_state(0xE6u, &ebx, &ecx) && ((ebx >> 16) & 1u) && ((ebx >> 30) & 1u) &&
         ((ecx >> 1) & 1u);
}
#else
inline bool pres_cpu_has_avx2() { return false; }
inline bool pres_cpu_has_avx512_vbmi() { return false; }
#endif
