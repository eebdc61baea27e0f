// The resource manager over files of our own: the nodes both open paths build, the fetch table
// (type and id, names, search order, missing resources, releases), the damaged files refused whole,
// memory running out while opening and fetching, and dispose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_resource_test.h"
#include "machine/runtime/rt_stream.h"

namespace {

class GameResourcesTest : public GameResourceTest {
 protected:
  // The bytes of every node reached from the two list heads, in list order (entries by their lists).
  std::string node_bytes() {
    std::string s;
    auto take = [&](uint16_t h, uint32_t n) {
      const FarPtr p = GlobalLock(h);
      s += read_bytes(p, n);
      GlobalUnlock(h);
    };
    for (uint16_t f = head16(gg::g_hResFileListHead); f != 0; f = next_of(f, rfile::kNext)) {
      const FarPtr p = GlobalLock(f);
      std::string b = read_bytes(p, rfile::kBytes);
      GlobalUnlock(f);
      b[0] = b[1] = 0;  // the DOS handle differs between the paths
      b[16] = b[17] = 0;
      s += b;
    }
    for (uint16_t t = next_of(head16(gg::g_hResTypeListHead), restype::kNext); t != 0; t = next_of(t, restype::kNext)) {
      s += read_bytes(GlobalLock(t), 6);
      GlobalUnlock(t);
      for (uint16_t e = next_of(next_of(t, restype::kEntryHead), resentry::kNext); e != 0 && next_of(e, resentry::kNext) != 0;
           e = next_of(e, resentry::kNext))
        take(e, resentry::kData);
    }
    return s;
  }
  // The runtime's heap keeps the segment of a stream's buffer: one stream opened and closed first,
  // so counts of blocks show only the manager's.
  void prime_streams() {
    put_file(4, {0});
    const FarPtr mode = put_text(kTextArea + 0x600, "rb");
    const FarPtr stream = rt_call(rt16::fopen, VM_FN(fopen), Dword{file_name(4)}, Dword{mode});
    ASSERT_NE(stream, 0u);
    rt_call(rt16::fgetc, VM_FN(fgetc), Dword{stream});
    rt_call(rt16::fclose, VM_FN(fclose), Dword{stream});
  }
  void reset_resources() {
    call_(DisposeResourceMgr, VM_FN(DisposeResourceMgr));
    gg_write16(gg::g_hResFileListHead, 0, 0);
    gg_write16(gg::g_hResTypeListHead, 0, 0);
    gg_write16(gg::g_numResTypes, 0, 0);
    gg_write8(gg::g_numResFiles, 0, 0);
  }
  static uint16_t head16(const GameGlobal& g) { return static_cast<uint16_t>(gg_read16(g)); }
  // The first entry of the type list's first registered type.
  static uint16_t first_entry() {
    const uint16_t type = next_of(next_of(head16(gg::g_hResTypeListHead), restype::kNext), restype::kNext);
    return next_of(next_of(type, restype::kEntryHead), resentry::kNext);
  }
  static FarPtr entry(uint16_t h) {
    const FarPtr p = GlobalLock(h);
    GlobalUnlock(h);
    return p;
  }
  // Global blocks locked at least once.
  static uint32_t locked_blocks() {
    uint32_t n = 0;
    for (uint32_t sel = 8; sel < 0x10000; sel += 8) {
      const DescriptorEntry* d = vm_descriptor(sel);
      if (d != nullptr && d->type == kDescBlockTile && d->first_selector == sel && d->lock_count != 0) ++n;
    }
    return n;
  }
  // Live global blocks.
  static uint32_t blocks() {
    uint32_t n = 0;
    for (uint32_t sel = 8; sel < 0x10000; sel += 8) {
      const DescriptorEntry* d = vm_descriptor(sel);
      if (d != nullptr && d->type == kDescBlockTile && d->first_selector == sel) ++n;
    }
    return n;
  }
};

TEST_F(GameResourcesTest, TwoFilesMakeTheirNodesNewestFirst) {
  MacrscWriterRes named = macrsc_writer_res("QTXT", 7, "seven", std::string(40, 'n'), 0x20);
  const MacrscWriterImage a = macrsc_writer_build({named, macrsc_writer_res("STR#", 130, "list")});
  const MacrscWriterImage b = macrsc_writer_build({macrsc_writer_res("QTXT", 8, "eight", "Eight")}, {.data_offset = 40});
  open_files({a.bytes, b.bytes});
  EXPECT_EQ(gg_read8(gg::g_numResFiles), 2u);
  EXPECT_EQ(gg_read16(gg::g_numResTypes), 2u);  // QTXT once for both files
  const uint16_t e = first_entry();            // file 1's QTXT 8 stands first
  const FarPtr p = entry(e);
  EXPECT_EQ(vm_read16(vm_far_add(p, resentry::kId)), 8u);
  EXPECT_EQ(vm_read8(vm_far_add(p, resentry::kFileIndex)), 1u);
  EXPECT_EQ(vm_read32(vm_far_add(p, resentry::kOffset)), 0u);
  EXPECT_EQ(vm_read32(vm_far_add(p, resentry::kLength)), 5u);
  EXPECT_EQ(read_text(vm_far_add(p, resentry::kName)), "Eight");
  const FarPtr q = entry(next_of(e, resentry::kNext));
  EXPECT_EQ(vm_read16(vm_far_add(q, resentry::kId)), 7u);
  EXPECT_EQ(vm_read8(vm_far_add(q, resentry::kAttributes)), 0x20u);
  EXPECT_EQ(vm_read8(vm_far_add(q, resentry::kFileIndex)), 0u);
  EXPECT_EQ(read_text(vm_far_add(q, resentry::kName)), std::string(31, 'n'));  // 40 characters kept as 31
  // The RFiles: data and map offsets from the header, file 1's after file 0's.
  const uint16_t blank = next_of(head16(gg::g_hResFileListHead), rfile::kNext);
  const uint16_t f1 = next_of(next_of(blank, rfile::kNext), rfile::kNext);
  EXPECT_EQ(vm_read32(vm_far_add(entry(f1), rfile::kDataOffset)), 40u);
  EXPECT_EQ(vm_read32(vm_far_add(entry(f1), rfile::kMapOffset)), b.map);
  EXPECT_EQ(call_(GetRFileByIndex, VM_FN(GetRFileByIndex), Word{1}), f1);
  EXPECT_EQ(call_(GetRFileByIndex, VM_FN(GetRFileByIndex), Word{2}), 0u);  // g_numResFiles
}

TEST_F(GameResourcesTest, CountsOffsetsAndAMissingFirstFile) {
  MacrscWriterImage img = macrsc_writer_build({macrsc_writer_res("QTXT", 1, "x"), macrsc_writer_res("DATA", 2, "y")});
  // Offset bytes 01 02 03 give 66,051: the reference points past a gap of zeros.
  std::vector<uint8_t> big = img.bytes;
  const uint32_t ref = img.ref_entries[0];
  big[ref + 5] = 1, big[ref + 6] = 2, big[ref + 7] = 3;
  big.resize(16 + 66051 + 4 + 1, 0);
  big[16 + 66051 + 3] = 1;  // length 1
  big[16 + 66051 + 4] = 'z';
  // The first file is missing: the lists stay unmade, the next file gets index 0.
  put_file(1, big);
  EXPECT_EQ(open(0), 1u);
  EXPECT_EQ(gg_read16(gg::g_hResFileListHead), 0u);
  EXPECT_EQ(open(1), 0u);
  const FarPtr p = entry(first_entry());
  EXPECT_EQ(vm_read8(vm_far_add(p, resentry::kFileIndex)), 0u);
  EXPECT_EQ(vm_read32(vm_far_add(p, resentry::kOffset)), 66051u);
  const uint16_t h = get("QTXT", 1);
  EXPECT_EQ(block(h).substr(0, 1), "z");
  release(h);
  // A type count of FFFFh registers no type; a reference count of FFFFh an empty list.
  MacrscWriterImage none = macrsc_writer_build({macrsc_writer_res("NONE", 1, "x")});
  none.bytes[none.map + 28] = 0xFF, none.bytes[none.map + 29] = 0xFF;
  MacrscWriterImage empty = macrsc_writer_build({macrsc_writer_res("EMPT", 1, "x")});
  empty.bytes[empty.type_entries[0] + 4] = 0xFF, empty.bytes[empty.type_entries[0] + 5] = 0xFF;
  put_file(2, none.bytes);
  put_file(3, empty.bytes);
  const uint32_t types = gg_read16(gg::g_numResTypes);
  EXPECT_EQ(open(2), 0u);
  EXPECT_EQ(gg_read16(gg::g_numResTypes), types);
  EXPECT_EQ(open(3), 0u);
  EXPECT_EQ(gg_read16(gg::g_numResTypes), types + 1);
  EXPECT_EQ(get("EMPT", 1), 0u);
}

TEST_F(GameResourcesTest, BothPathsBuildEqualNodes) {
  const std::vector<MacrscWriterRes> set = {
      macrsc_writer_res("QTXT", 1, "one", "First"), macrsc_writer_res("QTXT", -5, "minus", ""),
      macrsc_writer_res("STR#", 130, std::string(300, 's')), macrsc_writer_res("DATA", 0x7FFF, "", "empty", 3)};
  put_file(0, macrsc_writer_build(set).bytes);
  put_file(1, macrsc_writer_build(set, {.map_first = true}).bytes);
  ASSERT_EQ(open(0), 0u);
  ASSERT_EQ(open(1), 0u);
  const std::string image_path = node_bytes();
  reset_resources();
  ASSERT_EQ(open_stdio(0), 0u);
  ASSERT_EQ(open_stdio(1), 0u);
  EXPECT_EQ(node_bytes(), image_path);
  const uint16_t h = get("STR#", 130);
  EXPECT_EQ(block(h).substr(0, 300), std::string(300, 's'));
  release(h);
}

TEST_F(GameResourcesTest, StreamReadersAtTheEndGiveMinusOnes) {
  put_file(0, {0x12, 0x34});
  const FarPtr mode = put_text(kTextArea + 0x600, "rb");
  const FarPtr stream = rt_call(rt16::fopen, VM_FN(fopen), Dword{file_name(0)}, Dword{mode});
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(call_(ReadBEWordFromStream, VM_FN(ReadBEWordFromStream), Dword{stream}), 0x1234u);
  EXPECT_EQ(call_(ReadBELongFromStream, VM_FN(ReadBELongFromStream), Dword{stream}), 0xFEFEFEFFu);
  EXPECT_EQ(call_(ReadBEWordFromStream, VM_FN(ReadBEWordFromStream), Dword{stream}), 0xFEFFu);
  rt_call(rt16::fclose, VM_FN(fclose), Dword{stream});
}

TEST_F(GameResourcesTest, FetchTable) {
  const MacrscWriterImage zero = macrsc_writer_build({
      macrsc_writer_res("QTXT", 1, "zero-1", "Ashes"), macrsc_writer_res("QTXT", 2, "zero-2"),
      macrsc_writer_res("QTXT", 3, "zero-3", "B"), macrsc_writer_res("QTXT", 3, "zero-3-later"),
      macrsc_writer_res("DATA", 9, std::string(70000, 'd'))});
  const std::vector<uint8_t> filler = macrsc_writer_build({macrsc_writer_res("MISC", 1, "m")}).bytes;
  const MacrscWriterImage four = macrsc_writer_build({macrsc_writer_res("QTXT", 2, "four-2")});
  open_files({zero.bytes, filler, filler, filler, four.bytes});
  struct Case {
    const char* code;
    int id;             // -1000: by name
    const char* name;
    const char* data;   // nullptr: missing
  };
  const uint32_t locked = locked_blocks();
  for (const Case& c : {
           Case{"QTXT", 1, nullptr, "zero-1"},
           Case{"QTXT", 2, nullptr, "four-2"},               // qordata4 beats qordata0
           Case{"QTXT", 3, nullptr, "zero-3-later"},         // a later reference an earlier one
           Case{"QTXT", 4, nullptr, nullptr},                // no such id
           Case{"QTxt", 1, nullptr, nullptr},                // type codes keep their case
           Case{"NONE", 1, nullptr, nullptr},
           Case{"QTXT", -1000, "ASHES", "zero-1"},           // other letter case
           Case{"QTXT", -1000, "Xshes", "zero-1"},           // differing in the first character only
           Case{"QTXT", -1000, "Q", "four-2"},               // one letter: the first entry of at most one
           Case{"QTXT", -1000, "Ashe", nullptr},
       }) {
    const std::string label = std::string(c.code) + " " + std::to_string(c.id) + (c.name ? c.name : "");
    const uint16_t h = c.id == -1000 ? get_named(c.code, c.name) : get(c.code, static_cast<int16_t>(c.id));
    EXPECT_EQ(locked_blocks(), locked) << label << ": every node unlocked again";
    if (c.data == nullptr) {
      EXPECT_EQ(h, 0u) << label;
      continue;
    }
    ASSERT_NE(h, 0u) << label;
    EXPECT_EQ(block(h).substr(0, std::string(c.data).size()), c.data) << label;
    EXPECT_EQ(GlobalSize(h) >= std::string(c.data).size(), true) << label;
    release(h);
    EXPECT_EQ(resources_held(), 0u) << label;
  }
  // A resource past 64 KiB comes whole.
  const uint16_t big = get("DATA", 9);
  EXPECT_EQ(block(big).substr(0, 70000), std::string(70000, 'd'));
  // Two fetches, two blocks; each released (the second through its entry, the first directly).
  const uint32_t before = blocks();
  const uint16_t a = get("QTXT", 1), b = get("QTXT", 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(block(a), block(b));
  EXPECT_EQ(blocks(), before + 2);
  release(b);
  release(a);
  release(big);
  release(0);
  EXPECT_EQ(blocks(), before - 1);
  EXPECT_EQ(resources_held(), 0u);
  EXPECT_EQ(call_(GetRFileByIndex, VM_FN(GetRFileByIndex), Word{gg_read8(gg::g_numResFiles)}), 0u);
}

TEST_F(GameResourcesTest, EqualResNameComparesPositionsOneTo31) {
  struct Case {
    std::string a, b;
    uint32_t equal;
  };
  for (const Case& c : {Case{"abc", "ABC", 1}, {"xbc", "abc", 1}, {"abc", "abd", 0}, {"ab", "abc", 0},
                        {"a" + std::string(31, 'q') + "tail", "b" + std::string(31, 'Q') + "other", 1}}) {
    const FarPtr a = put_text(kTextArea + 0x100, c.a), b = put_text(kTextArea + 0x200, c.b);
    EXPECT_EQ(call_(EqualResName, VM_FN(EqualResName), Dword{a}, Dword{b}) & 0xFF, c.equal) << c.a << " " << c.b;
  }
  EXPECT_EQ(call_(EqualResName, VM_FN(EqualResName), Dword{0}, Dword{put_text(kTextArea, "x")}) & 0xFF, 0u);
}

// A row per damaged field: refused on both paths, nothing registered, the file closed.
TEST_F(GameResourcesTest, DamagedFilesAreRefusedWhole) {
  const MacrscWriterImage img = macrsc_writer_build(
      {macrsc_writer_res("QTXT", 1, "one", "Name"), macrsc_writer_res("DATA", 2, "two")});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto patched = [&](uint32_t at, std::vector<uint8_t> v) {
    std::vector<uint8_t> b = img.bytes;
    for (size_t i = 0; i < v.size(); ++i) b[at + i] = v[i];
    return b;
  };
  std::vector<uint8_t> big = img.bytes;
  big.resize(kResImageBytes + 1, 0);
  std::vector<uint8_t> largest = img.bytes;
  largest.resize(kResImageBytes, 0);
  const std::vector<Case> cases = {
      {"the map past the end", patched(4, {0, 0x10, 0, 0})},
      {"a short header", {0, 0, 0, 16}},
      {"the type list past the end", patched(img.map + 28, {0x10, 0})},
      {"a reference list past the end", patched(img.type_entries[0] + 6, {0xFF, 0xF0})},
      {"a name past the end", patched(img.ref_entries[0] + 2, {0x7F, 0x00})},
      {"a name before the file", patched(img.ref_entries[0] + 2, {0x80, 0x00})},
      {"a name's length past the end", patched(img.name_entries[0], {0xFF})},
      {"a resource past the end", patched(img.ref_entries[1] + 5, {0xFF, 0xFF, 0xF0})},
      {"a length past the end", patched(img.data_records[1], {0, 0, 0x10, 0})},
      {"a length that wraps the sum", patched(img.data_records[1], {0xFF, 0xFF, 0xFF, 0xFF})},
      {"a data offset that wraps the sum", patched(0, {0xFF, 0xFF, 0xFF, 0xF0})},
      {"1,500,001 bytes", big},
      {"a type code of four zero bytes", patched(img.type_entries[1], {0, 0, 0, 0})},
  };
  prime_streams();
  for (bool stream : {false, true}) {
    for (const Case& c : cases) {
      put_file(0, c.bytes);
      const uint32_t before = blocks();
      EXPECT_EQ(stream ? open_stdio(0) : open(0), 1u) << c.what;
      EXPECT_EQ(gg_read16(gg::g_hResFileListHead), 0u) << c.what;
      EXPECT_EQ(gg_read8(gg::g_numResFiles), 0u) << c.what;
      EXPECT_EQ(blocks(), before) << c.what;
      EXPECT_EQ(files_.open_slot_count(), 0) << c.what << ": the file stays open";
    }
  }
  put_file(0, largest);  // 1,500,000 bytes are taken
  EXPECT_EQ(open(0), 0u);
}

TEST_F(GameResourcesTest, MissingMemoryEndsTheOpenAndTakesBackItsNodes) {
  // Every selector but a few taken: the opens fail at each node in turn until enough are free.
  open_resources({macrsc_writer_res("QTXT", 1, "kept")});
  put_file(1, macrsc_writer_build({macrsc_writer_res("QTXT", 2, "a"), macrsc_writer_res("NEWT", 3, "b"),
                                   macrsc_writer_res("NEWT", 4, "c")})
                  .bytes);
  prime_streams();
  std::vector<uint16_t> hoard;
  for (uint16_t h; (h = GlobalAlloc(0x42, 16)) != 0;) hoard.push_back(h);
  uint32_t freed = 0;
  for (;; ++freed) {
    ASSERT_LT(freed, 20u);
    const uint32_t before = blocks();
    const uint32_t types = gg_read16(gg::g_numResTypes);
    if (open(1) == 0) break;
    EXPECT_EQ(blocks(), before) << freed;  // the stream path, everything taken back
    EXPECT_EQ(gg_read16(gg::g_numResTypes), types) << freed;
    EXPECT_EQ(gg_read8(gg::g_numResFiles), 1u) << freed;
    EXPECT_EQ(files_.open_slot_count(), 1) << freed << ": only file 0 stays open";
    GlobalFree(hoard.back());
    hoard.pop_back();
  }
  EXPECT_GE(freed, 5u);  // RFile, type with head and tail, three entries: 7 nodes, some freed before
  for (uint16_t h : hoard) GlobalFree(h);
  const uint16_t k = get("QTXT", 1);
  EXPECT_EQ(block(k).substr(0, 4), "kept");
  release(k);
  const uint16_t n = get("NEWT", 4);
  EXPECT_EQ(block(n).substr(0, 1), "c");
  release(n);
}

TEST_F(GameResourcesTest, AFetchWithoutMemoryShowsTheMessageAndGivesZero) {
  expect_message_boxes();
  open_resources({macrsc_writer_res("QTXT", 0x1234, std::string(100, 'x'))});
  std::vector<uint16_t> hoard;
  for (uint16_t h; (h = GlobalAlloc(0x42, 16)) != 0;) hoard.push_back(h);
  EXPECT_EQ(get("QTXT", 0x1234), 0u);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].value, 0x1234u);
  EXPECT_EQ(errors_[0].text, gg_addr(gg::g_strRestoMemNoMemory));
  EXPECT_EQ(boxes_.size(), 1u);
  for (uint16_t h : hoard) GlobalFree(h);
  EXPECT_EQ(resources_held(), 0u);
}

TEST_F(GameResourcesTest, DisposeClosesTheFilesAndFreesTheNodes) {
  call_(DisposeResourceMgr, VM_FN(DisposeResourceMgr));  // nothing opened: nothing done
  const uint32_t before = blocks();
  std::vector<std::vector<uint8_t>> five;
  for (uint32_t n = 0; n < 5; ++n)
    five.push_back(macrsc_writer_build({macrsc_writer_res("QTXT", static_cast<int16_t>(n), "t"),
                                        macrsc_writer_res(n % 2 ? "ODD " : "EVEN", 1, "u")})
                       .bytes);
  open_files(five);
  EXPECT_EQ(files_.open_slot_count(), 5);
  const uint16_t held = get("QTXT", 3);
  call_(DisposeResourceMgr, VM_FN(DisposeResourceMgr));
  EXPECT_EQ(files_.open_slot_count(), 0);
  EXPECT_EQ(blocks(), before + 1);  // the block handed out stays its holder's
  EXPECT_EQ(gg_read8(gg::g_numResFiles), 5u);
  GlobalFree(held);
}

}  // namespace
