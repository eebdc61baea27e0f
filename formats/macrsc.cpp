// Resource-fork files: the parser trusts nothing it reads (every offset is summed in 64 bits and
// checked against the searched part of the image), and the merger sizes its result before it
// writes, dropping the last additions until the file fits its limits.
#include "formats/macrsc.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "host/host_bytes.h"

namespace {

constexpr uint32_t kDataOffset = 256;           // where a written file's resource data begin
constexpr uint64_t kMaxNameListOffset = 65535;
constexpr uint64_t kMaxNameBytes = 32768;
constexpr uint64_t kMaxTypes = 65536;

uint32_t type_value(const MacResourceRef& r) { return load_be32(r.type); }

template <typename T>
T* alloc_array(uint64_t count) {
  return static_cast<T*>(host_calloc(count * sizeof(T)));
}

// A reference's place in a sorted index: by type, then id, then position in its file.
struct RefKey {
  uint32_t type;
  int32_t id;
  uint32_t index;
  bool operator<(const RefKey& o) const {
    if (type != o.type) return type < o.type;
    if (id != o.id) return id < o.id;
    return index < o.index;
  }
};

RefKey* sorted_keys(const MacResourceFile* f) {
  const uint32_t n = f != nullptr ? f->count : 0;
  RefKey* keys = alloc_array<RefKey>(n);
  for (uint32_t i = 0; i < n; ++i) keys[i] = RefKey{type_value(f->refs[i]), f->refs[i].id, i};
  std::sort(keys, keys + n);
  return keys;
}

// The run of keys with this type and id: [*first, *last).
void key_range(const RefKey* keys, uint32_t n, uint32_t type, int32_t id, uint32_t* first, uint32_t* last) {
  const RefKey lo{type, id, 0};
  const RefKey hi{type, id, UINT32_MAX};
  *first = static_cast<uint32_t>(std::lower_bound(keys, keys + n, lo) - keys);
  *last = static_cast<uint32_t>(std::upper_bound(keys, keys + n, hi) - keys);
}

bool has_type(const RefKey* keys, uint32_t n, uint32_t type) {
  const RefKey lo{type, INT32_MIN, 0};
  const RefKey* at = std::lower_bound(keys, keys + n, lo);
  return at != keys + n && at->type == type;
}

// Sizes of a merged file, kept as additions are dropped.
struct Measure {
  int64_t data = 0;      // sum of 4 + size
  int64_t names = 0;     // sum of 1 + name length over named references
  int64_t refs = 0;
  int64_t types = 0;

  bool fits() const {
    const int64_t name_list_offset = 30 + 8 * types + 12 * refs;
    const int64_t total = kDataOffset + data + name_list_offset + names;
    return data <= kMacrscSearchBytes && total <= kMacrscSearchBytes &&
           name_list_offset <= static_cast<int64_t>(kMaxNameListOffset) &&
           names <= static_cast<int64_t>(kMaxNameBytes) && types <= static_cast<int64_t>(kMaxTypes);
  }
};

int64_t name_bytes(const MacResourceRef& r) { return r.name_length >= 0 ? 1 + r.name_length : 0; }

struct MergedType {
  uint8_t type[4];
  uint32_t first;   // index of its first reference in the merged list
  uint32_t count;
};

// The state of one merge, freed as a whole.
struct Merge {
  const MacResourceFile* base;
  const MacResourceFile* adds;
  uint32_t nb = 0, na = 0;
  RefKey* base_keys = nullptr;    // base references by type and id
  RefKey* add_keys = nullptr;     // additions by type and id
  uint8_t* taken = nullptr;       // per addition
  uint8_t* replaces = nullptr;    // per addition: the base holds its type and id
  int64_t* replace_delta = nullptr;  // per addition: data bytes it changes in the base references it replaces
  RefKey* new_types = nullptr;    // distinct types of additions the base lacks (index = taken count)
  uint32_t new_type_count = 0;
  MacResourceRef* merged = nullptr;
  MergedType* types = nullptr;

  ~Merge() {
    host_free(base_keys);
    host_free(add_keys);
    host_free(taken);
    host_free(replaces);
    host_free(replace_delta);
    host_free(new_types);
    host_free(merged);
    host_free(types);
  }

  RefKey* new_type_slot(uint32_t type) {
    const RefKey lo{type, INT32_MIN, 0};
    RefKey* at = std::lower_bound(new_types, new_types + new_type_count, lo);
    return at != new_types + new_type_count && at->type == type ? at : nullptr;
  }

  // Adds (sign 1) or removes (sign -1) a taken addition's part of the measure.
  void account(Measure* m, uint32_t i, int32_t sign) {
    const MacResourceRef& r = adds->refs[i];
    if (replaces[i]) {
      m->data += sign * replace_delta[i];
      return;
    }
    m->data += sign * (4 + int64_t{r.size});
    m->names += sign * name_bytes(r);
    m->refs += sign;
    if (RefKey* slot = new_type_slot(type_value(r))) {
      // index counts the taken additions of a type the base lacks; each such type opens one entry
      if (sign > 0 && slot->index++ == 0) ++m->types;
      if (sign < 0 && --slot->index == 0) --m->types;
    }
  }
};

void put24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 16);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v);
}

}  // namespace

int32_t macrsc_parse(const uint8_t* image, uint64_t length, MacResourceFile* out) {
  *out = MacResourceFile{};
  const uint64_t end = std::min<uint64_t>(length, kMacrscSearchBytes);
  if (image == nullptr || end < 16) return -1;
  const uint64_t data_offset = load_be32(image);
  const uint64_t map = load_be32(image + 4);
  if (map + 30 > end) return -1;
  const uint64_t type_list = map + load_be16(image + map + 24);
  const uint64_t name_list = map + load_be16(image + map + 26);
  const uint32_t type_count = static_cast<uint16_t>(load_be16(image + map + 28) + 1);
  uint64_t total = 0;
  for (uint32_t t = 0; t < type_count; ++t) {
    const uint64_t entry = map + 30 + 8 * uint64_t{t};
    if (entry + 8 > end) return -1;
    total += uint64_t{load_be16(image + entry + 4)} + 1;
    if (total > kMacrscMaxRefs) return -1;
  }
  const uint16_t attributes = load_be16(image + map + 22);
  if (total == 0) {
    out->attributes = attributes;
    return 0;
  }
  MacResourceRef* refs = alloc_array<MacResourceRef>(total);
  uint32_t n = 0;
  for (uint32_t t = 0; t < type_count; ++t) {
    const uint8_t* entry = image + map + 30 + 8 * uint64_t{t};
    const uint32_t count = uint32_t{load_be16(entry + 4)} + 1;
    const uint64_t list = type_list + load_be16(entry + 6);
    for (uint32_t k = 0; k < count; ++k) {
      const uint64_t at = list + 12 * uint64_t{k};
      if (at + 12 > end) {
        host_free(refs);
        return -1;
      }
      const uint8_t* e = image + at;
      MacResourceRef& r = refs[n++];
      std::memcpy(r.type, entry, 4);
      r.type_index = t;
      r.id = static_cast<int16_t>(load_be16(e));
      r.attributes = e[4];
      r.name_length = -1;
      const uint16_t name_offset = load_be16(e + 2);
      bool ok = true;
      if (name_offset != 0xFFFF) {
        const uint64_t name_at = name_list + name_offset;
        ok = name_offset < 0x8000 && name_at < end && name_at + 1 + image[name_at] <= end;
        if (ok) {
          r.name_length = image[name_at];
          r.name = image + name_at + 1;
        }
      }
      // The record's offset is 24 bits; a sum past 32 bits is where a 32-bit reader would wrap.
      const uint64_t record = data_offset + (uint32_t{e[5]} << 16 | uint32_t{e[6]} << 8 | e[7]);
      ok = ok && record <= UINT32_MAX && record + 4 <= end;
      if (ok) {
        r.size = load_be32(image + record);
        ok = record + 4 + r.size <= length;
        r.data = image + record + 4;
      }
      if (!ok) {
        host_free(refs);
        return -1;
      }
    }
  }
  out->refs = refs;
  out->count = n;
  out->attributes = attributes;
  return 0;
}

void macrsc_free(MacResourceFile* file) {
  if (file == nullptr) return;
  host_free(file->refs);
  *file = MacResourceFile{};
}

int32_t macrsc_find_ref(const MacResourceFile* file, const MacResourceRef* ref, int16_t id) {
  if (file == nullptr || ref == nullptr) return -1;
  const uint32_t type = type_value(*ref);
  for (uint32_t i = file->count; i-- > 0;) {
    if (type_value(file->refs[i]) == type && file->refs[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t macrsc_merge(const MacResourceFile* base, const MacResourceFile* additions, const MacResourceChoice* choice,
                     uint8_t** out_image, uint32_t* out_length) {
  *out_image = nullptr;
  *out_length = 0;
  if (additions == nullptr || additions->count == 0) return 0;
  Merge m;
  m.base = base;
  m.adds = additions;
  m.nb = base != nullptr ? base->count : 0;
  m.na = additions->count;
  if (uint64_t{m.nb} + m.na > kMacrscMaxRefs) return -1;

  // Only the last addition of a type and id counts; the caller decides on those, in order.
  m.base_keys = sorted_keys(base);
  m.add_keys = sorted_keys(additions);
  m.taken = alloc_array<uint8_t>(m.na);
  for (uint32_t k = 0; k < m.na; ++k) {
    const bool last = k + 1 == m.na || m.add_keys[k + 1].type != m.add_keys[k].type ||
                      m.add_keys[k + 1].id != m.add_keys[k].id;
    if (last) m.taken[m.add_keys[k].index] = 2;  // counted, not yet asked
  }
  uint32_t taken_count = 0;
  for (uint32_t i = 0; i < m.na; ++i) {
    if (m.taken[i] != 2) continue;
    const bool take = choice == nullptr || choice->take == nullptr || choice->take(choice->user, &additions->refs[i]) != 0;
    m.taken[i] = take ? 1 : 0;
    taken_count += take;
  }
  if (taken_count == 0) return 0;

  // The measure of the base alone, then each taken addition's part of it.
  Measure measure;
  for (uint32_t b = 0; b < m.nb; ++b) {
    measure.data += 4 + int64_t{base->refs[b].size};
    measure.names += name_bytes(base->refs[b]);
    if (b == 0 || base->refs[b].type_index != base->refs[b - 1].type_index) ++measure.types;
  }
  measure.refs = m.nb;
  m.replaces = alloc_array<uint8_t>(m.na);
  m.replace_delta = alloc_array<int64_t>(m.na);
  m.new_types = alloc_array<RefKey>(m.na);
  for (uint32_t i = 0; i < m.na; ++i) {
    if (!m.taken[i]) continue;
    const MacResourceRef& r = additions->refs[i];
    uint32_t first, last;
    key_range(m.base_keys, m.nb, type_value(r), r.id, &first, &last);
    m.replaces[i] = first < last;
    for (uint32_t k = first; k < last; ++k) m.replace_delta[i] += int64_t{r.size} - base->refs[m.base_keys[k].index].size;
    if (!m.replaces[i] && !has_type(m.base_keys, m.nb, type_value(r))) {
      m.new_types[m.new_type_count++] = RefKey{type_value(r), INT32_MIN, 0};
    }
  }
  std::sort(m.new_types, m.new_types + m.new_type_count);
  m.new_type_count = static_cast<uint32_t>(
      std::unique(m.new_types, m.new_types + m.new_type_count,
                  [](const RefKey& a, const RefKey& b) { return a.type == b.type; }) -
      m.new_types);
  for (uint32_t i = 0; i < m.na; ++i) {
    if (m.taken[i]) m.account(&measure, i, 1);
  }
  // Too big: the last taken addition goes first, and the caller hears of each.
  uint32_t highest = m.na;
  while (!measure.fits()) {
    while (highest > 0 && !m.taken[highest - 1]) --highest;
    if (highest == 0) return 0;
    const uint32_t i = --highest;
    m.account(&measure, i, -1);
    m.taken[i] = 0;
    --taken_count;
    if (choice != nullptr && choice->dropped != nullptr) choice->dropped(choice->user, &additions->refs[i]);
    if (taken_count == 0) return 0;
  }

  // The merged list: base types in base order with their additions, then the additions' new types.
  RefKey* taken_keys = alloc_array<RefKey>(m.na);   // taken additions by type and id (unique pairs)
  RefKey* appended = alloc_array<RefKey>(m.na);     // taken additions replacing nothing, by type then order
  uint32_t n_taken = 0, n_appended = 0;
  for (uint32_t i = 0; i < m.na; ++i) {
    if (!m.taken[i]) continue;
    const MacResourceRef& r = additions->refs[i];
    taken_keys[n_taken++] = RefKey{type_value(r), r.id, i};
    if (!m.replaces[i]) appended[n_appended++] = RefKey{type_value(r), 0, i};
  }
  std::sort(taken_keys, taken_keys + n_taken);
  std::sort(appended, appended + n_appended);
  const uint64_t ref_total = static_cast<uint64_t>(measure.refs);
  const uint64_t type_total = static_cast<uint64_t>(measure.types);
  m.merged = alloc_array<MacResourceRef>(ref_total);
  m.types = alloc_array<MergedType>(type_total);
  uint32_t nref = 0, ntype = 0;
  auto open_type = [&](const uint8_t* type) {
    MergedType& t = m.types[ntype++];
    std::memcpy(t.type, type, 4);
    t.first = nref;
  };
  auto append_type = [&](uint32_t type) {
    const RefKey lo{type, 0, 0};
    for (const RefKey* k = std::lower_bound(appended, appended + n_appended, lo);
         k != appended + n_appended && k->type == type; ++k) {
      m.merged[nref++] = additions->refs[k->index];
    }
  };
  // last_of_type[b]: the highest index of a base reference of b's type
  uint32_t* last_of_type = alloc_array<uint32_t>(m.nb);
  for (uint32_t k = 0; k < m.nb;) {
    uint32_t e = k, highest_index = 0;
    for (; e < m.nb && m.base_keys[e].type == m.base_keys[k].type; ++e) {
      highest_index = std::max(highest_index, m.base_keys[e].index);
    }
    for (; k < e; ++k) last_of_type[m.base_keys[k].index] = highest_index;
  }
  for (uint32_t b = 0; b < m.nb;) {
    uint32_t g = b;
    open_type(base->refs[b].type);
    for (; g < m.nb && base->refs[g].type_index == base->refs[b].type_index; ++g) {
      MacResourceRef r = base->refs[g];
      uint32_t first, last;
      key_range(taken_keys, n_taken, type_value(r), r.id, &first, &last);
      if (first < last) {
        r.data = additions->refs[taken_keys[first].index].data;
        r.size = additions->refs[taken_keys[first].index].size;
      }
      m.merged[nref++] = r;
    }
    if (last_of_type[b] < g) append_type(type_value(base->refs[b]));
    m.types[ntype - 1].count = nref - m.types[ntype - 1].first;
    b = g;
  }
  for (uint32_t i = 0; i < m.na; ++i) {
    if (!m.taken[i] || m.replaces[i]) continue;
    RefKey* slot = m.new_type_slot(type_value(additions->refs[i]));
    if (slot == nullptr || slot->id != INT32_MIN) continue;  // the base's type, or already opened
    slot->id = 0;
    open_type(additions->refs[i].type);
    append_type(slot->type);
    m.types[ntype - 1].count = nref - m.types[ntype - 1].first;
  }
  host_free(last_of_type);
  host_free(taken_keys);
  host_free(appended);

  // The image.
  const uint32_t data_length = static_cast<uint32_t>(measure.data);
  const uint32_t name_list_offset = 30 + 8 * ntype + 12 * nref;
  const uint32_t length = kDataOffset + data_length + name_list_offset + static_cast<uint32_t>(measure.names);
  const uint32_t map = kDataOffset + data_length;
  uint8_t* image = static_cast<uint8_t*>(host_calloc(length));
  store_be32(image, kDataOffset);
  store_be32(image + 4, map);
  store_be32(image + 8, data_length);
  store_be32(image + 12, length - map);
  std::memcpy(image + map, image, 16);
  const bool base_has_refs = m.nb > 0;
  store_be16(image + map + 22, base_has_refs ? base->attributes : additions->attributes);
  store_be16(image + map + 24, 28);
  store_be16(image + map + 26, name_list_offset);
  store_be16(image + map + 28, ntype - 1);
  for (uint32_t t = 0; t < ntype; ++t) {
    uint8_t* e = image + map + 30 + 8 * t;
    std::memcpy(e, m.types[t].type, 4);
    store_be16(e + 4, m.types[t].count - 1);
    store_be16(e + 6, 2 + 8 * ntype + 12 * m.types[t].first);
  }
  uint32_t data_at = kDataOffset;
  uint32_t name_at = 0;
  for (uint32_t k = 0; k < nref; ++k) {
    const MacResourceRef& r = m.merged[k];
    uint8_t* e = image + map + 30 + 8 * ntype + 12 * k;
    store_be16(e, static_cast<uint16_t>(r.id));
    store_be16(e + 2, r.name_length >= 0 ? name_at : 0xFFFF);
    e[4] = r.attributes;
    put24(e + 5, data_at - kDataOffset);
    store_be32(image + data_at, r.size);
    if (r.size > 0) std::memcpy(image + data_at + 4, r.data, r.size);
    data_at += 4 + r.size;
    if (r.name_length >= 0) {
      uint8_t* name = image + map + name_list_offset + name_at;
      name[0] = static_cast<uint8_t>(r.name_length);
      if (r.name_length > 0) std::memcpy(name + 1, r.name, static_cast<uint32_t>(r.name_length));
      name_at += 1 + static_cast<uint32_t>(r.name_length);
    }
  }
  *out_image = image;
  *out_length = length;
  return static_cast<int32_t>(taken_count);
}
