// Writes, from a saved game named on the command line, the contact save of tests/support
// (game_contact_save: a computer nation's unit two squares from the human's city, the two not yet met) into
// the folder named second, as <name>.SAV with the checked program's snapshot <name>.CHK beside it,
// for the whole program's DOS leader-audience runs under Wine.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_contact_save.h"

namespace {

bool contact_write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: trial_contact_save <saved game> <folder> <name>\n");
    return 1;
  }
  std::ifstream in(std::filesystem::path(argv[1]), std::ios::binary);
  const std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "the saved game was not read\n");
    return 1;
  }
  GameContactSave made;
  std::string error;
  if (!game_contact_save(saved, &made, &error)) {
    std::fprintf(stderr, "no contact save: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path folder(argv[2]);
  std::filesystem::create_directories(folder);
  const std::wstring name(argv[3]);
  if (!contact_write(folder / (name + L".SAV"), made.save) || !contact_write(folder / (name + L".CHK"), made.snapshot)) {
    std::fprintf(stderr, "the contact save was not written\n");
    return 1;
  }
  std::printf("contact save written: nation %u two squares from city %u of nation %u, at %u,%u\n", made.nation, made.city,
              made.human, made.x, made.y);
  return 0;
}
