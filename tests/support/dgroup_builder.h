// A synthetic game data segment for tests: the runtime's tables and texts at their DGROUP
// offsets, filled with conventional contents of our choosing (the game's own come with its data
// segment, which never enters the repository). Areas are named, so two fixtures that claim the
// same bytes fail the test that builds them; install() puts the image into the machine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DgroupBuilder {
 public:
  struct Region {
    std::string name;
    uint32_t offset;
    uint32_t size;
  };

  // DGROUP by default; another selector (a second data segment) works the same way.
  explicit DgroupBuilder(uint16_t selector = 0x1420, uint32_t size_bytes = 0x10000);

  // Claims [offset, offset + size) under a name. Claiming bytes that another name holds, or
  // bytes past the segment, fails the current test; the same claim twice is harmless.
  DgroupBuilder& region(std::string_view name, uint32_t offset, uint32_t size);

  // Little-endian stores at an offset (anywhere in the segment, named or not).
  DgroupBuilder& put8(uint32_t offset, uint8_t value);
  DgroupBuilder& put16(uint32_t offset, uint16_t value);
  DgroupBuilder& put32(uint32_t offset, uint32_t value);
  DgroupBuilder& put_bytes(uint32_t offset, const void* bytes, uint32_t n);
  // The text and its NUL.
  DgroupBuilder& put_string(uint32_t offset, std::string_view text);

  // The runtime's data with conventional contents (the .cpp lists them):
  DgroupBuilder& runtime_ctype();      // _ctype
  DgroupBuilder& runtime_printf();     // class table, null-string text, real-conversion vector
  DgroupBuilder& runtime_rand_seed(uint32_t seed = 1);
  DgroupBuilder& runtime_part_one();   // all three
  // Files, streams and time (dgroup_builder_io.cpp):
  DgroupBuilder& runtime_files();    // _nfile, _openfd, _fmode, _notUmask, _doserrno, _dosErrorToSV
  DgroupBuilder& runtime_streams();  // _streams with records 0-4, temporary-name texts
  DgroupBuilder& runtime_time();     // month tables, tzname and its buffers, the TZ texts
  // Start-up, exit and signals (dgroup_builder_startup.cpp): the exit hooks at NullExitHook, the
  // signal numbers with SIG_DFL handlers, the signal, floating-point, argv[0] and emulator texts,
  // and both #pragma tables with every entry already run.
  DgroupBuilder& runtime_startup();
  // One 6-byte #pragma entry at an offset: call type (0 near, 1 far, 0xFF run), priority, and
  // the routine (an offset in segment 1000 for near entries, a far address for far ones).
  DgroupBuilder& pragma_entry(uint32_t offset, uint8_t type, uint8_t priority, uint32_t routine);

  // The game's data:
  // The window-position record (g_preferences, 26 bytes): the main, small-map and status windows'
  // rectangles (left, top, right, bottom), then the word the window manager leaves alone.
  struct PositionRect {
    int16_t left, top, right, bottom;
  };
  DgroupBuilder& game_window_positions(const PositionRect& main_window, const PositionRect& small_map,
                                       const PositionRect& status, uint16_t tail = 0);

  uint16_t selector() const { return selector_; }
  const std::vector<uint8_t>& image() const { return image_; }
  const std::vector<Region>& regions() const { return regions_; }
  // The named region, or null.
  const Region* find(std::string_view name) const;

  // Into the machine: an undefined selector becomes a data segment holding the whole image; a
  // defined one receives only the bytes that were put, so a live segment keeps its stack.
  void install() const;

 private:
  uint16_t selector_;
  std::vector<uint8_t> image_;
  std::vector<uint8_t> written_;  // 1 where a put stored a byte
  std::vector<Region> regions_;
};
