#include "support/inflate_corpus.h"

#include <cstring>
#include <random>

std::vector<uint8_t> inflate_corpus(int kind, size_t n) {
  std::mt19937 rng(1234 + kind);
  std::vector<uint8_t> b;
  b.reserve(n);
  static const char* const kWords[] = {"the", "river", "city", "of", "gold", "and", "a", "turn", "settler",
                                       "road", "to", "build", "when", "in", "army", "harbour", "trade",
                                       "north", "temple", "citizens", "of", "wonder", "\n"};
  while (b.size() < n) {
    if (kind == 0) {  // text
      const char* w = kWords[rng() % 23];
      b.insert(b.end(), w, w + std::strlen(w));
      b.push_back(' ');
    } else if (kind == 1) {  // picture-like rows: runs and repeats of earlier rows
      if (b.size() > 4096 && rng() % 3 == 0) {
        const size_t back = 1024 * (1 + rng() % 4);
        for (size_t i = 0; i < 700 && b.size() < n; ++i) b.push_back(b[b.size() - back]);
      } else {
        const uint8_t v = static_cast<uint8_t>(rng());
        for (size_t i = rng() % 40; i > 0; --i) b.push_back(v + static_cast<uint8_t>(rng() % 3));
      }
    } else {  // barely compressible
      b.push_back(static_cast<uint8_t>(rng() % 200));
    }
  }
  b.resize(n);
  return b;
}
