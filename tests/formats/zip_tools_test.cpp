// Both ZIP readers on archives made by real tools: Info-ZIP's `zip` (deflated, stored, with a
// comment, and forced ZIP64) and Python's zipfile (stored, deflated, folders, a comment,
// ZIP64 headers). The archives are made at test time; without the tools the tests skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "formats/zip_file.h"
#include "formats/zip_memory.h"
#include "host/host_api.h"
#include "support/host_double.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A missing tool makes the shell return a nonzero status, so the test skips instead of failing.
bool tool_present(const std::string& probe) { return std::system((probe + " >/dev/null 2>&1").c_str()) == 0; }

Bytes zip_read_all(const fs::path& p) { return read_file_bytes(p); }

void write_all(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The files the archives hold, by name with "/" separators.
std::map<std::string, Bytes> sample_files() {
  // The fixed seed, with a generator whose sequence the standard defines, gives the same files on
  // each run.
  std::mt19937 rng(77);
  Bytes text, noise(70000), big;
  // A few words repeated many times deflate well, unlike the random bytes of noise. big repeats
  // prefixes of text of at most 3999 bytes, well within its 50000.
  const char* words[] = {"harbour ", "temple ", "road ", "settler ", "gold\n"};
  while (text.size() < 50000) for (char c : std::string(words[rng() % 5])) text.push_back(static_cast<uint8_t>(c));
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  while (big.size() < 300000) big.insert(big.end(), text.begin(), text.begin() + static_cast<long>(rng() % 4000));
  return {{"dir/hello.txt", text}, {"dir/sub/noise.bin", noise}, {"empty.txt", {}}, {"big.txt", big}};
}

// A working folder with the sample files, removed at the end.
struct Workspace {
  fs::path root;
  std::map<std::string, Bytes> files = sample_files();
  Workspace() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("qor_ziptools_" + std::to_string(rd()));
    // The samples go into "in", where the commands run, while the archives are written one level
    // up, so that zipping a folder does not pick up the archives.
    for (const auto& [name, data] : files) write_all(root / "in" / name, data);
  }
  // The error code keeps remove_all from throwing in a destructor. A copy of a Workspace would
  // remove the same folder when it ends, so pass it by reference.
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // True only if both the cd and the command exit with 0; the quotes let the path hold spaces.
  bool run(const std::string& command) const {
    return std::system(("cd '" + (root / "in").string() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
  }
};

// What the archives held, so the tests know each kind was there.
struct ZipSeen {
  // The counts add up over several check_archive calls and come from the file reader's pass, so an
  // archive the memory reader refuses is counted too.
  int stored = 0, deflated = 0, folders = 0, empty = 0;
};

// Lists and reads an archive with both readers; every file must come back, every other entry
// must be a folder. The memory reader may refuse only with `memory_refusal`, when given.
void check_archive(const Workspace& w, ZipSeen* seen, const std::string& zip_name, const std::string& memory_refusal = "",
                   const std::string& expected_comment_start = "") {
  SCOPED_TRACE(zip_name);
  const fs::path path = w.root / zip_name;
  const Bytes image = zip_read_all(path);
  ASSERT_GT(image.size(), 22u);

  ZipFile zf{};
  char msg[600] = {};
  ASSERT_EQ(zipf_open(&zf, path.u16string().c_str(), msg, sizeof msg), 0) << msg;
  size_t files_seen = 0;
  for (uint64_t i = 0; i < zf.count; ++i) {
    const std::string name = zf.entries[i].name;
    if (zf.entries[i].is_directory) {
      seen->folders++;
      EXPECT_EQ(w.files.count(name), 0u) << name;
      continue;
    }
    // This has to be an ASSERT: w.files.at(name) below would throw for an unknown name.
    ASSERT_EQ(w.files.count(name), 1u) << name;
    (zf.entries[i].method == 8 ? seen->deflated : seen->stored)++;
    seen->empty += zf.entries[i].uncompressed_size == 0;
    EXPECT_EQ(zipf_find(&zf, name.c_str()), static_cast<int64_t>(i));
    uint8_t* data = nullptr;
    uint64_t size = 0;
    ASSERT_EQ(zipf_read(&zf, i, kZipfReadCeilingBytes, &data, &size, msg, sizeof msg), 0) << name << ": " << msg;
    EXPECT_TRUE(Bytes(data, data + size) == w.files.at(name)) << name;
    // zipf_read hands over a buffer that the caller must release through host_free.
    host_free(data);
    ++files_seen;
  }
  // Each file name was known and zipf_find gave back its own index, so none came twice; equal
  // counts then mean that no file is missing.
  EXPECT_EQ(files_seen, w.files.size());
  zipf_close(&zf);

  ZipArchive za{};
  const int32_t r = zip_open(&za, image.data(), static_cast<uint32_t>(image.size()), msg, sizeof msg);
  if (!memory_refusal.empty()) {
    EXPECT_EQ(r, -1);
    EXPECT_EQ(std::string(msg), memory_refusal);
    return;
  }
  ASSERT_EQ(r, 0) << msg;
  files_seen = 0;
  for (uint32_t i = 0; i < za.entry_count; ++i) {
    const ZipEntry& e = za.entries[i];
    if (e.folder) continue;
    ASSERT_EQ(w.files.count(e.name), 1u) << e.name;
    // The spare byte gives even an empty file a real buffer; it is cut off again before the
    // comparison.
    Bytes out(e.uncompressed_size + 1);
    ASSERT_EQ(zip_read_entry(&za, i, out.data(), msg, sizeof msg), 0) << msg;
    out.resize(e.uncompressed_size);
    EXPECT_TRUE(out == w.files.at(e.name)) << e.name;
    // This works because the sample files have four different base names; a shared one would make
    // zip_find answer -2.
    const char* base = std::strrchr(e.name, '/');
    EXPECT_EQ(zip_find(&za, base != nullptr ? base + 1 : e.name, nullptr), static_cast<int32_t>(i));
    ++files_seen;
  }
  EXPECT_EQ(files_seen, w.files.size());
  if (!expected_comment_start.empty()) {
    // The comment sits at the very end, after the end record the reader found.
    const std::string tail(image.end() - std::min<long>(100, static_cast<long>(image.size())), image.end());
    EXPECT_NE(tail.find(expected_comment_start), std::string::npos);
  }
  zip_close(&za);
}

TEST(ZipTools, ArchivesMadeByZip) {
  HostDouble host;
  if (!tool_present("zip -v")) GTEST_SKIP() << "zip is not installed (or not reachable from this build)";
  Workspace w;
  ZipSeen seen;
  const std::string files = "dir empty.txt big.txt";
  ASSERT_TRUE(w.run("zip -q -r -X ../deflated.zip " + files));
  ASSERT_TRUE(w.run("zip -q -r -X -0 ../stored.zip " + files));
  // -z reads the comment from standard input, here from echo, in a second run on the finished
  // archive.
  ASSERT_TRUE(w.run("zip -q -r -X ../commented.zip " + files + " && echo 'made for qor64 tests' | zip -q -z ../commented.zip"));
  ASSERT_TRUE(w.run("zip -q -r -X -fz ../zip64.zip " + files));
  check_archive(w, &seen, "deflated.zip");
  check_archive(w, &seen, "stored.zip");
  check_archive(w, &seen, "commented.zip", "", "made for qor64 tests");
  check_archive(w, &seen, "zip64.zip", "The ZIP archive uses ZIP64 records, which qor64 does not read.");
  // Without these counts the checks could pass without having met one of the kinds.
  EXPECT_GT(seen.stored, 0);
  EXPECT_GT(seen.deflated, 0);
  EXPECT_GT(seen.folders, 0);
  EXPECT_GT(seen.empty, 0);
}

TEST(ZipTools, ArchivesMadeByPythonZipfile) {
  HostDouble host;
  // zlib is probed by name because zipfile can be imported without it but cannot then deflate.
  if (!tool_present("python3 -c 'import zipfile, zlib'")) GTEST_SKIP() << "python3 with zipfile is not available";
  Workspace w;
  ZipSeen seen;
  // Folder entries are added explicitly, since names lists only files. By i % 2, dir/hello.txt and
  // empty.txt are deflated while dir/sub/noise.bin and big.txt are stored.
  const std::string script =
      "import zipfile, os\n"
      "names = ['dir/hello.txt', 'dir/sub/noise.bin', 'empty.txt', 'big.txt']\n"
      "with zipfile.ZipFile('../python.zip', 'w') as z:\n"
      "    z.comment = b'python comment'\n"
      "    z.writestr(zipfile.ZipInfo('dir/'), b'')\n"
      "    z.writestr(zipfile.ZipInfo('dir/sub/'), b'')\n"
      "    for i, n in enumerate(names):\n"
      "        z.write(n, n, compress_type=zipfile.ZIP_DEFLATED if i % 2 == 0 else zipfile.ZIP_STORED)\n"
      "with zipfile.ZipFile('../python64.zip', 'w', compression=zipfile.ZIP_DEFLATED) as z:\n"
      "    for n in names:\n"
      "        with z.open(n, 'w', force_zip64=True) as out, open(n, 'rb') as src:\n"
      "            out.write(src.read())\n";
  write_all(w.root / "in" / "make.py", Bytes(script.begin(), script.end()));
  ASSERT_TRUE(w.run("python3 make.py && rm make.py"));
  check_archive(w, &seen, "python.zip", "", "python comment");
  // force_zip64 adds ZIP64 fields to the local headers, while sizes this small stay plain in the
  // central directory, so the memory reader opens this archive, unlike zip64.zip above.
  check_archive(w, &seen, "python64.zip");
  EXPECT_GT(seen.stored, 0);
  EXPECT_GT(seen.deflated, 0);
  EXPECT_GT(seen.folders, 0);
}

}  // namespace
