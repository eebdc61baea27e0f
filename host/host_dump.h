// Pictures written for looking at later: the BMP frame dumps of --dump-frames and
// --dump-presented (8-bit frames with their palette, 24-bit presented pictures) and the capture
// file of QOR64_CAPTURE, a stream of half-resolution records of what reached the window.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// A binary stream for writing at a UTF-16 path, or null (win/ and posix/).
std::FILE* host_dump_open(const char16_t* path);

// A 24-bit BMP of a 0x00RRGGBB picture, rows bottom-up; -1 without a picture, when the file
// cannot be made or when any write fails (the half-written file stays).
int32_t host_write_bmp24(const char16_t* path, const uint32_t* pixels, int32_t width, int32_t height);
// An 8-bit BMP with the 256 red, green, blue triples of palette as its colour table; -1 as above.
int32_t host_write_bmp8(const char16_t* path, const uint8_t* pixels8, int32_t width, int32_t height,
                        const uint8_t* palette);

// The dump folders (null or empty: off). Setting the presented folder starts every count again.
void host_set_dump_frames(const char16_t* folder);
void host_set_dump_presented(const char16_t* folder);
// "<folder>\<stem>-%05u.bmp".
std::u16string host_dump_name(const std::u16string& folder, const char* stem, uint32_t number);

struct HostDumpCounts {
  uint32_t frames;     // ends of frame seen; the first frame is 1
  uint32_t ticks;      // tick dumps begun
  uint32_t presented;  // presented dumps written
};
HostDumpCounts host_dump_counts();

// The capture file, owned from here on (null: none). Its records start at the next present.
void host_capture_set_file(std::FILE* file);
// One record of kind 1 (present) or 2 (repaint) of the back buffer's rectangle, clipped to it;
// nothing without a capture file or back buffer, or for an empty rectangle.
void host_capture_record(uint32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Writes out what the capture stream holds (also done at least every quarter second).
void host_capture_flush();

// The end of a game frame: counts it, dumps it when asked and runs the host pump once.
void host_frame_end(const uint8_t* pixels8, int32_t width, int32_t height, const uint8_t* palette);
// Copies a client rectangle of the back buffer into the window, after the tick dump; the
// picture the controller presented rides along.
void host_present_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint32_t* pixels, int32_t width,
                       int32_t height);
