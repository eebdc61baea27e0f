// The PC-98 edition's 133 files: checked by size and digest, its 50 full-screen pictures decoded
// once into 640 x 400 maps of 16 colours, the other files kept as they are.
#pragma once
#include <cstdint>

inline constexpr uint32_t kPc98FileCount = 133;
inline constexpr uint32_t kPc98Width = 640;
inline constexpr uint32_t kPc98Height = 400;
inline constexpr uint32_t kPc98Pixels = kPc98Width * kPc98Height;
inline constexpr uint32_t kPc98PlaneBytes = 32000;
inline constexpr uint32_t kPc98WorkBytes = kPc98Pixels + 4 * kPc98PlaneBytes;

struct Pc98Picture {
  uint8_t palette[48];     // 16 colours x 3 components, low 4 bits each, in the file's order
  uint8_t overrun;         // the last plane's data ran past its declared length
  const uint8_t* pixels;   // 256,000 bytes, values 0-15, rows top to bottom
};

// The PC-98 source's reader: the file's size (also when buffer is null), or -1.
using Pc98Reader = int64_t (*)(void* source, const char* name, uint8_t* buffer, uint64_t capacity);

// 1 when all 133 files were read, accepted and decoded; else 0 with the failing list name (empty
// when no reader was given) copied into failing_name (64 bytes) when it is not null.
int32_t dos_pc98_load(Pc98Reader reader, void* source, char* failing_name);
void dos_pc98_close();
int32_t dos_data_pc98_present();
// Reason codes 0, 1, 4, 5, 6; work holds kPc98WorkBytes (pixels first, then the four planes) and
// becomes the picture's pixel pointer.
int32_t dos_pc98_pic_decode(const uint8_t* data, uint64_t length, Pc98Picture* out, uint8_t* work);
// One plane from position start of data: 0, 1, 5 or 6, with the position after its end marker.
int32_t dos_pc98_plane_decode(const uint8_t* data, uint64_t length, uint64_t start, uint8_t* plane,
                              uint64_t* stop);

// The loaded set, by list index; null while absent or for a file of the other sort (the lookups
// by name, with their notes, are dos/draw/dos_pc98_set.h).
const Pc98Picture* dos_pc98_picture_at(uint32_t index);
const uint8_t* dos_pc98_file_at(uint32_t index, uint32_t* size);
// The list index of a name (ASCII case ignored), or -1.
int32_t dos_pc98_index(const char* name);
