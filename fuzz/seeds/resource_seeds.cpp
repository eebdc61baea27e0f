// Writes seed files for fuzz_resource_files (a fetch script behind its length byte, then a resource
// file from rsc_writer), fuzz_rll (a 3-byte capacity, then RLL packets or plain bytes) and
// fuzz_pictures (a first index, then a QrPc picture: from rsc_writer, built code by code, or the
// third-party GIFs of tests/game/pictures rewrapped). Run by fuzz/seeds/make-corpus from the
// project's root; not part of the build.
#include <cstdio>
#include <string>
#include <vector>

#include "support/rsc_writer.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

void write(const std::string& path, const Bytes& head, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(head.data(), 1, head.size(), f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A fetch by id (kind 0) or by name (kind 1).
void by_id(Bytes& s, const char* code, uint16_t id) {
  s.push_back(0);
  s.insert(s.end(), code, code + 4);
  s.push_back(static_cast<uint8_t>(id));
  s.push_back(static_cast<uint8_t>(id >> 8));
}
void by_name(Bytes& s, const char* code, const std::string& name) {
  s.push_back(1);
  s.insert(s.end(), code, code + 4);
  s.push_back(static_cast<uint8_t>(name.size()));
  s.insert(s.end(), name.begin(), name.end());
}

void resource_seed(const std::string& path, const Bytes& script, const Bytes& file) {
  Bytes head = {static_cast<uint8_t>(script.size())};
  head.insert(head.end(), script.begin(), script.end());
  write(path, head, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  const std::string resources = argv[1], rll = argv[2], pictures = argv[3];
  Bytes script;
  by_id(script, "QTXT", 1);
  by_id(script, "STR#", 130);
  by_id(script, "QTXT", 2);
  by_name(script, "QTXT", "event_flood");
  by_name(script, "QTXT", "X");
  by_id(script, "NONE", 0);
  const Bytes small = macrsc_writer_build({rsc_text(1, "EVENT_flood", "The river rises."),
                                          rsc_string_list(130, {"Adv00", "Adv01", ""}),
                                          rsc_text(1, "", "later"), rsc_raw("DATA", -1, {1, 2, 3}, "raw")})
                          .bytes;
  resource_seed(resources + "/texts", script, small);
  resource_seed(resources + "/map_first", script,
                macrsc_writer_build({rsc_text(2, "A", "one"), rsc_text(3, std::string(40, 'n'), "long name")},
                                    {.map_first = true})
                    .bytes);
  resource_seed(resources + "/gap", script,
                macrsc_writer_build({rsc_text(1, "gap", "after a gap")}, {.data_offset = 300, .map_gap = 17}).bytes);
  RscPicture picture{16, 4, {0, 0, 0, 255, 255, 255}, Bytes(64, 1)};
  resource_seed(resources + "/picture", {}, macrsc_writer_build({rsc_picture(137, picture)}).bytes);
  resource_seed(resources + "/empty_map", script, macrsc_writer_build({}).bytes);

  write(rll + "/examples", {10, 0, 0}, {0x04, 0x41, 0x82, 0x42, 0x43, 0x7F, 0x00, 0x2E, 0x00});
  write(rll + "/cut", {0, 1, 0}, {0x05, 0x41, 0x06, 0x42, 0x00, 0x41, 0x80, 0x83, 0x42});
  Bytes plain;
  for (uint32_t i = 0; i < 3000; ++i) plain.push_back(static_cast<uint8_t>(i % 7 < 3 ? 9 : i * 31));
  write(rll + "/plain", {0xB8, 0x0B, 0}, plain);

  write(pictures + "/picture", {0}, rsc_picture_bytes(picture));
  RscPicture odd{5, 3, {255, 0, 0, 0, 0, 255, 255, 255, 0}, {0, 1, 2, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 2, 0}};
  write(pictures + "/odd", {200}, rsc_picture_bytes(odd));
  // A string, its defined code, a clear code that defines 6 again, a code past the next free one.
  const Bytes rgb = {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255};
  write(pictures + "/codes", {0}, rsc_picture_bytes_lzw(4, 3, 2, rgb, rsc_lzw_sub_blocks(2, {4, 1, 2, 6, 7, 4, 3, 6, 5})));
  write(pictures + "/past_next", {0}, rsc_picture_bytes_lzw(4, 3, 2, rgb, rsc_lzw_sub_blocks(2, {4, 1, 7, 5})));
  for (const char* name : {"checker2", "plasma"}) {
    const Bytes qrpc = rsc_picture_bytes_from_gif(read_file_bytes(std::string("tests/game/pictures/") + name + ".gif"));
    if (qrpc.empty()) return 1;
    write(pictures + "/" + name, {20}, qrpc);
    if (std::string(name) == "plasma") write(pictures + "/plasma_cut", {20}, Bytes(qrpc.begin(), qrpc.begin() + 900));
  }
  return 0;
}
