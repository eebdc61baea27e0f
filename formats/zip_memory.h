// The strict reader of ZIP archives held whole in memory (the editions' archives, archives the
// player chooses, graphics mods, the MT-32 ROM archive). It refuses anything it would have to
// guess at and says why in one English sentence.
#pragma once
#include <cstdint>

struct ZipEntry {
  char name[256];                // as stored, NUL-terminated, every "\" turned into "/"
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint32_t local_header_offset;
  uint32_t data_offset;          // local header offset + 30 + local name and extra lengths
  uint16_t method;               // 0 stored, 8 deflated
  uint16_t flags;
  uint16_t dos_time;
  uint16_t dos_date;
  uint32_t folder;               // 1 when the name ends with "/"
};

struct ZipArchive {
  const uint8_t* data;  // the caller's buffer: not copied, not freed, unchanged until zip_close
  uint32_t data_size;
  ZipEntry* entries;    // from host_calloc
  uint32_t entry_count;
};

inline constexpr uint32_t kZipMaxEntries = 4096;
inline constexpr uint32_t kZipMaxEntryBytes = 67108864;     // 64 MiB uncompressed per file
inline constexpr uint32_t kZipMaxTotalBytes = 536870912;    // 512 MiB uncompressed in all

// 0, or -1 with the archive zeroed and the reason in msg (when msg is not null).
int32_t zip_open(ZipArchive* archive, const uint8_t* data, uint32_t size, char* msg, uint32_t msg_size);
// Frees the entry table and zeroes the record; harmless on a zeroed record.
void zip_close(ZipArchive* archive);
// The first entry whose whole name equals path (ASCII case ignored, "\" as "/"), folders
// included; -1 when none.
int32_t zip_find_path(const ZipArchive* archive, const char* path);
// The one non-folder entry whose base name equals name (same comparison): its index, with the
// length of its folder part (final slash included) in *prefix_length; -1 none, -2 several.
int32_t zip_find(const ZipArchive* archive, const char* name, uint32_t* prefix_length);
// Inflates or copies the entry into output (at least its uncompressed size) and checks its
// CRC-32; 0, or -1 with the reason in msg.
int32_t zip_read_entry(const ZipArchive* archive, uint32_t index, uint8_t* output, char* msg,
                       uint32_t msg_size);
// Copies text into msg cut to msg_size - 1 characters and NUL-terminated; answers -1.
int32_t zip_fail(char* msg, uint32_t msg_size, const char* text);
