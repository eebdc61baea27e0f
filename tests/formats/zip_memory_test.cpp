// Tests of the in-memory ZIP reader: its refusal sentences one damage at a time, safe names,
// lookups by path and base name, reading with the CRC-32 check, and message cutting.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "formats/zip_memory.h"
#include "support/host_double.h"
#include "support/zip_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Opens bytes and answers "opened" or the refusal sentence.
std::string memory_open_result(const Bytes& bytes) {
  ZipArchive a{};
  char msg[600];
  // Filled with 'x' so that a refusal has to write both its text and the terminating NUL: a
  // message left unwritten or unterminated cannot compare equal to a sentence.
  std::memset(msg, 'x', sizeof msg);
  const int32_t r = zip_open(&a, bytes.data(), static_cast<uint32_t>(bytes.size()), msg, sizeof msg);
  if (r == 0) {
    zip_close(&a);
    return "opened";
  }
  EXPECT_EQ(r, -1);
  // A refused open leaves the archive as empty as it was passed in, so this path needs no
  // zip_close.
  EXPECT_EQ(a.entries, nullptr);
  EXPECT_EQ(a.entry_count, 0u);
  EXPECT_EQ(a.data, nullptr);
  return msg;
}

// The tests address these by index: 0 is a folder, 1 a stored file of 10 bytes, 2 a deflated one
// of 16. Both file names are 12 bytes long, which later offset sums rely on.
std::vector<ZipWriterEntry> good_entries() {
  return {zip_writer_stored("maps/", {}), zip_writer_stored("maps/one.txt", zip_writer_bytes("first file")),
          zip_writer_deflated("maps/two.txt", zip_writer_bytes("second, deflated"))};
}

// One damage and the sentence it must earn. Both functions run for every case, so the one not
// needed must be a callable that does nothing: an empty std::function throws when called.
struct Refusal {
  const char* what;
  std::function<void(std::vector<ZipWriterEntry>&, ZipWriterOptions&)> entries;  // before building
  std::function<void(ZipWriterImage&)> image;                                   // after building
  std::string sentence;
};

TEST(ZipMemory, RefusesEachDamageWithItsSentence) {
  HostDouble host;
  const auto none_e = [](std::vector<ZipWriterEntry>&, ZipWriterOptions&) {};
  const auto none_i = [](ZipWriterImage&) {};
  // Patches of the end record use its standard layout: +4 this disk, +8 entries on this disk, +10
  // entries in all, +12 directory size, +16 directory offset.
  const std::vector<Refusal> cases = {
      {"21 bytes", none_e, [](ZipWriterImage& i) { i.bytes.assign(21, 0); },
       "The file is not a ZIP archive (too short)."},
      {"a stray byte after the end record", none_e, [](ZipWriterImage& i) { i.bytes.push_back(0); },
       "The file is not a ZIP archive (no end of central directory)."},
      {"a ZIP64 locator", [](auto&, ZipWriterOptions& o) { o.zip64_end = true; }, none_i,
       "The ZIP archive uses ZIP64 records, which qor64 does not read."},
      {"this disk 1", none_e, [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.end_offset + 4, 1); },
       "The ZIP archive spans several disks, which qor64 does not read."},
      {"entries on this disk differ", none_e, [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.end_offset + 8, 2); },
       "The ZIP archive spans several disks, which qor64 does not read."},
      {"entries FFFFh", none_e,
       [](ZipWriterImage& i) {
         // Both counts change together; with one alone they would differ, as in the case above,
         // which earns the several-disks sentence.
         zip_writer_put16(i.bytes, i.end_offset + 8, 0xFFFF);
         zip_writer_put16(i.bytes, i.end_offset + 10, 0xFFFF);
       },
       "The ZIP archive uses ZIP64 records, which qor64 does not read."},
      {"directory offset all ones", none_e, [](ZipWriterImage& i) { zip_writer_put32(i.bytes, i.end_offset + 16, 0xFFFFFFFF); },
       "The ZIP archive uses ZIP64 records, which qor64 does not read."},
      {"directory past the end record", none_e, [](ZipWriterImage& i) { zip_writer_put32(i.bytes, i.end_offset + 12, 1000); },
       "The ZIP archive's central directory is damaged."},
      {"4097 entries", none_e,
       [](ZipWriterImage& i) {
         // Only three records exist, so the sentence also shows that the count is held against the
         // limit of 4096 before the records are walked.
         zip_writer_put16(i.bytes, i.end_offset + 8, 4097);
         zip_writer_put16(i.bytes, i.end_offset + 10, 4097);
       },
       "The ZIP archive has too many entries."},
      {"a record's signature", none_e, [](ZipWriterImage& i) { i.bytes[i.central_offsets[1]] = 'Q'; },
       "The ZIP archive's central directory is damaged."},
      {"more entries than records", none_e,
       [](ZipWriterImage& i) {
         zip_writer_put16(i.bytes, i.end_offset + 8, 4);
         zip_writer_put16(i.bytes, i.end_offset + 10, 4);
       },
       "The ZIP archive's central directory is damaged."},
      {"an empty name", [](auto& e, auto&) { e[1].name = ""; }, none_i, "A name in the ZIP archive is empty or too long."},
      {"a 256-byte name", [](auto& e, auto&) { e[1].name = std::string(256, 'n'); }, none_i,
       "A name in the ZIP archive is empty or too long."},
      {"a NUL in a name", [](auto& e, auto&) { e[1].name = std::string("a\0b", 3); }, none_i,
       "A name in the ZIP archive holds a NUL byte."},
      {"ZIP64 sizes", [](auto& e, auto&) { e[1].zip64 = true; }, none_i,
       "The ZIP archive uses ZIP64 sizes (maps/one.txt)."},
      {"a later disk", [](auto& e, auto&) { e[1].disk_start = 1; }, none_i,
       "The ZIP archive spans several disks (maps/one.txt)."},
      {"encrypted", [](auto& e, auto&) { e[1].flags = 1; }, none_i, "The ZIP archive's entry maps/one.txt is encrypted."},
      {"strong encryption", [](auto& e, auto&) { e[1].flags = 0x40; }, none_i,
       "The ZIP archive's entry maps/one.txt is encrypted."},
      {"method 12", [](auto& e, auto&) { e[2].method = 12; }, none_i,
       "The ZIP archive's entry maps/two.txt uses compression method 12; qor64 reads only stored (0) and deflated (8) "
       "entries."},
      {"a symbolic link",
       [](auto& e, auto&) {
         // The high byte 3 of made_by marks the attributes as Unix ones; their upper 16 bits are
         // then the file mode, and A1FFh is octal 120777, a link with all permissions.
         e[1].made_by = 0x0314;
         e[1].external_attributes = 0xA1FF0000;
       },
       none_i, "The ZIP archive's entry maps/one.txt is a symbolic link."},
      {"an unsafe name", [](auto& e, auto&) { e[1].name = "maps/../one.txt"; }, none_i,
       "The ZIP archive's entry name maps/../one.txt is not a safe relative path."},
      {"stored sizes differ", [](auto& e, auto&) { e[1].uncompressed_size = 3; }, none_i,
       "The ZIP archive's entry maps/one.txt has inconsistent sizes."},
      {"a folder with data", [](auto& e, auto&) { e[0].uncompressed_size = e[0].compressed_size = 1; }, none_i,
       "The ZIP archive's entry maps/ has inconsistent sizes."},
      {"a file above 64 MiB", [](auto& e, auto&) { e[2].uncompressed_size = 67108865; }, none_i,
       "The ZIP archive's entry maps/two.txt is too large."},
      {"a total above 512 MiB",
       [](auto& e, auto&) {
         // Each size is exactly the 64 MiB one file may declare, so only the sum can fail. The two
         // good files add 26 bytes: after big6 the total is 7 * 67108864 + 26 = 469762074, and
         // big7 brings it to 536870938, just past 536870912.
         for (int k = 0; k < 8; ++k) {
           ZipWriterEntry big = zip_writer_deflated("big" + std::to_string(k), {});
           big.uncompressed_size = 67108864;
           e.push_back(big);
         }
       },
       none_i, "The ZIP archive's entry big7 is too large."},
      {"a local header past the directory", [](auto& e, auto&) { e[1].local_offset = 100000; }, none_i,
       "The ZIP archive's local header of maps/one.txt is damaged."},
      {"a local signature", none_e, [](ZipWriterImage& i) { i.bytes[i.local_offsets[1] + 3] = 9; },
       "The ZIP archive's local header of maps/one.txt is damaged."},
      {"another local name",
       [](auto& e, auto&) {
         // The names differ only in the case of one letter, so the local name must be compared
         // byte for byte, although lookups and the duplicate check ignore case.
         e[1].local_name_differs = true;
         e[1].local_name = "maps/One.txt";
       },
       none_i, "The ZIP archive's local header of maps/one.txt disagrees with its central directory."},
      {"another local method", [](auto& e, auto&) { e[2].local_method = 0; }, none_i,
       "The ZIP archive's local header of maps/two.txt disagrees with its central directory."},
      {"data into the directory", [](auto& e, auto&) { e[2].compressed_size += 1; }, none_i,
       "The ZIP archive's entry maps/two.txt leaves the archive."},
      {"a name twice", [](auto& e, auto&) { e.push_back(zip_writer_stored("MAPS\\ONE.TXT", {})); }, none_i,
       "The ZIP archive holds the name MAPS/ONE.TXT twice (ignoring case)."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ZipWriterEntry> entries = good_entries();
    ZipWriterOptions options;
    c.entries(entries, options);
    ZipWriterImage image = zip_writer_build(entries, options);
    c.image(image);
    EXPECT_EQ(memory_open_result(image.bytes), c.sentence);
  }
}

TEST(ZipMemory, OverlappingEntriesAreRefused) {
  // Two central records whose data share bytes: the second's local header lies inside the
  // first's data, which is a stored file that holds a copy of a local header.
  const Bytes inner_data = zip_writer_bytes("inner");
  ZipWriterImage inner = zip_writer_build({zip_writer_stored("b.txt", inner_data)});
  Bytes outer_data(inner.bytes.begin(), inner.bytes.begin() + static_cast<long>(inner.central_offsets[0]));
  // b.txt has the same name, method and data as the copy, so the copied header agrees with the
  // central record and the overlap is the only ground left for refusal.
  std::vector<ZipWriterEntry> entries = {zip_writer_stored("a.bin", outer_data), zip_writer_stored("b.txt", inner_data)};
  // a.bin's header and name take bytes 0 to 34, so its 40 data bytes run from 35 to 74. The copied
  // header starts at 35 and puts b.txt's data at 70 to 74, inside them.
  entries[1].local_offset = 30 + 5;  // the copy inside a.bin's data
  ZipWriterImage image = zip_writer_build(entries);
  // The real b.txt local header written after a.bin stays unused; shift nothing else.
  EXPECT_EQ(memory_open_result(image.bytes), "The ZIP archive's entries overlap (b.txt).");
}

TEST(ZipMemory, SafeRelativePaths) {
  HostDouble host;
  // Besides empty, "." and ".." parts, absolute and drive paths, control bytes and characters
  // Windows forbids, device names are refused whatever their case, inside a folder and before
  // extensions: LPT1, dir/Com9.log, nul.tar.gz.
  const char* const refused[] = {"a/../b", "a//b", "aux.txt", "LPT1", "a/b.", "C:x", "/abs", "./a", "a/ b/c ",
                                 "x\x01y", "x\x7fy", "q?", "con", "dir/Com9.log", "nul.tar.gz", "a|b", "a\"b",
                                 "a*b", "a<b", "a>b"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    const Bytes image = zip_writer_build({zip_writer_stored(name, {})}).bytes;
    EXPECT_EQ(memory_open_result(image), std::string("The ZIP archive's entry name ") + name + " is not a safe relative path.");
  }
  // Near misses: com and lpt are devices only with a single digit from 1 to 9, so com0, lpt10.txt
  // and COM10 pass. A trailing slash marks a folder, not an empty part, and bytes above 7Fh are
  // allowed.
  const char* const accepted[] = {"dir/", "com0", "lpt10.txt", "COM10", "conx", "a.b/c", "\xC3\xA9t\xC3\xA9.txt",
                                  "nested/deeper/file"};
  for (const char* name : accepted) {
    SCOPED_TRACE(name);
    EXPECT_EQ(memory_open_result(zip_writer_build({zip_writer_stored(name, {})}).bytes), "opened");
  }
  // A backslash is read as a folder separator, so "a\..\b" is refused as "a/../b".
  EXPECT_EQ(memory_open_result(zip_writer_build({zip_writer_stored("a\\..\\b", {})}).bytes),
            "The ZIP archive's entry name a/../b is not a safe relative path.");
}

TEST(ZipMemory, OpensListsFindsAndReads) {
  HostDouble host;
  std::vector<ZipWriterEntry> entries = good_entries();
  entries.push_back(zip_writer_stored("Data\\Pic.PNG", zip_writer_bytes("png?")));
  entries.push_back(zip_writer_stored("other/one.txt", zip_writer_bytes("elsewhere")));
  entries.push_back(zip_writer_stored("empty.txt", {}));
  ZipWriterOptions options;
  // The comment puts the end record 102 bytes before the end instead of 22, so zip_open has to
  // look for it.
  options.comment = std::string(80, 'c');
  const ZipWriterImage image = zip_writer_build(entries, options);
  ZipArchive a{};
  ASSERT_EQ(zip_open(&a, image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), nullptr, 0), 0);
  ASSERT_EQ(a.entry_count, 6u);
  EXPECT_STREQ(a.entries[3].name, "Data/Pic.PNG");
  EXPECT_EQ(a.entries[0].folder, 1u);
  EXPECT_EQ(a.entries[1].folder, 0u);
  EXPECT_EQ(a.entries[2].method, 8);
  EXPECT_EQ(a.entries[1].data_offset, image.local_offsets[1] + 30 + 12);
  EXPECT_EQ(a.entries[1].dos_date, 0x5A21);

  EXPECT_EQ(zip_find_path(&a, "data/pic.png"), 3);
  EXPECT_EQ(zip_find_path(&a, "DATA\\PIC.PNG"), 3);
  EXPECT_EQ(zip_find_path(&a, "maps/"), 0);
  EXPECT_EQ(zip_find_path(&a, "maps"), -1);
  // 99 is a value no lookup here yields, so the 5 and 0 below prove that zip_find writes the
  // length of the folder part: "Data/" is 5 bytes, a name at the top has 0.
  uint32_t prefix = 99;
  EXPECT_EQ(zip_find(&a, "pic.png", &prefix), 3);
  EXPECT_EQ(prefix, 5u);
  EXPECT_EQ(zip_find(&a, "EMPTY.TXT", &prefix), 5);
  EXPECT_EQ(prefix, 0u);
  EXPECT_EQ(zip_find(&a, "one.txt", &prefix), -2);  // in maps/ and other/
  EXPECT_EQ(zip_find(&a, "maps", &prefix), -1);     // folders are never matched
  // "maps/" has nothing after its last slash, yet an empty base name must not match it.
  EXPECT_EQ(zip_find(&a, "", &prefix), -1);

  char msg[200];
  // zip_read_entry takes no size for the output, so the caller must provide at least the entry's
  // uncompressed_size; the largest entry read here has 16 bytes.
  Bytes out(64);
  ASSERT_EQ(zip_read_entry(&a, 2, out.data(), msg, sizeof msg), 0);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 16), "second, deflated");
  ASSERT_EQ(zip_read_entry(&a, 5, out.data(), msg, sizeof msg), 0);
  EXPECT_EQ(zip_read_entry(&a, 6, out.data(), msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "No such entry in the ZIP archive.");
  zip_close(&a);
  EXPECT_EQ(a.entries, nullptr);
  zip_close(&a);  // closing a zeroed archive is harmless
  EXPECT_EQ(zip_find_path(&a, "maps/"), -1);
}

TEST(ZipMemory, EmptyArchivesOpen) {
  const Bytes end_only = zip_writer_build({}).bytes;
  ASSERT_EQ(end_only.size(), 22u);
  ZipArchive a{};
  ASSERT_EQ(zip_open(&a, end_only.data(), 22, nullptr, 0), 0);
  EXPECT_EQ(a.entry_count, 0u);
  EXPECT_EQ(zip_find(&a, "x", nullptr), -1);
  zip_close(&a);
  // An empty vector may give a null data pointer, so the length has to be checked before a byte is
  // read.
  EXPECT_EQ(memory_open_result(Bytes()), "The file is not a ZIP archive (too short).");
}

TEST(ZipMemory, DamagedDataIsRefusedWhenRead) {
  HostDouble host;
  std::vector<ZipWriterEntry> entries = good_entries();
  ZipWriterImage image = zip_writer_build(entries);
  // The data begin 30 + 12 = 42 bytes after the start of the local header. The headers stay
  // intact, so the open below still succeeds: contents are checked only when an entry is read.
  image.bytes[image.local_offsets[1] + 30 + 12] ^= 1;  // a byte of maps/one.txt
  // maps/two.txt: a stored DEFLATE block whose complement no longer matches.
  image.bytes[image.local_offsets[2] + 30 + 12 + 3] ^= 1;
  ZipArchive a{};
  ASSERT_EQ(zip_open(&a, image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), nullptr, 0), 0);
  char msg[200];
  Bytes out(64);
  EXPECT_EQ(zip_read_entry(&a, 1, out.data(), msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The ZIP archive's entry maps/one.txt is damaged (CRC-32 mismatch).");
  // Bytes 3 and 4 of a stored DEFLATE block are the complement of the length in bytes 1 and 2, so
  // the mismatch stops inflating before a CRC-32 can be compared.
  EXPECT_EQ(zip_read_entry(&a, 2, out.data(), msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The ZIP archive's entry maps/two.txt is damaged (its data do not inflate).");
  zip_close(&a);

  // Data that inflate to a different size than declared.
  entries[2].uncompressed_size -= 1;
  // Building again drops both byte changes. maps/two.txt now declares 15 bytes while its stream
  // yields 16, which opening cannot notice without inflating.
  image = zip_writer_build(entries);
  ASSERT_EQ(zip_open(&a, image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), nullptr, 0), 0);
  EXPECT_EQ(zip_read_entry(&a, 2, out.data(), msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The ZIP archive's entry maps/two.txt is damaged (its data do not inflate).");
  zip_close(&a);
}

TEST(ZipMemory, MessagesAreCutToTheBuffer) {
  std::vector<ZipWriterEntry> entries = good_entries();
  entries[1].flags = 1;
  const Bytes image = zip_writer_build(entries).bytes;
  ZipArchive a{};
  // 16 bytes keep 15 characters and the NUL, which is exactly "The ZIP archive".
  char msg[16];
  std::memset(msg, 'x', sizeof msg);
  EXPECT_EQ(zip_open(&a, image.data(), static_cast<uint32_t>(image.size()), msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The ZIP archive");
  std::memset(msg, 'x', sizeof msg);
  // With a size of 1 only the NUL fits; the 'x' at index 1 must survive although the array is
  // longer.
  EXPECT_EQ(zip_open(&a, image.data(), static_cast<uint32_t>(image.size()), msg, 1), -1);
  EXPECT_EQ(msg[0], 0);
  EXPECT_EQ(msg[1], 'x');
  EXPECT_EQ(zip_open(&a, image.data(), static_cast<uint32_t>(image.size()), nullptr, 100), -1);
  // zip_fail returns -1 itself, so a caller can return its result directly; size 6 leaves 5
  // characters and the NUL.
  EXPECT_EQ(zip_fail(msg, 6, "abcdefgh"), -1);
  EXPECT_STREQ(msg, "abcde");
}

TEST(ZipMemory, FourThousandNinetySixEntriesOpen) {
  HostDouble host;
  std::vector<ZipWriterEntry> entries;
  for (int i = 0; i < 4096; ++i) entries.push_back(zip_writer_stored("QORWIN/PICTURES/PIC" + std::to_string(i) + ".PIC", {}));
  ZipWriterImage image = zip_writer_build(entries);
  ZipArchive a{};
  ASSERT_EQ(zip_open(&a, image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), nullptr, 0), 0);
  EXPECT_EQ(a.entry_count, 4096u);
  EXPECT_EQ(zip_find(&a, "pic4095.pic", nullptr), 4095);
  zip_close(&a);
  // The last name again, differently cased, is the duplicate reported.
  entries.push_back(zip_writer_stored("qorwin/pictures/pic17.pic", {}));
  // Dropping PIC0 keeps the count at 4096; with 4097 entries the archive would be refused for its
  // count instead. PIC17 stays, so the pair is complete.
  entries.erase(entries.begin());
  image = zip_writer_build(entries);
  EXPECT_EQ(memory_open_result(image.bytes), "The ZIP archive holds the name qorwin/pictures/pic17.pic twice (ignoring case).");
}

}  // namespace
