// The intake's graphics-mod routines against a recording mod engine: the scan of a classic mod
// folder, the pack manifest search in ZIPs and the hashing of the files a manifest names (never
// outside the pack), the list file's reading, replacement and the move of the old setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/inflate.h"
#include "host/host_sha256.h"
#include "modern/modern_routines.h"
#include "startup/intake/intake_mods.h"
#include "startup/startup_fixture.h"
#include "support/host_backslash_paths.h"
#include "support/options_recorder.h"
#include "support/zip_writer.h"

namespace {

std::string sha_hex(const std::string& text) {
  char out[65];
  sha256_hex(text.data(), text.size(), out);
  return out;
}

std::vector<std::string> only(const std::vector<std::string>& calls, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// A ZIP entry of `total` bytes, `text` followed by zeros, as one fixed-Huffman DEFLATE block of
// matches 258 bytes long, so a huge entry costs the test little.
ZipWriterEntry huge_entry(const std::string& name, const std::string& text, uint64_t total) {
  std::vector<uint8_t> out;
  uint32_t bits = 0, held = 0;
  auto put = [&](uint32_t value, uint32_t n) {  // LSB first
    bits |= value << held;
    held += n;
    while (held >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      held -= 8;
    }
  };
  auto code = [&](uint32_t value, uint32_t n) {  // Huffman codes go out from their top bit
    for (uint32_t i = n; i-- > 0;) put((value >> i) & 1, 1);
  };
  put(1, 1);
  put(1, 2);
  for (char c : text) code(0x30 + static_cast<uint8_t>(c), 8);
  code(0x30, 8);  // one zero for the matches to copy
  uint64_t left = total - text.size() - 1;
  for (; left >= 258; left -= 258) {
    code(0xC5, 8);  // length 258
    code(0, 5);     // distance 1
  }
  for (; left > 0; --left) code(0x30, 8);
  code(0, 7);  // end of block
  put(0, 7);
  ZipWriterEntry entry;
  entry.name = name;
  entry.method = 8;
  entry.payload = out;
  entry.compressed_size = out.size();
  entry.uncompressed_size = total;
  uint32_t crc = crc32_update(0, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  const std::vector<uint8_t> zeros(1 << 20);
  for (uint64_t done = text.size(); done < total;) {
    const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(zeros.size(), total - done));
    crc = crc32_update(crc, zeros.data(), piece);
    done += piece;
  }
  entry.crc32 = crc;
  return entry;
}

class IntakeMods : public ::testing::Test {
 protected:
  void TearDown() override { modern_routines = ModernRoutines{}; }
  void put(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(temp.file(name).parent_path());
    temp.write(name, bytes);
  }
  void put_zip(const std::string& name, const std::vector<ZipWriterEntry>& entries) const {
    const auto bytes = zip_writer_build(entries).bytes;
    put(name, std::string(bytes.begin(), bytes.end()));
  }
  int32_t scan(const std::string& folder, uint32_t count_start = 0) {
    msg[0] = 0;
    count = count_start;
    return intake_scan_mod_folder(temp.at(folder).c_str(), 0, &count, set, msg, sizeof msg);
  }
  int32_t find(const std::string& zip) {
    msg[0] = 0;
    identity = ModIdentity{nullptr, 0, 0, 1};
    return intake_find_pack_in_zip(temp.at(zip).c_str(), &identity, msg, sizeof msg);
  }

  TempFolder temp;
  SystemOpsGuard guard;
  HostBackslashPaths backslashes;
  OptionsRecorder recorder;
  ModSet* set = static_cast<ModSet*>(calloc(1, sizeof(ModSet)));
  ModIdentity identity{};
  uint32_t count = 0;
  char msg[600];

  ~IntakeMods() override { free(set); }
};

TEST_F(IntakeMods, ScanTakesShortPlainNamesOfKnownKinds) {
  put("mod/qordata0.rsc", "abc");
  put("mod/qordata0 copy.rsc", "x");
  put("mod/averyverylong.rsc", "x");  // 17 characters
  put("mod/readme.txt", "x");
  std::string deep = "mod";
  for (int level = 1; level <= 9; ++level) {
    deep += "/d" + std::to_string(level);
    put(deep + "/L" + std::to_string(level) + ".pic", std::string(level, 'p'));
  }
  std::filesystem::create_directories(temp.file("elsewhere"));
  put("elsewhere/linked.pic", "x");
  // Where links cannot be made (some Wine prefixes) the scan runs without one.
  std::error_code no_link;
  std::filesystem::create_directory_symlink(temp.file("elsewhere"), temp.file("mod/link"), no_link);

  ASSERT_EQ(scan("mod"), 0) << msg;
  // Names with a space or of 13 characters and more are never asked about.
  auto kinds = only(recorder.calls, "kind ");
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"kind L1.pic", "kind L2.pic", "kind L3.pic", "kind L4.pic",
                                             "kind L5.pic", "kind L6.pic", "kind L7.pic", "kind L8.pic",
                                             "kind qordata0.rsc", "kind readme.txt"}));
  auto adds = only(recorder.calls, "add ");
  std::sort(adds.begin(), adds.end());
  EXPECT_EQ(adds.size(), 9u);  // eight levels below the top, and the top; neither the ninth nor the link
  EXPECT_EQ(adds.back(), "add qordata0.rsc 3");
  EXPECT_EQ(set->ignored, 3);
}

TEST_F(IntakeMods, ScanLimitsAndFailures) {
  put("mod/a.rsc", "1");
  put("mod/b.txt", "2");
  EXPECT_EQ(scan("mod", kIntakeModScanLimit - 2), 0);
  EXPECT_EQ(scan("mod", kIntakeModScanLimit - 1), -1);
  EXPECT_EQ(std::string(msg),
            "The folder " + cp1252_of(temp.at("mod")) + " holds too many files to be a graphics mod.");

  recorder.add_answer = 5;  // the engine's refusal ends the scan with its answer
  EXPECT_EQ(scan("mod"), 5);
  EXPECT_STREQ(msg, "refused");
  recorder.add_answer = 0;

  put("big/qordata1.rsc", "");
  std::filesystem::resize_file(temp.file("big/qordata1.rsc"), kModFileLimit + 1);
  EXPECT_EQ(scan("big"), -1);
  EXPECT_EQ(std::string(msg), cp1252_of(temp.at("big/qordata1.rsc")) + " cannot be read.");
  EXPECT_EQ(scan("missing"), 0);  // a listing that cannot start holds nothing
}

TEST_F(IntakeMods, PackManifestInAZip) {
  const std::string pack = std::string("{\"format\":\"") + kIntakePackMarker + "\",\"files\":[\"x.png\",\"y.png\"]}";
  put_zip("deep.zip", {zip_writer_stored("notmanifest.json", zip_writer_bytes(pack)),
                       zip_writer_stored("a/b/manifest.json", zip_writer_bytes(pack)),
                       zip_writer_stored("a/b/x.png", zip_writer_bytes("X")),
                       zip_writer_stored("x.png", zip_writer_bytes("wrong folder"))});
  EXPECT_EQ(find("deep.zip"), 1) << msg;
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"file manifest.json " + std::to_string(pack.size()),
                                                     "digest x.png " + sha_hex("X")}));  // y.png is missing: skipped

  recorder.calls.clear();
  put_zip("none.zip", {zip_writer_stored("notmanifest.json", zip_writer_bytes(pack)),
                       zip_writer_stored("old/manifest.json", zip_writer_bytes("{}")),
                       zip_writer_stored("manifest.json/", {})});
  EXPECT_EQ(find("none.zip"), 0);
  EXPECT_TRUE(recorder.calls.empty());

  // A shallower manifest of 100 MiB is a read failure passed over, never read into memory.
  put_zip("huge.zip", {huge_entry("Manifest.JSON", kIntakePackMarker, 100u << 20),
                       zip_writer_stored("p/manifest.json", zip_writer_bytes(pack)),
                       zip_writer_stored("p/y.png", zip_writer_bytes("Y"))});
  EXPECT_EQ(find("huge.zip"), 1) << msg;
  EXPECT_EQ(recorder.calls.back(), "digest y.png " + sha_hex("Y"));

  put_zip("bad.zip", {zip_writer_stored("manifest.json", zip_writer_bytes(std::string(kIntakePackMarker) + " {"))});
  EXPECT_EQ(find("bad.zip"), -1);
  EXPECT_STREQ(msg, "The Modern pack's manifest.json is not valid JSON.");
  put("broken.zip", "PK not really");
  EXPECT_EQ(find("broken.zip"), -1);
  EXPECT_NE(msg[0], 0);
}

TEST_F(IntakeMods, HashingStaysInsideThePack) {
  put("secret.png", "outside");
  put("pack/ok/x.png", "inside");
  put("pack/b.png", "b");
  IntakePackContext context{};
  context.identity = &identity;
  const std::u16string folder = temp.at("pack");
  std::copy(folder.begin(), folder.end(), context.folder);
  for (const char* name : {"../secret.png", "/secret.png", "\\secret.png", "ok//x.png", "./ok/x.png", "ok/./x.png",
                           "ok/../b.png", "c:b.png", "", "missing.png", "ok/x.png", "ok\\x.png"})
    intake_hash_pack_file(&context, name);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"digest ok/x.png " + sha_hex("inside"),
                                                     "digest ok\\x.png " + sha_hex("inside")}));
  EXPECT_EQ(context.error[0], 0);

  // The walk's own checks are not relied on: the same names from a ZIP are skipped too.
  put_zip("pack.zip", {zip_writer_stored("in/manifest.json", {}), zip_writer_stored("secret.png", zip_writer_bytes("s")),
                       zip_writer_stored("in/ok.png", zip_writer_bytes("ok"))});
  ZipFile zip{};
  ASSERT_EQ(zipf_open(&zip, temp.at("pack.zip").c_str(), msg, sizeof msg), 0);
  IntakePackContext from_zip{};
  from_zip.identity = &identity;
  from_zip.archive = &zip;
  std::strcpy(from_zip.prefix, "in/");
  recorder.calls.clear();
  for (const char* name : {"../secret.png", "ok.png"}) intake_hash_pack_file(&from_zip, name);
  zipf_close(&zip);
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"digest ok.png " + sha_hex("ok")});

  // A file that cannot be opened stops the hashing with its name.
  startup_system().open_read = [](const char16_t*) -> intptr_t { return -1; };
  recorder.calls.clear();
  intake_hash_pack_file(&context, "b.png");
  intake_hash_pack_file(&context, "ok/x.png");
  EXPECT_STREQ(context.error, "A file of the Modern pack cannot be read: b.png");
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(IntakeMods, ListFileReadAndReplaced) {
  const std::u16string gamedata = temp.at("GameData");
  ModList list{nullptr, 0, 0, -1};
  EXPECT_EQ(intake_read_mod_list(gamedata.c_str(), &list), 0);  // no folder, no file
  EXPECT_EQ(intake_read_mod_list(nullptr, &list), 0);
  put("GameData/graphics-mods.cfg", "");
  EXPECT_EQ(intake_read_mod_list(gamedata.c_str(), &list), 1);  // 0 bytes: an empty list
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"read 0"});

  recorder.list_text = "new text\r\n";
  EXPECT_EQ(intake_write_mod_list(gamedata.c_str(), &list), 0);
  EXPECT_EQ(temp.read("GameData/graphics-mods.cfg"), "new text\r\n");
  EXPECT_FALSE(temp.exists("GameData/graphics-mods.cfg.tmp"));

  // A failure at any step keeps the old file and leaves no temporary behind.
  using Inject = void (*)(StartupSystemOps&);
  const Inject failures[] = {
      [](StartupSystemOps& ops) { ops.create_file = [](const char16_t*) -> intptr_t { return -1; }; },
      [](StartupSystemOps& ops) { ops.write_file = [](intptr_t, const uint8_t*, uint32_t) { return 3; }; },
      [](StartupSystemOps& ops) { ops.flush_file = [](intptr_t) { return -1; }; },
      [](StartupSystemOps& ops) { ops.move_replace = [](const char16_t*, const char16_t*) { return -1; }; },
  };
  recorder.list_text = "lost\r\n";
  for (const Inject inject : failures) {
    startup_system() = startup_system_default();
    inject(startup_system());
    EXPECT_EQ(intake_write_mod_list(gamedata.c_str(), &list), -1);
    EXPECT_EQ(temp.read("GameData/graphics-mods.cfg"), "new text\r\n");
    EXPECT_FALSE(temp.exists("GameData/graphics-mods.cfg.tmp"));
  }
  startup_system() = startup_system_default();
  // The folder is made when missing.
  EXPECT_EQ(intake_write_mod_list(temp.at("Fresh").c_str(), &list), 0);
  EXPECT_EQ(temp.read("Fresh/graphics-mods.cfg"), "lost\r\n");
}

TEST_F(IntakeMods, TheOldSettingBecomesTheListsSelectedEntry) {
  const std::u16string gamedata = temp.at("GameData");
  SettingsStore settings{};
  settings_set(&settings, "graphics_mod", u"C:\\Mods\\Old");
  ModList list{nullptr, 0, 0, -1};
  recorder.list_text = "migrated\r\n";
  EXPECT_EQ(intake_migrate_graphics_mod(gamedata.c_str(), &settings, &list), 1);
  EXPECT_EQ(only(recorder.calls, "legacy"), std::vector<std::string>{"legacy C:\\Mods\\Old"});
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(temp.read("GameData/graphics-mods.cfg"), "migrated\r\n");
  EXPECT_EQ(settings_lookup(&settings, "graphics_mod"), nullptr);

  // With a list file there is nothing to move.
  settings_set(&settings, "graphics_mod", u"C:\\Mods\\Old");
  recorder.calls.clear();
  EXPECT_EQ(intake_migrate_graphics_mod(gamedata.c_str(), &settings, &list), 0);
  EXPECT_TRUE(only(recorder.calls, "legacy").empty());

  // A failed write still takes the mod for this run but keeps the setting.
  std::filesystem::remove(temp.file("GameData/graphics-mods.cfg"));
  startup_system().create_file = [](const char16_t*) -> intptr_t { return -1; };
  EXPECT_EQ(intake_migrate_graphics_mod(gamedata.c_str(), &settings, &list), 1);
  EXPECT_NE(settings_lookup(&settings, "graphics_mod"), nullptr);
  startup_system() = startup_system_default();

  recorder.legacy_answer = 0;
  EXPECT_EQ(intake_migrate_graphics_mod(gamedata.c_str(), &settings, &list), 0);
  settings_set(&settings, "graphics_mod", u"");
  recorder.legacy_answer = 1;
  recorder.calls.clear();
  EXPECT_EQ(intake_migrate_graphics_mod(gamedata.c_str(), &settings, &list), 0);
  EXPECT_TRUE(only(recorder.calls, "legacy").empty());
}

}  // namespace
