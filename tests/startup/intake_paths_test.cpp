// The intake's small pieces: edition names, WAV validity, path and text conversions, messages,
// whole-file reads, the write check and the removal of legacy keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "startup/intake/intake.h"
#include "startup/startup_fixture.h"
#include "support/edition_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Keeps the low byte of each unit, so the result is right only for ASCII text. The pointer must
// not be null: the loop reads it before any check.
std::string paths_narrow(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// Overwrites four bytes in place, lowest byte first as RIFF stores its numbers. It never grows the
// block, so at + 3 must lie inside it.
void put32(Bytes& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(IntakeKinds, NamesAndArchivesByKind) {
  const char* names[] = {"Windows", "DOS", "Amiga", "Atari ST", "PC-98", "SNES", "Custom music and sound"};
  const char* zips[] = {"Qor-Windows.zip", "Qor-DOS.zip",  "Qor-Amiga.zip",     "Qor-AtariST.zip",
                        "Qor-PC98.zip",    "Qor-SNES.zip", "CustomMusicSfx.zip"};
  for (uint32_t kind = 0; kind < 7; ++kind) {
    EXPECT_STREQ(intake_kind_name(kind), names[kind]);
    EXPECT_STREQ(intake_kind_zip_name(kind), zips[kind]);
  }
  // 7 is the first index past the last kind, and the next line tries the largest value: both must
  // give a null pointer, not a read past the names.
  EXPECT_EQ(intake_kind_name(7), nullptr);
  EXPECT_EQ(intake_kind_zip_name(0xFFFFFFFFu), nullptr);
}

TEST(IntakeKinds, EqualNocaseFoldsOnlyAsciiLetters) {
  EXPECT_EQ(intake_equal_nocase(u".ZiP", ".zip"), 1);
  EXPECT_EQ(intake_equal_nocase(u"QOR.EXE", "qor.exe"), 1);
  // The two codes differ only by 20h, as an ASCII capital and its small letter do, so folding by
  // that bit alone would wrongly call them equal.
  EXPECT_EQ(intake_equal_nocase(u"\u00C9", "\xE9"), 0);  // E acute is not folded
  EXPECT_EQ(intake_equal_nocase(u".zi", ".zip"), 0);
  EXPECT_EQ(intake_has_extension(u"a.WAV", ".wav"), 1);
  EXPECT_EQ(intake_has_extension(u".wav", ".wav"), 0);  // the name must be longer than the extension
}

// Hand-made blocks around one valid PCM file: each case breaks one rule of the RIFF walk.
TEST(IntakeWav, HandMadeBlocks) {
  // The cases patch fixed offsets of a 44-byte header: "fmt " at 12 with its size at 16, format
  // tag at 20, sample rate at 24, "data" at 36 with its size at 40, samples from 44. A change to
  // the layout edition_wav writes would make them hit other fields.
  const Bytes good = edition_wav(64);
  // The unpatched file must pass first, or the rejections below would prove nothing about the one
  // rule each of them breaks.
  ASSERT_EQ(intake_wav_valid(good.data(), static_cast<uint32_t>(good.size())), 1);
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t valid;
  };
  std::vector<Case> cases;
  // 19 bytes end inside the first chunk's header: 12 for RIFF and WAVE, 4 for the chunk name and 3
  // of the 4 size bytes.
  cases.push_back({"19 bytes", Bytes(good.begin(), good.begin() + 19), 0});
  {
    Bytes b = good;
    put32(b, 16, 14);  // a 14-byte "fmt "
    cases.push_back({"fmt of 14", b, 0});
  }
  {
    Bytes b = good;
    put32(b, 24, 0);  // sample rate 0
    cases.push_back({"rate 0", b, 0});
  }
  {
    Bytes b = good;
    b[20] = 0;
    b[21] = 0;  // format tag 0
    cases.push_back({"format tag 0", b, 0});
  }
  {
    Bytes b = good;
    // Only the chunk's name changes. Its size stays 16, so the block is refused for the missing
    // format and not for empty data.
    std::memcpy(b.data() + 12, "data", 4);  // data before any format
    cases.push_back({"data first", b, 0});
  }
  {
    Bytes b = good;
    put32(b, 40, 0);
    cases.push_back({"data size 0", b, 0});
  }
  {
    // A cut-off file still counts as valid while at least one byte of sample data is there; the
    // next case removes that byte.
    Bytes b(good.begin(), good.begin() + 45);  // the header and one byte, the size claims 64
    cases.push_back({"data past the end with one byte", b, 1});
  }
  {
    Bytes b(good.begin(), good.begin() + 44);  // the header and nothing after it
    cases.push_back({"data header alone", b, 0});
  }
  {
    Bytes b = good;
    // The new chunk's body starts at 44. In 32 bits, 44 + FFFFFFFFh plus the pad byte of an odd
    // size wraps round to 44, exactly where "data" now stands, so a walk that let the sum overflow
    // would accept this file.
    b.insert(b.begin() + 36, {'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0xFF});
    cases.push_back({"chunk size FFFFFFFFh", b, 0});
  }
  {
    Bytes b = good;
    // The body starts at 44 and its 3 bytes end at 47; the pad byte moves the next chunk to 48.
    // Without the padding step the walk would miss "data". The RIFF size at offset 4 is left
    // unpatched, so a valid result must not depend on it.
    b.insert(b.begin() + 36, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});  // odd size, padded
    cases.push_back({"odd LIST padded", b, 1});
  }
  {
    Bytes b = good;
    b[0] = 'X';
    cases.push_back({"not RIFF", b, 0});
  }
  for (const Case& c : cases)
    EXPECT_EQ(intake_wav_valid(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.valid) << c.what;
}

TEST(IntakeWav, SoxMadeFilesAreValid) {
  // A machine without sox skips this test instead of failing it.
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  TempFolder temp;
  struct Made {
    const char* name;
    const char* options;
  };
  const Made made[] = {{"pcm8.wav", "-b 8 -e unsigned-integer"},
                       {"pcm16.wav", "-b 16 -e signed-integer"},
                       {"mulaw.wav", "-e mu-law"},
                       {"ima.wav", "-e ima-adpcm"}};
  for (const Made& m : made) {
    const std::string out = temp.file(m.name).string();
    // The single quotes keep an output path with spaces in one argument.
    const std::string command = std::string("sox -n -r 11025 -c 1 ") + m.options + " '" + out +
                                "' synth 0.2 sine 440 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << m.name;
    const Bytes bytes = read_file_bytes(out);
    EXPECT_EQ(intake_wav_valid(bytes.data(), static_cast<uint32_t>(bytes.size())), 1) << m.name;
  }
  // This sox writes no LIST chunk of its own: one is put between its "fmt " and "data".
  Bytes listed = read_file_bytes(temp.file("pcm16.wav"));
  ASSERT_GE(listed.size(), 44u);
  // The insertion below is only right if "data" starts at 36, so another header layout stops the
  // test here.
  ASSERT_EQ(std::memcmp(listed.data() + 36, "data", 4), 0);
  // The size 14 covers "INFO" (4), the "ICMT" header (8), its one byte of text and that byte's
  // pad.
  const Bytes list = {'L', 'I', 'S', 'T', 14, 0, 0, 0, 'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 1, 0, 0, 0, 'q', 0};
  listed.insert(listed.begin() + 36, list.begin(), list.end());
  EXPECT_EQ(intake_wav_valid(listed.data(), static_cast<uint32_t>(listed.size())), 1);
}

TEST(IntakePaths, Cp1252MessagesCutAt519Bytes) {
  // intake_cp1252 is given no buffer size, so the buffer has to hold its longest result, 519 bytes
  // and the zero.
  char out[520];
  intake_cp1252(u"C:\\Spiel\u00FC\u20AC\u4E00", out);
  EXPECT_STREQ(out, "C:\\Spiel\xFC\x80?");  // the euro sign has a 1252 byte, the ideograph has none
  std::u16string long_path(600, u'a');
  intake_cp1252(long_path.c_str(), out);
  EXPECT_EQ(std::strlen(out), 519u);
  char msg[700];
  // The whole message takes 519 + 27 = 546 bytes and fits in 700, so only the path is cut and the
  // words after it survive. The -1 comes back even though the message was written.
  EXPECT_EQ(intake_path_message(msg, sizeof msg, "The folder %s does not exist.", long_path.c_str(), nullptr), -1);
  EXPECT_EQ(std::strlen(msg), 519u + std::strlen("The folder  does not exist."));
  EXPECT_EQ(intake_kind_message(msg, sizeof msg, "%s files in %s", 3, u"X:\\st"), -1);
  EXPECT_STREQ(msg, "Atari ST files in X:\\st");
  // Kind 9 has no name, so an empty text takes its place and the message starts with the space.
  EXPECT_EQ(intake_kind_message(msg, sizeof msg, "%s files in %s", 9, u"X"), -1);
  EXPECT_STREQ(msg, " files in X");
}

TEST(IntakePaths, Utf8PathsRelativeToTheProgram) {
  char16_t out[260];
  struct Case {
    const char* utf8;
    int32_t result;
    std::u16string expected;
  };
  // Rooted paths and paths with a drive letter stay as they are, even "D:data" without a
  // backslash. Other names are joined to the program folder, an empty text stays empty, and
  // malformed UTF-8 gives -1 with an empty path.
  const Case cases[] = {
      {"", 0, u""},
      {"\\\\server\\share", 0, u"\\\\server\\share"},
      {"/abs", 0, u"/abs"},
      {"D:data", 0, u"D:data"},
      {"sub\\qor.zip", 0, u"C:\\Prog\\sub\\qor.zip"},
      {"\xC3\xA9t\xC3\xA9", 0, u"C:\\Prog\\\u00E9t\u00E9"},
      {"\xC3", -1, u""},      // cut short
      {"\xC0\xAF", -1, u""},  // overlong
  };
  for (const Case& c : cases) {
    // The folder is passed with two trailing backslashes, yet the expected paths have one: the
    // join must not double them.
    EXPECT_EQ(intake_utf8_path(c.utf8, u"C:\\Prog\\\\", out), c.result) << c.utf8;
    EXPECT_EQ(std::u16string(out), c.expected) << c.utf8;
  }
  const std::string fits(259 - 8, 'x');  // C:\Prog\ + name = 259 units
  EXPECT_EQ(intake_utf8_path(fits.c_str(), u"C:\\Prog", out), 0);
  // One unit more makes 260 and leaves no place for the zero. The path is refused and emptied, not
  // cut.
  EXPECT_EQ(intake_utf8_path((fits + "x").c_str(), u"C:\\Prog", out), -1);
  EXPECT_EQ(out[0], 0);
}

TEST(IntakePaths, Utf8AndAnsiConversions) {
  SystemOpsGuard guard;
  char out[64];
  EXPECT_EQ(intake_to_utf8(u"\u00E9", out, sizeof out), 0);
  EXPECT_STREQ(out, "\xC3\xA9");
  // With a size of 0 there is no room even for the closing zero.
  EXPECT_EQ(intake_to_utf8(u"abc", out, 0), -1);
  EXPECT_EQ(intake_to_utf8(u"\xD800", out, sizeof out), -1);  // a lone surrogate
  EXPECT_STREQ(out, "");
  EXPECT_EQ(intake_to_utf8(u"abcd", out, 3), -1);

  // A path the ANSI code page cannot spell falls back to its short form.
  startup_system().to_ansi = [](const char16_t* path, std::string* text) {
    text->clear();
    for (; *path != 0; ++path) {
      if (*path >= 0x80) return -1;
      text->push_back(static_cast<char>(*path));
    }
    return 0;
  };
  startup_system().short_path = [](const char16_t*, std::u16string* text) {
    *text = u"C:\\DATA~1\\QOR.ZIP";
    return 0;
  };
  EXPECT_EQ(intake_ansi_path(u"C:\\plain\\qor.zip", out, sizeof out), 0);
  EXPECT_STREQ(out, "C:\\plain\\qor.zip");
  EXPECT_EQ(intake_ansi_path(u"C:\\\u4E00\\qor.zip", out, sizeof out), 0);
  EXPECT_STREQ(out, "C:\\DATA~1\\QOR.ZIP");
  // The path needs 16 bytes and a zero. A buffer of 5 is an error, not a reason to cut the path.
  EXPECT_EQ(intake_ansi_path(u"C:\\plain\\qor.zip", out, 5), -1);
  startup_system().short_path = [](const char16_t*, std::u16string*) { return -1; };
  EXPECT_EQ(intake_ansi_path(u"C:\\\u4E00\\qor.zip", out, sizeof out), -1);
  EXPECT_STREQ(out, "");
}

TEST(IntakePaths, ProgramFolderFromTheModuleName) {
  SystemOpsGuard guard;
  // Static, so that the lambda below can read it without a capture.
  static std::u16string module;
  startup_system().module_file_name = [](char16_t* out, uint32_t units) -> uint32_t {
    // A name that does not fit with its zero is answered with the buffer size and nothing is
    // written, as Windows reports a cut module name.
    if (module.size() >= units) return units;
    std::copy(module.begin(), module.end(), out);
    out[module.size()] = 0;
    return static_cast<uint32_t>(module.size());
  };
  char16_t out[260];
  module = u"C:\\Games\\qor64\\qor64.exe";
  EXPECT_EQ(intake_program_folder(out), 0);
  EXPECT_EQ(std::u16string(out), u"C:\\Games\\qor64");
  // No name at all, a name without a folder part, and one that leaves no room for the zero in 260
  // units.
  for (const std::u16string& bad : {std::u16string(), std::u16string(u"qor64.exe"), std::u16string(260, u'a')}) {
    module = bad;
    EXPECT_EQ(intake_program_folder(out), -1);
    EXPECT_EQ(out[0], 0);
  }
}

TEST(IntakePaths, GameDataIsFoundIgnoringCase) {
  TempFolder temp;
  char16_t out[260];
  // A missing GameData folder means not found, not an error.
  EXPECT_EQ(intake_find_in_gamedata(temp.u16().c_str(), "qor-windows.zip", out), 0);
  std::filesystem::create_directories(temp.file("gameDATA"));
  temp.write("gameDATA/QOR-WINDOWS.ZIP", "x");
  ASSERT_EQ(intake_find_in_gamedata(temp.u16().c_str(), "qor-windows.zip", out), 1);
  // The result carries the spelling found on disk, not the one asked for.
  EXPECT_EQ(std::u16string(out), temp.u16() + u"\\gameDATA\\QOR-WINDOWS.ZIP");
  // The folder found is used as it is spelt; none is made while one exists.
  char16_t folder[260];
  ASSERT_EQ(intake_gamedata_folder(temp.u16().c_str(), 1, folder), 0);
  EXPECT_EQ(std::u16string(folder), temp.u16() + u"\\gameDATA");
  TempFolder other;
  ASSERT_EQ(intake_gamedata_folder(other.u16().c_str(), 1, folder), 0);
  EXPECT_TRUE(std::filesystem::is_directory(other.file("GameData")));
}

TEST(IntakePaths, ReadWholeFileWithALimit) {
  SystemOpsGuard guard;
  TempFolder temp;
  temp.write("ten", "0123456789");
  temp.write("empty", "");
  const std::u16string ten = temp.u16() + u"\\ten";
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // The limit is inclusive: 10 bytes pass a limit of 10, while 9 gives -2 below.
  ASSERT_EQ(intake_read_whole_file(ten.c_str(), 10, &data, &size), 0);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(std::memcmp(data, "0123456789", 11), 0);  // the extra byte is a zero
  // The caller owns the block and returns it through host_free, also after reading an empty file.
  // The failures checked here leave the pointer null.
  host_free(data);
  EXPECT_EQ(intake_read_whole_file(ten.c_str(), 9, &data, &size), -2);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(intake_read_whole_file((temp.u16() + u"\\none").c_str(), 9, &data, &size), -1);
  ASSERT_EQ(intake_read_whole_file((temp.u16() + u"\\empty").c_str(), 9, &data, &size), 0);
  EXPECT_EQ(size, 0u);
  host_free(data);
  // A size that cannot be told gives the same answer as a file over the limit, -2.
  startup_system().file_size = [](const char16_t*) -> int64_t { return -1; };
  EXPECT_EQ(intake_read_whole_file(ten.c_str(), 10, &data, &size), -2);
  startup_system() = startup_system_default();
  // The read fails after 3 bytes: the part already read is dropped and the result is -1. The real
  // file_size had to be put back first, or the call would end with -2 before reading.
  startup_system().read_file = [](const char16_t*, uint8_t*, uint32_t, uint32_t* got) {
    *got = 3;
    return static_cast<int32_t>(kStartupReadFailed);
  };
  EXPECT_EQ(intake_read_whole_file(ten.c_str(), 10, &data, &size), -1);
  EXPECT_EQ(data, nullptr);
}

TEST(IntakePaths, WriteCheckMakesTheFolderAndLeavesNoFile) {
  SystemOpsGuard guard;
  TempFolder temp;
  const std::u16string save = temp.u16() + u"\\Save\\";
  EXPECT_EQ(intake_write_check(save.c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_directory(temp.file("Save")));
  EXPECT_TRUE(std::filesystem::is_empty(temp.file("Save")));
  temp.write("file", "x");
  EXPECT_EQ(intake_write_check((temp.u16() + u"\\file").c_str()), 0);  // not a folder
  startup_system().write_probe = [](const char16_t*) { return -1; };
  EXPECT_EQ(intake_write_check(save.c_str()), 0);
  startup_system() = startup_system_default();
  // The folder and "\qor64-write-check.tmp" with its zero must fit in 260 units.
  const std::u16string base = temp.u16() + u"\\";
  // Keeps the subtractions below from wrapping round, which would ask for an enormous string.
  ASSERT_LT(base.size(), 200u);
  // The probe's name with its backslash is 22 units: 237 + 22 + 1 = 260 just fits, and 238 does
  // not.
  EXPECT_EQ(intake_write_check((base + std::u16string(237 - base.size(), u'a')).c_str()), 1);
  EXPECT_EQ(intake_write_check((base + std::u16string(238 - base.size(), u'b')).c_str()), 0);
}

TEST(IntakePaths, DropKeysSavesOnlyWhenSomethingWasRemoved) {
  SystemOpsGuard guard;
  TempFolder temp;
  SettingsStore store;
  settings_load(&store, temp.u16().c_str());
  settings_set_ascii(&store, "windows_data", "C:\\old");
  settings_set_ascii(&store, "scale", "2");
  // The list ends with a null pointer. "windows_preferred" was never set, so a key that is absent
  // must not count as a failure.
  const char* const keys[] = {"windows_data", "windows_preferred", nullptr};
  ASSERT_EQ(intake_drop_keys(&store, keys), 0);
  EXPECT_EQ(settings_lookup(&store, "windows_data"), nullptr);
  EXPECT_TRUE(temp.exists("qor64.cfg"));
  EXPECT_EQ(temp.read("qor64.cfg").find("windows_data"), std::string::npos);
  // A failed save leaves the store as it was.
  settings_set_ascii(&store, "windows_data", "C:\\old");
  // No new file can be made from here on, so any attempt to save fails.
  startup_system().create_new_file = [](const char16_t*, int32_t*) -> intptr_t { return -1; };
  EXPECT_EQ(intake_drop_keys(&store, keys), -1);
  EXPECT_NE(settings_lookup(&store, "windows_data"), nullptr);
  const char* const none[] = {"dos_data", nullptr};
  // The failing create_new_file is still in place, so the 0 shows that no save was tried.
  EXPECT_EQ(intake_drop_keys(&store, none), 0);  // nothing removed, nothing saved
  EXPECT_EQ(paths_narrow(settings_lookup(&store, "scale")), "2");
}
