// Writes seed files for fuzz_resource_files (a fetch script behind its length byte, then a resource
// file from rsc_writer) and fuzz_rll (a 3-byte capacity, then RLL packets or plain bytes). Run by
// fuzz/seeds/make-corpus; not part of the build.
#include <cstdio>
#include <string>
#include <vector>

#include "support/rsc_writer.h"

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
  if (argc < 3) return 1;
  const std::string resources = argv[1], rll = argv[2];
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
  return 0;
}
