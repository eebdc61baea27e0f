// Mod identities: the (name, SHA-256) list by which two copies of a mod are known to be the same
// mod, and the kinds of mod file a name stands for.
#include <cstring>

#include "formats/dos/dosfmt_files.h"
#include "host/host_api.h"
#include "host/host_sha256.h"
#include "options/mod_engine.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_nocase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

// Takes ownership of name.
void append(ModIdentity* identity, char* name, const uint8_t* digest) {
  if (identity->count == identity->capacity) {
    const uint32_t capacity = identity->capacity ? identity->capacity * 2 : 16;
    auto* grown = static_cast<ModIdentityEntry*>(host_calloc(uint64_t{capacity} * sizeof(ModIdentityEntry)));
    if (identity->count) std::memcpy(grown, identity->entries, identity->count * sizeof(ModIdentityEntry));
    host_free(identity->entries);
    identity->entries = grown;
    identity->capacity = capacity;
  }
  ModIdentityEntry& entry = identity->entries[identity->count++];
  entry.name = name;
  std::memcpy(entry.digest, digest, 32);
  identity->sorted = 0;
}

char* lowered_copy(const char* text, bool slashes) {
  const size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(host_calloc(n + 1));
  for (size_t i = 0; i < n; ++i) copy[i] = slashes && text[i] == '\\' ? '/' : lower(text[i]);
  return copy;
}

int32_t compare(const ModIdentityEntry& a, const ModIdentityEntry& b) {
  const int32_t by_digest = std::memcmp(a.digest, b.digest, 32);
  return by_digest != 0 ? by_digest : std::strcmp(a.name, b.name);
}

}  // namespace

int32_t mod_file_kind(const char* name, int32_t* index) {
  *index = -1;
  if (name == nullptr) return 0;
  static constexpr char kResource[] = "qordata?.rsc";
  if (std::strlen(name) == sizeof kResource - 1) {
    bool match = true;
    for (uint32_t i = 0; i < sizeof kResource - 1 && match; ++i)
      match = kResource[i] == '?' ? name[i] >= '0' && name[i] <= '4' : lower(name[i]) == kResource[i];
    if (match) {
      *index = name[7] - '0';
      return kModKindWindows;
    }
  }
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    const DosFileEntry entry = dos_file_entry(n);
    if ((entry.kind == kDosKindPicture || entry.kind == kDosKindPalette) && entry.name != nullptr &&
        equal_nocase(entry.name, name)) {
      *index = n;
      return kModKindDos;
    }
  }
  return 0;
}

int32_t mod_files_kind(const ModIdentity* identity) {
  if (identity == nullptr) return 0;
  int32_t kinds = 0;
  for (uint32_t i = 0; i < identity->count; ++i) {
    if (std::strcmp(identity->entries[i].name, "manifest.json") == 0) return kModKindPack;
    int32_t index = 0;
    kinds |= mod_file_kind(identity->entries[i].name, &index);
  }
  return kinds;
}

void mod_identity_init(ModIdentity* identity) { *identity = ModIdentity{nullptr, 0, 0, 1}; }

void mod_identity_free(ModIdentity* identity) {
  for (uint32_t i = 0; i < identity->count; ++i) host_free(identity->entries[i].name);
  host_free(identity->entries);
  mod_identity_init(identity);
}

void mod_identity_add_digest(ModIdentity* identity, const char* name, const uint8_t* digest) {
  append(identity, lowered_copy(name, true), digest);
}

void mod_identity_add_file(ModIdentity* identity, const char* name, const uint8_t* bytes, uint64_t size) {
  const char* base = name;
  for (const char* c = name; *c; ++c)
    if (*c == '/' || *c == '\\' || *c == ':') base = c + 1;
  Sha256Context sha;
  sha256_init(&sha);
  sha256_update(&sha, bytes, size);
  uint8_t digest[32];
  sha256_final(&sha, digest);
  append(identity, lowered_copy(base, false), digest);
}

void mod_identity_sort(ModIdentity* identity) {
  ModIdentityEntry* e = identity->entries;
  // A bottom-up merge sort: a Modern pack lists thousands of files.
  const uint32_t n = identity->count;
  for (uint32_t width = 1; width < n; width *= 2) {
    auto* merged = static_cast<ModIdentityEntry*>(host_calloc(uint64_t{n} * sizeof(ModIdentityEntry)));
    for (uint32_t left = 0; left < n; left += 2 * width) {
      const uint32_t mid = left + width < n ? left + width : n;
      const uint32_t right = left + 2 * width < n ? left + 2 * width : n;
      uint32_t a = left, b = mid, out = left;
      while (a < mid && b < right) merged[out++] = compare(e[b], e[a]) < 0 ? e[b++] : e[a++];
      while (a < mid) merged[out++] = e[a++];
      while (b < right) merged[out++] = e[b++];
    }
    std::memcpy(e, merged, uint64_t{n} * sizeof(ModIdentityEntry));
    host_free(merged);
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (kept > 0 && compare(e[kept - 1], e[i]) == 0) {
      host_free(e[i].name);
      continue;
    }
    e[kept++] = e[i];
  }
  identity->count = kept;
  identity->sorted = 1;
}

int32_t mod_identity_equal(const ModIdentity* a, const ModIdentity* b) {
  if (a->sorted && b->sorted) {
    uint32_t j = 0;
    for (uint32_t i = 0; i < a->count; ++i) {
      while (j < b->count && compare(b->entries[j], a->entries[i]) < 0) ++j;
      if (j == b->count || compare(b->entries[j], a->entries[i]) != 0) return 0;
    }
    return 1;
  }
  for (uint32_t i = 0; i < a->count; ++i) {
    bool found = false;
    for (uint32_t j = 0; j < b->count && !found; ++j) found = compare(a->entries[i], b->entries[j]) == 0;
    if (!found) return 0;
  }
  return 1;
}

void mod_identity_from_set(ModIdentity* identity, const ModSet* set) {
  for (int32_t i = 0; i < set->count; ++i)
    mod_identity_add_file(identity, set->files[i].name, set->files[i].data, set->files[i].size);
  mod_identity_sort(identity);
}

void mod_identity_copy(ModIdentity* to, const ModIdentity* from) {
  mod_identity_init(to);
  if (from != nullptr)
    for (uint32_t i = 0; i < from->count; ++i)
      append(to, lowered_copy(from->entries[i].name, true), from->entries[i].digest);
  mod_identity_sort(to);
}
