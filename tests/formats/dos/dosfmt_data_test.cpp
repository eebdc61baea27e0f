// The DOS data set on the synthetic edition: the opening sequence, its failures and messages,
// the accessors before and after opening, the counters and issue records, and the census.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_reason.h"
#include "host/host_bytes.h"
#include "options/options_routines.h"
#include "support/dos_edition.h"
#include "support/host_double.h"

namespace {

// Opens the DOS data set through a source that serves a synthetic edition, then compares statuses,
// messages, decoded data and counters with fixed values. A test alters its own source first (a
// missing file, a forced host answer, changed bytes or a dropped digest), and the open result
// shows which step refused it. The data set, its counters, the count hook, the sheet builders and
// the option routines are process-wide, so the fixture restores them after each test. Hooks and
// window readers take functions without captures, so the fakes exchange data with the tests
// through statics and globals.
constexpr const char* kNotFound =
    "Qorvania for DOS was not found (Qor-DOS.zip in the GameData folder beside qor64.exe, or --dos-data).";
constexpr int32_t kSp299 = 102, kTer257 = 105, kSp257 = 101;  // file indexes

// A null pointer becomes the text <null>, so a refused lookup fails a comparison readably, differs
// from an empty string, and does not reach the std::string constructor, which must not be given
// null.
std::string text_of(const uint8_t* p, uint32_t n) { return p ? std::string(reinterpret_cast<const char*>(p), n) : "<null>"; }
std::string table_text(int32_t table, uint32_t element) {
  uint32_t length = 0;
  const uint8_t* p = dos_data_table_copy(table, element, &length);
  return text_of(p, length);
}

class DosData : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has left the test body early. The test's source is a local and is
  // already gone by then, while the host member still exists. Closing does not clear the counters,
  // hence the separate reset.
  void TearDown() override {
    dos_data_close();
    dos_data_reset_counters();
    dos_data_set_count_hook(nullptr);
    dos_data_set_sheet_builders(nullptr);
    options_routines = OptionsRoutines{};
  }
  // Leaves a row checked by size alone, so a changed file reaches the decoding steps.
  static void unpin(DosEditionSource& source, int32_t index) { source.pinned_table.rows[index].digest = nullptr; }
  // Returns a reference into the source's own edition, so writing through it changes what the next
  // open reads. A misspelt name throws from at() instead of quietly adding an empty file.
  static Bytes& file(DosEditionSource& source, const char* name) { return source.edition.files.at(name); }
  HostDouble host;
};

TEST_F(DosData, SyntheticEditionOpens) {
  DosEditionSource source(dos_edition());
  ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
  EXPECT_EQ(dos_data_status(), 0);
  EXPECT_EQ(dos_data_failed_file(), -1);
  EXPECT_STREQ(dos_data_error_text(), "");
  EXPECT_EQ(dos_data_program_file(), 0);
  const DosProgramImage* image = dos_data_set();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->module_size, 203584u);
  EXPECT_EQ(image->reloc_count, 2525u);
  // Checks that an overlay is stored at the position of its own number, so number 23 is found at
  // index 23.
  EXPECT_EQ(image->overlays[23].number, 23);
  // Only required files are asked for: no QOR_UNP.EXE, no sound drivers (absent, and allowed).
  EXPECT_EQ(source.reads.size(), 158u);
  for (const std::string& name : source.reads) EXPECT_EQ(name.find(".QRL"), std::string::npos) << name;
}

TEST_F(DosData, NoSourceIsNotFoundAndEveryAccessorCountsClosed) {
  DosEditionSource source(dos_edition());
  source.no_path = true;
  EXPECT_EQ(dos_data_open(), 1);
  EXPECT_STREQ(dos_data_error_text(), kNotFound);
  EXPECT_TRUE(source.reads.empty());
  // Starts at a value no refused call should leave behind, so the zero expected below shows that
  // the accessor wrote the size itself.
  uint32_t size = 7;
  const uint8_t* text = nullptr;
  EXPECT_EQ(dos_data_file(2, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(dos_data_picture(3), nullptr);
  EXPECT_EQ(dos_data_table(0, &size), nullptr);
  EXPECT_EQ(dos_data_table_word(0, 0), 0);
  EXPECT_EQ(dos_data_font(1), nullptr);
  EXPECT_EQ(dos_data_text_topic(147, "*TOPIC0", &text, &size), -1);
  // One count for each refused call above: file, picture, table, table word, font and text topic
  // make six.
  EXPECT_EQ(dos_data_counter(kDosCountClosed), 6u);
  // These answer without counting.
  EXPECT_EQ(dos_data_font_count(), 0);
  // The same address answers 1 once a set is open, so this 0 comes from the closed state and not
  // from the address.
  EXPECT_EQ(dos_data_relocated(kDosDgroupStart + 0x6416), 0);
  EXPECT_EQ(dos_data_set(), nullptr);
  EXPECT_EQ(dos_data_counter(kDosCountClosed), 6u);
  // A source that the host then reports as missing is not found too.
  source.no_path = false;
  // Answer 1 gives the general not-found message, whereas answer 2 for a file gives status 2 and a
  // message naming that file.
  source.forced["QOR.EXE"] = 1;
  EXPECT_EQ(dos_data_open(), 1);
  EXPECT_STREQ(dos_data_error_text(), kNotFound);
}

TEST_F(DosData, ReadFailuresNameTheFileAndTheSource) {
  struct Case {
    const char* name;
    int32_t host_answer;  // -1: change one byte instead
    int32_t status;
    int32_t failed;
    const char* message;
  };
  // Host answers 2 and 3 keep their number as the status, while 4 and the unlisted 9 both end as
  // 5. A size mismatch (3) and a digest mismatch (4) have different statuses but share one
  // message.
  const Case cases[] = {
      {"FONTS.QR", 2, 2, 2, "The DOS graphics profile needs FONTS.QR, which C:\\Games\\QorDOS does not hold."},
      {"ARCH.PIC", 3, 3, 4,
       "ARCH.PIC in C:\\Games\\QorDOS is not the file qor64 knows (its size or SHA-256 differs)."},
      {"ARCH.PIC", -1, 4, 4,
       "ARCH.PIC in C:\\Games\\QorDOS is not the file qor64 knows (its size or SHA-256 differs)."},
      {"KING.TXT", 4, 5, 155, "KING.TXT in C:\\Games\\QorDOS cannot be read."},
      {"KING.TXT", 9, 5, 155, "KING.TXT in C:\\Games\\QorDOS cannot be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.host_answer));
    DosEditionSource source(dos_edition());
    // Flipping a bit of byte 100 keeps the file's length, so only the digest can refuse it, which
    // is what separates status 4 from status 3.
    if (c.host_answer >= 0) source.forced[c.name] = c.host_answer;
    else file(source, c.name)[100] ^= 1;
    EXPECT_EQ(dos_data_open(), c.status);
    EXPECT_EQ(dos_data_status(), c.status);
    EXPECT_EQ(dos_data_failed_file(), c.failed);
    EXPECT_STREQ(dos_data_error_text(), c.message);
    EXPECT_EQ(dos_data_set(), nullptr);
  }
}

TEST_F(DosData, UnpackedProgramStandsInForAnAbsentPackedOne) {
  DosEditionSource source(dos_edition());
  source.edition.files.erase("QOR.EXE");
  ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
  EXPECT_EQ(dos_data_program_file(), 158);
  // Nothing was packed in this program, so no unpacking is counted, yet the relocation lookup must
  // still work: the word at 0x6416 is relocated and the next one, at 0x6418, is not.
  EXPECT_EQ(dos_data_set()->unpack_count, 0u);
  EXPECT_EQ(dos_data_relocated(kDosDgroupStart + 0x6416), 1);
  EXPECT_EQ(dos_data_relocated(kDosDgroupStart + 0x6418), 0);

  // Neither program: QOR.EXE is named. A stand-in that fails is named itself.
  source.edition.files.erase("QOR_UNP.EXE");
  // With both programs gone the failure is reported for index 0, the packed one, although the
  // unpacked one was the last to be removed.
  EXPECT_EQ(dos_data_open(), 2);
  EXPECT_EQ(dos_data_failed_file(), 0);
  EXPECT_STREQ(dos_data_error_text(), "The DOS graphics profile needs QOR.EXE, which C:\\Games\\QorDOS does not hold.");
  source.forced["QOR_UNP.EXE"] = 4;
  EXPECT_EQ(dos_data_open(), 5);
  EXPECT_EQ(dos_data_failed_file(), 158);
  EXPECT_STREQ(dos_data_error_text(), "QOR_UNP.EXE in C:\\Games\\QorDOS cannot be read.");
}

TEST_F(DosData, DecodeFailuresGiveTheirReasons) {
  struct Case {
    const char* name;
    int32_t index;
    // A lambda without captures converts to this pointer. It edits only the source it is given,
    // and each case builds a new one, so damage does not add up from case to case.
    void (*damage)(DosEditionSource&);
    int32_t failed;
    const char* message;
  };
  // Each entry damages a different decoding step, and the words in brackets in its message tell
  // which. In the relocation case, 295 is the 293-byte gap plus a two-byte count. The edits
  // overwrite bytes in place, so the file sizes stay right.
  const Case cases[] = {
      {"QOR.EXE", 0, [](DosEditionSource& s) { file(s, "QOR.EXE")[32 + 172544 + 14] = 'X'; }, 0,
       "QOR.EXE in C:\\Games\\QorDOS cannot be decoded (its EXEPACK data)."},
      // A byte of packed data (inside the first copy) changes the unpacked module.
      {"QOR.EXE", 0, [](DosEditionSource& s) { file(s, "QOR.EXE")[32 + 600] ^= 0x55; }, 0,
       "QOR.EXE in C:\\Games\\QorDOS cannot be decoded (the unpacked image is not QOR_UNP.EXE's)."},
      // The first offset of section 0 (after the 293-byte gap and its count).
      {"QOR.EXE", 0, [](DosEditionSource& s) { file(s, "QOR.EXE")[32 + 172544 + 295] ^= 0x08; }, 0,
       "QOR.EXE in C:\\Games\\QorDOS cannot be decoded (the relocations are not QOR_UNP.EXE's)."},
      {"QOR.EXE", 0, [](DosEditionSource& s) { file(s, "QOR.EXE")[177951 + 6 * 5525 + 26] = 9; }, 0,
       "QOR.EXE in C:\\Games\\QorDOS cannot be decoded (its overlays)."},
      {"MGRAPHIC.EXE", 1, [](DosEditionSource& s) { file(s, "MGRAPHIC.EXE")[0] = 'X'; }, 1,
       "MGRAPHIC.EXE in C:\\Games\\QorDOS cannot be decoded (an MZ header)."},
      {"FONTS.QR", 2, [](DosEditionSource& s) { file(s, "FONTS.QR")[0] = 65; }, 2,
       "FONTS.QR in C:\\Games\\QorDOS cannot be decoded (the font layout)."},
      {"HELP.TXT", 154, [](DosEditionSource& s) { std::memset(file(s, "HELP.TXT").data() + 512, '\n', 2); }, 154,
       "HELP.TXT in C:\\Games\\QorDOS cannot be decoded (a text record)."},
      {"MAP.PIC", 89, [](DosEditionSource& s) { file(s, "MAP.PIC")[3] = 0x19; }, 89,
       "MAP.PIC in C:\\Games\\QorDOS cannot be decoded (a picture chunk)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    DosEditionSource source(dos_edition());
    c.damage(source);
    // With the digest still in force the changed file would stop at status 4, as ARCH.PIC does in
    // the read-failure test, and the decoder's status 6 would not be reached.
    unpin(source, c.index);
    EXPECT_EQ(dos_data_open(), 6);
    EXPECT_EQ(dos_data_failed_file(), c.failed);
    EXPECT_STREQ(dos_data_error_text(), c.message);
    // A failure leaves nothing loaded.
    EXPECT_EQ(dos_data_set(), nullptr);
    EXPECT_EQ(dos_data_picture(3), nullptr);
  }
}

TEST_F(DosData, AMissingTableNamesTheProgramFileAndTheCheck) {
  DosEditionSource source(dos_edition());
  // Without the packed program the open falls back to QOR_UNP.EXE, where a table can be changed at
  // a plain offset instead of inside packed data.
  source.edition.files.erase("QOR.EXE");
  Bytes& program = file(source, "QOR_UNP.EXE");
  // An MZ header stores its own size at offset 8 in 16-byte paragraphs. The table offsets below
  // count from the end of that header, so its size in bytes is added to them.
  const uint32_t header = 16 * load_le16(program.data() + 8);
  store_le16(program.data() + header + 0x26040 + 0x83 + 88, 0x1234);  // BIRTH_SCHEDULE's end mark
  // Index 158 is the edited program. Row 163 lies past 162, the last index dos_data_file_valid
  // accepts, and has its digest dropped too.
  unpin(source, 158);
  unpin(source, 163);
  // Status 7 separates a program that decodes but fails a table check from status 6, where the
  // decoding itself fails.
  EXPECT_EQ(dos_data_open(), 7);
  EXPECT_EQ(dos_data_failed_file(), 158);
  EXPECT_STREQ(dos_data_error_text(),
               "QOR_UNP.EXE in C:\\Games\\QorDOS does not hold the data table BIRTH_SCHEDULE (its last word is not "
               "FFFFh).");
  EXPECT_EQ(dos_data_set(), nullptr);
  uint32_t size = 0;
  EXPECT_EQ(dos_data_table(3, &size), nullptr);
  EXPECT_EQ(dos_data_picture(3), nullptr);
  // The table and picture calls count one each; dos_data_set answers null without counting.
  EXPECT_EQ(dos_data_counter(kDosCountClosed), 2u);
}

TEST_F(DosData, StyleSheetFailureNamesTheSheetsPicture) {
  struct Case {
    uint8_t source, type;
    int32_t sheet;
    int32_t failed;
  };
  // Static because the lambdas below have no captures and can reach only static locals. Entry 0
  // stays zeroed, and each case rewrites entry 1.
  static DosSheetSource sheets[2];
  // With type 0, source 1 leads to kTer257 and source 0 to kSp299. Type 2, the unknown source 7,
  // and sheet 5, which is beyond the two sheets reported, all lead to kSp257.
  const Case cases[] = {{1, 0, 1, kTer257}, {0, 0, 1, kSp299}, {1, 2, 1, kSp257}, {7, 0, 1, kSp257}, {1, 0, 5, kSp257}};
  for (const Case& c : cases) {
    DosEditionSource source(dos_edition());
    sheets[1] = {c.source, c.type};
    // The builders object is initialised once, on the first pass, but its lambdas read this
    // variable when called, so every case still gets its own sheet number.
    static int32_t failing;
    failing = c.sheet;
    static const DosSheetBuilders failing_ega{
        [] {},
        [](const DosPicture* const*, const uint16_t*, const uint16_t*, int32_t*) { return 0; },
        [](const DosPicture* const*, const uint16_t*, const uint16_t*, int32_t* sheet) {
          *sheet = failing;
          // 9 is the decode error whose text is "the shape cut", the words looked for in the
          // message below.
          return 9;
        },
        [](int32_t* count) -> const DosSheetSource* {
          *count = 2;
          return sheets;
        }};
    dos_data_set_sheet_builders(&failing_ega);
    EXPECT_EQ(dos_data_open(), 6);
    EXPECT_EQ(dos_data_failed_file(), c.failed);
    // Only the end of the message is compared, because the file named at its start changes with
    // the case.
    EXPECT_NE(std::string(dos_data_error_text()).find("cannot be decoded (the shape cut)."), std::string::npos);
  }
}

TEST_F(DosData, SheetsAreBuiltFromTheBoundPicturesAndColours) {
  DosEditionSource source(dos_edition());
  static const DosPicture* seen[5];
  static uint16_t main_seen[8], second_seen[8];
  static int resets = 0;
  // The initialiser above runs once per process, so a repeated run of this test needs the counter
  // set back by hand.
  resets = 0;
  static const DosSheetBuilders seeing{
      [] { ++resets; },
      [](const DosPicture* const* p, const uint16_t* m, const uint16_t* s, int32_t*) {
        // The sizes come from the static arrays, since p, m and s are plain pointers: five picture
        // pointers and eight words of each colour list are taken.
        std::memcpy(seen, p, sizeof(seen));
        std::memcpy(main_seen, m, sizeof(main_seen));
        std::memcpy(second_seen, s, sizeof(second_seen));
        return 0;
      },
      [](const DosPicture* const*, const uint16_t*, const uint16_t*, int32_t*) { return 0; },
      [](int32_t* count) -> const DosSheetSource* {
        *count = 0;
        return nullptr;
      }};
  dos_data_set_sheet_builders(&seeing);
  ASSERT_EQ(dos_data_open(), 0);
  // Compares addresses, not contents: the builder must be handed the same picture objects that the
  // accessor returns.
  EXPECT_EQ(seen[0], dos_data_picture(kSp299));
  EXPECT_EQ(seen[1], dos_data_picture(kTer257));
  EXPECT_EQ(seen[4], dos_data_picture(106));  // TORCH.PIC
  EXPECT_EQ(main_seen[0], 1);
  EXPECT_EQ(second_seen[7], 8);
  EXPECT_GE(resets, 1);
  dos_data_close();
  DosBinding binding{};
  uint16_t m[8], s[8];
  // Binding needs an open set, so after the close it reports -1.
  EXPECT_EQ(dos_data_bind(&binding, m, s), -1);
}

TEST_F(DosData, AccessorsOfAnOpenSet) {
  DosEditionSource source(dos_edition());
  ASSERT_EQ(dos_data_open(), 0);
  uint32_t size = 0;
  // Pictures keep only their decoded records; other files stay as read.
  EXPECT_EQ(dos_data_file(3, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_NE(dos_data_file(2, &size), nullptr);
  EXPECT_EQ(size, 19123u);
  const DosPicture* pic = dos_data_picture(3);
  ASSERT_NE(pic, nullptr);
  EXPECT_GT(pic->width, 0);
  EXPECT_NE(pic->pixels, nullptr);
  EXPECT_EQ(dos_data_picture_index(pic), 3);
  EXPECT_EQ(dos_data_picture_index(nullptr), -1);
  DosPicture foreign{};
  // A picture object that does not belong to the set has no index, even though the pointer itself
  // is valid.
  EXPECT_EQ(dos_data_picture_index(&foreign), -1);
  const DosPicture* pal = dos_data_picture(109);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(pal->width, 0);
  EXPECT_EQ(pal->pixels, nullptr);
  EXPECT_EQ(pal->palette_last, 255);

  EXPECT_EQ(dos_data_file_index("fonts.qr"), 2);
  EXPECT_EQ(dos_data_file_index("Qor_Unp.exe"), 158);
  // Still zero: asking for the raw bytes of picture 3 gave null, but its index is valid, so it is
  // not counted as a bad file request.
  EXPECT_EQ(dos_data_counter(kDosCountFile), 0u);
  EXPECT_EQ(dos_data_file_index("QOR.EXE#root"), -1);
  EXPECT_EQ(dos_data_file_valid(162), 1);
  EXPECT_EQ(dos_data_file_valid(163), 0);
  EXPECT_EQ(dos_data_picture(2), nullptr);
  EXPECT_EQ(dos_data_file(-1, &size), nullptr);
  // The four are the unknown name, validity of index 163, picture 2 (a font file) and file -1.
  EXPECT_EQ(dos_data_counter(kDosCountFile), 4u);

  EXPECT_EQ(dos_data_table_valid(103), 1);
  EXPECT_EQ(dos_data_table_valid(104), 0);
  ASSERT_NE(dos_data_table(0, &size), nullptr);
  EXPECT_EQ(size, 16u);
  // Table 0 has 16 bytes, so eight words: word 7 is the last, and word 8 gives 0 and is counted.
  EXPECT_EQ(dos_data_table_word(0, 7), 8);
  EXPECT_EQ(dos_data_table_word(0, 8), 0);
  // The last byte of table 10: 383 * 5 = 1915, and 1915 modulo 64 is 59. Index 384 is the first
  // one outside.
  EXPECT_EQ(dos_data_table_byte(10, 383), (383 * 5) % 64);
  EXPECT_EQ(dos_data_table_byte(10, 384), 0);
  uint32_t length = 0;
  EXPECT_EQ(table_text(44, 2), "Advisors");
  EXPECT_EQ(table_text(4, 0), "QORVANIA\n Start a New Game\n Load a Saved Game\n EARTH\n Customize World\n View Hall of Fame\n");
  EXPECT_EQ(table_text(5, 4), "LEADER");
  EXPECT_EQ(dos_data_table_copy(44, 5, &length), nullptr);
  EXPECT_EQ(dos_data_table_copy(0, 0, &length), nullptr);
  // Five refusals: table 104, word 8, byte 384, element 5 of table 44, and a text copy from table
  // 0, which holds words.
  EXPECT_EQ(dos_data_counter(kDosCountTable), 5u);

  EXPECT_EQ(dos_data_font_count(), 3);
  EXPECT_EQ(dos_data_font_height(2), 14);
  EXPECT_EQ(dos_data_char_width(1, 'A'), 7);
  EXPECT_EQ(dos_data_char_width(2, 'A'), 12);
  EXPECT_NE(dos_data_font(3), nullptr);
  EXPECT_EQ(dos_data_font(4), nullptr);
  EXPECT_EQ(dos_data_glyph_row(3, 'A', 0), 0);
  EXPECT_EQ(dos_data_glyph_row(3, '0', 5), 0);
  // Font 4 and the two glyph rows asked of font 3 make three; a glyph row that cannot be given
  // reads as 0.
  EXPECT_EQ(dos_data_counter(kDosCountFont), 3u);

  EXPECT_GT(dos_data_text_lines(152), 5u);
  const uint8_t* line = dos_data_text_line(152, 0, &length);
  EXPECT_EQ(text_of(line, length), "QORVANIA") << "the credits' first line";
  EXPECT_EQ(dos_data_text_line(152, 9999, &length), nullptr);
  EXPECT_EQ(dos_data_counter(kDosCountText), 1u);
  // File 147 is read by topic and not by line, so the line accessors give null and zero lines for
  // it.
  EXPECT_EQ(dos_data_text_line(147, 0, &length), nullptr);
  EXPECT_EQ(dos_data_text_lines(147), 0u);
  const uint8_t* body = nullptr;
  // The three lines of the topic are joined into one body, each followed by a space, which
  // explains the space at the end of the expected text.
  EXPECT_EQ(dos_data_text_topic(147, "*TOPIC1", &body, &size), 3);
  EXPECT_EQ(text_of(body, size),
            "Line 0 of topic 1 in BLURB0.TXT. Line 1 of topic 1 in BLURB0.TXT. Line 2 of topic 1 in BLURB0.TXT. ");
  EXPECT_EQ(dos_data_text_topic(147, "*NOPE", &body, &size), -1);
  EXPECT_EQ(body, nullptr);
  const uint32_t files_before = dos_data_counter(kDosCountFile);
  EXPECT_EQ(dos_data_text_topic(147, nullptr, &body, &size), -1);
  EXPECT_EQ(dos_data_counter(kDosCountFile), files_before);
  EXPECT_EQ(dos_data_text_topic(152, "*TOPIC1", &body, &size), -1);
  EXPECT_EQ(dos_data_keyed_text(152), nullptr);
  EXPECT_NE(dos_data_keyed_text(153), nullptr);
  // The two added counts are the topic and keyed requests on file 152, which is a file of lines.
  // The null topic name just before them is refused without a count.
  EXPECT_EQ(dos_data_counter(kDosCountFile), files_before + 2);
  EXPECT_EQ(dos_data_counter(kDosCountClosed), 0u);
}

TEST_F(DosData, CountersSurviveClosingAndIssuesShareTheirLastRecord) {
  EXPECT_STREQ(dos_data_counter_name(0), "dos_shape_uncut");
  EXPECT_STREQ(dos_data_counter_name(32), "prov_unknown");
  EXPECT_STREQ(dos_data_counter_name(33), "");
  EXPECT_STREQ(dos_data_issue_name(3), "colour_nearest");
  EXPECT_STREQ(dos_data_issue_name(5), "");
  EXPECT_STREQ(dos_data_decode_error_text(9), "the shape cut");
  EXPECT_STREQ(dos_data_decode_error_text(10), "an unknown error");

  dos_data_count(20);  // no hook yet: counted, no issue
  // 33 is one past the last counter, so this call has nothing to count.
  dos_data_count(33);
  dos_data_count_add(7, 5);
  EXPECT_EQ(dos_data_counter(20), 1u);
  EXPECT_EQ(dos_data_counter(7), 5u);
  EXPECT_EQ(dos_data_issue_count(), 0);

  static uint16_t next_key;
  next_key = 100;
  // The hook's return value is the key under which an issue is filed; changing next_key before a
  // count chooses the record.
  dos_data_set_count_hook([](int32_t, const uint32_t*) { return next_key; });
  // Fills all 32 records with keys 100 to 131, each through counter 11, which is issue kind 0.
  for (uint16_t k = 0; k < 32; ++k) {
    next_key = static_cast<uint16_t>(100 + k);
    dos_data_count(11);
  }
  next_key = 100;
  dos_data_count(31);  // a known key: its own record, kind 3
  EXPECT_EQ(dos_data_issue_count(), 32);
  next_key = 500;
  dos_data_count(32);  // the 33rd key takes record 31 as FFFFh
  next_key = 600;
  dos_data_count(19);  // and so does every later new key
  uint32_t counts[5];
  // Record 31 was opened with key 131 and now reads FFFFh, as it also gathers the two late keys:
  // key 500 through counter 32 as kind 4, and key 600 through counter 19 as kind 2.
  EXPECT_EQ(dos_data_issue(31, counts), 0xFFFF);
  EXPECT_EQ(counts[0], 1u);  // record 31's own count stays
  EXPECT_EQ(counts[4], 1u);
  EXPECT_EQ(counts[2], 1u);
  EXPECT_EQ(dos_data_issue(0, counts), 100);
  EXPECT_EQ(counts[0], 1u);
  // Key 100 came back through counter 31 after the table was full, and still reached its own
  // record as kind 3.
  EXPECT_EQ(counts[3], 1u);
  // An index past the last record gives key 0 and clears the caller's counts, which still held
  // record 0's values.
  EXPECT_EQ(dos_data_issue(32, counts), 0);
  EXPECT_EQ(counts[0], 0u);

  dos_data_close();
  EXPECT_EQ(dos_data_counter(11), 32u);
  EXPECT_EQ(dos_data_issue_count(), 32);
  dos_data_reset_counters();
  EXPECT_EQ(dos_data_counter(11), 0u);
  EXPECT_EQ(dos_data_issue_count(), 0);
}

TEST_F(DosData, UnpinnedRowsAcceptTheirSizeAndSaySoOnce) {
  DosEditionSource source(dos_edition(), false);
  ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
  ASSERT_EQ(dos_data_open(), 0);
  int lines = 0;
  for (const std::string& line : host.debug_outputs) {
    lines += line.find("QOR.EXE is accepted by its size alone") != std::string::npos;
  }
  // Two opens but one line: the notice is not repeated when the set is opened again.
  EXPECT_EQ(lines, 1);
  // A changed byte passes unpinned, and the pinned table refuses it.
  file(source, "ARCH.PIC")[3000] ^= 1;
  EXPECT_EQ(dos_data_open(), 0);
  // Built from the untouched edition, so its digest for ARCH.PIC no longer fits the changed file.
  // pinned_install gets a pointer to the rows, and pinned stays in scope through the open that
  // uses them.
  PinnedTable pinned = pinned_table_for(&dos_edition(), nullptr);
  pinned_install(pinned.rows.data(), static_cast<uint32_t>(pinned.rows.size()));
  EXPECT_EQ(dos_data_open(), 4);
  EXPECT_EQ(dos_data_failed_file(), 4);
}

// Mod replacements: the same picture shape replaces the file; anything else leaves a note.
struct ModCase {
  Bytes replacement;
  std::string note;
};
// Global because the two option routines set below have no captures: one hands out the replacement
// bytes, the other collects the note.
ModCase g_mod;

TEST_F(DosData, ModReplacementsFollowTheShapeRule) {
  DosEditionSource source(dos_edition());
  const Bytes& original = dos_edition().files.at("MAP.PIC");
  DosPicture edition_picture;
  Bytes pixels(64000);
  // Decodes the edition's own MAP.PIC to learn its shape and first pixel. The pixel buffer is kept
  // for the whole test, since the expected values are read through edition_picture.
  ASSERT_EQ(dos_pic_decode(original.data(), original.size(), &edition_picture, pixels.data()), 0);
  PicSpec same;
  same.width = static_cast<uint16_t>(edition_picture.width);
  same.height = static_cast<uint16_t>(edition_picture.height);
  // One fill value for every pixel, so the first pixel alone tells whether the replacement or the
  // original was loaded.
  same.pixels.assign(same.width * same.height, 0x42);
  PicSpec other = same;
  // One column narrower is still a valid picture, so it is refused for its shape and not for its
  // decoding. The pixel count must follow the new width.
  other.width = static_cast<uint16_t>(same.width - 1);
  other.pixels.resize(other.width * other.height);
  options_routines.mod_dos_replacement = [](int32_t index, uint32_t* size) -> const uint8_t* {
    // Every other file gets size 0 and null, meaning no replacement, so only MAP.PIC is put to the
    // test.
    if (index != 89) {
      *size = 0;
      return nullptr;
    }
    *size = static_cast<uint32_t>(g_mod.replacement.size());
    return g_mod.replacement.data();
  };
  options_routines.mod_note_add = [](const char* a, const char* b, const char* c) {
    // Appends instead of assigning, so a second note during the same open would break the
    // comparison.
    g_mod.note += std::string(a) + b + c;
  };
  struct Case {
    Bytes replacement;
    const char* note;
    uint8_t first_pixel;
  };
  const Case cases[] = {
      {dos_pic_build(same), "", 0x42},
      {dos_pic_build(other), "The mod's MAP.PIC does not have the original's size or kind; the original is used.",
       edition_picture.pixels[0]},
      {Bytes{'X', '0', 0}, "The mod's MAP.PIC cannot be decoded; the original is used.", edition_picture.pixels[0]},
  };
  for (const Case& c : cases) {
    // Must come before the open, which calls both routines; it also empties the note left by the
    // previous case.
    g_mod = {c.replacement, ""};
    ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
    EXPECT_EQ(g_mod.note, c.note);
    const DosPicture* pic = dos_data_picture(89);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->pixels[0], c.first_pixel);
  }
}

// The census over a fake window tree: handle 1 is the dialog, its children 10, 11, ...
struct FakeChild {
  const char* class_name;
  uint16_t id;
  uint8_t shown;
};
std::vector<FakeChild> g_children;
bool g_refuse_last = false;

DosCoreReaders fake_readers() {
  DosCoreReaders readers;
  readers.first_child = [](uint16_t w) -> uint16_t { return w == 1 && !g_children.empty() ? 10 : 0; };
  readers.next_sibling = [](uint16_t w) -> uint16_t {
    // Handles run from 10, so the index is w - 10. With three children, 11 leads to 12, but for 12
    // the sum 2 + 1 is not below 3, and 0 ends the list.
    return static_cast<uint16_t>(w - 10u + 1 < g_children.size() ? w + 1 : 0);
  };
  readers.window_info = [](uint16_t w, DosWindowFacts* out) -> int32_t {
    // Refuses only the last child, so the census has already accepted the earlier ones when it
    // meets the failure.
    if (g_refuse_last && w - 10u == g_children.size() - 1) return 0;
    const FakeChild& c = g_children[w - 10];
    std::snprintf(out->class_name, sizeof(out->class_name), "%s", c.class_name);
    out->id = c.id;
    out->shown = c.shown;
    return 1;
  };
  return readers;
}

TEST_F(DosData, DialogCensusFlagsTheChildren) {
  uint8_t flags[kDosCensusFlags];
  g_children.clear();
  g_refuse_last = false;
  EXPECT_EQ(dos_dialog_census(fake_readers(), 1, flags), 1);
  // The array was not initialised, so finding no 1 in it relies on the census writing the flags
  // even for a dialog without children.
  EXPECT_EQ(std::count(flags, flags + kDosCensusFlags, 1), 0);
  // The list mixes spellings of the class names, hidden and shown children, and one id (103)
  // shared by three classes. Flag 6 stays 0 here, where 104 is a hidden list box, and becomes 1
  // below, where shown Statics have that id.
  g_children = {{"Button", 101, 1}, {"button", 103, 0}, {"ListBox", 103, 1}, {"LISTBOX", 104, 0},
                {"Edit", 103, 1},   {"EDIT", 200, 1},   {"Static", 106, 1}, {"ScrollBar", 2, 1}};
  EXPECT_EQ(dos_dialog_census(fake_readers(), 1, flags), 1);
  const uint8_t expected[kDosCensusFlags] = {1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1};
  for (int i = 0; i < kDosCensusFlags; ++i) EXPECT_EQ(flags[i], expected[i]) << "flag " << i;
  // The default readers know no children.
  EXPECT_EQ(dos_dialog_census(DosCoreReaders{}, 1, flags), 1);

  // 64 children are still accepted and 65 make the whole census fail, so this pair marks the
  // limit.
  g_children.assign(64, {"STATIC", 104, 1});
  EXPECT_EQ(dos_dialog_census(fake_readers(), 1, flags), 1);
  EXPECT_EQ(flags[6], 1);
  g_children.assign(65, {"STATIC", 104, 1});
  EXPECT_EQ(dos_dialog_census(fake_readers(), 1, flags), 0);
  g_children.assign(3, {"STATIC", 104, 1});
  // One child whose facts cannot be read fails the census as a whole, even though the other two
  // were readable.
  g_refuse_last = true;
  EXPECT_EQ(dos_dialog_census(fake_readers(), 1, flags), 0);
}

}  // namespace
