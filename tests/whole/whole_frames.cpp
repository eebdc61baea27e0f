// Reads the 8-bit frames a run of qor64_whole dumped (--dump-frames) and compares them with the
// golden first paint: the first frame that equals it, then the frames after it that hold the same
// pixels under another palette, and how many pixels those change. Prints one line each; exit
// status 0 when a frame equals the golden and the palette's frames changed only the swatches.
//   whole_frames <dump folder> <golden png>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/png_read.h"
#include "support/test_files.h"
#include "whole/whole_dumps.h"
#include "whole/whole_program.h"


int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: whole_frames <dump folder> <golden png>\n");
    return 1;
  }
  const std::vector<uint8_t> png = read_file_bytes(std::filesystem::path(argv[2]));
  PngImage golden{};
  char msg[128] = {};
  if (png_read(png.data(), png.size(), &golden, msg, sizeof msg, 1u << 22) != 0) {
    std::printf("golden: %s\n", msg);
    return 1;
  }
  std::vector<DumpedFrame> frames;
  for (uint32_t n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.bmp", n);
    DumpedFrame f;
    if (!read_dumped_bmp(std::filesystem::path(argv[1]) / name, &f)) break;
    frames.push_back(std::move(f));
  }
  std::printf("frames dumped: %zu\n", frames.size());

  size_t first = frames.size();
  for (size_t k = 0; k < frames.size() && first == frames.size(); ++k) {
    const DumpedFrame& f = frames[k];
    if (f.width != golden.width || f.height != golden.height) continue;
    bool same = true;
    for (size_t i = 0; same && i < f.indexes.size(); ++i) same = f.rgb(i) == (golden.pixels[i] & 0xFFFFFF);
    if (same) first = k;
  }
  png_free(&golden);
  if (first == frames.size()) {
    std::printf("no frame equals the first paint\n");
    return 1;
  }
  std::printf("frame %zu equals the first paint\n", first + 1);

  // The palette's frames: the first paint's pixels under another palette.
  uint32_t palette_frames = 0, widest = 0;
  for (size_t k = first + 1; k < frames.size(); ++k) {
    const DumpedFrame& f = frames[k];
    if (f.indexes != frames[first].indexes || f.palette == frames[first].palette) continue;
    ++palette_frames;
    uint32_t changed = 0;
    for (size_t i = 0; i < f.indexes.size(); ++i) changed += f.rgb(i) != frames[first].rgb(i) ? 1u : 0u;
    if (changed > widest) widest = changed;
  }
  const uint32_t swatches = uint32_t{kWholeAnimatedEntries} * kWholeSwatchSize * kWholeSwatchSize;
  std::printf("palette frames: %u, at most %u pixels changed of the swatches' %u\n", palette_frames, widest,
              swatches);
  return palette_frames > 0 && widest <= swatches ? 0 : 1;
}
