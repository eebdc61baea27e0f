// Writes the synthetic Windows edition into the folder named on the command line, for the trial runs
// under Wine (the trial script cannot build it itself).
#include <cstdio>
#include <filesystem>

#include "support/edition_writer.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trial_edition <folder>\n");
    return 1;
  }
  edition_write_folder(std::filesystem::path(argv[1]), edition_windows());
  std::printf("edition written\n");
  return 0;
}
