// Tests of the resource-fork reader, merger and writer: parsing a file laid out unlike ours, each
// damaged map field refused, the merge rules (the last addition of a type and id, kept names, type
// order, dropping on overflow) and files written by a third-party font tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "formats/macrsc.h"
#include "host/host_api.h"
#include "host/host_bytes.h"
#include "support/macrsc_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A reference as plain values, for comparing lists.
struct Seen {
  std::string type;
  int16_t id;
  uint8_t attributes;
  // Minus 1 marks a reference without a name, while 0 marks one that has an empty name; comparing
  // the string alone could not tell the two apart.
  int16_t name_length;
  std::string name;
  std::string data;
  // The defaulted comparison covers each field, so two lists match only when names, attributes and
  // resource bytes agree as well as types and ids.
  bool operator==(const Seen&) const = default;
};

// GoogleTest prints the values of a failed comparison through this operator. The attributes are
// widened to int because a uint8_t would print as a character, and only the size of the data is
// shown since a resource can hold hundreds of thousands of bytes.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << s.type << "#" << s.id << " a" << int{s.attributes} << " '" << s.name << "'(" << s.name_length
           << ") " << s.data.size() << " bytes";
}

// Copies everything out of the parsed reference, so the result stays usable after macrsc_free and
// after the image itself is gone.
Seen seen(const MacResourceRef& r) {
  Seen s{std::string(reinterpret_cast<const char*>(r.type), 4), r.id, r.attributes, r.name_length, "", ""};
  // The test for a negative length must come before the cast: minus 1 as a size_t would be an
  // enormous length.
  if (r.name_length >= 0) s.name.assign(reinterpret_cast<const char*>(r.name), static_cast<size_t>(r.name_length));
  s.data.assign(reinterpret_cast<const char*>(r.data), r.size);
  return s;
}

// Turns a writer's input into the form expected back from the parser. Named with an empty string
// gives length 0, not named gives minus 1.
Seen seen(const MacrscWriterRes& r) {
  return Seen{r.type, r.id, r.attributes, static_cast<int16_t>(r.named ? r.name.size() : -1), r.name,
              std::string(r.data.begin(), r.data.end())};
}

// Parses, copies the references and frees the parse in one step. A refused image is reported by
// the EXPECT, which unlike ASSERT can stand in a function that returns a value.
std::vector<Seen> parse_list(const Bytes& image, uint16_t* attributes = nullptr) {
  MacResourceFile f;
  EXPECT_EQ(macrsc_parse(image.data(), image.size(), &f), 0);
  std::vector<Seen> out;
  for (uint32_t i = 0; i < f.count; ++i) out.push_back(seen(f.refs[i]));
  if (attributes != nullptr) *attributes = f.attributes;
  macrsc_free(&f);
  return out;
}

// STR# stands between the QrPc entries on purpose, so that grouping by type changes the order. The
// damage cases index into the image built from this list, so changing its order or length moves
// what they hit.
std::vector<MacrscWriterRes> sample() {
  return {macrsc_writer_res("QrPc", 100, "picture one", "Title", 0x20),
          macrsc_writer_res("STR#", 7, "strings"),
          macrsc_writer_res("QrPc", 101, "", "", 0x01),
          macrsc_writer_res("QrPc", -3, "negative id", "n")};
}

TEST(MacResourceParse, ReadsEveryReferenceInTypeOrder) {
  // The data starts at 40 here, not at the 256 the merger writes, so the parser has to follow the
  // header's offset.
  const MacrscWriterImage img = macrsc_writer_build(sample(), {.data_offset = 40, .attributes = 0x8001});
  uint16_t attributes = 0;
  const auto got = parse_list(img.bytes, &attributes);
  const auto in = sample();
  // Types come in order of first appearance and references keep their order within a type, hence
  // input positions 0, 2, 3 and then 1.
  const std::vector<Seen> want = {seen(in[0]), seen(in[2]), seen(in[3]), seen(in[1])};
  EXPECT_EQ(got, want);
  EXPECT_EQ(attributes, 0x8001);

  MacResourceFile f;
  ASSERT_EQ(macrsc_parse(img.bytes.data(), img.bytes.size(), &f), 0);
  EXPECT_EQ(f.refs[2].type_index, 0u);
  EXPECT_EQ(f.refs[3].type_index, 1u);
  // The reference passed in supplies only the type to search, and the result is an index into
  // refs: id -3 is the third QrPc, so index 2.
  EXPECT_EQ(macrsc_find_ref(&f, &f.refs[0], -3), 2);
  // Id 100 exists, but under QrPc; searching with an STR# reference must not find it.
  EXPECT_EQ(macrsc_find_ref(&f, &f.refs[3], 100), -1);
  EXPECT_EQ(macrsc_find_ref(nullptr, &f.refs[0], 100), -1);
  // Freeing also clears refs and count, so a freed file reads as an empty one.
  macrsc_free(&f);
  EXPECT_EQ(f.refs, nullptr);
  EXPECT_EQ(f.count, 0u);
  macrsc_free(nullptr);
}

TEST(MacResourceParse, FindGivesTheLastOfDuplicates) {
  const auto img = macrsc_writer_build({macrsc_writer_res("ABCD", 5, "first"), macrsc_writer_res("ABCD", 6, "x"),
                                        macrsc_writer_res("ABCD", 5, "second")});
  MacResourceFile f;
  ASSERT_EQ(macrsc_parse(img.bytes.data(), img.bytes.size(), &f), 0);
  // Both index 0 and index 2 carry id 5; the later one wins, which is the same rule the merger
  // applies to repeated additions.
  EXPECT_EQ(macrsc_find_ref(&f, &f.refs[0], 5), 2);
  macrsc_free(&f);
}

struct Damage {
  const char* what;
  // Changes a freshly built image in place; the image also carries the positions of its map, type
  // entries, references, names and data records, so a case can aim at one field.
  std::function<void(MacrscWriterImage&)> apply;
  int32_t result;
};

TEST(MacResourceParse, RefusesEachFieldReachingOutside) {
  const std::vector<Damage> cases = {
      {"15 bytes", [](MacrscWriterImage& i) { i.bytes.erase(i.bytes.begin() + 15, i.bytes.end()); }, -1},
      {"map offset past the end", [](MacrscWriterImage& i) { store_be32(i.bytes.data() + 4, 0xFFFFFFF0); }, -1},
      {"map's first 30 bytes cut", [](MacrscWriterImage& i) { store_be32(i.bytes.data() + 4, i.bytes.size() - 29); }, -1},
      {"type count FFFFh means no types", [](MacrscWriterImage& i) { store_be16(i.bytes.data() + i.map + 28, 0xFFFF); }, 0},
      {"type entries past the end", [](MacrscWriterImage& i) { store_be16(i.bytes.data() + i.map + 28, 0xFFFE); }, -1},
      {"8,193 references", [](MacrscWriterImage& i) {
         store_be16(i.bytes.data() + i.type_entries[0] + 4, 8191);
         store_be16(i.bytes.data() + i.type_entries[1] + 4, 1);
       }, -1},
      {"a reference list past the end", [](MacrscWriterImage& i) { store_be16(i.bytes.data() + i.type_entries[1] + 6, 0xFFF0); }, -1},
      {"a reference entry cut by the end", [](MacrscWriterImage& i) { i.bytes.pop_back(); }, -1},
      {"name offset 8000h", [](MacrscWriterImage& i) { store_be16(i.bytes.data() + i.ref_entries[0] + 2, 0x8000); }, -1},
      {"name offset FFFEh", [](MacrscWriterImage& i) { store_be16(i.bytes.data() + i.ref_entries[0] + 2, 0xFFFE); }, -1},
      {"name list offset past the end", [](MacrscWriterImage& i) { store_be16(i.bytes.data() + i.map + 26, 0xFF00); }, -1},
      {"a name longer than the file", [](MacrscWriterImage& i) { i.bytes[i.name_entries[0]] = 0xFF; }, -1},
      {"a length field past the end", [](MacrscWriterImage& i) { i.bytes[i.ref_entries[1] + 5] = 0x7F; }, -1},
      {"resource bytes past the image", [](MacrscWriterImage& i) { store_be32(i.bytes.data() + i.data_records[3], 0x10000); }, -1},
      {"the header's lengths are not read", [](MacrscWriterImage& i) {
         // These two words hold the lengths of the data and of the map. Parsing succeeds with both
         // at their maximum, so bounds have to come from the image size instead.
         store_be32(i.bytes.data() + 8, 0xFFFFFFFF);
         store_be32(i.bytes.data() + 12, 0xFFFFFFFF);
       }, 0},
  };
  for (const Damage& c : cases) {
    // Each case gets its own image, so one case's damage cannot cause another's result.
    MacrscWriterImage img = macrsc_writer_build(sample(), {.data_offset = 40});
    c.apply(img);
    MacResourceFile f;
    // Filled with a nonzero pattern so that the null refs and zero count checked after a refusal
    // must have been written by the parser and are not left over from initialisation.
    std::memset(&f, 0x5A, sizeof f);
    EXPECT_EQ(macrsc_parse(img.bytes.data(), img.bytes.size(), &f), c.result) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(f.refs, nullptr) << c.what;
      EXPECT_EQ(f.count, 0u) << c.what;
    }
    // Runs after refusals too, which is fine because a refused parse leaves refs null and count 0.
    macrsc_free(&f);
  }
  MacResourceFile f;
  EXPECT_EQ(macrsc_parse(nullptr, 100, &f), -1);

  // A data offset plus a record offset past 32 bits: wrapped, they would name the real record.
  MacrscWriterImage one = macrsc_writer_build({macrsc_writer_res("ONE ", 1, "data")});  // its record is at 16
  // The undamaged image has to parse first; otherwise the refusal below could come from something
  // other than the two changed fields.
  ASSERT_EQ(macrsc_parse(one.bytes.data(), one.bytes.size(), &f), 0);
  macrsc_free(&f);
  // With the record offset set to 20h on the next line, the sum is FFFFFFF0h + 20h = 100000010h.
  // Cut to 32 bits that is 10h, which is 16, where the real record lies, so a 32-bit addition
  // would accept the file.
  store_be32(one.bytes.data(), 0xFFFFFFF0);
  // Byte 7 is the lowest byte of the three-byte record offset, which fills bytes 5 to 7 of a
  // reference entry.
  one.bytes[one.ref_entries[0] + 7] = 0x20;
  EXPECT_EQ(macrsc_parse(one.bytes.data(), one.bytes.size(), &f), -1);
}

TEST(MacResourceParse, SearchesOnlyTheFirst1500000Bytes) {
  // A resource whose bytes run past the searched part is fine; a map beyond it is not.
  std::vector<MacrscWriterRes> res = {macrsc_writer_res("BIGR", 1, std::string(1600000, 'x'))};
  MacrscWriterImage img = macrsc_writer_build(res);
  const Bytes big = img.bytes;
  MacResourceFile f;
  EXPECT_EQ(macrsc_parse(big.data(), big.size(), &f), -1);  // its map lies at 1,600,020

  // Move the map in front of the data: the record's length field must still lie in the part.
  Bytes moved(16, 0);
  // The new layout is the 16 header bytes, then the map, then the data. The map can move unchanged
  // because its offsets count from within the map or from the start of the data.
  moved.insert(moved.end(), big.begin() + img.map, big.end());
  const uint32_t data_at = static_cast<uint32_t>(moved.size());
  // Without other options the writer puts the data right after the 16-byte header, so this range
  // is the whole data part.
  moved.insert(moved.end(), big.begin() + 16, big.begin() + img.map);
  store_be32(moved.data(), data_at);
  store_be32(moved.data() + 4, 16);
  ASSERT_EQ(macrsc_parse(moved.data(), moved.size(), &f), 0);
  ASSERT_EQ(f.count, 1u);
  // The size is the full 1,600,000, not cut at the limit: only the map and the record's length
  // field must lie in the searched part.
  EXPECT_EQ(f.refs[0].size, 1600000u);
  macrsc_free(&f);
  // The length field would take bytes 1,499,997 to 1,500,000, and the last of these is just
  // outside the part. The image is longer than that, so a check against its size alone would let
  // it through.
  store_be32(moved.data(), 1500000 - 3);  // the 4-byte length field reaches past the part
  EXPECT_EQ(macrsc_parse(moved.data(), moved.size(), &f), -1);
}

// Records what the merger asked and told; refuses the ids listed.
struct Recorder {
  // Both lists keep the order of the calls, which the tests compare as well as the ids.
  std::vector<int16_t> asked, dropped;
  // Matched by id alone, whatever the type, so a test using this should give its additions
  // distinct ids.
  std::vector<int16_t> refuse;
  // The returned choice points at this recorder, which must therefore stay alive and in place
  // until the merge is over.
  MacResourceChoice choice() {
    return MacResourceChoice{this,
                             [](void* u, const MacResourceRef* r) -> int32_t {
                               // A lambda without captures is needed to convert to a plain
                               // function pointer, so the recorder travels through the user
                               // pointer.
                               auto* self = static_cast<Recorder*>(u);
                               self->asked.push_back(r->id);
                               for (int16_t id : self->refuse) if (id == r->id) return 0;
                               return 1;
                             },
                             [](void* u, const MacResourceRef* r) { static_cast<Recorder*>(u)->dropped.push_back(r->id); }};
  }
};

struct Merged {
  // The number of additions taken into the written file, 0 when none was taken and no file
  // written, or -1 when the merge fails.
  int32_t result;
  Bytes image;
};

// Parses both images, merges and checks what holds for any merge: a result of 0 or less comes with
// a null image and length 0. A null base means merging into nothing.
Merged merge(const Bytes* base, const Bytes& additions, const MacResourceChoice* choice) {
  // Zeroed so that freeing b at the end is harmless when there was no base to parse.
  MacResourceFile b{}, a{};
  if (base != nullptr) {
    EXPECT_EQ(macrsc_parse(base->data(), base->size(), &b), 0);
  }
  EXPECT_EQ(macrsc_parse(additions.data(), additions.size(), &a), 0);
  // Image and length start with values that are neither null nor 0, so the checks after an
  // unsuccessful merge show that macrsc_merge cleared them itself.
  uint8_t* image = reinterpret_cast<uint8_t*>(1);
  uint32_t length = 77;
  Merged m{macrsc_merge(base != nullptr ? &b : nullptr, &a, choice, &image, &length), {}};
  if (image != nullptr) m.image.assign(image, image + length);
  if (m.result <= 0) {
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(length, 0u);
  }
  // The caller owns the merged image and releases it with host_free; m already has its own copy.
  host_free(image);
  macrsc_free(&b);
  macrsc_free(&a);
  return m;
}

TEST(MacResourceMerge, ReplacesKeepsNamesAndAppendsInOrder) {
  const Bytes base = macrsc_writer_build({macrsc_writer_res("QrPc", 100, "old picture", "Title", 0x20),
                                          macrsc_writer_res("STR#", 7, "strings"),
                                          macrsc_writer_res("QrPc", 101, "another")},
                                         {.attributes = 0x0102})
                         .bytes;
  const Bytes adds = macrsc_writer_build({macrsc_writer_res("NEW2", 1, "n2"),
                                          macrsc_writer_res("QrPc", 100, "first try", "Other", 0x04),
                                          macrsc_writer_res("QrPc", 200, "appended"),
                                          macrsc_writer_res("NEW1", 9, "n1", "named"),
                                          macrsc_writer_res("QrPc", 100, "new picture", "Other", 0x04),
                                          macrsc_writer_res("NEW2", 2, "n2b")},
                                         {.attributes = 0x7777})
                         .bytes;
  Recorder rec;
  const MacResourceChoice choice = rec.choice();
  const Merged m = merge(&base, adds, &choice);
  // Six additions go in, but the first QrPc 100 is superseded by the later one, so five count.
  EXPECT_EQ(m.result, 5);
  // the earlier addition of QrPc 100 is never asked about
  EXPECT_EQ(rec.asked, (std::vector<int16_t>{1, 2, 200, 100, 9}));  // in parsed order
  EXPECT_TRUE(rec.dropped.empty());
  uint16_t attributes = 0;
  // The replaced QrPc 100 takes only the new bytes and keeps the base's name and attributes, Title
  // and 20h, not Other and 04h. QrPc 200 goes to the end of its type, and new types follow the
  // base's types in the order they first appear among the additions.
  const std::vector<Seen> want = {
      {"QrPc", 100, 0x20, 5, "Title", "new picture"},
      {"QrPc", 101, 0, -1, "", "another"},
      {"QrPc", 200, 0, -1, "", "appended"},
      {"STR#", 7, 0, -1, "", "strings"},
      {"NEW2", 1, 0, -1, "", "n2"},
      {"NEW2", 2, 0, -1, "", "n2b"},
      {"NEW1", 9, 0, 5, "named", "n1"},
  };
  EXPECT_EQ(parse_list(m.image, &attributes), want);
  // The map attributes come from the base when there is one, not from the additions.
  EXPECT_EQ(attributes, 0x0102);
  EXPECT_EQ(load_be32(m.image.data()), 256u);
  // The map begins right where the data ends, and the next check shows that it runs to the end of
  // the file with no bytes left over.
  EXPECT_EQ(load_be32(m.image.data() + 8) + 256, load_be32(m.image.data() + 4));
  EXPECT_EQ(load_be32(m.image.data() + 4) + load_be32(m.image.data() + 12), m.image.size());
}

TEST(MacResourceMerge, BaseTypeInTwoGroupsTakesItsAdditionsAfterTheLast) {
  MacrscWriterImage img = macrsc_writer_build({macrsc_writer_res("AAAA", 1, "a1"), macrsc_writer_res("BBBB", 1, "b1"),
                                               macrsc_writer_res("AAAA", 2, "a2")});
  // Split AAAA into two type entries: AAAA(1), BBBB, AAAA(2) sharing the reference list.
  Bytes b = img.bytes;
  const uint32_t map = img.map;
  // Keeps everything up to the type entries: the type count sits at map + 28 and the first entry
  // at map + 30.
  Bytes fixed(b.begin(), b.begin() + map + 30);
  // Counts are stored less one, so 2 means three type entries.
  store_be16(fixed.data() + map + 28, 2);
  const uint32_t refs = load_be16(b.data() + img.type_entries[0] + 6);  // from the type list
  // Appends one 8-byte type entry: the type, its reference count less one, and the offset of its
  // reference list.
  auto entry = [&](const char* t, uint16_t n, uint32_t list) {
    const size_t at = fixed.size();
    fixed.resize(at + 8);
    std::memcpy(fixed.data() + at, t, 4);
    store_be16(fixed.data() + at + 4, n);
    store_be16(fixed.data() + at + 6, list + 8);  // the type list grew by one entry
  };
  // The existing references lie as AAAA 1, AAAA 2, BBBB 1 at 12 bytes each. The three entries
  // therefore point 0, 24 and 12 bytes into the list, each with a stored count of 0 for a single
  // reference.
  entry("AAAA", 0, refs);
  entry("BBBB", 0, refs + 24);
  entry("AAAA", 0, refs + 12);
  // Skips the two original type entries, 2 x 8 = 16 bytes, and takes over the references and names
  // as they are.
  fixed.insert(fixed.end(), b.begin() + map + 30 + 16, b.end());
  // The name list also moved back by the added entry, so its offset grows by 8.
  store_be16(fixed.data() + map + 26, load_be16(fixed.data() + map + 26) + 8);
  const Bytes adds = macrsc_writer_build({macrsc_writer_res("AAAA", 3, "a3"), macrsc_writer_res("AAAA", 1, "A1")}).bytes;
  const Merged m = merge(&fixed, adds, nullptr);
  ASSERT_EQ(m.result, 2);
  // AAAA 1 is replaced where it stands in the first group, while the new AAAA 3 goes after the
  // last group of that type and not after the first.
  const std::vector<Seen> want = {{"AAAA", 1, 0, -1, "", "A1"}, {"BBBB", 1, 0, -1, "", "b1"},
                                  {"AAAA", 2, 0, -1, "", "a2"}, {"AAAA", 3, 0, -1, "", "a3"}};
  EXPECT_EQ(parse_list(m.image), want);
  MacResourceFile f;
  ASSERT_EQ(macrsc_parse(m.image.data(), m.image.size(), &f), 0);
  EXPECT_EQ(f.refs[2].type_index, 2u);  // three type entries kept
  macrsc_free(&f);
}

TEST(MacResourceMerge, IntoNoBaseAndTheEmptyCases) {
  const Bytes adds = macrsc_writer_build({macrsc_writer_res("ZZZZ", 4, "z", "zed", 0x10), macrsc_writer_res("YYYY", 5, "y")},
                                         {.attributes = 0x0040})
                         .bytes;
  uint16_t attributes = 0;
  const Merged m = merge(nullptr, adds, nullptr);
  ASSERT_EQ(m.result, 2);
  // Without a base the additions bring their own names, attributes and map attributes.
  EXPECT_EQ(parse_list(m.image, &attributes),
            (std::vector<Seen>{{"ZZZZ", 4, 0x10, 3, "zed", "z"}, {"YYYY", 5, 0, -1, "", "y"}}));
  EXPECT_EQ(attributes, 0x0040);

  Recorder none;
  // With both additions refused there is nothing to write, which is a result of 0 and not a
  // failure.
  none.refuse = {4, 5};
  const MacResourceChoice c = none.choice();
  EXPECT_EQ(merge(nullptr, adds, &c).result, 0);

  MacResourceFile empty{};
  uint8_t* image = nullptr;
  uint32_t length = 0;
  // An additions file without references, and no additions file at all, both give 0 as well.
  EXPECT_EQ(macrsc_merge(nullptr, &empty, nullptr, &image, &length), 0);
  EXPECT_EQ(macrsc_merge(nullptr, nullptr, nullptr, &image, &length), 0);
}

// Builds n unnamed resources of one type with consecutive ids and equal size. Ids are 16 bits
// wide, so first_id + n must not pass 32,768.
std::vector<MacrscWriterRes> many(const std::string& type, int32_t n, size_t size, int16_t first_id = 0) {
  std::vector<MacrscWriterRes> r;
  for (int32_t i = 0; i < n; ++i) r.push_back(macrsc_writer_res(type, static_cast<int16_t>(first_id + i), std::string(size, 'd')));
  return r;
}

TEST(MacResourceMerge, MoreThan8192ReferencesTogetherFail) {
  const Bytes base = macrsc_writer_build(many("BASE", 8000, 0)).bytes;
  const Bytes adds = macrsc_writer_build(many("ADDS", 193, 0)).bytes;
  // 8,000 + 193 = 8,193, one more than the limit. This is a failure of the whole merge; additions
  // are not dropped to get below the count.
  EXPECT_EQ(merge(&base, adds, nullptr).result, -1);
  // 8,192 are counted in, yet no written file holds that many (the name list offset caps it)
  const Bytes counted = macrsc_writer_build(many("ADDS", 192, 0)).bytes;
  Recorder rec;
  const MacResourceChoice choice = rec.choice();
  // The base alone would put the name list at 30 + 8 + 8,000 x 12 = 96,038, far past 65,535, so
  // dropping does not help and all 192 additions go.
  EXPECT_EQ(merge(&base, counted, &choice).result, 0);
  EXPECT_EQ(rec.dropped.size(), 192u);
}

TEST(MacResourceMerge, OverflowDropsTheLastAdditionsFirst) {
  struct Case {
    const char* what;
    std::vector<MacrscWriterRes> base, adds;
    int32_t result;
    // Ids in the order they are dropped, which is the reverse of the parsed order.
    std::vector<int16_t> dropped;
    // Looked at only when something was written.
    size_t refs_after;
  };
  // Every file here must itself parse: a file's records and names lie within its first 1,500,000
  // bytes and its name offsets below 8000h, so the overflow comes from base and additions together.
  std::vector<MacrscWriterRes> base_names, add_names;
  for (int16_t i = 0; i < 200; ++i) {
    (i < 100 ? base_names : add_names).push_back(macrsc_writer_res("NAME", i, "", std::string(200, 'n')));
  }
  std::vector<int16_t> names_dropped;
  // Ids 0 to 99 are the base's and 100 to 199 are additions. With room for 163 names, 63 additions
  // stay and ids 199 down to 163 go.
  for (int16_t i = 199; i >= 163; --i) names_dropped.push_back(i);
  // The replacement turns the small BASE 1 into 650,000 bytes: 100,000 + 2 x 400,000 + 650,000 =
  // 1,550,000, which is too much. Being the last addition it is dropped first, and the base's own
  // BASE 1 has to come back. Id 1 also belongs to a DATA addition, so the four references left are
  // what show which one was dropped.
  std::vector<MacrscWriterRes> grow_base = {macrsc_writer_res("BASE", 0, std::string(100000, 'b')),
                                            macrsc_writer_res("BASE", 1, "small")};
  std::vector<MacrscWriterRes> replacing = many("DATA", 2, 400000);
  replacing.push_back(macrsc_writer_res("BASE", 1, std::string(650000, 'r')));
  // In the first case 1,000,000 + 2 x 200,000 fits and a third addition would make 1,600,000, so
  // ids 4, 3 and 2 go. In the last case even one addition makes 1,600,000, so all three are
  // dropped and no file is written.
  const std::vector<Case> cases = {
      {"data past 1,500,000", many("BASE", 1, 1000000), many("DATA", 5, 200000), 2, {4, 3, 2}, 3},
      {"a replacement grows the data", grow_base, replacing, 2, {1}, 4},
      {"names past 32,768 bytes", base_names, add_names, 63, names_dropped, 163},  // 163 x 201 = 32,763
      {"nothing fits", many("BASE", 1, 1400000), many("DATA", 3, 200000), 0, {2, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    Recorder rec;
    const MacResourceChoice choice = rec.choice();
    const Bytes base = macrsc_writer_build(c.base).bytes;
    const Bytes adds = macrsc_writer_build(c.adds, {.map_first = true}).bytes;
    const Merged m = merge(c.base.empty() ? nullptr : &base, adds, &choice);
    EXPECT_EQ(m.result, c.result) << c.what;
    EXPECT_EQ(rec.dropped, c.dropped) << c.what;
    if (c.result > 0) {
      EXPECT_LE(m.image.size(), 1500000u) << c.what;
      EXPECT_EQ(parse_list(m.image).size(), c.refs_after) << c.what;
    }
  }
}

TEST(MacResourceMerge, NameListOffsetPast65535Drops) {
  // 30 + 8 x types + 12 x references must stay at most 65,535: 3,276 one-reference types do not fit.
  std::vector<MacrscWriterRes> adds;
  for (int32_t i = 0; i < 3276; ++i) {
    char t[5];
    // Four hex digits give each resource a distinct four-character type, and the fifth byte of the
    // buffer holds the terminator.
    std::snprintf(t, sizeof t, "%04X", i);
    adds.push_back(macrsc_writer_res(t, 1, ""));
  }
  Recorder rec;
  const MacResourceChoice choice = rec.choice();
  const Merged m = merge(nullptr, macrsc_writer_build(adds).bytes, &choice);
  // Each type costs 8 bytes for its entry and 12 for its reference, so 65,505 / 20 leaves room for
  // 3,275 and a single addition is dropped.
  EXPECT_EQ(m.result, 3275);  // (65,535 - 30) / 20
  EXPECT_EQ(rec.dropped, std::vector<int16_t>{1});
  // The offset written is 65,530, so it has to be read as unsigned.
  EXPECT_EQ(load_be16(m.image.data() + load_be32(m.image.data() + 4) + 26), 30 + 20 * 3275);
}

// Merges two generated files and works out the expected outcome from the parsed inputs, so no
// particular generated value matters.
TEST(MacResourceMerge, WrittenFileParsesBackWhole) {
  std::vector<MacrscWriterRes> base, adds;
  uint32_t seed = 7;
  // Steps a linear congruential generator and returns its upper 16 bits, because the low bits of
  // such a generator repeat after short periods.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const char* types[] = {"AAAA", "BBBB", "CCCC", "DDDD"};
  for (int32_t i = 0; i < 300; ++i) {
    // Three types with 64 ids give 192 possible pairs for 150 resources per file, so repeats
    // within a file and matches between the files are common.
    MacrscWriterRes r = macrsc_writer_res(types[next() % 3], static_cast<int16_t>(next() % 64), std::string(next() % 40, 'a' + i % 26));
    // The name can come out empty, which keeps the difference between an empty name and no name in
    // play.
    if (next() % 2) r.named = true, r.name = std::string(next() % 8, 'N');
    r.attributes = static_cast<uint8_t>(next());
    (i < 150 ? base : adds).push_back(r);
  }
  // DDDD is never drawn above, so the additions bring at least one type the base lacks.
  adds.push_back(macrsc_writer_res(types[3], 1, "d"));
  const Bytes b = macrsc_writer_build(base).bytes;
  const Bytes a = macrsc_writer_build(adds).bytes;
  const Merged m = merge(&b, a, nullptr);
  ASSERT_GT(m.result, 0);
  // The base's references in base order, each with the last addition's bytes where one exists;
  // the others are exactly the counted additions the base lacks.
  MacResourceFile bf, af, mf;
  ASSERT_EQ(macrsc_parse(b.data(), b.size(), &bf), 0);
  ASSERT_EQ(macrsc_parse(a.data(), a.size(), &af), 0);
  ASSERT_EQ(macrsc_parse(m.image.data(), m.image.size(), &mf), 0);
  std::vector<Seen> from_base, want_base;
  uint32_t others = 0;
  for (uint32_t k = 0; k < mf.count; ++k) {
    // The reference belongs to the merged file while the search runs in the base, so only its type
    // and id can link the two.
    if (macrsc_find_ref(&bf, &mf.refs[k], mf.refs[k].id) >= 0) {
      from_base.push_back(seen(mf.refs[k]));
    } else {
      ++others;
      const int32_t at = macrsc_find_ref(&af, &mf.refs[k], mf.refs[k].id);
      ASSERT_GE(at, 0);
      // An appended reference must equal the last addition of its type and id in full, including
      // name and attributes.
      EXPECT_EQ(seen(mf.refs[k]), seen(af.refs[at]));
    }
  }
  for (uint32_t i = 0; i < bf.count; ++i) {
    Seen w = seen(bf.refs[i]);
    const int32_t at = macrsc_find_ref(&af, &bf.refs[i], bf.refs[i].id);
    // Only the bytes are exchanged. If the base holds the same type and id twice, both references
    // stay and both get the addition's bytes.
    if (at >= 0) w.data = seen(af.refs[at]).data;
    want_base.push_back(w);
  }
  EXPECT_EQ(from_base, want_base);
  uint32_t lacking = 0, replacing = 0;
  for (uint32_t i = 0; i < af.count; ++i) {
    // The search gives the last duplicate, so an index that differs from i means this addition is
    // superseded and does not count.
    if (macrsc_find_ref(&af, &af.refs[i], af.refs[i].id) != static_cast<int32_t>(i)) continue;
    if (macrsc_find_ref(&bf, &af.refs[i], af.refs[i].id) < 0) ++lacking; else ++replacing;
  }
  EXPECT_EQ(others, lacking);
  // The result counts additions, not changed references: an addition that replaces two equal base
  // references counts once.
  EXPECT_EQ(m.result, static_cast<int32_t>(lacking + replacing));
  macrsc_free(&bf);
  macrsc_free(&af);
  macrsc_free(&mf);
}

// Files written by FontForge from a Debian font: data-fork resource files of another maker.
TEST(MacResourceThirdParty, FontForgeDfontParsesAndMergesWithItself) {
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  // The shell's command -v fails when the program is not found, and the test is then skipped
  // instead of failing.
  if (std::system("command -v fontforge >/dev/null 2>&1") != 0 || !std::filesystem::exists(font)) {
    GTEST_SKIP() << "fontforge or the DejaVu fonts are not installed";
  }
  const std::filesystem::path dir = std::filesystem::path(QOR_BINARY_DIR) / "macrsc_dfont";
  std::filesystem::create_directories(dir);
  const std::filesystem::path out = dir / "mono.dfont";
  // The single quotes keep the shell from expanding $1 and $2, so the script itself sees them as
  // its arguments: the font and the output path.
  const std::string cmd = std::string("fontforge -lang=ff -c 'Open($1); BitmapsAvail([10, 12]); Generate($2, \"dfont\")' ") +
                          font + " " + out.string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being read as a function
  // declaration.
  const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), 1000u);

  MacResourceFile f;
  ASSERT_EQ(macrsc_parse(image.data(), image.size(), &f), 0);
  std::vector<std::string> types;
  for (uint32_t i = 0; i < f.count; ++i) types.emplace_back(reinterpret_cast<const char*>(f.refs[i].type), 4);
  EXPECT_NE(std::find(types.begin(), types.end(), "FOND"), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), "NFNT"), types.end());
  // An ASSERT, because without an sfnt resource the loop below would check nothing and still pass.
  ASSERT_NE(std::find(types.begin(), types.end(), "sfnt"), types.end());
  for (uint32_t i = 0; i < f.count; ++i) {
    if (std::memcmp(f.refs[i].type, "sfnt", 4) == 0) {
      EXPECT_EQ(load_be32(f.refs[i].data), 0x00010000u);  // TrueType outlines
    }
  }
  // Each addition meets its own counterpart and replaces it with the same bytes, so the count
  // equals the number of references and the list comes back unchanged.
  const Merged m = merge(&image, image, nullptr);
  EXPECT_EQ(m.result, static_cast<int32_t>(f.count));
  std::vector<Seen> want;
  for (uint32_t i = 0; i < f.count; ++i) want.push_back(seen(f.refs[i]));
  EXPECT_EQ(parse_list(m.image), want);
  macrsc_free(&f);
}

}  // namespace
