// Writes seed files for fuzz_macrsc with the test writer: resource files of several types with
// named and unnamed references, attributes of the file and of references, a reference repeated in
// its type, empty data, and the map before the data or after a gap. Run by fuzz/seeds/make-corpus;
// not part of the build.
#include <string>
#include <vector>

#include "fuzz/seeds/seed_file.h"
#include "support/macrsc_writer.h"

namespace {

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string out = argv[1];
  const std::vector<MacrscWriterRes> mixed = {
      macrsc_writer_res("QrPc", 200, "1472x400"), macrsc_writer_res("QrPc", 137, "640x480", "title", 0x20),
      macrsc_writer_res("TEXT", 1, "first"), macrsc_writer_res("TEXT", 1, "again", "named"),
      macrsc_writer_res("TEXT", -5, ""), macrsc_writer_res("snd ", 3, std::string(40, '\x7F'), "", 0x08)};
  write_seed(out + "/mixed.rsrc", macrsc_writer_build(mixed, {.attributes = 0x0080}).bytes);
  write_seed(out + "/map_first.rsrc", macrsc_writer_build(mixed, {.map_first = true}).bytes);
  write_seed(out + "/map_gap.rsrc",
        macrsc_writer_build({macrsc_writer_res("AAAA", 1, "one"), macrsc_writer_res("AAAA", 2, "two", "2")},
                            {.data_offset = 256, .map_gap = 7})
            .bytes);
  write_seed(out + "/empty_map.rsrc", macrsc_writer_build({}).bytes);
  return 0;
}
