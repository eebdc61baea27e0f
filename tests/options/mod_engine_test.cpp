// The mod engine on its own: identities, file kinds, the list and the exact text of
// graphics-mods.cfg, classic mod sets from files and ZIP images, the merge's choices among the
// resources of a mod, the current mod's DOS replacements, the notes and the empty kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/dos/dosfmt_files.h"
#include "host/host_api.h"
#include "host/host_sha256.h"
#include "options/mod_engine.h"
#include "formats/formats_routines.h"
#include "formats/macrsc.h"
#include "host/host_files.h"
#include "support/macrsc_writer.h"
#include "support/rsc_writer.h"
#include "support/zip_writer.h"

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Writes the 32 bytes as 64 lowercase digits, high half of each byte first, so 0xAB becomes "ab".
// The digest expectations in these tests rely on this spelling, which is also the one the list
// file uses.
std::string hex(const uint8_t* digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 32; ++i) out += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return out;
}

// Joins each entry as "name digest" in stored order, so comparing two results checks the order of
// the entries as well as their content. Call it on a sorted identity when the order matters.
std::vector<std::string> entries_of(const ModIdentity& id) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < id.count; ++i) out.push_back(std::string(id.entries[i].name) + " " + hex(id.entries[i].digest));
  return out;
}

// The buffer holds 64 digits and the terminator, which the conversion to std::string needs to find
// the end.
std::string sha_hex(const std::string& text) {
  char out[65];
  sha256_hex(text.data(), text.size(), out);
  return out;
}

// Owns one identity for a test.
struct Identity {
  ModIdentity id;
  Identity() { mod_identity_init(&id); }
  ~Identity() { mod_identity_free(&id); }
  // Returns the object so that calls can be chained, also on a temporary: in
  // `&Identity().file(...).id` the temporary lives until the end of the full expression, long
  // enough for the call that takes the pointer but not for keeping it.
  Identity& file(const std::string& name, const std::string& data) {
    mod_identity_add_file(&id, name.c_str(), reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return *this;
  }
  // Ends a chain of additions. Anything added later leaves the identity unsorted again, so it has
  // to be called once more after that.
  Identity& sorted() {
    mod_identity_sort(&id);
    return *this;
  }
};

// Owns one list for a test. The destructor frees it even when a failed ASSERT returns from the
// test early.
struct List {
  ModList list;
  List() { mod_list_init(&list); }
  ~List() { mod_list_free(&list); }
};

// Owns one zeroed ModSet on the host's heap. Two releases are needed: mod_set_free for what the
// set holds, then host_free for the block itself. This also holds after mod_set_current has
// emptied the set, since the block still belongs to this object.
struct Set {
  ModSet* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
  ~Set() {
    mod_set_free(set);
    host_free(set);
  }
  // Returns the engine's own result, 0 or -1. After a refusal the sentence for the user is in
  // `msg`, where the tests read it.
  int32_t add(const std::string& name, const std::vector<uint8_t>& data) {
    return mod_add_file(set, name.c_str(), data.data(), data.size(), msg, sizeof msg);
  }
  char msg[600] = "";
};

std::string dos_name(int32_t n) { return dos_file_entry(n).name; }

// The routine table, the notes and the current mod are global, so each test begins and ends with
// all three reset. Without this an installed picture reader or a leftover note would change what a
// later test sees.
class ModEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value-initialised table still has callable members with minimal bodies. It has no working
    // picture reader, so a merge takes no picture until a test sets one or installs the engine.
    options_routines = OptionsRoutines{};
    mod_notes_clear();
    mod_set_current(nullptr);
  }
  void TearDown() override {
    options_routines = OptionsRoutines{};
    mod_notes_clear();
    mod_set_current(nullptr);
  }
};

TEST_F(ModEngine, FileKindsByName) {
  // Entries 3 and 109 of the DOS file table are names a mod may replace. Entry 0 is in the same
  // table but is refused, so being listed there is not enough.
  const std::string picture = dos_name(3), palette = dos_name(109), program = dos_name(0);
  struct Case {
    std::string name;
    int32_t kind, index;
  } cases[] = {
      {"qordata0.rsc", 1, 0},  {"QORDATA4.RSC", 1, 4}, {"qordata5.rsc", 0, -1}, {"qordata0.rsc.bak", 0, -1},
      {"xqordata0.rsc", 0, -1}, {picture, 2, 3},       {palette, 2, 109},      {program, 0, -1},
      {"", 0, -1},
  };
  for (auto& c : cases) {
    // Starts at a value no case expects, which proves that the call writes -1 itself when the name
    // is not recognised.
    int32_t index = 99;
    EXPECT_EQ(mod_file_kind(c.name.c_str(), &index), c.kind) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  std::string lowered = picture;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold.
  for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  int32_t index = -1;
  EXPECT_EQ(mod_file_kind(lowered.c_str(), &index), 2);

  // The kind of a whole identity combines its files: 1 for QorWin names, 2 for DOS names, 3 when
  // both occur. A manifest.json takes precedence instead of adding a bit, so qordata1.rsc with a
  // manifest gives 4, not 5. Null and unrecognised names give 0.
  EXPECT_EQ(mod_files_kind(nullptr), 0);
  EXPECT_EQ(mod_files_kind(&Identity().file("a/QorData1.rsc", "x").file(picture, "y").id), 3);
  EXPECT_EQ(mod_files_kind(&Identity().file(palette, "y").id), 2);
  EXPECT_EQ(mod_files_kind(&Identity().file("qordata1.rsc", "x").file("manifest.json", "{}").id), 4);
  EXPECT_EQ(mod_files_kind(&Identity().file("readme.txt", "x").id), 0);
}

TEST_F(ModEngine, IdentityEntriesSortingAndEquality) {
  Identity a;
  // Names are normalised on entry. A recognised file loses its folder, whether it ends in a slash,
  // a backslash or a drive colon, and is lowercased. The first and third additions therefore
  // become the same pair and collapse into one when sorted.
  a.file("Some\\Folder/QORDATA1.RSC", "one").file("c:QorData2.rsc", "two").file("qordata1.rsc", "one");
  const uint8_t digest[32] = {0xAB};
  // A name that is not a replaceable file keeps its folders, with forward slashes and in lower
  // case: "Pack\Art\Tile.PNG" becomes "pack/art/tile.png".
  mod_identity_add_digest(&a.id, "Pack\\Art\\Tile.PNG", digest);
  EXPECT_EQ(a.id.sorted, 0);
  a.sorted();
  EXPECT_EQ(a.id.sorted, 1);
  // By digest then name; the repeated (name, digest) is kept once.
  std::vector<std::string> expected = {"qordata1.rsc " + sha_hex("one"), "qordata2.rsc " + sha_hex("two"),
                                       "pack/art/tile.png " + hex(digest)};
  // Compares from the first space on, which is the digest, as none of these names contains a
  // space. Lowercase hex text sorts like the bytes it spells, so this gives the engine's order.
  // The three digests differ, so the names never have to break a tie.
  std::sort(expected.begin(), expected.end(), [](const std::string& x, const std::string& y) {
    return x.substr(x.find(' ')) < y.substr(y.find(' '));
  });
  EXPECT_EQ(entries_of(a.id), expected);

  Identity same, subset, other, empty;
  same.file("qordata2.rsc", "two").file("QORDATA1.RSC", "one").sorted();
  // Adding to an identity that is already sorted undoes its order, hence the second sorted()
  // below.
  mod_identity_add_digest(&same.id, "pack/art/tile.png", digest);
  same.sorted();
  subset.file("qordata2.rsc", "two").sorted();
  other.file("qordata2.rsc", "TWO").sorted();
  empty.sorted();
  // The comparison is one-way: it holds when each file of the first identity is also in the
  // second. So `subset` matches `a` but not the reverse, an empty identity matches, and "TWO"
  // under the same name fails because its digest differs.
  EXPECT_TRUE(mod_identity_equal(&a.id, &same.id) && mod_identity_equal(&same.id, &a.id));
  EXPECT_TRUE(mod_identity_equal(&subset.id, &a.id));
  EXPECT_FALSE(mod_identity_equal(&a.id, &subset.id));
  EXPECT_FALSE(mod_identity_equal(&other.id, &a.id));
  EXPECT_TRUE(mod_identity_equal(&empty.id, &a.id));
  // Unsorted lists are compared too (the same answer, the slow way).
  Identity unsorted;
  unsorted.file("qordata2.rsc", "two");
  EXPECT_TRUE(mod_identity_equal(&unsorted.id, &a.id));
}

TEST_F(ModEngine, ListFileTextIsPinned) {
  List l;
  Identity id;
  id.file("qordata0.rsc", "abc").sorted();
  ASSERT_EQ(mod_list_add(&l.list, "GameData\\Mod-x.zip", &id.id, nullptr, 0), 0);
  // A null identity is allowed and gives an entry without "file=" lines, as the last line of the
  // expected text shows.
  ASSERT_EQ(mod_list_add(&l.list, "D:\\mods\\pack", nullptr, nullptr, 0), 1);  // no files known yet
  ASSERT_EQ(mod_list_select(&l.list, 0), 0);
  uint32_t length = 0;
  // The text comes with its length and belongs to the caller, who releases it with host_free once
  // it has been copied.
  char* text = mod_list_write(&l.list, &length);
  const std::string written(text, length);
  host_free(text);
  const std::string body =
      "version=1\r\n"
      "selected=0\r\n"
      "mod=GameData\\Mod-x.zip\r\n"
      "file=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad qordata0.rsc\r\n"
      "mod=D:\\mods\\pack\r\n";
  // Guards the subtraction below: a text shorter than the body would wrap the unsigned start
  // position and make substr throw.
  ASSERT_GE(written.size(), body.size());
  EXPECT_EQ(written.substr(written.size() - body.size()), body);
  // Everything before it is comment lines in CR LF.
  const std::string comments = written.substr(0, written.size() - body.size());
  // Walks the comment part line by line. The ASSERT on `end` matters for the loop too, since npos
  // + 2 wraps to 1 and would send the walk back to the start. The search for a lone LF catches a
  // line that was ended without its CR.
  for (size_t at = 0; at < comments.size();) {
    const size_t end = comments.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(comments[at], '#');
    EXPECT_EQ(comments.substr(at, end - at).find('\n'), std::string::npos);
    at = end + 2;
  }
}

TEST_F(ModEngine, ListFileReadsMarkLfAndPassesOverWhatItCannotUse) {
  const std::string digest(64, 'a');
  // Mixes a UTF-8 byte order mark, LF and CR LF line ends, and lines that have to be skipped.
  // "selected=1" comes before any "mod=" line, so it can be judged only against the final number
  // of entries.
  const std::string text = "\xEF\xBB\xBF# comment\n"
                           "version=1\n"
                           "file=" + digest + " before-any-mod.rsc\n"
                           "selected=1\r\n"
                           "mod=first\n"
                           "file=" + std::string(64, 'A') + " QorData0.RSC\n"
                           "file=" + std::string(63, 'a') + "g name\n"   // not hexadecimal
                           "file=" + digest + "\n"                       // no name
                           "unknown=7\n"
                           "mod=\n"                                      // no path: not an entry
                           "file=" + digest + " orphan\n"
                           "mod=second\\with space \r\n"
                           "file=" + digest + " b\r\n"
                           "file=" + std::string(64, '0') + " a";        // last line without an end
  List l;
  mod_list_read(&l.list, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // The empty "mod=" adds no entry, yet it ends the one before: the orphan file after it must not
  // land in "first", whose single file is checked below.
  ASSERT_EQ(l.list.count, 2);
  EXPECT_STREQ(l.list.entries[0].path, "first");
  // Uppercase digits are accepted and the name is lowercased. The line with 63 digits and a "g"
  // and the line without a name leave nothing behind.
  EXPECT_EQ(entries_of(l.list.entries[0].identity), std::vector<std::string>{"qordata0.rsc " + digest});
  EXPECT_EQ(l.list.entries[0].kinds, 1);
  // The trailing space is part of the path and is kept. Only the line end is removed.
  EXPECT_STREQ(l.list.entries[1].path, "second\\with space ");
  EXPECT_EQ(entries_of(l.list.entries[1].identity),
            (std::vector<std::string>{"a " + std::string(64, '0'), "b " + digest}));  // sorted by digest
  EXPECT_EQ(l.list.selected, 1);

  // With two entries the valid selections are -1, 0 and 1. One past the end, a number below -1,
  // text and a number too large for 32 bits all fall back to -1, meaning no mod. The count stays 2
  // in each round because reading replaces the old list and does not append to it.
  for (const char* selected : {"selected=2\n", "selected=-2\n", "selected=x\n", "selected=99999999999\n"}) {
    const std::string one = std::string(selected) + "mod=a\nmod=b\n";
    mod_list_read(&l.list, reinterpret_cast<const uint8_t*>(one.data()), one.size());
    EXPECT_EQ(l.list.count, 2);
    EXPECT_EQ(l.list.selected, -1) << selected;
  }
  // Null with length 0 is valid input and empties the list.
  mod_list_read(&l.list, nullptr, 0);
  EXPECT_EQ(l.list.count, 0);
  EXPECT_EQ(l.list.selected, -1);
}

TEST_F(ModEngine, ListReadWriteReadKeepsTheList) {
  const std::string text = "selected=1\nmod=C:\\Mods\\One\nfile=" + std::string(64, 'f') +
                           " Art\\Big.PNG\nfile=" + std::string(64, '1') + " manifest.json\nmod=two\n";
  List first, second;
  mod_list_read(&first.list, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  uint32_t length = 0;
  char* written = mod_list_write(&first.list, &length);
  mod_list_read(&second.list, reinterpret_cast<const uint8_t*>(written), length);
  // The text is released before `second` is examined, so the list must hold its own copies of
  // paths and names.
  host_free(written);
  ASSERT_EQ(second.list.count, 2);
  EXPECT_EQ(second.list.selected, 1);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_STREQ(first.list.entries[i].path, second.list.entries[i].path);
    EXPECT_EQ(entries_of(first.list.entries[i].identity), entries_of(second.list.entries[i].identity));
  }
  // The kinds are not a line in the file but are worked out again from the names read, here 4
  // because of manifest.json. The picture comes second as its digest of f's sorts after the one of
  // 1's.
  EXPECT_EQ(second.list.entries[0].kinds, 4);
  EXPECT_EQ(entries_of(second.list.entries[0].identity)[1], "art/big.png " + std::string(64, 'f'));
}

TEST_F(ModEngine, ListOperations) {
  List l;
  Identity a, b, part;
  a.file("qordata0.rsc", "a").file("qordata1.rsc", "b").sorted();
  b.file("qordata0.rsc", "other").sorted();
  part.file("qordata1.rsc", "b").sorted();
  char msg[256];
  EXPECT_EQ(mod_list_add(&l.list, "", &a.id, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "The mod's path is empty.");
  // An addition returns the index of the new entry. The path is stored with its trailing
  // backslash, while the message below shows only the last part, "First".
  EXPECT_EQ(mod_list_add(&l.list, "C:\\Mods\\First\\", &a.id, msg, sizeof msg), 0);
  EXPECT_EQ(mod_list_add(&l.list, "elsewhere", &part.id, msg, sizeof msg), -1);  // its files are all in entry 0
  EXPECT_STREQ(msg, "This mod is already in the list as First.");
  EXPECT_EQ(mod_list_add(&l.list, "GameData/Mod-b.zip", &b.id, msg, sizeof msg), 1);
  EXPECT_EQ(mod_list_add(&l.list, "third", nullptr, msg, sizeof msg), 2);
  EXPECT_EQ(mod_list_find_identity(&l.list, &part.id), 0);
  // An identity without files finds nothing, although mod_identity_equal calls it equal to any
  // other. Otherwise a mod whose files are not known yet would match an unrelated entry.
  EXPECT_EQ(mod_list_find_identity(&l.list, &Identity().sorted().id), -1);
  // Paths match without regard to case or slash direction, but only as a whole: one missing
  // character at the end is no match.
  EXPECT_EQ(mod_list_find_path(&l.list, "gamedata\\MOD-B.ZIP"), 1);
  EXPECT_EQ(mod_list_find_path(&l.list, "gamedata\\mod-b.zi"), -1);

  // With three entries, 3 is one past the end and -2 is below the lowest value. -1 itself is
  // accepted and selects no mod, which the last removal case below uses.
  for (int32_t bad : {-2, 3}) EXPECT_EQ(mod_list_select(&l.list, bad), -1);
  EXPECT_EQ(mod_list_select(&l.list, 2), 0);
  EXPECT_STREQ(mod_list_selected(&l.list)->path, "third");

  List copy;
  mod_list_copy(&copy.list, &l.list);
  struct Removal {
    int32_t selected, removed, after;
  } removals[] = {{2, 0, 1}, {1, 1, -1}, {0, 1, 0}, {-1, 0, -1}};
  // The selection follows its entry, not its number. Removing 0 while 2 is selected moves it to 1,
  // removing the selected entry gives -1, and removing a later one changes nothing. Each case
  // works on a new copy, so three entries are always there at the start.
  for (const auto& r : removals) {
    List work;
    mod_list_copy(&work.list, &copy.list);
    mod_list_select(&work.list, r.selected);
    mod_list_remove(&work.list, r.removed);
    EXPECT_EQ(work.list.count, 2);
    EXPECT_EQ(work.list.selected, r.after) << r.selected << " " << r.removed;
  }
  mod_list_remove(&l.list, 0);
  EXPECT_STREQ(copy.list.entries[0].path, "C:\\Mods\\First\\");  // a deep copy
  EXPECT_EQ(entries_of(copy.list.entries[0].identity), entries_of(a.id));
  EXPECT_EQ(copy.list.selected, 2);

  EXPECT_EQ(mod_list_set_identity(&copy.list, 3, &b.id), -1);
  // Replacing an identity does not refuse duplicates as mod_list_add does: entries 0 and 2 now
  // have the same files, and the search returns the lower index. The kinds are refreshed along
  // with it.
  EXPECT_EQ(mod_list_set_identity(&copy.list, 2, &a.id), 0);
  EXPECT_EQ(copy.list.entries[2].kinds, 1);
  EXPECT_EQ(mod_list_find_identity(&copy.list, &a.id), 0);

  // Starts at 7 to show that the call overwrites it with -1 when it adds nothing. A list that
  // already has entries takes no legacy path, and neither does an empty path. Taken into an empty
  // list, the legacy mod becomes entry 0 and is selected at once.
  int32_t index = 7;
  EXPECT_EQ(mod_list_add_legacy(&copy.list, &index, "legacy", nullptr), 0);
  EXPECT_EQ(index, -1);
  List fresh;
  EXPECT_EQ(mod_list_add_legacy(&fresh.list, &index, "", nullptr), 0);
  EXPECT_EQ(mod_list_add_legacy(&fresh.list, &index, "C:\\old mod", nullptr), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(fresh.list.selected, 0);
  EXPECT_STREQ(mod_list_selected(&fresh.list)->path, "C:\\old mod");
}

TEST_F(ModEngine, AddingFilesToASet) {
  Set s;
  // A file of no use to the engine is not an error: the call returns 0 and only `ignored` goes up.
  EXPECT_EQ(s.add("docs/readme.txt", {1}), 0);
  EXPECT_EQ(s.add("C:\\mod\\QorData2.rsc", {1, 2, 3}), 0);
  EXPECT_EQ(s.add("sub:" + dos_name(5), {9}), 0);
  EXPECT_EQ(s.set->ignored, 1);
  ASSERT_EQ(s.set->count, 2);
  // The set drops the folder but keeps the spelling of the name, unlike an identity, which
  // lowercases it. Messages and the summary show the name this way.
  EXPECT_STREQ(s.set->files[0].name, "QorData2.rsc");
  EXPECT_EQ(s.set->files[0].kind, 1);
  EXPECT_EQ(s.set->files[0].index, 2);
  EXPECT_EQ(s.set->files[0].size, 3u);
  EXPECT_EQ(s.set->files[1].kind, 2);
  EXPECT_EQ(s.set->files[1].index, 5);

  EXPECT_EQ(s.add("x/qordata1.rsc", {}), -1);
  EXPECT_STREQ(s.msg, "qordata1.rsc in the mod is empty or too large.");
  // One byte over the limit is refused. After pop_back the same buffer is exactly at the limit and
  // is accepted, so the bound is inclusive.
  std::vector<uint8_t> big(kModFileLimit + 1);
  EXPECT_EQ(s.add("qordata1.rsc", big), -1);
  big.pop_back();
  EXPECT_EQ(s.add("qordata1.rsc", big), 0);  // 16 MiB exactly
  // Repeated names are not merged here: each takes its own slot until the set is full. The refused
  // addition after that leaves the count unchanged.
  for (int32_t i = s.set->count; i < kModSetMaxFiles; ++i) ASSERT_EQ(s.add("qordata3.rsc", {1}), 0);
  EXPECT_EQ(s.add("qordata3.rsc", {1}), -1);
  EXPECT_EQ(s.set->count, kModSetMaxFiles);
}

TEST_F(ModEngine, ReadingAZipImage) {
  // Covers both ways of packing, stored and deflated. The folder entry "mod/" is passed over
  // without being counted, so `ignored` ends at 1, for readme.txt alone.
  const auto image = zip_writer_build({zip_writer_stored("mod/", {}),
                                       zip_writer_deflated("mod/art/QORDATA0.RSC", bytes_of("resource")),
                                       zip_writer_stored("mod/readme.txt", bytes_of("hello")),
                                       zip_writer_stored("mod/" + dos_name(110), bytes_of("pal"))})
                         .bytes;
  Set s;
  ASSERT_EQ(mod_read_zip(s.set, image.data(), image.size(), s.msg, sizeof s.msg), 0) << s.msg;
  ASSERT_EQ(s.set->count, 2);
  EXPECT_STREQ(s.set->files[0].name, "QORDATA0.RSC");
  EXPECT_EQ(std::string(s.set->files[0].data, s.set->files[0].data + s.set->files[0].size), "resource");
  EXPECT_EQ(s.set->files[1].index, 110);
  EXPECT_EQ(s.set->ignored, 1);

  Set empty;
  // An empty file inside the ZIP fails the whole read, with the same sentence that mod_add_file
  // gives for it.
  const auto with_empty = zip_writer_build({zip_writer_stored("a/qordata4.rsc", {})}).bytes;
  EXPECT_EQ(mod_read_zip(empty.set, with_empty.data(), with_empty.size(), empty.msg, sizeof empty.msg), -1);
  EXPECT_STREQ(empty.msg, "qordata4.rsc in the mod is empty or too large.");

  Set damaged;
  std::vector<uint8_t> broken = image;
  // Cutting 10 bytes off damages the end of central directory record, which closes a ZIP and takes
  // at least 22 bytes. Without it the entries cannot be located.
  broken.resize(broken.size() - 10);
  EXPECT_EQ(mod_read_zip(damaged.set, broken.data(), broken.size(), damaged.msg, sizeof damaged.msg), -1);
  EXPECT_NE(damaged.msg[0], 0);
  EXPECT_EQ(std::string(damaged.msg).find("in the mod"), std::string::npos);  // the ZIP reader's own sentence
}

std::vector<uint8_t> resource_file(const std::vector<MacrscWriterRes>& resources) {
  return macrsc_writer_build(resources).bytes;
}

// The marks of the merged block of resource file `file`: "TYPE id" for each reference taken.
std::vector<std::string> taken(const ModSet* set, int32_t file) {
  std::vector<std::string> out;
  // The marks in `replaces[file]` run parallel to the references of `maps[file]`, so the same `r`
  // indexes both. Types are four characters without a terminator and are copied by length.
  const MacResourceFile& map = set->maps[file];
  for (uint32_t r = 0; r < map.count; ++r)
    if (set->replaces[file][r])
      out.push_back(std::string(map.refs[r].type, map.refs[r].type + 4) + " " + std::to_string(map.refs[r].id) + " " +
                    std::string(map.refs[r].data, map.refs[r].data + map.refs[r].size));
  return out;
}

// Reads the size from the text of the test resource: "1472x400" gives 1472 and 400 with result 0,
// while "bad" gives -1, as for a picture that cannot be decoded.
int32_t wide_picture_size(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height) {
  // The test pictures spell their size: "WxH".
  const std::string text(data, data + size);
  if (std::sscanf(text.c_str(), "%dx%d", width, height) != 2) return -1;
  return 0;
}

TEST_F(ModEngine, MergeChoosesWhatMayReplaceTheGames) {
  Set s;
  char msg[600];
  EXPECT_EQ(mod_merge(s.set, msg, sizeof msg), -1);
  EXPECT_STREQ(msg,
               "This folder or ZIP holds no graphics mod: neither QorWin files (qordata0.rsc to qordata4.rsc) nor "
               "QorDOS pictures or palettes (the DOS game's .PIC and .PAL names).");

  // One resource for each rule: TEXT 5 occurs twice and the later one wins, QrPc 137 is never
  // replaced, 200 needs one exact size, 201 cannot be decoded, and 202 is a picture that may have
  // any size that decodes.
  const auto file = resource_file({macrsc_writer_res("TEXT", 5, "first"), macrsc_writer_res("TEXT", 5, "second"),
                                   macrsc_writer_res("QrPc", 137, "640x480"), macrsc_writer_res("QrPc", 200, "640x480"),
                                   macrsc_writer_res("QrPc", 201, "bad"), macrsc_writer_res("QrPc", 202, "32x32")});
  ASSERT_EQ(s.add("qordata2.rsc", file), 0);
  // Without the picture reader no picture is taken.
  ASSERT_EQ(mod_merge(s.set, msg, sizeof msg), 0) << msg;
  // A refused picture does not fail the merge. It is left unmarked, a note says why, and the rest
  // of the file is still used.
  EXPECT_EQ(taken(s.set, 2), std::vector<std::string>{"TEXT 5 second"});
  // A block is built only for a resource file the mod brings, so the others stay null.
  EXPECT_EQ(s.set->blocks[0], nullptr);
  EXPECT_NE(std::string(mod_notes()).find("QrPc 202 in qordata2.rsc is not used: it cannot be decoded."),
            std::string::npos);

  // Notes add up from one merge to the next. They are cleared here so that the exact text below
  // holds only those of the second merge.
  mod_notes_clear();
  options_routines.mod_picture_size = wide_picture_size;
  // The same set can be merged again, and the marks are worked out anew: QrPc 202 is now taken
  // because a reader is present.
  ASSERT_EQ(mod_merge(s.set, msg, sizeof msg), 0);
  EXPECT_EQ(taken(s.set, 2), (std::vector<std::string>{"TEXT 5 second", "QrPc 202 32x32"}));
  EXPECT_EQ(std::string(mod_notes()),
            "The mod's QrPc 137 in qordata2.rsc is not used: that picture is never replaced. "
            "The mod's QrPc 200 in qordata2.rsc is not used: it must be 1472 x 400 pixels. "
            "The mod's QrPc 201 in qordata2.rsc is not used: it cannot be decoded.");

  // A second copy of the file is merged over the first; the wide picture at its size is taken.
  ASSERT_EQ(s.add("other/qordata2.rsc", resource_file({macrsc_writer_res("QrPc", 200, "1472x400"),
                                                       macrsc_writer_res("TEXT", 6, "new")})),
            0);
  ASSERT_EQ(mod_merge(s.set, msg, sizeof msg), 0);
  const auto marks = taken(s.set, 2);
  // The four are TEXT 5 and QrPc 202 from the first copy, and QrPc 200 and TEXT 6 from the second.
  // The marks are searched for because their order is not part of what is tested.
  EXPECT_EQ(marks.size(), 4u);
  EXPECT_NE(std::find(marks.begin(), marks.end(), "QrPc 200 1472x400"), marks.end());
  EXPECT_NE(std::find(marks.begin(), marks.end(), "TEXT 6 new"), marks.end());

  // Unlike a refused picture, a file that is no resource file fails the whole merge. `merged` goes
  // back to 0, so the success of the earlier merge does not linger.
  ASSERT_EQ(s.add("qordata3.rsc", bytes_of("not a resource file")), 0);
  EXPECT_EQ(mod_merge(s.set, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "qordata3.rsc in the mod is not a resource file.");
  EXPECT_EQ(s.set->merged, 0);
}

TEST_F(ModEngine, CurrentSetAndItsDosReplacements) {
  const std::string picture = dos_name(7);
  EXPECT_EQ(mod_current_set(), nullptr);
  Set s;
  ASSERT_EQ(s.add(picture, bytes_of("old")), 0);
  // The same DOS name again, from another folder. Both stay in the set, which is why the count
  // below is 3, and the lookup returns the later one.
  ASSERT_EQ(s.add("later/" + picture, bytes_of("newer")), 0);
  ASSERT_EQ(s.add("qordata0.rsc", resource_file({macrsc_writer_res("TEXT", 1, "x")})), 0);
  ASSERT_EQ(mod_merge(s.set, s.msg, sizeof s.msg), 0);
  // Moves the contents into the engine's current set and leaves `s` empty, so the destructor of
  // `s` does not free what the engine now owns.
  mod_set_current(s.set);
  EXPECT_EQ(s.set->count, 0);  // taken over
  ASSERT_NE(mod_current_set(), nullptr);
  EXPECT_EQ(mod_current_set()->count, 3);
  uint32_t size = 9;
  const uint8_t* data = mod_dos_replacement(7, &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(data, data + size), "newer");
  // A name the mod does not replace gives null and sets the size to 0, so the 5 left by the lookup
  // before it cannot be mistaken for a length.
  EXPECT_EQ(mod_dos_replacement(8, &size), nullptr);
  EXPECT_EQ(size, 0u);
  mod_set_current(nullptr);
  EXPECT_EQ(mod_current_set(), nullptr);
  EXPECT_EQ(mod_dos_replacement(7, &size), nullptr);
}

TEST_F(ModEngine, NotesJoinOnceAndStayBounded) {
  // The three pieces form one note. An identical note is kept once, different ones are joined by a
  // single space, and null pieces are skipped.
  mod_note_add("The mod's ", "X.PIC", " cannot be decoded.");
  mod_note_add("The mod's ", "X.PIC", " cannot be decoded.");
  mod_note_add(nullptr, "Second.", nullptr);
  EXPECT_STREQ(mod_notes(), "The mod's X.PIC cannot be decoded. Second.");
  mod_notes_clear();
  // A single note is cut at kModNoteChars. The first piece alone is longer than that, so the "b"
  // after it is lost.
  const std::string long_piece(400, 'a');
  mod_note_add(long_piece.c_str(), "b", nullptr);
  EXPECT_EQ(std::string(mod_notes()), std::string(kModNoteChars, 'a'));
  // Adds nine notes, 'b' to 'j', each with its own letter because a repeated note would be
  // dropped. Together they overfill the text, which has to stop at exactly kModNotesChars.
  for (char c = 'b'; c < 'k'; ++c) mod_note_add(std::string(200, c).c_str(), nullptr, nullptr);
  EXPECT_EQ(std::strlen(mod_notes()), kModNotesChars);
  // Setting the text replaces what was there and is bound only by the total limit, not by the
  // limit for one note.
  mod_notes_set(std::string(2000, 'z').c_str());
  EXPECT_EQ(std::string(mod_notes()), std::string(kModNotesChars, 'z'));
  mod_notes_set("");
  EXPECT_STREQ(mod_notes(), "");
}

TEST_F(ModEngine, SummaryAndDisplayName) {
  Set s;
  ASSERT_EQ(s.add("qordata1.rsc", {1}), 0);
  ASSERT_EQ(s.add(dos_name(4), {1}), 0);
  ASSERT_EQ(s.add("QORDATA3.RSC", {1}), 0);
  char out[200];
  // QorWin names come first, then the DOS ones, in the order they were added and with their
  // original spelling. A group without files is left out together with its label, as the second
  // set shows.
  mod_summary_text(s.set, out, sizeof out);
  EXPECT_EQ(std::string(out), "QorWin: qordata1.rsc, QORDATA3.RSC; QorDOS: " + dos_name(4) + ".");
  Set dos_only;
  ASSERT_EQ(dos_only.add(dos_name(4), {1}), 0);
  mod_summary_text(dos_only.set, out, sizeof out);
  EXPECT_EQ(std::string(out), "QorDOS: " + dos_name(4) + ".");
  // Size 8 leaves room for seven characters and the terminator, which is exactly "QorWin:".
  mod_summary_text(s.set, out, 8);
  EXPECT_STREQ(out, "QorWin:");

  // Trailing slashes are passed over before the last part is taken, and a path of slashes alone
  // gives an empty name. A cut never splits a UTF-8 character: C3 A9 takes two bytes, so size 2,
  // with one usable byte, gives nothing, while size 4 holds those two and the "t".
  struct Case {
    const char* path;
    uint32_t size;
    const char* name;
  } cases[] = {
      {"C:\\Mods\\Pretty Tiles\\", 100, "Pretty Tiles"}, {"GameData\\Mod-x.zip", 100, "Mod-x.zip"},
      {"mods/a/b//", 100, "b"},                          {"plain", 100, "plain"},
      {"\\\\", 100, ""},                                 {"C:\\abcdef", 4, "abc"},
      {"x\\\xC3\xA9t\xC3\xA9", 2, ""},                   {"x\\\xC3\xA9t\xC3\xA9", 4, "\xC3\xA9t"},
  };
  for (const auto& c : cases) {
    char name[100];
    mod_display_name(c.path, name, c.size);
    EXPECT_STREQ(name, c.name) << c.path;
  }
}

TEST_F(ModEngine, KitOverAnEmptyCatalogue) {
  // Starts with a non-null state, which is never followed, so that the null check below proves the
  // failed capture clears it.
  KitScreenCapture capture{reinterpret_cast<void*>(1)};
  EXPECT_EQ(kit_screen_capture(&capture), -1);
  EXPECT_EQ(capture.state, nullptr);
  // Static because the callbacks below capture nothing and can reach only variables that outlive
  // the call. As it keeps its content between runs, it is cleared before use.
  static std::vector<std::string> written;
  static int32_t answer = 0;
  written.clear();
  KitWriterContext context{u"kit", [](const char16_t*, const char* name, const uint8_t* bytes, uint64_t size) {
                             written.push_back(std::string(name) + ":" + std::string(bytes, bytes + size));
                             return answer;
                           },
                           [](const char16_t*, const char*) { return 0; }};
  KitWriterStats stats{};
  // With no pictures in the catalogue neither call writes a file, even though the second gets a
  // capture whose state is null. The index page is still written.
  kit_write_pictures(&context, &stats);
  kit_write_context_pictures(&context, &capture, &stats);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(kit_write_index(&context, &stats), 0);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].rfind("index.html:<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(stats.listed, 0);
  // From here the callback reports failure, and kit_write_index has to pass that on instead of
  // returning 0.
  answer = -1;
  EXPECT_NE(kit_write_index(&context, &stats), 0);
}

TEST_F(ModEngine, InstallFillsTheTableAndKeepsThePictureReader) {
  // Set before the install on purpose: options_install_routines must fill the rest of the table
  // without replacing a reader that is already there.
  options_routines.mod_picture_size = wide_picture_size;
  options_install_routines();
  EXPECT_EQ(options_routines.mod_merge, mod_merge);
  EXPECT_EQ(options_routines.mod_list_write, mod_list_write);
  EXPECT_EQ(options_routines.kit_screen_capture, kit_screen_capture);
  EXPECT_EQ(options_routines.mod_picture_size, wide_picture_size);
  // Back to the minimal table, whose mod_merge can still be called and simply reports failure.
  options_routines = OptionsRoutines{};
  char msg[100];
  ModSet* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
  EXPECT_EQ(options_routines.mod_merge(set, msg, sizeof msg), -1);  // the least body: no engine
  host_free(set);
}

// Builds a picture with a palette of three RGB colours. The pixel indices run 0, 1, 2 and repeat,
// so none points outside the palette; 12 x 7 gives 84 of them.
RscPicture mod_engine_picture(uint16_t width, uint16_t height) {
  RscPicture p;
  p.width = width;
  p.height = height;
  p.rgb = {0, 0, 0, 255, 255, 255, 10, 200, 30};
  for (uint32_t i = 0; i < uint32_t{width} * height; ++i) p.pixels.push_back(static_cast<uint8_t>(i % 3));
  return p;
}

// The installed engine measures a mod's pictures with the game's own decoder: a real QrPc picture is taken, the
// wide one only at 1472 x 400, and bytes that do not decode are refused with their note.
TEST_F(ModEngine, TheInstalledEngineTakesTheModsPicturesThatDecode) {
  // SetUp left no reader in the table, so the one that measures the pictures here comes from this
  // install.
  options_install_routines();
  Set s;
  char msg[600];
  ASSERT_EQ(s.add("qordata1.rsc", resource_file({rsc_picture(140, mod_engine_picture(12, 7)),
                                                 rsc_picture(200, mod_engine_picture(1472, 400)),
                                                 macrsc_writer_res("QrPc", 141, "not a picture")})),
            0);
  ASSERT_EQ(mod_merge(s.set, msg, sizeof msg), 0) << msg;
  const auto marks = taken(s.set, 1);
  ASSERT_EQ(marks.size(), 2u);
  // Only the type and number are compared, as the rest of the mark is the picture's binary data.
  EXPECT_EQ(marks[0].rfind("QrPc 140 ", 0), 0u);
  EXPECT_EQ(marks[1].rfind("QrPc 200 ", 0), 0u);
  EXPECT_EQ(std::string(mod_notes()), "The mod's QrPc 141 in qordata1.rsc is not used: it cannot be decoded.");
  int32_t width = 0, height = 0;
  const auto bytes = rsc_picture_bytes(mod_engine_picture(12, 7));
  EXPECT_EQ(mod_picture_size(bytes.data(), static_cast<uint32_t>(bytes.size()), &width, &height), 0);
  EXPECT_EQ(width, 12);
  EXPECT_EQ(height, 7);
  // Ten bytes are too few for the picture. The width left by the successful call must go back to
  // 0, so a caller never sees an old size after a failure.
  EXPECT_EQ(mod_picture_size(bytes.data(), 10, &width, &height), -1) << "cut short";
  EXPECT_EQ(width, 0);
}

// With the current mod's qordata1.rsc, the game's own file is served merged: the mod's marked resources in place of
// the game's, the game's others kept, the mod's refused picture left out; every other file and a name with a folder
// part come as they are, and so does everything once no mod is current.
TEST_F(ModEngine, TheCurrentModsQorWinFileReachesTheGameMerged) {
  // The fixture resets only the options table. These three are replaced below as well, so they are
  // kept here and put back at the end for the tests that follow.
  const FormatsRoutines formats_kept = formats_routines;
  const HostModRoutines mods_kept = host_mod_routines;
  const HostFileRoutines files_kept = host_file_routines;
  formats_install_routines();
  host_files_install_routines();
  options_install_routines();
  const auto game = resource_file({macrsc_writer_res("TEXT", 5, "game"), macrsc_writer_res("TEXT", 7, "kept"),
                                   macrsc_writer_res("QrPc", 137, "game's 137")});
  const auto other = resource_file({macrsc_writer_res("TEXT", 5, "other")});
  // The game's files as the host sees them: one the mod changes, one it does not touch, an empty
  // one the mod fills, and a copy in a folder whose name must not count as the game's own file.
  const auto data = zip_writer_build({zip_writer_stored("qor.exe", {1, 2, 3}), zip_writer_stored("QORDATA1.RSC", game),
                                      zip_writer_stored("QORDATA2.RSC", other), zip_writer_stored("QORDATA3.RSC", {}),
                                      zip_writer_stored("SUB/QORDATA1.RSC", game)})
                        .bytes;
  ASSERT_EQ(host_set_data_zip(data.data(), static_cast<uint32_t>(data.size())), 0);
  Set s;
  ASSERT_EQ(s.add("qordata1.rsc", resource_file({macrsc_writer_res("TEXT", 5, "mod"),
                                                 macrsc_writer_res("QrPc", 137, "mod's 137")})),
            0);
  ASSERT_EQ(s.add("qordata3.rsc", resource_file({macrsc_writer_res("TEXT", 9, "only the mod's")})), 0);
  ASSERT_EQ(mod_merge(s.set, s.msg, sizeof s.msg), 0) << s.msg;
  mod_set_current(s.set);

  // Lists a file's resources as sorted text, so the comparison does not depend on their order in
  // the merged file. A parse failure gives "unparsed", which cannot be confused with a file that
  // has no resources. The strings are copied out before macrsc_free releases the map.
  const auto resources = [](const std::vector<uint8_t>& file) {
    MacResourceFile map{};
    std::vector<std::string> out;
    if (macrsc_parse(file.data(), file.size(), &map) != 0) return std::vector<std::string>{"unparsed"};
    for (uint32_t r = 0; r < map.count; ++r)
      out.push_back(std::string(map.refs[r].type, map.refs[r].type + 4) + " " + std::to_string(map.refs[r].id) + " " +
                    std::string(map.refs[r].data, map.refs[r].data + map.refs[r].size));
    macrsc_free(&map);
    std::sort(out.begin(), out.end());
    return out;
  };
  // Reads in two steps: without a buffer the call returns 2 and reports the size, then a buffer of
  // that size must give 0. For a merged file the reported size has to be that of the merged copy,
  // or the second call would not fit.
  const auto whole = [](const char* name) {
    uint32_t size = 0;
    if (host_read_game_file(name, nullptr, 0, &size) != 2) return std::vector<uint8_t>{};
    std::vector<uint8_t> bytes(size);
    if (host_read_game_file(name, bytes.data(), size, &size) != 0) return std::vector<uint8_t>{};
    return bytes;
  };
  // TEXT 5 comes from the mod and TEXT 7 stays because the mod has none. QrPc 137 is still the
  // game's, as that picture is never replaced.
  const std::vector<std::string> merged{"QrPc 137 game's 137", "TEXT 5 mod", "TEXT 7 kept"};
  EXPECT_EQ(resources(whole("qordata1.rsc")), merged);
  // The game's plain open reads the same merged copy.
  const int32_t slot = host_file_open("QorData1.rsc", 0, 0, 0);
  ASSERT_GE(slot, 0);
  // The size of the open file must also be that of the merged copy. The read below has to return
  // exactly this many bytes.
  std::vector<uint8_t> opened(static_cast<size_t>(host_file_size(slot)));
  EXPECT_EQ(host_file_read(slot, opened.data(), static_cast<uint32_t>(opened.size())),
            static_cast<int32_t>(opened.size()));
  host_file_close(slot);
  EXPECT_EQ(resources(opened), merged);
  // The mod has no qordata2.rsc, so the file arrives byte for byte and is not rebuilt.
  EXPECT_EQ(whole("qordata2.rsc"), other);
  // An empty game file holds no resources: the mod's are all there is.
  EXPECT_EQ(resources(whole("qordata3.rsc")), std::vector<std::string>{"TEXT 9 only the mod's"});
  // A folder part with either slash gives -1, so the copy under SUB is never merged. The plain
  // name gives the number of the resource file, here 1.
  EXPECT_EQ(host_mod_routines.replacement_index("SUB/QORDATA1.RSC"), -1);
  EXPECT_EQ(host_mod_routines.replacement_index("SUB\\QORDATA1.RSC"), -1);
  EXPECT_EQ(host_mod_routines.replacement_index("qordata1.rsc"), 1);

  // Dropping the mod takes effect on the next read, which returns the game's original bytes.
  mod_set_current(nullptr);
  EXPECT_EQ(whole("qordata1.rsc"), game);
  // The image is a local of this test, so the host gives it up before the test ends. This is done
  // while the routines installed above are still in place; the saved tables go back afterwards.
  host_set_data_zip(nullptr, 0);
  host_mod_routines = mods_kept;
  host_file_routines = files_kept;
  formats_routines = formats_kept;
}

}  // namespace
