// Every fuzz target in one program, which runs the target its name names: each target is a link to the
// program (build/native/fuzz/<target>), started as a target of its own was, with libFuzzer's options, its
// seeds and its dictionary. Each target's file names its entry qor_fuzz_entry_<target> (fuzz/CMakeLists.txt),
// and fuzz_entries.inc, written by the build, lists them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define QOR_FUZZ_ENTRY(name) extern "C" int qor_fuzz_entry_##name(const uint8_t* data, size_t size);
#include "fuzz_entries.inc"
#undef QOR_FUZZ_ENTRY

namespace {

struct FuzzEntry {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

constexpr FuzzEntry kFuzzEntries[] = {
#define QOR_FUZZ_ENTRY(name) {#name, qor_fuzz_entry_##name},
#include "fuzz_entries.inc"
#undef QOR_FUZZ_ENTRY
};

int (*g_fuzz_run)(const uint8_t* data, size_t size) = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* path = *argc > 0 ? (*argv)[0] : "";
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  const FuzzEntry* chosen = nullptr;
  for (const FuzzEntry& e : kFuzzEntries)
    if (std::strcmp(e.name, name) == 0) chosen = &e;
  if (chosen == nullptr) {
    std::fprintf(stderr, "%s: not a fuzz target's name; run the program through one of these links beside it:\n",
                 name);
    for (const FuzzEntry& e : kFuzzEntries) std::fprintf(stderr, "  %s\n", e.name);
    std::exit(2);
  }
  // The entry's own name, not the link's: a run's log says which target it ran.
  std::fprintf(stderr, "INFO: qor_fuzz runs the target %s\n", chosen->name);
  g_fuzz_run = chosen->run;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return g_fuzz_run(data, size); }
