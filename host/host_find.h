// Finding files in the player's folders the way Windows users expect: names compared with A-Z
// folded, whatever case the folder spells them in, and the test that keeps the program out of
// the game's own installation folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HostFolderEntry {
  std::u16string name;
  int32_t folder;       // 1 for a folder
  uint64_t write_time;  // last write as a UTC FILETIME (100 ns units since 1601)
};

// The entries of one folder ("." and ".." left out); 0, or -1 when it cannot be listed.
int32_t host_list_folder(const char16_t* folder, std::vector<HostFolderEntry>* out);

// The entry of folder whose name equals name with A-Z folded on both sides (a byte of 128 or
// more matches the unit of the same value), folders only when want_folder, files otherwise;
// among several the first by UTF-16 units. 1 with folder\name in out (capacity units with the
// zero), or 0.
int32_t host_find_file(const char16_t* folder, const char* name, int32_t want_folder, char16_t* out,
                       uint32_t capacity);

// 1 when folder is the game's installation folder (ends in \original\QORWIN, case ignored) or
// too long to tell.
int32_t host_original_dir_test(const char16_t* folder);
