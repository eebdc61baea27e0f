// Fuzzes the resource-file reader and merger: any bytes either parse or are refused; a parsed file
// is merged with itself and with a fixed base, and each written image must parse back to what the
// merge rules promise, every reference's bytes included.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/macrsc.h"
#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

void macrsc_check(bool ok) {
  if (!ok) std::abort();
}

bool same_bytes(const MacResourceRef& a, const MacResourceRef& b) {
  return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

bool same_name(const MacResourceRef& a, const MacResourceRef& b) {
  return a.name_length == b.name_length &&
         (a.name_length <= 0 || std::memcmp(a.name, b.name, static_cast<size_t>(a.name_length)) == 0);
}

// A small base written by hand: types 'AAAA' (ids 1, 2) and the fuzz input's first type, if any.
struct FixedBase {
  uint8_t bytes[256 + 3 * 8 + 30 + 16 + 36] = {};
  size_t length = 0;
};

FixedBase fixed_base(const MacResourceFile& adds) {
  FixedBase b;
  uint8_t* p = b.bytes;
  const uint32_t data = 16;
  uint32_t at = data;
  for (int i = 0; i < 3; ++i) {
    store_be32(p + at, 4);
    store_be32(p + at + 4, 0x11111111u * static_cast<uint32_t>(i + 1));
    at += 8;
  }
  const uint32_t map = at;
  store_be32(p, data);
  store_be32(p + 4, map);
  store_be16(p + map + 24, 28);
  store_be16(p + map + 26, 30 + 16 + 36);
  store_be16(p + map + 28, 1);
  std::memcpy(p + map + 30, "AAAA", 4);
  store_be16(p + map + 34, 1);
  store_be16(p + map + 36, 2 + 16);
  if (adds.count > 0) {
    std::memcpy(p + map + 38, adds.refs[0].type, 4);
  } else {
    std::memcpy(p + map + 38, "BBBB", 4);
  }
  store_be16(p + map + 42, 0);
  store_be16(p + map + 44, 2 + 16 + 24);
  for (int i = 0; i < 3; ++i) {
    uint8_t* e = p + map + 46 + 12 * i;
    store_be16(e, static_cast<uint16_t>(i == 2 && adds.count > 0 ? adds.refs[0].id : i + 1));
    store_be16(e + 2, 0xFFFF);
    e[7] = static_cast<uint8_t>(8 * i);
  }
  b.length = map + 46 + 36;
  return b;
}

struct Dropped {
  const MacResourceRef* refs[8192];
  uint32_t n = 0;
  bool has(const MacResourceRef* r) const {
    for (uint32_t i = 0; i < n; ++i) {
      if (refs[i] == r) return true;
    }
    return false;
  }
};

void on_dropped(void* user, const MacResourceRef* ref) {
  auto* d = static_cast<Dropped*>(user);
  macrsc_check(d->n < 8192);
  d->refs[d->n++] = ref;
}

// Merges base and adds; the written image must parse and keep every base reference in order.
void merge_and_check(const MacResourceFile* base, const MacResourceFile& adds) {
  static Dropped dropped;
  dropped.n = 0;
  const MacResourceChoice choice{&dropped, nullptr, on_dropped};
  uint8_t* image = nullptr;
  uint32_t length = 0;
  const uint32_t nb = base != nullptr ? base->count : 0;
  const int32_t r = macrsc_merge(base, &adds, &choice, &image, &length);
  if (r <= 0) {
    macrsc_check(image == nullptr && length == 0);
    macrsc_check(r == 0 || nb + adds.count > 8192);
    return;
  }
  macrsc_check(length <= kMacrscSearchBytes);
  MacResourceFile out;
  macrsc_check(macrsc_parse(image, length, &out) == 0);
  macrsc_check(out.count >= nb);
  // Base references come first within their types, in order, with their names and attributes.
  uint32_t k = 0;
  for (uint32_t i = 0; i < nb; ++i) {
    const MacResourceRef& b = base->refs[i];
    while (k < out.count && !(out.refs[k].id == b.id && std::memcmp(out.refs[k].type, b.type, 4) == 0 &&
                              same_name(out.refs[k], b) && out.refs[k].attributes == b.attributes)) {
      ++k;
    }
    macrsc_check(k < out.count);
    const int32_t a = macrsc_find_ref(&adds, &b, b.id);
    const bool replaced = a >= 0 && !dropped.has(&adds.refs[a]);
    macrsc_check(same_bytes(out.refs[k], replaced ? adds.refs[a] : b));
    ++k;
  }
  // Every other written reference is a taken addition, as it stood.
  for (uint32_t j = 0; j < out.count; ++j) {
    const MacResourceRef& o = out.refs[j];
    if (base != nullptr && macrsc_find_ref(base, &o, o.id) >= 0) continue;
    const int32_t a = macrsc_find_ref(&adds, &o, o.id);
    macrsc_check(a >= 0 && !dropped.has(&adds.refs[a]));
    macrsc_check(same_bytes(o, adds.refs[a]) && same_name(o, adds.refs[a]) && o.attributes == adds.refs[a].attributes);
  }
  macrsc_free(&out);
  host_free(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MacResourceFile f;
  if (macrsc_parse(data, size, &f) != 0) {
    macrsc_check(f.refs == nullptr && f.count == 0 && f.attributes == 0);
    return 0;
  }
  macrsc_check(f.count <= 8192);
  for (uint32_t i = 0; i < f.count; ++i) {
    const MacResourceRef& r = f.refs[i];
    macrsc_check(r.data >= data && r.data + r.size <= data + size);
    if (r.name_length >= 0) macrsc_check(r.name >= data && r.name + r.name_length <= data + size);
    macrsc_check(macrsc_find_ref(&f, &r, r.id) >= static_cast<int32_t>(i));
  }
  merge_and_check(&f, f);
  merge_and_check(nullptr, f);
  const FixedBase b = fixed_base(f);
  MacResourceFile base;
  macrsc_check(macrsc_parse(b.bytes, b.length, &base) == 0);
  merge_and_check(&base, f);
  macrsc_free(&base);
  macrsc_free(&f);
  return 0;
}
