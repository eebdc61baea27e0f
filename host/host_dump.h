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

// A present of the controller's own picture (an advance or a relayout of a presentation that
// does not show the game's frames): the next "tick" dump, 8-bit when the presentation has a
// picture of its own, else the presented pixels.
void host_dump_tick(const uint32_t* pixels, int32_t width, int32_t height);
// An end of frame: counted, then the "frame" dump of the 8-bit screen and the "presented" dump of
// the presented surface (counted when whole), each when its folder is set.
void host_dump_frame(const uint8_t* pixels8, int32_t width, int32_t height, const uint8_t* palette);

// Copies a client rectangle of the back buffer into the window, after the tick dump; the
// picture the controller presented rides along. An empty rectangle only dumps.
void host_present_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint32_t* pixels, int32_t width,
                       int32_t height);
// The end of every game frame: dumps, then one pass of the host pump.
void host_frame_end(const uint8_t* pixels8, int32_t width, int32_t height, const uint8_t* palette, int32_t left,
                    int32_t top, int32_t right, int32_t bottom);
// Puts host_present_rect and host_frame_end into their routine tables (at window creation).
void host_present_install();
