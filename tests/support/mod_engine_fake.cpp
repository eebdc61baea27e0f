// The fake graphics-mod engine: only what the start-up code's tests need, kept plain.
#include "support/mod_engine_fake.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_api.h"

namespace {

// Stands in for the mod engine by filling options_routines with small working versions of its
// identity, set and list routines. Identities are lists of file names with digests, a list entry
// owns a copy of its path and identity, and one current set is held for the whole process. Notes
// and current set are globals shared by all callers, so ModEngineFake clears the notes when it
// starts and drops both when it ends. Memory comes from host_calloc and goes back through
// host_free.
std::string g_notes;
ModSet* g_current_set = nullptr;

// The terminator is not copied: it is the last byte of the zeroed block. The caller frees the
// result with host_free.
char* copy_text(const char* text) {
  const size_t n = std::strlen(text);
  auto* out = static_cast<char*>(host_calloc(n + 1));
  std::memcpy(out, text, n);
  return out;
}

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void put(char* out, uint32_t size, const std::string& text) {
  if (out != nullptr && size != 0) std::snprintf(out, size, "%s", text.c_str());
}

// ---- identities

void identity_init(ModIdentity* id) { *id = ModIdentity{nullptr, 0, 0, 1}; }
void identity_free(ModIdentity* id) {
  for (uint32_t i = 0; i < id->count; ++i) host_free(id->entries[i].name);
  host_free(id->entries);
  identity_init(id);
}
// Copies both name and digest, so the caller keeps its own. The array starts at 8 entries and
// doubles when full.
void identity_add_digest(ModIdentity* id, const char* name, const uint8_t* digest) {
  if (id->count == id->capacity) {
    const uint32_t capacity = id->capacity == 0 ? 8 : id->capacity * 2;
    auto* entries = static_cast<ModIdentityEntry*>(host_calloc(sizeof(ModIdentityEntry) * capacity));
    if (id->count) std::memcpy(entries, id->entries, sizeof(ModIdentityEntry) * id->count);
    // Only the old array goes; the name pointers were carried over and still belong to the
    // identity.
    host_free(id->entries);
    id->entries = entries;
    id->capacity = capacity;
  }
  ModIdentityEntry& e = id->entries[id->count++];
  e.name = copy_text(name);
  std::memcpy(e.digest, digest, 32);
}
void identity_copy(ModIdentity* to, const ModIdentity* from) {
  identity_init(to);
  for (uint32_t i = 0; i < from->count; ++i) identity_add_digest(to, from->entries[i].name, from->entries[i].digest);
}
int32_t identity_has(const ModIdentity* id, const ModIdentityEntry& e) {
  for (uint32_t i = 0; i < id->count; ++i)
    if (std::strcmp(id->entries[i].name, e.name) == 0 && std::memcmp(id->entries[i].digest, e.digest, 32) == 0)
      return 1;
  return 0;
}
// Tests that each entry of a is also in b, in any order. It does not look for entries that only b
// has, and an empty a matches everything, so callers that need both directions ask twice.
int32_t identity_equal(const ModIdentity* a, const ModIdentity* b) {
  for (uint32_t i = 0; i < a->count; ++i)
    if (!identity_has(b, a->entries[i])) return 0;
  return 1;
}
// A manifest.json decides alone, whatever was gathered before it. Otherwise the kinds add up:
// "qordata1.rsc" with "x.pal" gives kModKindWindows | kModKindDos, and names that match nothing
// give 0.
int32_t files_kind(const ModIdentity* id) {
  if (id == nullptr) return 0;
  int32_t kinds = 0;
  for (uint32_t i = 0; i < id->count; ++i) {
    const std::string name = id->entries[i].name;
    if (name == "manifest.json") return kModKindPack;
    if (name.rfind("qordata", 0) == 0 && ends_with(name, ".rsc")) kinds |= kModKindWindows;
    if (ends_with(name, ".pic") || ends_with(name, ".pal")) kinds |= kModKindDos;
  }
  return kinds;
}

// ---- sets

void set_free(ModSet* set) {
  for (int32_t i = 0; i < set->count; ++i) host_free(set->files[i].data);
  // Leaves count at 0, so freeing the same set again does nothing.
  std::memset(set, 0, sizeof *set);
}
// Takes over the file data of the set passed in, after freeing the set held so far. Null just
// drops the current one.
void set_current(ModSet* set) {
  if (g_current_set != nullptr) {
    set_free(g_current_set);
    host_free(g_current_set);
    g_current_set = nullptr;
  }
  if (set == nullptr) return;
  g_current_set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
  std::memcpy(g_current_set, set, sizeof(ModSet));
  // The caller's set is emptied because the file data now belong to g_current_set; otherwise both
  // would free them.
  std::memset(set, 0, sizeof *set);
}
const ModSet* current_set() { return g_current_set; }
// Files group by kind, not by order: a.rsc of the Windows kind and b.pic, c.pal of the other give
// "QorWin: a.rsc. QorDOS: b.pic, c.pal."
void summary_text(const ModSet* set, char* out, uint32_t size) {
  std::string windows, dos;
  for (int32_t i = 0; i < set->count; ++i) {
    std::string& to = set->files[i].kind == kModKindWindows ? windows : dos;
    to += (to.empty() ? "" : ", ") + std::string(set->files[i].name);
  }
  std::string text;
  if (!windows.empty()) text = "QorWin: " + windows + ".";
  if (!dos.empty()) text += (text.empty() ? "" : " ") + ("QorDOS: " + dos + ".");
  put(out, size, text);
}
// The last part of the path, with trailing separators dropped first: both "C:\mods\gold\" and
// "mods/gold" give "gold".
void display_name(const char* path, char* out, uint32_t size) {
  std::string p = path;
  while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const size_t cut = p.find_last_of("/\\");
  put(out, size, cut == std::string::npos ? p : p.substr(cut + 1));
}

// ---- lists

void list_init(ModList* list) { *list = ModList{nullptr, 0, 0, -1}; }
void list_free(ModList* list) {
  for (int32_t i = 0; i < list->count; ++i) {
    host_free(list->entries[i].path);
    identity_free(&list->entries[i].identity);
  }
  host_free(list->entries);
  list_init(list);
}
// Stores copies of the path and identity, and makes no check for duplicates; list_add does that.
// Growing may move the entries, so pointers from list_selected do not outlast an append.
void list_append(ModList* list, const char* path, const ModIdentity* id) {
  if (list->count == list->capacity) {
    const int32_t capacity = list->capacity == 0 ? 4 : list->capacity * 2;
    auto* entries = static_cast<ModListEntry*>(host_calloc(sizeof(ModListEntry) * capacity));
    if (list->count) std::memcpy(entries, list->entries, sizeof(ModListEntry) * list->count);
    host_free(list->entries);
    list->entries = entries;
    list->capacity = capacity;
  }
  ModListEntry& e = list->entries[list->count++];
  e.path = copy_text(path);
  identity_copy(&e.identity, id);
  e.kinds = files_kind(id);
}
// Overwrites the target without freeing it, so it must not hold entries of its own. The selection
// is set last, as list_init puts it at -1.
void list_copy(ModList* to, const ModList* from) {
  list_init(to);
  for (int32_t i = 0; i < from->count; ++i) list_append(to, from->entries[i].path, &from->entries[i].identity);
  to->selected = from->selected;
}
int32_t list_find_identity(const ModList* list, const ModIdentity* id) {
  // An empty identity would otherwise match the first entry.
  if (id->count == 0) return -1;
  for (int32_t i = 0; i < list->count; ++i)
    if (identity_equal(id, &list->entries[i].identity)) return i;
  return -1;
}
// Compares without regard to ASCII case or the kind of slash, so "C:\Mods\A" finds "c:/mods/a".
// The whole path must match, not just its beginning.
int32_t list_find_path(const ModList* list, const char* path) {
  auto fold = [](char c) { return c == '\\' ? '/' : c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  for (int32_t i = 0; i < list->count; ++i) {
    const char* a = list->entries[i].path;
    const char* b = path;
    while (*a != 0 && fold(*a) == fold(*b)) ++a, ++b;
    if (*a == 0 && *b == 0) return i;
  }
  return -1;
}
// Returns the new entry's index, or -1 with the reason in msg. The selection stays as it was.
int32_t list_add(ModList* list, const char* path, const ModIdentity* id, char* msg, uint32_t size) {
  if (path[0] == 0) {
    put(msg, size, "The mod's path is empty.");
    return -1;
  }
  const int32_t same = list_find_identity(list, id);
  // The search only shows that the entry has all of the new mod's files; this asks the other way
  // round. A mod of a.pic alone is therefore still added beside an entry holding a.pic and b.pic.
  if (same >= 0 && identity_equal(&list->entries[same].identity, id)) {
    char name[780];
    display_name(list->entries[same].path, name, sizeof name);
    put(msg, size, std::string("This mod is already in the list as ") + name + ".");
    return -1;
  }
  list_append(list, path, id);
  return list->count - 1;
}
// -1 is a valid index here and means no selection; anything else outside the list is refused and
// changes nothing.
int32_t list_select(ModList* list, int32_t index) {
  if (index < -1 || index >= list->count) return -1;
  list->selected = index;
  return 0;
}
const ModListEntry* list_selected(const ModList* list) {
  return list->selected >= 0 && list->selected < list->count ? &list->entries[list->selected] : nullptr;
}
void list_remove(ModList* list, int32_t n) {
  if (n < 0 || n >= list->count) return;
  host_free(list->entries[n].path);
  identity_free(&list->entries[n].identity);
  for (int32_t i = n; i + 1 < list->count; ++i) list->entries[i] = list->entries[i + 1];
  --list->count;
  // The selection follows its entry: with 3 selected, removing 1 makes it 2, and removing 3 itself
  // leaves none.
  if (list->selected == n) list->selected = -1;
  else if (list->selected > n) --list->selected;
}
int32_t list_set_identity(ModList* list, int32_t index, const ModIdentity* id) {
  if (index < 0 || index >= list->count) return -1;
  identity_free(&list->entries[index].identity);
  identity_copy(&list->entries[index].identity, id);
  // The kinds derive from the file names, so they must be worked out again with each new identity.
  list->entries[index].kinds = files_kind(id);
  return 0;
}

}  // namespace

// Resets the whole table before filling it, so routines not set here have their OptionsRoutines
// defaults.
ModEngineFake::ModEngineFake() {
  g_notes.clear();
  options_routines = OptionsRoutines{};
  OptionsRoutines& o = options_routines;
  o.mod_notes = [] { return g_notes.c_str(); };
  o.mod_notes_clear = [] { g_notes.clear(); };
  o.mod_notes_set = [](const char* text) { g_notes = text; };
  o.mod_files_kind = files_kind;
  o.mod_identity_init = identity_init;
  o.mod_identity_free = identity_free;
  o.mod_identity_add_digest = identity_add_digest;
  o.mod_identity_equal = identity_equal;
  // Only zeroes the set and frees nothing; releasing file data is left to mod_set_free.
  o.mod_set_clear = [](ModSet* set) { std::memset(set, 0, sizeof *set); };
  o.mod_set_free = set_free;
  o.mod_set_current = set_current;
  o.mod_current_set = current_set;
  o.mod_summary_text = summary_text;
  o.mod_display_name = display_name;
  o.mod_list_init = list_init;
  o.mod_list_free = list_free;
  o.mod_list_copy = list_copy;
  o.mod_list_add = list_add;
  o.mod_list_find_identity = list_find_identity;
  o.mod_list_find_path = list_find_path;
  o.mod_list_select = list_select;
  o.mod_list_selected = list_selected;
  o.mod_list_remove = list_remove;
  o.mod_list_set_identity = list_set_identity;
}

// Puts back the table's defaults, not whatever was installed before the constructor ran.
ModEngineFake::~ModEngineFake() {
  set_current(nullptr);
  g_notes.clear();
  options_routines = OptionsRoutines{};
}

// All files share one digest made of the seed byte repeated, so the same names under another seed
// count as a different mod. The caller releases the result with mod_identity_free.
ModIdentity fake_mod_identity(const std::string* names, size_t count, uint8_t seed) {
  ModIdentity id;
  identity_init(&id);
  uint8_t digest[32];
  std::memset(digest, seed, sizeof digest);
  for (size_t i = 0; i < count; ++i) identity_add_digest(&id, names[i].c_str(), digest);
  return id;
}

// The local array has room for 16 names.
ModIdentity fake_mod_identity(std::initializer_list<const char*> names, uint8_t seed) {
  std::string list[16];
  size_t n = 0;
  for (const char* name : names) list[n++] = name;
  return fake_mod_identity(list, n, seed);
}

// Zeroes the set without freeing it, so it must not own data yet. Each file gets a one-byte block
// of its own, which set_free can release like real contents.
void fake_mod_set(ModSet* set, std::initializer_list<const char*> names) {
  std::memset(set, 0, sizeof *set);
  for (const char* name : names) {
    ModFile& f = set->files[set->count++];
    std::snprintf(f.name, sizeof f.name, "%s", name);
    const std::string n = name;
    f.kind = n.rfind("qordata", 0) == 0 ? kModKindWindows : kModKindDos;
    f.data = static_cast<uint8_t*>(host_calloc(1));
    f.size = 1;
  }
}
