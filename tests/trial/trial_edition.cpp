// Writes the synthetic Windows edition into the folder named on the command line, for the trial runs
// under Wine (the trial script cannot build it itself); with "no-menu" after the folder, its qor.exe
// lacks the game's menu, so that the shell stops with a fault at its first window.
#include <cstdio>
#include <cwchar>
#include <filesystem>

#include "support/edition_writer.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && !(argc == 3 && std::wcscmp(argv[2], L"no-menu") == 0)) {
    std::fprintf(stderr, "usage: trial_edition <folder> [no-menu]\n");
    return 1;
  }
  EditionFiles files = edition_windows();
  if (argc == 3) files["qor.exe"] = edition_windows_exe(0, {}, false);
  edition_write_folder(std::filesystem::path(argv[1]), files);
  std::printf("edition written\n");
  return 0;
}
