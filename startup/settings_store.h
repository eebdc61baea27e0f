// The settings file qor64.cfg in memory: an ordered list of key lines and of every other line
// kept as text, so a save writes the user's comments and unknown lines back in place. Changes
// are made on a copy that is saved and only then taken over (settings_commit).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kSettingsMaxEntries = 64;
inline constexpr uint32_t kSettingsMaxFileBytes = 65536;

struct SettingsEntry {
  char key[32];          // 1 to 31 key characters; empty for a line kept as text
  char16_t value[520];   // at most 519 units; the whole line for a keyless entry
  // The value's bytes as read when they could not be held as text (not UTF-8, longer than 519
  // units, or holding a zero byte): value stays empty for lookups, and a save writes these bytes
  // back unchanged.
  std::string kept;
};

struct SettingsStore {
  char16_t path[520];    // full path of qor64.cfg; empty when there is no settings folder
  int32_t count;         // entries in use, 0..64
  SettingsEntry entries[kSettingsMaxEntries];
  // Lines after the 64th, exactly as read: invisible to lookups, written back after the entries.
  std::vector<std::string> overflow;
  // The file exists but was not read (too large or unreadable): it is never overwritten.
  int32_t file_unread;
};

// The one store of the process, loaded at start-up (empty, without a path, until then).
SettingsStore& settings_store();

// The local application data folder + "\qor64"; 0, or -1 (no folder, or more than out_units needed).
int32_t settings_folder(char16_t* out, uint32_t out_units);
// Empties the store, then reads folder\qor64.cfg (a null or empty folder leaves the path empty).
void settings_load(SettingsStore* store, const char16_t* folder);
// Adds or replaces one entry from one line of the file (without its line end).
void settings_parse_line(SettingsStore* store, const uint8_t* bytes, uint32_t length);
// The value of the first entry with the key, or null.
const char16_t* settings_lookup(const SettingsStore* store, const char* key);
// 0 set, -1 refused (invalid key, value of 520 units or more or with CR or LF, store full).
int32_t settings_set(SettingsStore* store, const char* key, const char16_t* value);
// Removes every entry with the key; the number removed.
int32_t settings_remove(SettingsStore* store, const char* key);
// Writes the store to its path through a ".tmp" file of this process's own; 0 or -1.
int32_t settings_save(const SettingsStore* store);
// Saves the changed copy and takes it over: 0 saved, 1 no path (kept in memory only), -1 failed
// with the current store unchanged.
int32_t settings_commit(SettingsStore* current, const SettingsStore* copy);
int32_t settings_valid_key(const char* key);

// 1 for exactly "1", 0 for exactly "0", -1 when missing or anything else.
int32_t settings_aspect_4_3(const SettingsStore* store);
int32_t settings_aspect_play_4_3(const SettingsStore* store);
int32_t settings_wheel_zoom(const SettingsStore* store);
// Removes the legacy "aspect" and "aspect_320x200" keys, then sets "aspect_4_3" unless value < 0.
int32_t settings_set_aspect_4_3(SettingsStore* store, int32_t value);
int32_t settings_set_aspect_play_4_3(SettingsStore* store, int32_t value);
int32_t settings_set_wheel_zoom(SettingsStore* store, int32_t value);
int32_t settings_set_windowless(SettingsStore* store, int32_t value);

// 1 when the value of the key is exactly the ASCII text (a missing key never matches).
int32_t settings_is(const SettingsStore* store, const char* key, const char* ascii);
// Sets the key to an ASCII value.
int32_t settings_set_ascii(SettingsStore* store, const char* key, const char* ascii);
