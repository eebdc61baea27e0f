// Code segment 1190: the resource manager. The nodes are global blocks reached by locking, as the
// 16-bit code keeps them; the map is read through the image cursor (huge pointer) or through a
// stream when memory is short.
//
// Guards the 16-bit code lacks, for files that are not the game's own: before any node is made the
// whole map is checked against the file's size (header, type list, reference lists, names and each
// resource's length and bytes, with sums that cannot wrap), and a file larger than 1,500,000 bytes,
// with anything outside it, or with a type code of four zero bytes (which would find the blank
// type node, whose entry list does not exist) is refused whole with one log line. A node that cannot be allocated
// ends the open with 1 and takes back every node that open made; a second failed 1,500,000-byte
// block takes the stream path; a fetch without memory for its block answers 0 after the game's
// message; disposing with no file ever opened does nothing.
#include "game/world/world_resources.h"

#include <cstdio>

#include "game/game_globals.h"
#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_dialogs.h"
#include "game/world/world_sound.h"
#include "host/host_api.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_float.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_stream.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

// Indexes files in the big-endian layout of a Macintosh resource fork and loads single resources
// on demand. An open checks the map, appends a file node, then walks the types and references into
// linked lists; the image and stream paths share that walk through ImageMap and StreamMap. A fetch
// finds the type, then the entry, and RestoMem reads the bytes through the file handle the open
// left in the node. Nodes refer to each other by global handles, with 0 ending a list, and each
// list carries blank nodes that the walks step over. g_numResFiles doubles as the index of the
// file being opened and rises only when an open succeeds.
constexpr uint16_t kMoveableZeroed = 0x42;
constexpr uint16_t kReadAccess = 0;
constexpr uint16_t kNoName = 0xFFFF;
// A type entry is a 4-byte code, a 2-byte count less one and a 2-byte list offset. A reference is
// id 2, name offset 2, attributes 1, data offset 3 and handle 4 bytes.
constexpr uint32_t kTypeEntryBytes = 8, kReferenceBytes = 12;
// Offsets from the map's start: attributes at 22, the type list's offset at 24, the name list's at
// 26, the type count less one at 28, and the first type entry at 30.
constexpr uint32_t kMapAttributes = 22, kMapTypeList = 24, kMapHeaderBytes = 30;

// OpenResFile's frame: the type code. OpenResFileStdio's: the type code and two stream positions.
constexpr uint16_t kCodeLocal = 4;
// Each local takes 4 bytes below bp: the code at bp - 4, the type position at bp - 8, the item
// position at bp - 12. They touch, so none can grow without moving the next.
constexpr uint16_t kTypePosLocal = 8, kItemPosLocal = 12;

// ---- global blocks through the adapters, as the 16-bit code calls them
FarPtr lock(uint32_t from, uint16_t h) { return rt_call_pascal(GlobalLock_adapter, from, h); }
void unlock(uint32_t from, uint16_t h) { rt_call_pascal(GlobalUnlock_adapter, from, h); }
// The flags mean moveable and zero-filled. The lists depend on the zeros: a fresh node has no
// successor, and a blank type node has no entry list.
uint16_t allocate(uint32_t from, uint32_t bytes) {
  return rt_call_pascal(GlobalAlloc_adapter, from, kMoveableZeroed, bytes);
}
void release(uint32_t from, uint16_t h) { rt_call_pascal(GlobalFree_adapter, from, h); }

// These four take a pointer from a lock that is still held, not a handle.
uint16_t field16(FarPtr node, uint32_t field) { return static_cast<uint16_t>(vm_read16(vm_far_add(node, field))); }
uint32_t field32(FarPtr node, uint32_t field) { return vm_read32(vm_far_add(node, field)); }
void set16(FarPtr node, uint32_t field, uint32_t v) { vm_write16(vm_far_add(node, field), v); }
void set32(FarPtr node, uint32_t field, uint32_t v) { vm_write32(vm_far_add(node, field), v); }

// A field of the node behind a handle, the node locked only while it is read or written.
uint16_t peek16(uint32_t from, uint16_t h, uint32_t field) {
  const uint16_t v = field16(lock(from, h), field);
  unlock(from, h);
  return v;
}
void poke16(uint32_t from, uint16_t h, uint32_t field, uint16_t v) {
  set16(lock(from, h), field, v);
  unlock(from, h);
}

void trace(uint32_t from, const GameGlobal& text) {
  rt_call_caller_pops(DebugTraceFunction, from, gg_addr(text));
}

// While a file is being opened this is the index its entries get, since the count is raised only
// at the end.
uint8_t res_files() { return static_cast<uint8_t>(gg_read8(gg::g_numResFiles)); }

// pow as the game calls it (y pushed first, then x; the caller drops both) and __ftol.
double call_pow(uint32_t from, double x, double y) {
  vm_sp_sub(8);
  vm_store_f64(vm_stack_ptr(vm_regs.sp), y);
  vm_sp_sub(8);
  vm_store_f64(vm_stack_ptr(vm_regs.sp), x);
  const double r = rt16::pow(from, x, y);
  vm_sp_add(16);
  return r;
}

// ---- the guard: every place the map walk reads lies inside the file
// byte(at) gives the file's byte at an offset below size.
template <class Byte>
bool map_inside(uint64_t size, Byte byte) {
  auto be = [&](uint64_t at, uint32_t n) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v = v << 8 | byte(at + i);
    return v;
  };
  // Comparing n with size - at, once at <= size is known, cannot wrap. With size 100 and at 10, a
  // length of 0xFFFFFFFF is simply larger than 90 and fails.
  auto inside = [&](uint64_t at, uint64_t n) { return at <= size && n <= size - at; };
  // The first 8 bytes hold the data and map offsets read next.
  if (size > kResImageBytes || !inside(0, 8)) return false;
  const uint64_t data = be(0, 4), map = be(4, 4);
  if (!inside(map, kMapHeaderBytes)) return false;
  // Both offsets are relative to the map. The 64-bit sums keep large values from wrapping back
  // into the file.
  const uint64_t type_list = map + be(map + kMapTypeList, 2), name_list = map + be(map + kMapTypeList + 2, 2);
  // The file stores the count less one, so 0 means one type and 0xFFFF wraps to none. index_types
  // wraps the same way, and the two must agree.
  const uint32_t types = (be(map + kMapTypeList + 4, 2) + 1u) & 0xFFFFu;
  // The type entries are checked at map + 30 and not at the type-list offset because index_types
  // simply reads on from the header. Only the reference lists are found through type_list.
  if (!inside(map + kMapHeaderBytes, uint64_t{kTypeEntryBytes} * types)) return false;
  for (uint32_t t = 0; t < types; ++t) {
    const uint64_t entry = map + kMapHeaderBytes + uint64_t{kTypeEntryBytes} * t;
    if (be(entry, 4) == 0) return false;  // the blank type's code: its entries would have no list
    const uint32_t refs = (be(entry + 4, 2) + 1u) & 0xFFFFu;
    const uint64_t list = type_list + be(entry + 6, 2);
    if (!inside(list, uint64_t{kReferenceBytes} * refs)) return false;
    for (uint32_t r = 0; r < refs; ++r) {
      const uint64_t ref = list + uint64_t{kReferenceBytes} * r;
      const uint16_t name = static_cast<uint16_t>(be(ref + 2, 2));
      if (name != kNoName) {
        // Name offsets are signed, as in read_reference: 0xFFF0 points 16 bytes before the name
        // list. The length byte must lie inside the file before its value is used to check the
        // characters.
        const int64_t at = static_cast<int64_t>(name_list) + static_cast<int16_t>(name);
        if (at < 0 || !inside(static_cast<uint64_t>(at), 1) ||
            !inside(static_cast<uint64_t>(at) + 1, byte(static_cast<uint64_t>(at))))
          return false;
      }
      // A resource starts with its 4-byte length. That word is checked first, since the second
      // test reads it; a length of 0 at the very end of the file passes.
      const uint64_t record = data + be(ref + 5, 3);
      if (!inside(record, 4) || !inside(record + 4, be(record, 4))) return false;
    }
  }
  return true;
}

void log_refused(FarPtr name) {
  char file[80];
  vm_read_string(name, file, sizeof file);
  host_logf("resource file %s refused: larger than 1,500,000 bytes, its map, lists, names or resources "
            "lie outside it, or a type code is four zero bytes",
            file);
}

// ---- making the lists and taking back what a failed open made
// Both list heads with their blank nodes; false (nothing kept) when a block is missing.
bool create_lists(uint32_t from) {
  // Handles in the order file head, blank file, type head, blank type. Later walks start at the
  // node behind the head, so both blanks must exist.
  uint16_t made[4] = {};
  const uint32_t bytes[4] = {rfile::kBytes, rfile::kBytes, restype::kBytes, restype::kBytes};
  for (uint32_t i = 0; i < 4; ++i) {
    made[i] = allocate(from, bytes[i]);
    if (made[i] == 0) {
      for (uint32_t j = 0; j < i; ++j) release(from, made[j]);
      return false;
    }
  }
  // The globals are written only once all four blocks exist, so a failure leaves no half-made list
  // behind.
  gg_write16(gg::g_hResFileListHead, 0, made[0]);
  poke16(from, made[0], rfile::kNext, made[1]);
  gg_write16(gg::g_hResTypeListHead, 0, made[2]);
  poke16(from, made[2], restype::kNext, made[3]);
  return true;
}

// What an open finds before it adds anything.
struct OpenStart {
  bool lists_made = false;   // this open created the lists
  uint16_t last_type = 0;    // the type list's last node
  uint16_t types = 0;        // g_numResTypes
};

// The head must not be 0. A head without a successor is its own last node.
uint16_t last_node(uint32_t from, uint16_t head, uint32_t next_field) {
  uint16_t h = head;
  for (uint16_t n; (n = peek16(from, h, next_field)) != 0;) h = n;
  return h;
}

OpenStart open_start(uint32_t from, bool lists_made) {
  OpenStart s;
  s.lists_made = lists_made;
  // AddType appends at the end, so whatever follows this node later was added by the open being
  // started.
  s.last_type = last_node(from, gg_read16(gg::g_hResTypeListHead), restype::kNext);
  s.types = static_cast<uint16_t>(gg_read16(gg::g_numResTypes));
  return s;
}

// Takes back the open's nodes: its entries (at the front of their types, carrying the file index
// of the file being opened), the types it added, its RFile, and the lists when it made them.
void undo_open(uint32_t from, const OpenStart& s, uint16_t new_file) {
  // The count has not been raised yet, so this is the index stamped on the failed open's entries.
  const uint8_t index = res_files();
  const uint16_t type_head = gg_read16(gg::g_hResTypeListHead);
  for (uint16_t t = peek16(from, type_head, restype::kNext); t != 0; t = peek16(from, t, restype::kNext)) {
    const uint16_t head = peek16(from, t, restype::kEntryHead);
    // The blank type has no entry list.
    if (head == 0) continue;
    uint16_t count = peek16(from, t, restype::kCount);
    // NewResource inserts at the front, so the new entries form a leading run and the first
    // foreign one ends it. The count must also stop the loop: the blank tail is zero-filled, and
    // its file index 0 would pass for an entry of the first file.
    for (uint16_t first; count > 0 && (first = peek16(from, head, resentry::kNext)) != 0;) {
      const FarPtr e = lock(from, first);
      const bool ours = vm_read8(vm_far_add(e, resentry::kFileIndex)) == index;
      const uint16_t next = field16(e, resentry::kNext);
      unlock(from, first);
      if (!ours) break;
      // The entry is unlinked before it is released, so the head never points to a freed block.
      poke16(from, head, resentry::kNext, next);
      release(from, first);
      --count;
    }
    poke16(from, t, restype::kCount, count);
  }
  // The loop above has emptied these new types, which leaves each with just its blank head and
  // tail to free.
  for (uint16_t t = peek16(from, s.last_type, restype::kNext); t != 0;) {
    const uint16_t next = peek16(from, t, restype::kNext);
    const uint16_t head = peek16(from, t, restype::kEntryHead);
    if (head != 0) {
      const uint16_t tail = peek16(from, head, resentry::kNext);
      if (tail != 0) release(from, tail);
      release(from, head);
    }
    release(from, t);
    t = next;
  }
  // Cuts off the chain whose nodes were just released, and the count goes back with it.
  poke16(from, s.last_type, restype::kNext, 0);
  gg_write16(gg::g_numResTypes, 0, s.types);
  if (new_file != 0) {
    uint16_t h = gg_read16(gg::g_hResFileListHead);
    // Stops at the node before the new file. As append_rfile puts the new one last, ending the
    // list there loses nothing else.
    for (uint16_t n; (n = peek16(from, h, rfile::kNext)) != 0 && n != new_file;) h = n;
    poke16(from, h, rfile::kNext, 0);
    release(from, new_file);
  }
  // With the added nodes gone, each list is down to its head and blank node. Zeroing the globals
  // makes the next open build the lists again.
  if (s.lists_made) {
    const uint16_t file_head = gg_read16(gg::g_hResFileListHead);
    release(from, peek16(from, file_head, rfile::kNext));
    release(from, file_head);
    release(from, peek16(from, type_head, restype::kNext));
    release(from, type_head);
    gg_write16(gg::g_hResFileListHead, 0, 0);
    gg_write16(gg::g_hResTypeListHead, 0, 0);
  }
}

// Makes the lists when none exist; the open's starting point, or false when even the lists
// cannot be had.
bool begin_open(uint32_t from, OpenStart* start) {
  bool made = false;
  // One head stands for both lists, because they are made and taken back together.
  if (gg_read16(gg::g_hResFileListHead) == 0) {
    if (!create_lists(from)) return false;
    made = true;
  }
  *start = open_start(from, made);
  return true;
}

// ---- the two walks over one file's map
// Each path's readers: the map's words, the reference's 24-bit offset, a name and a length read
// where they lie with the position put back, and the type list's position kept over its references.
// The image path: the cursor is g_resReadCursor over the locked image.
struct ImageMap {
  uint32_t from;
  // The start of the locked image. The block must stay locked as long as the map is used.
  FarPtr image;
  uint32_t map_offset, data_offset;
  // Unknown until index_types has read it from the header; name_offset depends on it.
  uint16_t name_list = 0;
  FarPtr kept_type = 0;

  // The address of the cursor global, which the ReadBE functions need in order to advance it. at()
  // gives the position it holds.
  FarPtr cursor() const { return gg_addr(gg::g_resReadCursor); }
  FarPtr at() const { return gg_read32(gg::g_resReadCursor); }
  void seek(uint32_t offset) { gg_write32(gg::g_resReadCursor, 0, vm_huge_add(image, offset)); }
  uint16_t word() { return static_cast<uint16_t>(rt_call_caller_pops(ReadBEWordFromImage, from, cursor())); }
  uint16_t short_word() { return static_cast<uint16_t>(rt_call_caller_pops(ReadBEShortFromImage, from, cursor())); }
  uint32_t long_word() { return rt_call_caller_pops(ReadBELongFromImage, from, cursor()); }
  uint8_t byte() {
    const FarPtr p = at();
    gg_write32(gg::g_resReadCursor, 0, vm_huge_add(p, 1));
    return static_cast<uint8_t>(vm_read8(p));
  }
  void keep_type() { kept_type = at(); }
  void back_type() { gg_write32(gg::g_resReadCursor, 0, kept_type); }
  // Three bytes, highest first: 01 02 03 gives 1 * 65536 + 2 * 256 + 3 = 66051.
  uint32_t offset24() {
    uint32_t offset = 0;
    for (int k = 2; k >= 0; --k) offset += byte() * gg_read32(gg::g_powersOf256, static_cast<uint32_t>(k));
    return offset;
  }
  template <class Read>
  auto at_offset(uint32_t offset, Read read) {
    // Puts the cursor back afterwards, so reading a name or a length does not disturb the walk
    // along the references.
    const FarPtr back = at();
    seek(offset);
    const auto v = read();
    gg_write32(gg::g_resReadCursor, 0, back);
    return v;
  }
  uint32_t name_offset(int16_t offset) const {
    // The offset is sign-extended before the unsigned sum, so -16 wraps round to a position 16
    // bytes before the name list.
    return map_offset + name_list + static_cast<uint32_t>(static_cast<int32_t>(offset));
  }
};

// The stream path: the map read with fgetc, positions kept in the frame.
struct StreamMap {
  uint32_t from;
  FarPtr stream;
  uint32_t map_offset, data_offset;
  // Two separate slots because their use overlaps: type_pos is held across a whole reference list
  // while item_pos is saved and restored within each reference.
  FarPtr type_pos, item_pos;
  uint16_t name_list = 0;

  uint16_t word() { return static_cast<uint16_t>(rt_call_caller_pops(ReadBEWordFromStream, from, stream)); }
  uint16_t short_word() { return static_cast<uint16_t>(rt_call_caller_pops(ReadBEShortFromStream, from, stream)); }
  uint32_t long_word() { return rt_call_caller_pops(ReadBELongFromStream, from, stream); }
  // Keeps the -1 that fgetc gives at the end of the file; byte() would turn it into 255.
  int16_t get() { return static_cast<int16_t>(rt_call_caller_pops(rt16::fgetc, from, stream)); }
  uint8_t byte() { return static_cast<uint8_t>(get()); }
  void seek(uint32_t offset) { rt_call_caller_pops(rt16::fseek, from, stream, offset, uint16_t{0}); }
  void keep(FarPtr pos) { rt_call_caller_pops(rt16::fgetpos, from, stream, pos); }
  void back(FarPtr pos) { rt_call_caller_pops(rt16::fsetpos, from, stream, pos); }
  void keep_type() { keep(type_pos); }
  void back_type() { back(type_pos); }
  // Gives the same value as the image version, but through pow and __ftol: 01 02 03 again makes
  // 66051.
  uint32_t offset24() {
    const double base = vm_load_f32(gg_addr(gg::g_flt256));
    uint32_t offset = 0;
    for (int k = 2; k >= 0; --k) {
      const double c = get();
      offset = rt16::__ftol(from, call_pow(from, base, k) * c + offset);
    }
    return offset;
  }
  template <class Read>
  auto at_offset(uint32_t offset, Read read) {
    // There is one saved position, so calls of at_offset must not be nested on this path.
    keep(item_pos);
    seek(offset);
    const auto v = read();
    back(item_pos);
    return v;
  }
  uint32_t name_offset(int16_t offset) const {
    return map_offset + static_cast<uint32_t>(static_cast<int32_t>(offset)) + name_list;
  }
};

// Fills a new entry's fields from the reference at the map's position: id, name offset,
// attributes, the 24-bit offset, the dropped handle field, then the name and the data length
// where they lie.
template <class Map>
void read_reference(Map& map, FarPtr e) {
  // Ties the entry to its file: RestoMem looks the file up by this index, and undo_open recognises
  // its own entries by it.
  vm_write8(vm_far_add(e, resentry::kFileIndex), res_files());
  set16(e, resentry::kId, map.word());
  // Held unsigned so that it can be compared with 0xFFFF; the sign is restored when the offset is
  // used.
  const uint16_t name_offset = map.short_word();
  vm_write8(vm_far_add(e, resentry::kAttributes), map.byte());
  set32(e, resentry::kOffset, 0);
  set16(e, resentry::kData, 0);
  vm_write8(vm_far_add(e, resentry::kLoaded), 0);
  set32(e, resentry::kOffset, map.offset24());
  // The value is dropped, but the read is needed: it completes the 12 bytes and leaves the
  // position on the next reference.
  map.long_word();  // the reference's handle field
  if (name_offset == kNoName) {
    vm_write8(vm_far_add(e, resentry::kName), 0);
  } else {
    map.at_offset(map.name_offset(static_cast<int16_t>(name_offset)), [&] {
      // The stored name is a length byte followed by characters. Longer names are cut to
      // kNameChars, and since at_offset restores the position the unread rest does no harm.
      const uint8_t length = map.byte();
      const uint32_t n = length < resentry::kNameChars ? length : resentry::kNameChars;
      for (uint32_t i = 0; i < n; ++i) vm_write8(vm_far_add(e, resentry::kName + i), map.byte());
      // The terminator can land at kName + kNameChars, so the field has to be one byte longer than
      // kNameChars.
      vm_write8(vm_far_add(e, resentry::kName + n), 0);
      // A dummy, since at_offset stores the reader's result and cannot take a void one.
      return 0;
    });
  }
  const uint32_t offset = field32(e, resentry::kOffset);
  // The length word sits at the resource's offset in the data area, and the bytes follow it.
  // RestoMem skips the same 4 bytes.
  set32(e, resentry::kLength, map.at_offset(map.data_offset + offset, [&] { return map.long_word(); }));
}

// The map walk both paths share, from the type-list offset on: every type added (code in the
// frame's 4-byte buffer), every reference made an entry. False when a node could not be had (the
// type then unlocked again).
template <class Map>
bool index_types(Map& map, uint32_t from, FarPtr code) {
  // Expects the position at map + 24, just where AddRFileFromImage and AddRFileFromStream leave it
  // after the attributes.
  const uint16_t type_list = map.word();
  map.name_list = map.word();
  const uint16_t types = static_cast<uint16_t>(map.word() + 1u);
  for (uint16_t t = 0; t < types; ++t) {
    for (uint32_t i = 0; i < 4; ++i) vm_write8(vm_far_add(code, i), map.byte());
    // A code already known from an earlier file yields the existing node, so one type can hold
    // entries of several files.
    const uint16_t type = static_cast<uint16_t>(rt_call_caller_pops(AddType, from, code));
    if (type == 0) return false;
    // Stays locked over the whole reference loop because NewResource takes the node's pointer, not
    // its handle.
    const FarPtr type_node = lock(from, type);
    const uint16_t refs = static_cast<uint16_t>(map.word() + 1u);
    const uint16_t ref_list = map.word();
    // Remembers where the next type entry begins before jumping to this type's references;
    // back_type returns there.
    map.keep_type();
    map.seek(map.map_offset + type_list + ref_list);
    for (uint16_t r = 0; r < refs; ++r) {
      const uint16_t entry = static_cast<uint16_t>(rt_call_caller_pops(NewResource, from, type_node));
      if (entry == 0) {
        unlock(from, type);
        return false;
      }
      read_reference(map, lock(from, entry));
      unlock(from, entry);
    }
    map.back_type();
    unlock(from, type);
  }
  return true;
}

}  // namespace

// ---- opening ------------------------------------------------------------------------------

uint32_t OpenResFile(uint32_t ret, FarPtr name) {
  // Reads the whole file into one block, checks it, then indexes it. The result is 0 on success
  // and 1 on failure. On success the image is freed but the file stays open, since later fetches
  // read through its handle.
  return fr_framed(VM_FN(OpenResFile), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(OpenResFile);
    trace(from, gg::g_strTraceOpenResFile);
    const int16_t file = rt_call_pascal(_lopen_adapter, from, name, static_cast<int16_t>(kReadAccess));
    if (file == -1) return rt_set_ax(1);
    // Seeking to the end gives the size; the second seek is needed so that the read below starts
    // at the first byte.
    const int32_t size = rt_call_pascal(_llseek_adapter, from, file, int32_t{0}, int16_t{2});
    rt_call_pascal(_llseek_adapter, from, file, int32_t{0}, int16_t{0});
    auto refuse = [&] {
      rt_call_pascal(_lclose_adapter, from, file);
      log_refused(name);
      return rt_set_ax(1);
    };
    // Checked before the read because the block has a fixed size, whatever the file's length.
    if (size < 0 || static_cast<uint32_t>(size) > kResImageBytes) return refuse();
    uint16_t image = allocate(from, kResImageBytes);
    // Tries once more, but only if compacting reports a large enough free block.
    if (image == 0 && rt_call_pascal(GlobalCompact_adapter, from, kResImageBytes) >= kResImageBytes)
      image = allocate(from, kResImageBytes);
    if (image == 0) {
      // OpenResFileStdio opens the file again by name, so this handle is closed first.
      rt_call_pascal(_lclose_adapter, from, file);
      return rt_set_ax(rt_call_caller_pops(OpenResFileStdio, from, name));
    }
    const FarPtr base = lock(from, image);
    // AddRFileFromImage reads the header at the cursor and then jumps relative to g_resFileImage,
    // so both must be set before it runs.
    gg_write32(gg::g_resFileImage, 0, base);
    gg_write32(gg::g_resReadCursor, 0, base);
    // Asks for the block's full size; a shorter file just ends the read early.
    rt_call_pascal(_hread_adapter, from, file, base, static_cast<int32_t>(kResImageBytes));
    auto free_image = [&] {
      unlock(from, image);
      release(from, image);
    };
    // Checks against the file's real size, not the block's, so the zeros behind the file do not
    // count as content.
    if (!map_inside(static_cast<uint32_t>(size),
                    [&](uint64_t at) { return static_cast<uint8_t>(vm_read8(vm_huge_add(base, static_cast<uint32_t>(at)))); })) {
      free_image();
      return refuse();
    }
    OpenStart start;
    // Comes after the checks, so a refused file creates no lists.
    if (!begin_open(from, &start)) {
      free_image();
      rt_call_pascal(_lclose_adapter, from, file);
      return rt_set_ax(1);
    }
    const uint16_t rf = static_cast<uint16_t>(rt_call_caller_pops(AddRFileFromImage, from, static_cast<uint16_t>(file)));
    // Takes 0 when no file node was made. Otherwise the node must already be unlocked, because
    // undo_open releases it.
    auto fail = [&](uint16_t new_file) {
      undo_open(from, start, new_file);
      free_image();
      rt_call_pascal(_lclose_adapter, from, file);
      return rt_set_ax(1);
    };
    if (rf == 0) return fail(0);
    const FarPtr node = lock(from, rf);
    set16(node, rfile::kHandle, static_cast<uint16_t>(file));
    ImageMap map{from, base, field32(node, rfile::kMapOffset), field32(node, rfile::kDataOffset)};
    if (!index_types(map, from, vm_stack_ptr(static_cast<uint16_t>(bp - kCodeLocal)))) {
      unlock(from, rf);
      return fail(rf);
    }
    // Only now does the file count: GetRFileByIndex refuses the index until this point, and
    // undo_open depends on the old value.
    gg_write8(gg::g_numResFiles, 0, static_cast<uint8_t>(res_files() + 1u));
    set32(node, rfile::kReserved, 0);
    unlock(from, rf);
    free_image();
    return rt_set_ax(0);
  });
}

namespace {

// The guard over a stream: its size from the end, then the map's bytes one seek per jump.
bool stream_inside(StreamMap& s) {
  s.seek(0);
  rt_call_caller_pops(rt16::fseek, s.from, s.stream, uint32_t{0}, uint16_t{2});
  const int32_t size = static_cast<int32_t>(rt_call_caller_pops(rt16::ftell, s.from, s.stream));
  // A position no offset can equal, so the first byte read always seeks.
  uint64_t position = ~uint64_t{0};
  const bool ok = size >= 0 && map_inside(static_cast<uint64_t>(size), [&](uint64_t at) {
                    // Consecutive bytes need no seek, as fgetc has already moved on by one.
                    if (at != position) s.seek(static_cast<uint32_t>(at));
                    position = at + 1;
                    return s.byte();
                  });
  // AddRFileFromStream reads the header from the start of the file.
  s.seek(0);
  return ok;
}

}  // namespace

// The way in when no block for the image can be had. It does the same check and walk through a
// stream, then closes that and opens the file by handle, because RestoMem reads with _llseek and
// _hread.
uint32_t OpenResFileStdio(uint32_t ret, FarPtr name) {
  return fr_framed(VM_FN(OpenResFileStdio), ret, [&](uint16_t bp) -> uint32_t {
    const uint32_t from = VM_FROM(OpenResFileStdio);
    trace(from, gg::g_strTraceOpenResFileStdio);
    const FarPtr stream = rt_call_caller_pops(rt16::fopen, from, name, gg_addr(gg::g_strResFileMode));
    if (stream == 0) return rt_set_ax(1);
    // The guard only seeks and reads bytes, so the offsets and position slots can be 0 here.
    StreamMap map{from, stream, 0, 0, 0, 0};
    auto close = [&] { rt_call_caller_pops(rt16::fclose, from, stream); };
    if (!stream_inside(map)) {
      close();
      log_refused(name);
      return rt_set_ax(1);
    }
    OpenStart start;
    if (!begin_open(from, &start)) {
      close();
      return rt_set_ax(1);
    }
    const uint16_t rf = static_cast<uint16_t>(rt_call_caller_pops(AddRFileFromStream, from, stream));
    auto fail = [&](uint16_t new_file) {
      undo_open(from, start, new_file);
      close();
      return rt_set_ax(1);
    };
    if (rf == 0) return fail(0);
    const FarPtr node = lock(from, rf);
    // A second map, because the offsets are known only once the file node has been filled.
    StreamMap walk{from, stream, field32(node, rfile::kMapOffset), field32(node, rfile::kDataOffset),
                   vm_stack_ptr(static_cast<uint16_t>(bp - kTypePosLocal)),
                   vm_stack_ptr(static_cast<uint16_t>(bp - kItemPosLocal))};
    if (!index_types(walk, from, vm_stack_ptr(static_cast<uint16_t>(bp - kCodeLocal)))) {
      unlock(from, rf);
      return fail(rf);
    }
    gg_write8(gg::g_numResFiles, 0, static_cast<uint8_t>(res_files() + 1u));
    close();
    // AddRFileFromStream does not set the handle, so the node gets it here, after the stream is
    // closed.
    set16(node, rfile::kHandle, static_cast<uint16_t>(rt_call_pascal(_lopen_adapter, from, name,
                                                                     static_cast<int16_t>(kReadAccess))));
    set32(node, rfile::kReserved, 0);
    unlock(from, rf);
    return rt_set_ax(0);
  });
}

namespace {

// Appends a new RFile behind the last node of the file list; its handle, or 0 without memory.
uint16_t append_rfile(uint32_t from) {
  const uint16_t head = gg_read16(gg::g_hResFileListHead);
  // Starts at the blank node behind the head, so there is always a node to append to.
  uint16_t h = peek16(from, head, rfile::kNext);
  FarPtr node = lock(from, h);
  for (uint16_t next; (next = field16(node, rfile::kNext)) != 0;) {
    unlock(from, h);
    h = next;
    node = lock(from, h);
  }
  const uint16_t made = allocate(from, rfile::kBytes);
  // Without memory this writes 0 over a 0, and the list stays properly ended.
  set16(node, rfile::kNext, made);
  unlock(from, h);
  return made;
}

}  // namespace

// Needs the cursor at the start of the image: the data offset lies in bytes 0 to 3, the map offset
// in 4 to 7. The new node is already linked when it is filled.
uint32_t AddRFileFromImage(uint32_t ret, uint16_t file) {
  return fr_framed(VM_FN(AddRFileFromImage), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(AddRFileFromImage);
    trace(from, gg::g_strTraceAddRFileFromImage);
    const uint16_t made = append_rfile(from);
    if (made == 0) return rt_set_ax(0);
    const FarPtr node = lock(from, made);
    const FarPtr cursor = gg_addr(gg::g_resReadCursor);
    set16(node, rfile::kNext, 0);
    set32(node, rfile::kDataOffset, rt_call_caller_pops(ReadBELongFromImage, from, cursor));
    set32(node, rfile::kMapOffset, rt_call_caller_pops(ReadBELongFromImage, from, cursor));
    // Jumps to map + 22. Reading the 2-byte attributes then leaves the cursor at map + 24, where
    // index_types begins.
    gg_write32(gg::g_resReadCursor, 0,
               vm_huge_add(gg_read32(gg::g_resFileImage), field32(node, rfile::kMapOffset) + kMapAttributes));
    set16(node, rfile::kAttributes, rt_call_caller_pops(ReadBEWordFromImage, from, cursor));
    set16(node, rfile::kHandle, file);
    unlock(from, made);
    return rt_set_ax(made);
  });
}

// The stream's twin of AddRFileFromImage, leaving the stream at the same place, map + 24.
uint32_t AddRFileFromStream(uint32_t ret, FarPtr stream) {
  return fr_framed(VM_FN(AddRFileFromStream), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(AddRFileFromStream);
    trace(from, gg::g_strTraceAddRFileFromStream);
    const uint16_t made = append_rfile(from);
    if (made == 0) return rt_set_ax(0);
    const FarPtr node = lock(from, made);
    set16(node, rfile::kNext, 0);
    set32(node, rfile::kDataOffset, rt_call_caller_pops(ReadBELongFromStream, from, stream));
    set32(node, rfile::kMapOffset, rt_call_caller_pops(ReadBELongFromStream, from, stream));
    rt_call_caller_pops(rt16::fseek, from, stream, field32(node, rfile::kMapOffset) + kMapAttributes, uint16_t{0});
    set16(node, rfile::kAttributes, rt_call_caller_pops(ReadBEWordFromStream, from, stream));
    unlock(from, made);
    return rt_set_ax(made);
  });
}

// Returns the handle of the type with this code and appends a new node if there is none; 0 means
// no memory. The blank node is where the search starts.
uint32_t AddType(uint32_t ret, FarPtr code) {
  return fr_framed(VM_FN(AddType), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(AddType);
    trace(from, gg::g_strTraceAddType);
    uint16_t h = peek16(from, gg_read16(gg::g_hResTypeListHead), restype::kNext);
    FarPtr node = lock(from, h);
    bool found = false;
    for (;;) {
      // Only the low byte of the result counts as the answer.
      found = rt_call_caller_pops(ResTypeCodesEqual, from, code, node) & 0xFFu;
      const uint16_t next = field16(node, restype::kNext);
      // Leaves with node h still locked: either the match or the last node, to which a new one can
      // be linked.
      if (found || next == 0) break;
      unlock(from, h);
      h = next;
      node = lock(from, h);
    }
    if (!found) {
      const uint16_t made = allocate(from, restype::kBytes);
      const uint16_t head = made != 0 ? allocate(from, resentry::kBytes) : 0;
      const uint16_t tail = head != 0 ? allocate(from, resentry::kBytes) : 0;
      // A zero tail covers all three failures, because each allocation is tried only if the one
      // before it worked. Nothing is linked yet, so releasing the blocks undoes everything.
      if (tail == 0) {
        if (head != 0) release(from, head);
        if (made != 0) release(from, made);
        unlock(from, h);
        return rt_set_ax(0);
      }
      set16(node, restype::kNext, made);
      unlock(from, h);
      h = made;
      node = lock(from, h);
      set16(node, restype::kNext, 0);
      vm_copy_far(vm_far_add(node, restype::kCode), code, 4);
      set16(node, restype::kCount, 0);
      set16(node, restype::kEntryHead, head);
      // An empty type is a blank head followed by a blank tail. Real entries go between them and
      // the count leaves both out.
      poke16(from, head, resentry::kNext, tail);
      gg_write16(gg::g_numResTypes, 0, gg_read16(gg::g_numResTypes) + 1u);
    }
    unlock(from, h);
    return rt_set_ax(h);
  });
}

// Takes a pointer to a locked type node and links the entry straight behind the blank head.
// Entries of the file opened last therefore come first, and fetch finds them before older ones
// with the same id.
uint32_t NewResource(uint32_t ret, FarPtr type) {
  return fr_framed(VM_FN(NewResource), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(NewResource);
    trace(from, gg::g_strTraceNewResource);
    const uint16_t head = field16(type, restype::kEntryHead);
    const uint16_t first = peek16(from, head, resentry::kNext);
    const uint16_t made = allocate(from, resentry::kBytes);
    // Returns before the count or a link is changed, so a failure leaves the type as it was.
    if (made == 0) return rt_set_ax(0);
    poke16(from, made, resentry::kNext, first);
    set16(type, restype::kCount, field16(type, restype::kCount) + 1u);
    poke16(from, head, resentry::kNext, made);
    return rt_set_ax(made);
  });
}

uint32_t ResTypeCodesEqual(uint32_t ret, FarPtr a, FarPtr b) {
  return fr_framed(VM_FN(ResTypeCodesEqual), ret, [&](uint16_t) {
    for (uint32_t i = 0; i < 4; ++i)
      if (vm_read8(vm_far_add(a, i)) != vm_read8(vm_far_add(b, i))) return rt_set_ax(0);
    return rt_set_ax(1);
  });
}

namespace {

// n bytes at the huge cursor, weighted by g_powersOf256 from the first byte's down to 1.
uint32_t read_image(FarPtr cursor, uint32_t n, uint32_t mask) {
  FarPtr p = vm_read32(cursor);
  uint32_t sum = 0;
  // Weights run from the highest power down: bytes 12 34 (hex) give 0x12 * 256 + 0x34 = 4660.
  for (uint32_t i = n; i-- > 0;) {
    sum = (sum + vm_read8(p) * (gg_read32(gg::g_powersOf256, i) & mask)) & mask;
    p = vm_huge_add(p, 1);
  }
  // Stores the advanced position, so calls one after another read consecutive fields.
  vm_write32(cursor, p);
  return sum;
}

// n bytes of the stream built in floating point; the old sum enters unsigned, or signed for a
// short; each missing byte counts as -1.
uint32_t read_stream(uint32_t from, FarPtr stream, uint32_t n, uint32_t mask, bool signed_sum) {
  const double base = vm_load_f32(gg_addr(gg::g_flt256));
  uint32_t sum = 0;
  for (uint32_t k = n; k-- > 0;) {
    const double c = static_cast<int16_t>(rt_call_caller_pops(rt16::fgetc, from, stream));
    // The sign makes no difference to the stored bits. For bytes 80 00 the first pass leaves
    // 0x8000, the second adds 0 to -32768, and the mask gives 0x8000 again.
    const double old = signed_sum ? static_cast<double>(static_cast<int16_t>(sum)) : static_cast<double>(sum);
    sum = rt16::__ftol(from, call_pow(from, base, k) * c + old) & mask;
  }
  return sum;
}

}  // namespace

uint32_t ReadBEWordFromImage(uint32_t ret, FarPtr cursor) {
  return fr_framed(VM_FN(ReadBEWordFromImage), ret, [&](uint16_t) { return rt_set_ax(read_image(cursor, 2, 0xFFFFu)); });
}

// Yields the same 16 bits as the word version; whether they are signed is up to the caller's cast.
uint32_t ReadBEShortFromImage(uint32_t ret, FarPtr cursor) {
  return fr_framed(VM_FN(ReadBEShortFromImage), ret,
                   [&](uint16_t) { return rt_set_ax(read_image(cursor, 2, 0xFFFFu)); });
}

// Returns all 32 bits in DX:AX, where the 16-bit readers use AX alone.
uint32_t ReadBELongFromImage(uint32_t ret, FarPtr cursor) {
  return fr_framed(VM_FN(ReadBELongFromImage), ret,
                   [&](uint16_t) { return rt_set_dx_ax(read_image(cursor, 4, 0xFFFFFFFFu)); });
}

uint32_t ReadBEWordFromStream(uint32_t ret, FarPtr stream) {
  return fr_framed(VM_FN(ReadBEWordFromStream), ret, [&](uint16_t) {
    return rt_set_ax(read_stream(VM_FROM(ReadBEWordFromStream), stream, 2, 0xFFFFu, false));
  });
}

uint32_t ReadBEShortFromStream(uint32_t ret, FarPtr stream) {
  return fr_framed(VM_FN(ReadBEShortFromStream), ret, [&](uint16_t) {
    return rt_set_ax(read_stream(VM_FROM(ReadBEShortFromStream), stream, 2, 0xFFFFu, true));
  });
}

uint32_t ReadBELongFromStream(uint32_t ret, FarPtr stream) {
  return fr_framed(VM_FN(ReadBELongFromStream), ret, [&](uint16_t) {
    return rt_set_dx_ax(read_stream(VM_FROM(ReadBELongFromStream), stream, 4, 0xFFFFFFFFu, false));
  });
}

// ---- fetching and release -----------------------------------------------------------------

uint32_t FindResType(uint32_t ret, FarPtr code) {
  return fr_framed(VM_FN(FindResType), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(FindResType);
    const uint16_t head = gg_read16(gg::g_hResTypeListHead);
    const FarPtr head_node = lock(from, head);
    // Without lists there is no head node to lock, so a search before the first open answers 0.
    if (head_node == 0) return rt_set_ax(0);
    uint16_t h = field16(head_node, restype::kNext);
    unlock(from, head);
    FarPtr node = lock(from, h);
    bool equal = false;
    for (;;) {
      equal = rt_call_caller_pops(ResTypeCodesEqual, from, code, node) & 0xFFu;
      // Read while the node is still locked, because the pointer must not be used after the
      // unlock.
      const uint16_t next = field16(node, restype::kNext);
      if (equal || next == 0) break;
      unlock(from, h);
      h = next;
      node = lock(from, h);
    }
    unlock(from, h);
    // When nothing matched, h is just the last node visited, so 0 is returned in its place.
    return rt_set_ax(equal ? h : 0);
  });
}

namespace {

// The first entry of the type that matches, fetched; 0 when none does.
template <class Match>
uint32_t fetch(uint32_t from, FarPtr code, Match match) {
  const uint16_t type = static_cast<uint16_t>(rt_call_caller_pops(FindResType, from, code));
  if (type == 0) return 0;
  const FarPtr type_node = lock(from, type);
  if (type_node == 0) return 0;
  const uint16_t count = field16(type_node, restype::kCount);
  uint16_t h = field16(type_node, restype::kEntryHead);
  unlock(from, type);
  FarPtr e = lock(from, h);
  // Steps first and tests afterwards, so the blank head is never matched, and the count stops the
  // walk before the blank tail. With count 2 the two real entries are tested and no more.
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t next = field16(e, resentry::kNext);
    unlock(from, h);
    h = next;
    e = lock(from, h);
    if (e == 0) break;
    if (match(e)) {
      // Unlocked before the call, as RestoMem takes the handle and locks the entry itself.
      unlock(from, h);
      return rt_call_caller_pops(RestoMem, from, h);
    }
  }
  unlock(from, h);
  return 0;
}

}  // namespace

// Returns the handle of the data block in AX, or 0 if the type or the id is not found. The caller
// gives it back through ReleaseResource.
uint32_t GetResource(uint32_t ret, FarPtr code, uint16_t id) {
  return fr_framed(VM_FN(GetResource), ret, [&](uint16_t) {
    return rt_set_ax(fetch(VM_FROM(GetResource), code, [&](FarPtr e) { return field16(e, resentry::kId) == id; }));
  });
}

uint32_t GetNamedResource(uint32_t ret, FarPtr code, FarPtr name) {
  return fr_framed(VM_FN(GetNamedResource), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetNamedResource);
    return rt_set_ax(fetch(from, code, [&](FarPtr e) {
      return (rt_call_caller_pops(EqualResName, from, name, vm_far_add(e, resentry::kName)) & 0xFFu) == 1;
    }));
  });
}

uint32_t EqualResName(uint32_t ret, FarPtr a, FarPtr b) {
  return fr_framed(VM_FN(EqualResName), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(EqualResName);
    // A null pointer on either side counts as unequal, even if both are null.
    if (a == 0 || b == 0) return rt_set_ax(0);
    for (uint32_t i = 1; i <= resentry::kNameChars; ++i) {
      const uint16_t x = static_cast<uint16_t>(vm_read8(vm_far_add(a, i)));
      const uint16_t y = static_cast<uint16_t>(vm_read8(vm_far_add(b, i)));
      // Both names ending at the same place is a match. If just one ends here, the next test
      // compares 0 with a character and fails.
      if (x == 0 && y == 0) return rt_set_ax(1);
      if (rt_call_caller_pops(rt16::toupper, from, x) != rt_call_caller_pops(rt16::toupper, from, y))
        return rt_set_ax(0);
    }
    return rt_set_ax(1);
  });
}

// Loads one entry's bytes from its file into a new block and notes the handle in the entry, by
// which ReleaseResource finds it again. The block is returned unlocked.
uint32_t RestoMem(uint32_t ret, uint16_t entry) {
  return fr_framed(VM_FN(RestoMem), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(RestoMem);
    trace(from, gg::g_strTraceRestoMem);
    const FarPtr e = lock(from, entry);
    const uint16_t rf = static_cast<uint16_t>(
        rt_call_caller_pops(GetRFileByIndex, from, static_cast<uint16_t>(vm_read8(vm_far_add(e, resentry::kFileIndex)))));
    const FarPtr file = lock(from, rf);
    const uint32_t length = field32(e, resentry::kLength);
    const uint16_t data = allocate(from, length);
    // Stored before the test, so after a failed allocation the entry holds 0 and not an old
    // handle.
    set16(e, resentry::kData, data);
    if (data == 0) {
      // Nothing can be read without the block: the caller gets 0, as for a missing resource.
      rt_call_caller_pops(ShowErrorMessage, from, static_cast<uint32_t>(field16(e, resentry::kId)),
                          gg_addr(gg::g_strRestoMemNoMemory));
      unlock(from, rf);
      unlock(from, entry);
      return rt_set_ax(0);
    }
    const FarPtr block = lock(from, data);
    const int16_t handle = static_cast<int16_t>(field16(file, rfile::kHandle));
    // The 4 skips the length word: with the data area at 256 and an offset of 100, reading starts
    // at 360.
    rt_call_pascal(_llseek_adapter, from, handle,
                   static_cast<int32_t>(field32(file, rfile::kDataOffset) + field32(e, resentry::kOffset) + 4u),
                   int16_t{0});
    rt_call_pascal(_hread_adapter, from, handle, block, static_cast<int32_t>(length));
    vm_write8(vm_far_add(e, resentry::kLoaded), 1);
    unlock(from, data);
    unlock(from, rf);
    unlock(from, entry);
    return rt_set_ax(data);
  });
}

uint32_t GetRFileByIndex(uint32_t ret, uint16_t index) {
  return fr_framed(VM_FN(GetRFileByIndex), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(GetRFileByIndex);
    const uint16_t head = gg_read16(gg::g_hResFileListHead);
    const FarPtr head_node = lock(from, head);
    uint16_t h = head_node != 0 ? field16(head_node, rfile::kNext) : 0;
    unlock(from, head);
    const int32_t wanted = index & 0xFFu;
    // Only the low byte of the index counts. With two files open, index 2 gives 1 < 2 and so the
    // answer 0.
    if (static_cast<int32_t>(res_files()) - 1 < wanted) return rt_set_ax(0);
    FarPtr node = lock(from, h);
    // Runs wanted + 1 times because it starts on the blank node: index 0 takes one step, to the
    // first real file.
    for (int32_t i = 0; i <= wanted; ++i) {
      const uint16_t next = field16(node, rfile::kNext);
      unlock(from, h);
      h = next;
      node = lock(from, h);
    }
    unlock(from, h);
    return rt_set_ax(h);
  });
}

// Accepts blocks that no entry knows and simply frees them. A block belonging to an entry goes
// through ZapRes, which also makes the entry forget it.
uint32_t ReleaseResource(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(ReleaseResource), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ReleaseResource);
    // Handle 0 can match an entry that holds no data; ZapRes then frees nothing and only clears
    // fields that mark it as unloaded.
    const uint16_t entry = static_cast<uint16_t>(rt_call_caller_pops(FindResEntryByDataHandle, from, handle));
    if (entry != 0) rt_call_caller_pops(ZapRes, from, entry);
    else if (handle != 0) release(from, handle);
  });
}

uint32_t FindResEntryByDataHandle(uint32_t ret, uint16_t handle) {
  return fr_framed(VM_FN(FindResEntryByDataHandle), ret, [&](uint16_t) -> uint32_t {
    const uint32_t from = VM_FROM(FindResEntryByDataHandle);
    uint16_t t = gg_read16(gg::g_hResTypeListHead);
    if (t == 0) return rt_set_ax(0);
    FarPtr type_node = lock(from, t);
    // One pass more than there are types, since the first step from the head reaches the blank
    // type: three types take four passes.
    const uint32_t passes = gg_read16(gg::g_numResTypes) + 1u;
    for (uint32_t pass = 0; pass < passes; ++pass) {
      const uint16_t next = field16(type_node, restype::kNext);
      unlock(from, t);
      t = next;
      type_node = lock(from, t);
      if (type_node == 0) break;
      const uint16_t head = field16(type_node, restype::kEntryHead);
      // The blank type has no entries to search.
      if (head == 0) continue;
      const uint16_t count = field16(type_node, restype::kCount);
      uint16_t h = head;
      FarPtr e = lock(from, h);
      for (uint16_t i = 0; i < count; ++i) {
        const uint16_t following = field16(e, resentry::kNext);
        unlock(from, h);
        h = following;
        e = lock(from, h);
        if (e == 0) break;
        // Compares the data block's handle, but returns the handle of the entry that owns it.
        if (field16(e, resentry::kData) == handle) {
          unlock(from, h);
          unlock(from, t);
          return rt_set_ax(h);
        }
      }
      unlock(from, h);
    }
    unlock(from, t);
    return rt_set_ax(0);
  });
}

// Frees the data but keeps the entry in its list, so the same resource can be fetched again later.
uint32_t ZapRes(uint32_t ret, uint16_t entry) {
  return fr_framed(VM_FN(ZapRes), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ZapRes);
    trace(from, gg::g_strTraceZapRes);
    const FarPtr e = lock(from, entry);
    const uint16_t data = field16(e, resentry::kData);
    if (data != 0) release(from, data);
    unlock(from, entry);
    // Must follow the release: clearing first would lose the only handle the entry has to its
    // block.
    rt_call_caller_pops(ClearResEntryData, from, entry);
  });
}

// Only resets the fields. Whoever calls this must already have released the data block.
uint32_t ClearResEntryData(uint32_t ret, uint16_t entry) {
  return fr_framed(VM_FN(ClearResEntryData), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ClearResEntryData);
    const FarPtr e = lock(from, entry);
    vm_write8(vm_far_add(e, resentry::kLoaded), 0);
    set16(e, resentry::kData, 0);
    unlock(from, entry);
  });
}

// Walks both lists from their heads, so the blank nodes are released along with the real ones.
uint32_t DisposeResourceMgr(uint32_t ret) {
  return fr_framed(VM_FN(DisposeResourceMgr), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DisposeResourceMgr);
    trace(from, gg::g_strTraceDisposeResourceMgr);
    if (gg_read16(gg::g_hResFileListHead) == 0) return;  // no file was ever opened: no lists
    for (uint16_t h = gg_read16(gg::g_hResFileListHead); h != 0;) {
      const FarPtr node = lock(from, h);
      // The successor and the file handle are taken out before the node is released.
      const uint16_t next = field16(node, rfile::kNext);
      const uint16_t file = field16(node, rfile::kHandle);
      // The head and the blank node have handle 0, as their blocks were zero-filled, and so have
      // no file to close.
      if (file != 0) rt_call_pascal(_lclose_adapter, from, static_cast<int16_t>(file));
      unlock(from, h);
      release(from, h);
      h = next;
    }
    for (uint16_t t = gg_read16(gg::g_hResTypeListHead); t != 0;) {
      const FarPtr node = lock(from, t);
      const uint16_t next = field16(node, restype::kNext);
      // Follows the links until 0 and ignores the count, which leaves out the blank head and tail
      // that must go too.
      for (uint16_t e = field16(node, restype::kEntryHead); e != 0;) {
        const uint16_t following = peek16(from, e, resentry::kNext);
        release(from, e);
        e = following;
      }
      unlock(from, t);
      release(from, t);
      t = next;
    }
  });
}
