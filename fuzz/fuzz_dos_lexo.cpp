// Fuzzes the Qorlexicon's index builder, hit test and fact builders over random tables of random
// sizes (each in a buffer of exactly its size, so a read past a row is caught), random or absent
// concepts and texts, and random categories, starts, topics, positions and capacities: every index
// name and item text stays terminated inside its buffer and the counts inside their bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/reports/dos_lexo.h"
#include "fuzz_bytes.h"

namespace {

void dos_lexo_check(bool ok) {
  if (!ok) std::abort();
}

constexpr uint32_t kFullSizes[5] = {72 * 22, 45 * 30, 28 * 34, 24 * 19, 12 * 12};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  std::vector<std::vector<uint8_t>> tables(5);
  DosLexoContext context{};
  const uint8_t** const pointers[5] = {&context.advances, &context.improvements, &context.units, &context.terrain,
                                       &context.terrain_rules};
  uint32_t* const sizes[5] = {&context.advances_size, &context.improvements_size, &context.units_size,
                              &context.terrain_size, &context.terrain_rules_size};
  for (int32_t t = 0; t < 5; ++t) {
    const uint32_t n = in.take(2) % (kFullSizes[t] + 40);
    const uint32_t fill = in.take(1);
    tables[t].resize(n);
    // A few seeded bytes, then a pattern: names end anywhere or fill their fields.
    for (uint32_t i = 0; i < n; ++i) tables[t][i] = static_cast<uint8_t>(i < 64 ? in.take(1) : (i * 37 + fill) & 0xFF);
    // An absent table may still carry a size.
    *pointers[t] = (fill & 7) == 7 ? nullptr : (n ? tables[t].data() : nullptr);
    *sizes[t] = n;
  }
  std::vector<std::string> strings(kDosLexoConcepts + kDosLexoTexts);
  for (int32_t i = 0; i < kDosLexoConcepts + kDosLexoTexts; ++i) {
    const uint32_t length = in.take(1) % 48;
    for (uint32_t k = 0; k < length; ++k) strings[i].push_back(static_cast<char>(in.take(1) | 1));
    const bool absent = (length & 15) == 15;
    const char* text = absent ? nullptr : strings[i].c_str();
    if (i < kDosLexoConcepts) context.concepts[i] = text;
    else context.texts[i - kDosLexoConcepts] = text;
  }
  context.human = static_cast<int16_t>(in.take(2));
  context.source = static_cast<int8_t>(in.take(1));
  const uint32_t name_length = in.take(1) % 32;
  for (uint32_t k = 0; k < name_length; ++k) context.source_name[k] = static_cast<char>(in.take(1) | 1);

  const int32_t category = static_cast<int32_t>(in.take(1) % 8) - 1;
  // Page starts come from dos_lexo_next_page_start or are 0, so never below 0; some lie past every name.
  const int32_t start = static_cast<int32_t>(in.take(2) % 1100);
  const int32_t pc98 = static_cast<int32_t>(in.take(1) & 1);
  DosLexoIndex index;
  dos_lexo_build_index(&context, category, start, pc98, &index);
  dos_lexo_check(index.count >= 0 && index.count <= kDosLexoSlots);
  dos_lexo_check(index.total >= 0 && index.total <= 173);
  for (int32_t s = 0; s < kDosLexoSlots; ++s)
    dos_lexo_check(std::memchr(index.name[s], 0, kDosLexoNameBytes) != nullptr);
  for (int32_t s = 0; s < index.count; ++s) dos_lexo_check(index.x[s] >= 10 && index.x[s] < 300 && index.y[s] >= 16);
  int32_t slot = 0;
  const int32_t hit = dos_lexo_index_hit(&index, static_cast<int32_t>(in.take(1) & 1), static_cast<int16_t>(in.take(2)),
                                         static_cast<int16_t>(in.take(2)), &slot);
  dos_lexo_check(hit >= 0 && hit <= 3);
  dos_lexo_check(hit == 1 ? slot >= 0 && slot < index.count : slot == -1);
  const int32_t next = dos_lexo_next_page_start(&index);
  dos_lexo_check(index.more || next == 0);

  const int32_t fact_category = static_cast<int32_t>(in.take(1) % 6);
  const int32_t topic = static_cast<int16_t>(in.take(2));
  const int32_t y = static_cast<int16_t>(in.take(2)), x = static_cast<int16_t>(in.take(2));
  const int32_t capacity = static_cast<int32_t>(in.take(1) % 70);
  std::vector<DosLexoItem> items(static_cast<size_t>(capacity > 0 ? capacity : 1));
  const int32_t n = dos_lexo_build_facts(&context, fact_category, topic, y, x, 15, items.data(), capacity);
  dos_lexo_check(n >= 0 && n <= capacity);
  for (int32_t i = 0; i < n; ++i) {
    dos_lexo_check(items[i].kind >= 1 && items[i].kind <= 4);
    dos_lexo_check(std::memchr(items[i].text, 0, kDosLexoLineBytes) != nullptr);
  }
  char name[kDosLexoNameBytes];
  const int32_t name_size = static_cast<int32_t>(in.take(1) % (kDosLexoNameBytes + 1));
  if (dos_lexo_entry_name(&context, category, topic, name, name_size))
    dos_lexo_check(std::memchr(name, 0, name_size) != nullptr);
  return 0;
}
