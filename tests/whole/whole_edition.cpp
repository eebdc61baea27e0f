// Writes the whole program's edition into the folder named on the command line, for its run under
// Wine: the synthetic Windows edition with the whole program as qor.exe, its picture, and the font
// file named second when one is given.
#include <cstdio>
#include <filesystem>

#include "support/edition_writer.h"
#include "support/test_files.h"
#include "whole/whole_program.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: whole_edition <folder> [font file]\n");
    return 1;
  }
  EditionFiles files = edition_windows();
  files["qor.exe"] = whole_program_image();
  files[kWholePictureFile] = whole_program_picture();
  if (argc == 3) {
    std::vector<uint8_t> font = read_file_bytes(std::filesystem::path(argv[2]));
    if (font.empty()) {
      std::fprintf(stderr, "the font file cannot be read\n");
      return 1;
    }
    files[kWholeFontFile] = std::move(font);
  }
  edition_write_folder(std::filesystem::path(argv[1]), files);
  std::printf("edition written\n");
  return 0;
}
