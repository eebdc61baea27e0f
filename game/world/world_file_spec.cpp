// Code segments 1140 and 1148: the FileSpec routines over the runtime's handle calls, and the
// shutdown's empty routine. Reads and writes go in pieces of at most 32 KiB (the runtime's count
// is one word) across the 64 KiB tiles of a huge pointer.
#include "game/world/world_file_spec.h"

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_io.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_adapters.h"

namespace {

// A full piece is 0x8000 bytes, so a valid byte count can never be mistaken for the failure value
// 0xFFFF.
constexpr uint32_t kPiece = 32768;
constexpr uint16_t kFailed = 0xFFFF;
constexpr uint16_t kOpenCreate = 0x0100;
constexpr uint16_t kCreatePermission = 0x0080, kCreateFileSpecPermission = 0x0180;
constexpr uint16_t kCreateFileSpecFlags = 0x8104;
constexpr int16_t kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2;

FarPtr path_of(FarPtr spec) { return vm_far_add(spec, file_spec::kPath); }
uint16_t handle_of(FarPtr spec) { return static_cast<uint16_t>(vm_read16(vm_far_add(spec, file_spec::kHandle))); }

// The loop both directions share: pieces until count is moved or a piece moves nothing.
template <typename Move>
uint32_t move_pieces(uint32_t count, FarPtr at, FarPtr total_out, Move move, uint32_t* moved_out) {
  // A count of 70000 goes as 32768, 32768 and 4464 bytes. A short piece is followed by another
  // try, and a piece of 0 ends the loop. A count of 0 still makes one call, with length 0.
  uint32_t total = 0, remaining = count;
  for (;;) {
    const auto piece = static_cast<uint16_t>(remaining < kPiece ? remaining : kPiece);
    const auto n = static_cast<uint16_t>(move(at, piece));
    // A failure leaves both totals unwritten, although earlier pieces may already have been moved.
    if (n == kFailed) return 1;
    remaining -= n;
    total += n;
    if (remaining == 0 || n == 0) break;
    at = vm_huge_add(at, n);
  }
  if (total_out != 0) vm_write32(total_out, total);
  *moved_out = total;
  return 0;
}

}  // namespace

// Sets the path and its length but not the handle, which means nothing until CreateFileSpec or
// OpenFileSpec succeeds. The name must fit kPathBytes, NUL included.
uint32_t MakeFileSpec(uint32_t ret, FarPtr name, FarPtr spec) {
  return fr_framed(VM_FN(MakeFileSpec), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(MakeFileSpec);
    rt16::rt_call_strcpy(from, path_of(spec), name);
    vm_write16(vm_far_add(spec, file_spec::kPathLength), rt16::rt_call_strlen(from, path_of(spec)));
    return rt_set_ax(0);
  });
}

uint32_t CreateFileSpec(uint32_t ret, FarPtr spec, uint16_t) {
  return fr_framed(VM_FN(CreateFileSpec), ret, [&](uint16_t) {
    const auto h = static_cast<uint16_t>(rt16::rt_call_open(VM_FROM(CreateFileSpec), path_of(spec),
                                                            kCreateFileSpecFlags, kCreateFileSpecPermission));
    // On failure the handle word keeps its former value, so callers must go by AX and not by the
    // record.
    if (h == kFailed) return rt_set_ax(1);
    vm_write16(vm_far_add(spec, file_spec::kHandle), h);
    return rt_set_ax(0);
  });
}

uint32_t OpenFileSpec(uint32_t ret, FarPtr spec, uint16_t flags, FarPtr handle_out) {
  return fr_framed(VM_FN(OpenFileSpec), ret, [&](uint16_t) {
    // The permission counts only when a file may be created: flags 0x8102 contain the create bit
    // and pass 0x0080, while 0x8001 passes 0.
    const uint16_t permission = (flags & kOpenCreate) != 0 ? kCreatePermission : 0;
    const auto h = static_cast<uint16_t>(rt16::rt_call_open(VM_FROM(OpenFileSpec), path_of(spec), flags, permission));
    if (h == kFailed) return rt_set_ax(1);
    vm_write16(vm_far_add(spec, file_spec::kHandle), h);
    vm_write16(handle_out, h);
    return rt_set_ax(0);
  });
}

// A short file still gives 0; a caller that needs every byte must compare the stored total with
// count.
uint32_t ReadFileSpec(uint32_t ret, FarPtr spec, uint32_t count, FarPtr destination, FarPtr total) {
  return fr_framed(VM_FN(ReadFileSpec), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ReadFileSpec);
    const uint16_t h = handle_of(spec);
    uint32_t moved = 0;
    return rt_set_ax(move_pieces(
        count, destination, total,
        [&](FarPtr at, uint16_t n) { return rt16::rt_call_read(from, h, at, n); }, &moved));
  });
}

uint32_t WriteFileSpec(uint32_t ret, FarPtr spec, uint32_t count, FarPtr source, FarPtr total) {
  return fr_framed(VM_FN(WriteFileSpec), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(WriteFileSpec);
    const uint16_t h = handle_of(spec);
    uint32_t moved = 0;
    if (move_pieces(
            count, source, total, [&](FarPtr at, uint16_t n) { return rt16::rt_call_write(from, h, at, n); },
            &moved) != 0)
      return rt_set_ax(1);
    // Unlike reading, a short write is a failure. If 600 of 1000 bytes go out and the next piece
    // moves none, the total is stored as 600 and AX is 1.
    return rt_set_ax(moved != count ? 1 : 0);
  });
}

uint32_t GetFileSpecEOF(uint32_t ret, FarPtr spec, FarPtr length) {
  return fr_framed(VM_FN(GetFileSpecEOF), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetFileSpecEOF);
    const auto h = static_cast<int16_t>(handle_of(spec));
    // The position is read first because seeking to the end, whose result is the length, loses it;
    // the third seek puts it back. If the seek to the end fails, the length is stored as
    // 0xFFFFFFFF and AX is 1.
    const int32_t here = rt_call_pascal(_llseek_adapter, from, h, int32_t{0}, kSeekCurrent);
    const int32_t end = rt_call_pascal(_llseek_adapter, from, h, int32_t{0}, kSeekEnd);
    rt_call_pascal(_llseek_adapter, from, h, here, kSeekSet);
    vm_write32(length, static_cast<uint32_t>(end));
    return rt_set_ax(end == -1 ? 1 : 0);
  });
}

uint32_t CloseFileSpec(uint32_t ret, FarPtr spec) {
  return fr_framed(VM_FN(CloseFileSpec), ret, [&](uint16_t) {
    // The handle word stays in the record after closing, so the record must be opened again before
    // further reads or writes.
    const auto r = static_cast<uint16_t>(rt16::rt_call_close(VM_FROM(CloseFileSpec), handle_of(spec)));
    return rt_set_ax(r != 0 ? 1 : 0);
  });
}

uint32_t DeleteFileSpecStub(uint32_t ret, FarPtr) {
  return fr_framed(VM_FN(DeleteFileSpecStub), ret, [](uint16_t) { return rt_set_ax(1); });
}

uint32_t DebugShutdownStub(uint32_t ret) {
  return fr_framed(VM_FN(DebugShutdownStub), ret, [](uint16_t) {});
}
