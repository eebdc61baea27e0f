// Every pinned file identity of the system in one table: the edition files that start-up, the
// DOS data readers and the sound drivers accept, each by list, name, exact size and SHA-256.
// A row without a digest is checked by size alone (logged once), so a player's real files are
// not locked out before their digests are known; tests install tables of their own.
#pragma once
#include <cstdint>

enum class PinnedList : uint8_t { dos = 1, pc98 = 2, windows = 3, sound = 4 };

struct PinnedFile {
  PinnedList list;
  const char* name;    // upper-case DOS name as listed
  uint32_t size;       // exact size in bytes
  const char* digest;  // 64 lower-case hex digits, or null when no digest is pinned
};

// The rows of one list in list order (the row index is the list's file index); count may be null.
const PinnedFile* pinned_rows(PinnedList list, uint32_t* count);
// Replaces the table in force (rows of any lists, each list's rows in list order); null restores
// the built-in table. The rows must outlive their use.
void pinned_install(const PinnedFile* rows, uint32_t count);

// 0 when bytes match the row (size, then digest when one is pinned); 3 another size; 4 another digest.
int32_t pinned_match(const PinnedFile* row, const void* bytes, uint64_t size);
// Whether a digest given as 64 hex digits matches the row (size first); same codes as pinned_match.
int32_t pinned_match_hex(const PinnedFile* row, uint64_t size, const char* hex);
