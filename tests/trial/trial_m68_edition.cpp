// Writes the synthetic Amiga and Atari ST editions (tests/support/edition_m68) into the two folders named on
// the command line, for the whole program's runs in the 68000 styles under Wine (--amiga-data, --atari-data);
// their script cannot build them itself.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/edition_m68.h"

namespace {

bool tm68_write(const std::filesystem::path& folder, const EditionFiles& files) {
  for (const auto& [name, bytes] : files) {
    // The Amiga's fonts lie in folders of their own (fonts/<name>/<size>).
    std::filesystem::create_directories((folder / name).parent_path());
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s was not written\n", name.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trial_m68_edition <Amiga folder> <Atari ST folder>\n");
    return 1;
  }
  // The Amiga's: the Qorlexicon's tables (its scene starts only with them), the production menu's, the save and load
  // menus', the Advisors drop-down's and the set-up's strings and the briefing's texts (without the set-up's menus
  // its scene draws no page, and the game's own pages show through). The Atari ST's: the Qorlexicon's tables and the
  // production, save and load menus' and the Advisors drop-down's strings, the name entries' prompts and the science
  // page's lead, by its string map beside its files.
  const M68AmigaEdition amiga = m68_trial_amiga();
  const M68AtariEdition atari = m68_trial_atari();
  if (!tm68_write(argv[1], amiga.all()) || !tm68_write(argv[2], atari.all())) return 1;
  std::printf("68000 editions written\n");
  return 0;
}
