#include "support/inflate_corpus.h"

#include <cstring>
#include <random>

std::vector<uint8_t> inflate_corpus(int kind, size_t n) {
  std::mt19937 rng(1234 + kind);
  // Written through a plain pointer into the whole size at once, with the slack of one text word or one run past
  // the end cut off after: the checked build's vector bookkeeping per byte cost more than the draws.
  constexpr size_t kSlack = 64;
  std::vector<uint8_t> b(n + kSlack);
  uint8_t* const p = b.data();
  size_t size = 0;
  static const char* const kWords[] = {"the", "river", "city", "of", "gold", "and", "a", "turn", "settler",
                                       "road", "to", "build", "when", "in", "army", "harbour", "trade",
                                       "north", "temple", "citizens", "of", "wonder", "\n"};
  while (size < n) {
    if (kind == 0) {  // text
      const char* w = kWords[rng() % 23];
      const size_t len = std::strlen(w);
      std::memcpy(p + size, w, len);
      size += len;
      p[size++] = ' ';
    } else if (kind == 1) {  // picture-like rows: runs and repeats of earlier rows
      if (size > 4096 && rng() % 3 == 0) {
        const size_t back = 1024 * (1 + rng() % 4);
        for (size_t i = 0; i < 700 && size < n; ++i, ++size) p[size] = p[size - back];
      } else {
        const uint8_t v = static_cast<uint8_t>(rng());
        for (size_t i = rng() % 40; i > 0; --i) {
          // A run may pass the end by up to 39 bytes; those past it are cut off below.
          p[size++] = v + static_cast<uint8_t>(rng() % 3);
        }
      }
    } else {  // barely compressible
      p[size++] = static_cast<uint8_t>(rng() % 200);
    }
  }
  b.resize(n);
  return b;
}
