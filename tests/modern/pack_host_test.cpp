// The pack reader as start-up drives it, on the host's own files: the 8-bit path in the system
// code page (1252 in the tests' Wine prefix; the native host reads 8-bit paths as 1252) turned
// back into UTF-16, a folder pack and the same zipped loaded through the compositor's facade, a
// damaged one's sentence as the status text the Custom card shows after its own words, and the
// loader's thread joined by the program's exit.
#include <gtest/gtest.h>

#include <string>

#include "modern/compose/compose_record.h"
#include "modern/modern_routines.h"
#include "pack_reader_fixture.h"

namespace {

struct PackHostTest : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    modern_install_routines();
    ASSERT_EQ(modern_routines.compose_prepare(), 0);
  }
  void TearDown() override {
    modern_routines.compose_load_pack(nullptr);
    compose_self().prov_armed = 0;
    PackReaderTest::TearDown();
  }
};

TEST_F(PackHostTest, PackHostFolderAndZipUnderACodePageName) {
  ModernPackWriter w;
  w.set_manifest(R"({"name":"host","assets":[{"pic":1,"file":"art/a.png"},{"pic":2,"file":"art/b.png"}]})")
      .add_png("art/a.png", 4, 4, 0xFF112233u)
      .add_png("art/b.png", 2, 2, 0xFF445566u);
  const std::filesystem::path folder = dir.path / std::u16string(u"P\u00E4ck");
  w.write_folder(folder);
  w.write_zip(dir.path / std::u16string(u"P\u00E4ck.zip"), "inner/");
#ifdef _WIN32
  const std::string base = dir.path.string() + "\\";  // start-up's form of the path
#else
  const std::string base = dir.path.string() + "/";
#endif
  for (const std::string& path : {base + "P\xE4" "ck", base + "P\xE4" "ck.zip"}) {
    ASSERT_EQ(modern_routines.compose_load_pack(path.c_str()), 0) << path;
    EXPECT_STREQ(modern_routines.compose_status_text(), "");
    ASSERT_NE(pack_routines.get(), nullptr);
    EXPECT_STREQ(pack_routines.get()->name, "host");
    PackImage im{};
    ASSERT_EQ(pack_routines.image(0, &im), 0);
    EXPECT_EQ(im.pixels[15], 0xFF112233u);
    // The loader, started by the controller's step, is joined when the program exits.
    modern_routines.pack_loader_step();
    EXPECT_NE(pack_loader_status(nullptr, nullptr), 0);
    host_hook_routines.stop_pack_loader();
    EXPECT_EQ(pack_loader_status(nullptr, nullptr), 0);
    ASSERT_EQ(pack_routines.image(1, &im), 0);
    EXPECT_EQ(im.pixels[0], 0xFF445566u);
  }
}

TEST_F(PackHostTest, PackHostDamagedPackSentenceIsTheStatusText) {
  ModernPackWriter w;
  w.set_manifest("[\"not an object\"]");
  w.write_folder(dir.path / "damaged");
  const std::string path = (dir.path / "damaged").string();
  EXPECT_EQ(modern_routines.compose_load_pack(path.c_str()), -1);
  EXPECT_STREQ(modern_routines.compose_status_text(), "manifest.json is not a JSON object.");
  EXPECT_EQ(pack_routines.is_loaded(), 0);
  EXPECT_EQ(modern_routines.compose_load_pack((dir.path / "nothing").string().c_str()), -1);
  EXPECT_STREQ(modern_routines.compose_status_text(),
               "The pack has no manifest.json (neither a folder holding one nor a ZIP).");
}

}  // namespace
