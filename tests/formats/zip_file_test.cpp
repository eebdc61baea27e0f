// Tests of the ZIP file reader: its opening sentences, ZIP64 records, lookups with folded
// names, streaming and whole reads with their size and CRC-32 checks, read errors, and the
// refusal of declared sizes that no caller allows or the data cannot fill.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "formats/zip_file.h"
#include "host/host_api.h"
#include "support/host_double.h"
#include "support/zip_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file in the temporary folder (or in `folder` below it, made and removed with the file),
// named for the test, removed at the end.
struct TempFile {
  // Equals the temporary folder itself when no subfolder is asked for; the destructor relies on
  // that to decide whether there is a folder to remove.
  std::filesystem::path folder;
  std::filesystem::path path;
  TempFile(const Bytes& bytes, const std::string& tag, const std::u16string& subfolder = u"") {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path();
    if (!subfolder.empty()) {
      // The random number keeps parallel or repeated runs apart. It passes through a path because
      // std::to_string gives narrow characters while the folder name is UTF-16.
      folder /= subfolder + u"_" + std::filesystem::path(std::to_string(rd())).u16string();
      std::filesystem::create_directories(folder);
    }
    path = folder / ("qor_zipf_" + tag + "_" + std::to_string(rd()) + ".zip");
    // The stream is local to the constructor, so it is flushed and closed when the constructor
    // returns, before the archive is opened for reading.
    std::ofstream out(path, std::ios::binary);
    EXPECT_TRUE(out.good());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() {
    // The error_code overloads keep a failed removal from throwing out of a destructor. The file
    // goes first, because remove deletes a directory only when it is empty.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (folder != std::filesystem::temp_directory_path()) std::filesystem::remove(folder, ec);
  }
  std::u16string name() const { return path.u16string(); }
};

std::string open_result(const Bytes& bytes) {
  TempFile f(bytes, "open");
  ZipFile z{};
  char msg[600];
  // Filling the buffer keeps a message that was never written from looking like an empty or an
  // expected sentence.
  std::memset(msg, 'x', sizeof msg);
  if (zipf_open(&z, f.name().c_str(), msg, sizeof msg) == 0) {
    // Closes before f is destroyed, since Windows may refuse to delete a file that is still open.
    zipf_close(&z);
    return "opened";
  }
  // A failed open must leave the structure empty, with no file or entry table for the caller to
  // release.
  EXPECT_EQ(z.file, nullptr);
  EXPECT_EQ(z.entries, nullptr);
  EXPECT_EQ(z.count, 0u);
  return msg;
}

// Sink that keeps what it is given; stops after `stop_after` pieces when that is not 0.
struct Received {
  Bytes bytes;
  int pieces = 0;
  int stop_after = 0;
};

int32_t receive(void* context, const uint8_t* bytes, uint64_t count) {
  auto* r = static_cast<Received*>(context);
  r->bytes.insert(r->bytes.end(), bytes, bytes + count);
  // A nonzero return asks the reader to stop. The piece is stored and counted before the
  // comparison, so the stopping piece is kept; a stop_after of 0 never equals a count that starts
  // at 1.
  return ++r->pieces == r->stop_after ? 1 : 0;
}

struct OpenZip {
  TempFile file;
  ZipFile z{};
  OpenZip(const Bytes& bytes, const std::string& tag, const std::u16string& subfolder = u"") : file(bytes, tag, subfolder) {
    char msg[600] = {};
    EXPECT_EQ(zipf_open(&z, file.name().c_str(), msg, sizeof msg), 0) << msg;
  }
  // The body runs before the members are destroyed, so the archive is closed by the time the
  // TempFile member deletes the file.
  ~OpenZip() { zipf_close(&z); }
  std::string read_to(uint64_t index, Received* r) {
    char msg[600];
    return zipf_read_to(&z, index, receive, r, msg, sizeof msg) == 0 ? "ok" : msg;
  }
  std::string read(uint64_t index, Bytes* out = nullptr, uint64_t max_bytes = kZipfReadCeilingBytes) {
    char msg[600];
    // Neither start value is a plausible result: the checks below prove that a failed read resets
    // the pointer to null and the size to 0.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    uint64_t size = 77;
    if (zipf_read(&z, index, max_bytes, &data, &size, msg, sizeof msg) != 0) {
      EXPECT_EQ(data, nullptr);
      EXPECT_EQ(size, 0u);
      return msg;
    }
    // out is changed only on success. The data are copied because the block that zipf_read hands
    // over belongs to the caller and is freed on the next line.
    if (out != nullptr) out->assign(data, data + size);
    host_free(data);
    return "ok";
  }
};

TEST(ZipFile, OpeningSentences) {
  HostDouble host;
  ZipFile z{};
  char msg[200];
  EXPECT_EQ(zipf_open(&z, nullptr, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The ZIP file cannot be opened.");
  const std::u16string missing = (std::filesystem::temp_directory_path() / "qor_zipf_no_such_file.zip").u16string();
  EXPECT_EQ(zipf_open(&z, missing.c_str(), msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The ZIP file cannot be opened.");

  // Builds a new archive on each call, because every case damages its own copy in place.
  const auto good = [] {
    return zip_writer_build({zip_writer_stored("a.txt", zip_writer_bytes("alpha")),
                             zip_writer_deflated("b.txt", zip_writer_bytes("beta"))});
  };
  struct Case {
    const char* what;
    std::function<void(ZipWriterImage&)> damage;
    std::string sentence;
  };
  // The offsets from end_offset are fields of the end of central directory record: 4 is this
  // disk's number, 10 the total entry count, 12 the directory size, 16 its offset and 20 the
  // comment length. In a central record, 30 is the extra field's length. The 100000 bytes of 'z'
  // exceed the 65557 that an end record with the longest comment can take, so the search has to
  // give up before the start of the file.
  const std::vector<Case> cases = {
      {"21 bytes", [](ZipWriterImage& i) { i.bytes.assign(21, 0); }, "The file is not a ZIP archive (too short)."},
      {"no end record", [](ZipWriterImage& i) { i.bytes.assign(100000, 'z'); },
       "The file is not a ZIP archive (no end of central directory)."},
      {"comment longer than the file", [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.end_offset + 20, 1); },
       "The file is not a ZIP archive (no end of central directory)."},
      {"this disk 1", [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.end_offset + 4, 1); },
       "The ZIP archive spans several disks (not supported)."},
      {"directory offset past the file", [](ZipWriterImage& i) { zip_writer_put32(i.bytes, i.end_offset + 16, 5000); },
       "The ZIP archive's central directory leaves the file."},
      {"directory size past the file", [](ZipWriterImage& i) { zip_writer_put32(i.bytes, i.end_offset + 12, 5000); },
       "The ZIP archive's central directory leaves the file."},
      {"more entries than the directory holds", [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.end_offset + 10, 5); },
       "The ZIP archive's central directory leaves the file."},
      {"one entry more", [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.end_offset + 10, 3); },
       "The ZIP archive's central directory does not parse."},
      {"a record's signature", [](ZipWriterImage& i) { i.bytes[i.central_offsets[1]] = 0; },
       "The ZIP archive's central directory does not parse."},
      {"a record past the directory", [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.central_offsets[1] + 30, 90); },
       "The ZIP archive's central directory does not parse."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipWriterImage image = good();
    c.damage(image);
    EXPECT_EQ(open_result(image.bytes), c.sentence);
  }

  // ZIP64 end records: more than one disk, a record offset beyond the file, a wrong signature.
  ZipWriterOptions zip64;
  // With this option two more structures stand before the end record: the 56-byte ZIP64 end record
  // and its 20-byte locator. Hence end_offset - 76 is the ZIP64 record's signature, end_offset -
  // 12 the locator's offset of that record and end_offset - 4 the locator's disk count.
  zip64.zip64_end = true;
  const std::vector<ZipWriterEntry> entries = {zip_writer_stored("a.txt", zip_writer_bytes("alpha"))};
  ZipWriterImage image = zip_writer_build(entries, zip64);
  EXPECT_EQ(open_result(image.bytes), "opened");
  image.bytes[image.end_offset - 4] = 2;  // total number of disks
  EXPECT_EQ(open_result(image.bytes), "The ZIP archive spans several disks (not supported).");
  // Rebuilt so that the damage of the previous step does not decide the result first.
  image = zip_writer_build(entries, zip64);
  // Overwrites the low half of the 64-bit offset with 8388607, far beyond this small file.
  zip_writer_put32(image.bytes, image.end_offset - 12, 0x7FFFFF);
  EXPECT_EQ(open_result(image.bytes), "The ZIP archive's ZIP64 end record is not valid.");
  image = zip_writer_build(entries, zip64);
  image.bytes[image.end_offset - 76] = 'Q';
  EXPECT_EQ(open_result(image.bytes), "The ZIP archive's ZIP64 end record is not valid.");
}

// Mods live under the user's own folders, whose names may be in any script (and on Windows
// cannot be spelled in the ANSI code page).
TEST(ZipFile, OpensAndReadsInAFolderNamedInAnyScript) {
  HostDouble host;
  const Bytes data = zip_writer_bytes("from a folder of many scripts");
  // Cyrillic, CJK and a character beyond the Basic Multilingual Plane (a surrogate pair).
  const std::u16string folder = u"qor_zipf_\u041F\u0430\u043F\u043A\u0430_\u6587\u4EF6\u5939_\U0001D11E";
  OpenZip z(zip_writer_build({zip_writer_deflated("a.txt", data)}).bytes, "scripts", folder);
  ASSERT_EQ(z.z.count, 1u);
  Bytes back;
  EXPECT_EQ(z.read(0, &back), "ok");
  EXPECT_TRUE(back == data);
  EXPECT_EQ(host_open_read(nullptr), nullptr);
}

TEST(ZipFile, OpensWhatTheFormatAllows) {
  HostDouble host;
  ZipWriterOptions comment;
  // With a comment the end record no longer sits in the last 22 bytes, so opening has to search
  // backwards for it.
  comment.comment = std::string(80, '#');
  const std::vector<ZipWriterEntry> entries = {zip_writer_stored("a.txt", zip_writer_bytes("alpha"))};
  EXPECT_EQ(open_result(zip_writer_build(entries, comment).bytes), "opened");
  EXPECT_EQ(open_result(zip_writer_build({}).bytes), "opened");
  ZipWriterImage image = zip_writer_build(entries);
  // All ones in this 16-bit field marks a value kept in a ZIP64 record, so it must not count as
  // another disk, unlike the 1 in the opening sentences test.
  zip_writer_put16(image.bytes, image.end_offset + 4, 0xFFFF);  // as ZIP64 writers do
  EXPECT_EQ(open_result(image.bytes), "opened");
  image = zip_writer_build(entries);
  // The declared comment may end before the file does, but not after it: a length one byte too
  // long is refused in the opening sentences test.
  image.bytes.push_back(0);  // bytes after the end record's comment are tolerated
  EXPECT_EQ(open_result(image.bytes), "opened");

  OpenZip empty(zip_writer_build({}).bytes, "empty");
  EXPECT_EQ(empty.z.count, 0u);
  // A lookup in an archive without entries must report "not found", just like a failed lookup in a
  // filled one.
  EXPECT_EQ(zipf_find(&empty.z, "a.txt"), -1);
}

TEST(ZipFile, Zip64RecordsAndSizesReadBack) {
  HostDouble host;
  const Bytes one = zip_writer_bytes("sixty-four bits"), two(200000, 'x');
  std::vector<ZipWriterEntry> entries = {zip_writer_stored("one.txt", one), zip_writer_deflated("two.bin", two)};
  // The ZIP64 form is legal for small entries too, so these paths are tested without gigabytes of
  // data.
  entries[0].zip64 = entries[1].zip64 = true;
  ZipWriterOptions options;
  options.zip64_end = options.end_all_ones = true;
  OpenZip z(zip_writer_build(entries, options).bytes, "zip64");
  ASSERT_EQ(z.z.count, 2u);
  EXPECT_EQ(z.z.entries[1].uncompressed_size, 200000u);
  // 0xFFFFFFFF in the 32-bit field only says that the real offset is in the ZIP64 extra field.
  // Finding it here would mean that the marker had been taken for the offset.
  EXPECT_NE(z.z.entries[1].local_offset, 0xFFFFFFFFu);
  Bytes out;
  EXPECT_EQ(z.read(0, &out), "ok");
  EXPECT_EQ(out, one);
  EXPECT_EQ(z.read(1, &out), "ok");
  EXPECT_EQ(out, two);
}

TEST(ZipFile, FindsFoldedNamesFirstOfEqualNamesWins) {
  HostDouble host;
  OpenZip z(zip_writer_build({zip_writer_stored("Data\\Pic.png", zip_writer_bytes("first")),
                              zip_writer_stored("data/pic.PNG", zip_writer_bytes("second")),
                              zip_writer_stored("folder/", {})})
                .bytes,
            "find");
  // The stored name gets its backslash turned into a slash but keeps its letter case; case is
  // ignored only in lookups.
  EXPECT_STREQ(z.z.entries[0].name, "Data/Pic.png");
  // Entries 0 and 1 fold to the same name, and the lower index wins.
  EXPECT_EQ(zipf_find(&z.z, "data/pic.png"), 0);
  EXPECT_EQ(zipf_find(&z.z, "DATA\\PIC.PNG"), 0);
  EXPECT_EQ(zipf_find(&z.z, "folder/"), 2);
  // The trailing slash belongs to the name, so a folder is not found without it.
  EXPECT_EQ(zipf_find(&z.z, "folder"), -1);
  EXPECT_EQ(zipf_find(&z.z, nullptr), -1);
  EXPECT_EQ(z.z.entries[2].is_directory, 1u);
  // Names that fold alike must hash alike, otherwise a lookup by hash would miss the entry.
  EXPECT_EQ(zipf_name_hash("Data\\Pic.png"), zipf_name_hash("data/pic.PNG"));
  EXPECT_EQ(zipf_name_hash(""), 0x14650FB0739D0383u);
  // Pins the order of the step, XOR first and then multiply; the 64-bit product wraps. Swapping
  // the two would change the hash.
  EXPECT_EQ(zipf_name_hash("a"), (0x14650FB0739D0383u ^ 'a') * 0x100000001B3u);
  Bytes out;
  // The second of two equal names is hidden from zipf_find but still readable by its index.
  EXPECT_EQ(z.read(1, &out), "ok");
  EXPECT_EQ(out, zip_writer_bytes("second"));
}

TEST(ZipFile, ReadingRefusesDamagedEntries) {
  HostDouble host;
  const Bytes text = zip_writer_bytes("the data of an entry");
  struct Case {
    const char* what;
    // Damage comes in two stages: entry changes what is declared before the archive is built,
    // image changes bytes of the finished archive.
    std::function<void(ZipWriterEntry&)> entry;
    std::function<void(ZipWriterImage&)> image;
    std::string sentence;
    // True for the CRC-32 case alone: the checksum is known only after the last byte, so a sink
    // has received the whole entry by then. The other faults must be found before the first piece
    // is delivered.
    bool data_reaches_sink;
  };
  const auto no_image = [](ZipWriterImage&) {};
  // m is captured by value because the returned lambda outlives this call. Only the method number
  // changes; the data remain plain stored bytes.
  const auto method = [](uint16_t m) { return [m](ZipWriterEntry& e) { e.method = m; }; };
  // Offset 28 of a local header is the length of its extra field, which helps locate the data;
  // 60000 pushes their start past the end of the file. An offset or a size of 1 << 20 does the
  // same to this tiny archive. The stored case declares 3 bytes for a text of 20.
  const std::vector<Case> cases = {
      {"encrypted", [](ZipWriterEntry& e) { e.flags = 1; }, no_image, "The ZIP entry is encrypted (not supported).", false},
      {"method 9", method(9), no_image, "The ZIP entry uses Deflate64 (not supported).", false},
      {"method 12", method(12), no_image, "The ZIP entry uses BZIP2 (not supported).", false},
      {"method 14", method(14), no_image, "The ZIP entry uses LZMA (not supported).", false},
      {"method 93", method(93), no_image, "The ZIP entry uses Zstandard (not supported).", false},
      {"method 99", method(99), no_image, "The ZIP entry uses an unknown compression method.", false},
      {"local offset past the file", [](ZipWriterEntry& e) { e.local_offset = 1 << 20; }, no_image,
       "The ZIP entry's local header is not valid.", false},
      {"local signature", [](ZipWriterEntry&) {}, [](ZipWriterImage& i) { i.bytes[i.local_offsets[0]] = 0; },
       "The ZIP entry's local header is not valid.", false},
      {"data past the file", [](ZipWriterEntry& e) { e.compressed_size = e.uncompressed_size = 1 << 20; }, no_image,
       "The ZIP entry's data leave the archive.", false},
      {"local extra past the file", [](ZipWriterEntry&) {},
       [](ZipWriterImage& i) { zip_writer_put16(i.bytes, i.local_offsets[0] + 28, 60000); },
       "The ZIP entry's data leave the archive.", false},
      {"stored sizes differ", [](ZipWriterEntry& e) { e.uncompressed_size = 3; }, no_image,
       "The stored ZIP entry's sizes differ.", false},
      {"wrong CRC-32", [](ZipWriterEntry& e) { e.crc32 ^= 1; }, no_image, "The ZIP entry's CRC-32 is wrong.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipWriterEntry e = zip_writer_stored("entry.txt", text);
    c.entry(e);
    ZipWriterImage image = zip_writer_build({e});
    c.image(image);
    OpenZip z(image.bytes, "damaged");
    Received r;
    EXPECT_EQ(z.read_to(0, &r), c.sentence);
    EXPECT_EQ(r.bytes, c.data_reaches_sink ? text : Bytes());
    EXPECT_EQ(z.read(0), c.sentence);
  }
  OpenZip z(zip_writer_build({zip_writer_stored("entry.txt", text)}).bytes, "index");
  Received r;
  // Index 1 equals the number of entries, the first value out of range.
  EXPECT_EQ(z.read_to(1, &r), "No such ZIP entry.");
  EXPECT_EQ(z.read(1), "No such ZIP entry.");
}

TEST(ZipFile, DeclaredSizesMustMatchTheData) {
  HostDouble host;
  const Bytes text = zip_writer_bytes("inflates to exactly this");
  std::vector<ZipWriterEntry> entries = {zip_writer_deflated("short.txt", text), zip_writer_deflated("long.txt", text),
                                         zip_writer_stored("stop.txt", text)};
  entries[0].uncompressed_size -= 1;  // the data give one byte more than announced
  entries[1].uncompressed_size += 1;  // ... and one byte fewer
  OpenZip z(zip_writer_build(entries).bytes, "sizes");
  EXPECT_EQ(z.read(0), "The ZIP entry does not inflate to its size.");
  EXPECT_EQ(z.read(1), "The ZIP entry does not inflate to its size.");
  Received r;
  EXPECT_EQ(z.read_to(1, &r), "The ZIP entry does not inflate to its size.");
  // A sink gets the data before the shortage can be noticed, so what it received counts only once
  // zipf_read_to succeeds.
  EXPECT_EQ(r.bytes, text);
  Received stop;
  stop.stop_after = 1;
  // A stop asked for by the sink is reported as a failure with its own sentence, even though the
  // data were sound.
  EXPECT_EQ(z.read_to(2, &stop), "stopped");
  // The archive stays usable after failures.
  Bytes out;
  EXPECT_EQ(z.read(2, &out), "ok");
  EXPECT_EQ(out, text);
}

TEST(ZipFile, EntriesStreamInMebibytePieces) {
  HostDouble host;
  // 2500000 bytes are two pieces of 1048576 and a last one of 402848.
  Bytes big(2500000);
  std::mt19937 rng(5);
  // Values 0 to 6 from a fixed seed: the same on each run, and compressible without being a plain
  // repetition.
  for (auto& b : big) b = static_cast<uint8_t>(rng() % 7);
  OpenZip z(zip_writer_build({zip_writer_stored("big.bin", big), zip_writer_deflated("big.deflated", big)}).bytes,
            "pieces");
  Received stored;
  EXPECT_EQ(z.read_to(0, &stored), "ok");
  // The piece count is checked for the stored entry alone; for the deflated one the test asks only
  // for the right bytes.
  EXPECT_EQ(stored.pieces, 3);  // 1 MiB, 1 MiB and the rest
  EXPECT_TRUE(stored.bytes == big);
  Received deflated;
  EXPECT_EQ(z.read_to(1, &deflated), "ok");
  EXPECT_TRUE(deflated.bytes == big);
}

TEST(ZipFile, ReadErrorsAfterTheFileShrinks) {
  HostDouble host;
  const Bytes big(300000, 'r');
  ZipWriterImage image = zip_writer_build({zip_writer_stored("s.bin", big), zip_writer_deflated("d.bin", big)});
  OpenZip z(image.bytes, "shrink");
  std::error_code ec;
  // The second entry's local header lies within the 1000 bytes that are kept, so the read gets
  // past it and must fail while fetching the data.
  std::filesystem::resize_file(z.file.path, image.local_offsets[1] + 1000, ec);
  // Some systems refuse to shorten a file that is open, which leaves nothing to test.
  if (ec) GTEST_SKIP() << "the file cannot be shortened while open here: " << ec.message();
  // Both entries pass the checks made against the size seen at open time.
  EXPECT_EQ(z.read(1), "The ZIP entry cannot be read.");
  // The second cut must come after the read of entry 1, because it removes that entry altogether.
  // Of entry 0 it leaves the start, far fewer than its 300000 stored bytes.
  std::filesystem::resize_file(z.file.path, 1000, ec);
  ASSERT_FALSE(ec);
  Received r;
  EXPECT_EQ(z.read_to(0, &r), "The ZIP entry cannot be read.");
}

// Records the largest block asked of the host allocator while it lives.
struct LargestAllocation {
  // Static because the replacement allocator is a lambda without captures and has no object to
  // reach. All instances share it, so only one should live at a time.
  static inline uint64_t largest = 0;
  HostPlatformOps saved;
  // The current table is copied before the constructor body replaces zalloc, so the destructor can
  // put back exactly what was there.
  LargestAllocation() : saved(host_platform()) {
    largest = 0;
    host_platform().zalloc = [](size_t n) -> void* {
      if (n > largest) largest = n;
      // Calls the default table rather than host_platform(), whose zalloc is this very lambda and
      // would recurse without end.
      return host_platform_default().zalloc(n);
    };
  }
  ~LargestAllocation() { host_platform() = saved; }
};

TEST(ZipFile, WholeReadsRefuseSizesNoCallerAllowsOrTheDataCannotFill) {
  HostDouble host;
  const Bytes text = zip_writer_bytes("a small manifest");
  std::vector<ZipWriterEntry> entries = {zip_writer_deflated("huge.json", text), zip_writer_deflated("big.json", text),
                                         zip_writer_stored("liar.json", text), zip_writer_deflated("fits.json", text),
                                         zip_writer_deflated("max.json", text)};
  // A terabyte and UINT64_MAX do not fit the 32-bit size fields, so these two entries need the
  // ZIP64 form.
  entries[0].zip64 = true;
  entries[0].uncompressed_size = uint64_t{1} << 40;  // a terabyte in a few bytes
  entries[1].uncompressed_size = 100 << 20;          // 100 MiB, within the ceiling
  entries[2].uncompressed_size = 50 << 20;           // stored, more than it holds
  entries[4].zip64 = true;
  entries[4].uncompressed_size = UINT64_MAX;
  OpenZip z(zip_writer_build(entries).bytes, "mend");
  {
    // Starts after the archive is open, so only the allocations of the five reads below are
    // measured.
    LargestAllocation watch;
    EXPECT_EQ(z.read(0), "The ZIP entry is too large to read whole.");
    // The same entry is read under two limits. 100 MiB is above the caller's 64 MiB and refused
    // for its size; under the default ceiling the declared size is accepted, and the read then
    // fails because the data are too short.
    EXPECT_EQ(z.read(1, nullptr, 64 << 20), "The ZIP entry is too large to read whole.");
    EXPECT_EQ(z.read(1), "The ZIP entry does not inflate to its size.");
    EXPECT_EQ(z.read(2), "The stored ZIP entry's sizes differ.");
    EXPECT_EQ(z.read(4), "The ZIP entry is larger than this machine's address space (read it with zipf_read_to).");
    // Also covers the 100 MiB entry that passed the size test: its declared size must not be
    // allocated before the data have borne it out.
    EXPECT_LE(watch.largest, uint64_t{1} << 20);  // nothing beyond the read buffer
  }
  // The limit is inclusive: the text has 16 bytes, so a limit of 15 refuses it and a limit of 16
  // lets it through.
  EXPECT_EQ(z.read(3, nullptr, text.size() - 1), "The ZIP entry is too large to read whole.");
  Bytes out;
  EXPECT_EQ(z.read(3, &out, text.size()), "ok");
  EXPECT_EQ(out, text);
}

}  // namespace
