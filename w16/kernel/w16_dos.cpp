// The emulated DOS: path resolution onto C:\QOR, the 20 DOS handles over host file slots, the
// INT 21h subset the game's runtime and KERNEL file functions use, and the BIOS time of day.
// Sections: handles and helpers; path resolution; open, read and write; INT 21h; INT 1Ah.
#include "w16/kernel/w16_dos.h"

#include <cstring>

#include "host/host_api.h"
#include "host/host_files.h"
#include "machine/vm.h"
#include "present/present_routines.h"
#include "w16/w16_stubs.h"

namespace {

constexpr uint32_t kDosMaxPath = 128;
constexpr uint32_t kDosMaxDepth = 4;
constexpr uint32_t kDosChunkBytes = 4096;
constexpr uint32_t kNameBytes = 13;  // 8.3 and its NUL

struct DosState {
  DosHandle handles[kDosHandleCount];
  uint8_t root_current;  // else C:\QOR is current
  struct DiskFree {
    uint16_t available_clusters = 0x7FFF, sectors_per_cluster = 8, bytes_per_sector = 512;
  } disk_free;
};

DosState g_dos{};

uint8_t ah(const DosRegs* r) { return static_cast<uint8_t>(r->ax >> 8); }
uint8_t al(const DosRegs* r) { return static_cast<uint8_t>(r->ax); }
uint8_t dl(const DosRegs* r) { return static_cast<uint8_t>(r->dx); }

// The DOS convention: an error sets carry and puts its code in AX. succeed only clears carry, so a
// handler that returns values must store them in the registers itself.
void fail(DosRegs* r, uint16_t code) {
  r->ax = code;
  r->carry = 1;
}
void succeed(DosRegs* r) { r->carry = 0; }

DosHandle* live_handle(uint16_t handle) {
  if (handle >= kDosHandleCount || !g_dos.handles[handle].in_use) return nullptr;
  return &g_dos.handles[handle];
}

// Host bytes of n bytes at p, split where the offset wraps inside the segment: at most two
// spans, each checked whole by the machine (a bad address faults before anything moves).
struct Spans {
  uint8_t* first;
  uint32_t first_bytes;
  uint8_t* second;  // null when the span does not wrap
};
// For 0x20 bytes at offset 0xFFF0, to_end is 0x10: the first span takes 0x10 bytes and the second
// the other 0x10 from offset 0. The callers return early for n = 0.
Spans far_spans(FarPtr p, uint32_t n) {
  const uint32_t to_end = 0x10000u - vm_off(p);
  Spans s{};
  s.first_bytes = n < to_end ? n : to_end;
  s.first = mem_host(p, s.first_bytes);
  if (n > s.first_bytes) s.second = mem_host(vm_far(vm_sel(p), 0), n - s.first_bytes);
  return s;
}
void copy_to_far(FarPtr p, const uint8_t* src, uint32_t n) {
  if (n == 0) return;
  const Spans s = far_spans(p, n);
  std::memcpy(s.first, src, s.first_bytes);
  if (s.second) std::memcpy(s.second, src + s.first_bytes, n - s.first_bytes);
}
void copy_from_far(uint8_t* dst, FarPtr p, uint32_t n) {
  if (n == 0) return;
  const Spans s = far_spans(p, n);
  std::memcpy(dst, s.first, s.first_bytes);
  if (s.second) std::memcpy(dst + s.first_bytes, s.second, n - s.first_bytes);
}

// ---- path resolution ----------------------------------------------------------------------

bool is_separator(uint8_t c) { return c == '\\' || c == '/'; }

// The control-character test also catches 0, which strchr would otherwise match as the string's
// terminator. Blanks pass.
bool refused_character(uint8_t c) {
  // ':' is refused beyond the drive prefix: on the host it would reach alternate data streams.
  return c < 0x20 || std::strchr("\"*+,;<=>?[]|:", c) != nullptr;
}

// A base name (before the dot, upper case, at most 8 characters) that the host file system
// would take as a device rather than a file. Trailing blanks do not change that on the host.
bool names_device(const char* base, uint32_t n) {
  while (n > 0 && base[n - 1] == ' ') --n;
  auto is = [&](const char* device) { return std::strlen(device) == n && std::memcmp(base, device, n) == 0; };
  if (is("CON") || is("PRN") || is("AUX") || is("NUL") || is("CONIN$") || is("CONOUT$")) return true;
  // COM1 and LPT9 count as devices; COM0 and the five-character COM10 do not.
  if (n == 4 && (std::memcmp(base, "COM", 3) == 0 || std::memcmp(base, "LPT", 3) == 0)) {
    const uint8_t d = static_cast<uint8_t>(base[3]);
    // Code page 1252 superscripts one to three become devices on the host as well.
    return (d >= '1' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
  }
  return false;
}

// One component as an 8.3 name, or DOS error 2.
int32_t make_83(const uint8_t* c, uint32_t n, char out[kNameBytes]) {
  // Overlong parts are cut, not refused: longfilename.text becomes LONGFILE.TEX. Characters past
  // the cut are still checked, and a second dot fails. A dot with nothing after it is dropped. The
  // longest result, 8 + 1 + 3 characters and the NUL, fills kNameBytes exactly.
  char base[8], ext[3];
  uint32_t nb = 0, ne = 0;
  bool dot = false;
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t ch = c[i];
    if (refused_character(ch)) return kDosFileNotFound;
    if (ch == '.') {
      if (dot) return kDosFileNotFound;
      dot = true;
      continue;
    }
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    if (!dot) {
      if (nb < 8) base[nb++] = static_cast<char>(ch);
    } else if (ne < 3) {
      ext[ne++] = static_cast<char>(ch);
    }
  }
  // Tested after upper-casing and cutting, and on the base alone, so nul.txt is refused too: an
  // extension does not stop the host from seeing a device.
  if (names_device(base, nb)) return kDosFileNotFound;
  uint32_t k = 0;
  std::memcpy(out, base, nb);
  k += nb;
  if (ne > 0) {
    out[k++] = '.';
    std::memcpy(out + k, ext, ne);
    k += ne;
  }
  out[k] = '\0';
  return 0;
}

// ---- open, read and write -----------------------------------------------------------------

int32_t resolve_regs_path(const DosRegs* r, char name[kNameBytes], int32_t* kind) {
  return dos_resolve_path(vm_far(r->ds, r->dx), name, kNameBytes, kind);
}

}  // namespace

// Works on the text alone without asking the host, so success does not mean that the file exists.
// From C:\QOR, saves\..\a.dat stacks QOR and SAVES, drops SAVES, adds A.DAT and yields the file
// A.DAT. The buffer is written only for kDosPathFile, and *kind is left alone on an error.
int32_t dos_resolve_path(uint32_t path, char* buffer, uint32_t size, int32_t* kind) {
  uint8_t text[kDosMaxPath];
  uint32_t len = 0;
  while (len < kDosMaxPath) {
    const uint8_t c = static_cast<uint8_t>(vm_read8(vm_far_add(path, len)));
    if (c == 0) break;
    text[len++] = c;
  }
  uint32_t i = 0;
  // The prefix only names the drive: C:a.dat is still relative to the current directory.
  if (len >= 2 && text[1] == ':') {
    if (text[0] != 'C' && text[0] != 'c') return kDosPathNotFound;
    i = 2;
  }
  char levels[kDosMaxDepth][kNameBytes];
  uint32_t depth = 0;
  if (i < len && is_separator(text[i])) {
    ++i;
  } else if (!g_dos.root_current) {
    std::memcpy(levels[0], "QOR", 4);
    depth = 1;
  }
  const bool ends_with_separator = len > i && is_separator(text[len - 1]);
  while (i < len) {
    const uint32_t start = i;
    while (i < len && !is_separator(text[i])) ++i;
    const uint32_t n = i - start;
    if (i < len) ++i;  // the separator
    if (n == 0) return kDosPathNotFound;
    const uint8_t* c = text + start;
    if (n == 1 && c[0] == '.') continue;
    if (n == 2 && c[0] == '.' && c[1] == '.') {
      // The root has no parent, so .. is ignored there, which keeps the unsigned depth from
      // wrapping.
      if (depth > 0) --depth;
      continue;
    }
    char name[kNameBytes];
    if (const int32_t e = make_83(c, n, name)) return e;
    if (depth == kDosMaxDepth) return kDosPathNotFound;
    std::memcpy(levels[depth++], name, kNameBytes);
  }
  if (depth == 0) {
    *kind = kDosPathRoot;
    return 0;
  }
  if (std::strcmp(levels[0], "QOR") != 0) {
    return depth == 1 && !ends_with_separator ? kDosFileNotFound : kDosPathNotFound;
  }
  if (depth == 1) {
    *kind = kDosPathGameDir;
    return 0;
  }
  const uint32_t name_len = static_cast<uint32_t>(std::strlen(levels[1]));
  // Only names directly in C:\QOR resolve to files. A deeper path, a trailing separator or a
  // buffer too small for the name and its NUL gives path not found.
  if (depth == 2 && !ends_with_separator && name_len + 1 <= size) {
    std::memcpy(buffer, levels[1], name_len + 1);
    *kind = kDosPathFile;
    return 0;
  }
  return kDosPathNotFound;
}

int32_t w16_dos_file_name(uint32_t path, char* buffer, uint32_t size) {
  int32_t kind = 0;
  if (const int32_t e = dos_resolve_path(path, buffer, size, &kind)) return e;
  return kind == kDosPathFile ? 0 : kDosAccessDenied;
}

void w16_reset_dos_handles() {
  // Host slots are closed first, since the assignment after the loop forgets their numbers.
  for (DosHandle& h : g_dos.handles) {
    if (h.in_use && !h.device && h.slot >= 0) host_file_close(h.slot);
  }
  // This also makes C:\QOR current again and restores the default disk_free, so values from
  // w16_dos_set_disk_free do not survive a reset.
  g_dos = DosState{};
  for (uint32_t i = 0; i < kDosHandleCount; ++i) {
    DosHandle& h = g_dos.handles[i];
    h.slot = -1;
    // DOS starts a program with handles 0 to 4 open on devices, so the first file opened after a
    // reset gets 5.
    if (i < 5) {
      h.in_use = 1;
      h.device = 1;
      h.access = 2;
    }
  }
}

// Unlike live_handle, this also returns entries that are not in use, so a caller has to look at
// in_use.
const DosHandle* w16_dos_handle(uint32_t handle) {
  return handle < kDosHandleCount ? &g_dos.handles[handle] : nullptr;
}

int32_t w16_dos_root_current() { return g_dos.root_current; }

void w16_dos_set_disk_free(uint16_t available_clusters, uint16_t sectors_per_cluster, uint16_t bytes_per_sector) {
  g_dos.disk_free = {available_clusters, sectors_per_cluster, bytes_per_sector};
}

void dos_open_file(DosRegs* r, int32_t create) {
  char name[kNameBytes];
  int32_t kind = 0;
  if (const int32_t e = resolve_regs_path(r, name, &kind)) return fail(r, static_cast<uint16_t>(e));
  if (kind != kDosPathFile) return fail(r, kDosAccessDenied);
  // The low three bits are the access mode: 0 read, 1 write, 2 both. The sharing bits above them
  // are dropped. Creating ignores AL and opens for both.
  const uint8_t access = create ? 2 : static_cast<uint8_t>(al(r) & 7);
  if (access > 2) return fail(r, kDosInvalidAccess);
  // Takes the lowest free number, as DOS does. Searching before the host open means that a full
  // table leaves the host's files untouched, also when creating.
  uint16_t handle = 0;
  while (handle < kDosHandleCount && g_dos.handles[handle].in_use) ++handle;
  if (handle == kDosHandleCount) return fail(r, kDosTooManyOpenFiles);
  const int32_t slot = host_file_open(name, access, create ? 1 : 0, create ? 1 : 0);
  // A failed open of an existing file counts as refused, otherwise the file is missing. A failed
  // create has no missing file to report, so it is access denied.
  if (slot < 0) return fail(r, create || host_file_exists(name) ? kDosAccessDenied : kDosFileNotFound);
  g_dos.handles[handle] = DosHandle{1, 0, access, 0, slot};
  r->ax = handle;
  succeed(r);
}

void dos_read_write(DosRegs* r, int32_t write) {
  DosHandle* h = live_handle(r->bx);
  if (h == nullptr) return fail(r, kDosInvalidHandle);
  if (h->device) {
    r->ax = write ? r->cx : 0;
    return succeed(r);
  }
  if ((write && h->access == 0) || (!write && h->access == 1)) return fail(r, kDosAccessDenied);
  const uint32_t count = r->cx;
  if (write) h->written = 1;
  // In DOS a write of zero bytes sets the file's length to the current position. It has to be
  // handled here, because the loop below would do nothing for a count of 0.
  if (write && count == 0) {
    host_file_truncate(h->slot);
    r->ax = 0;
    return succeed(r);
  }
  const FarPtr buffer = vm_far(r->ds, r->dx);
  uint8_t chunk[kDosChunkBytes];
  uint32_t done = 0;
  // A count of 10,000 moves as 4096, 4096 and 1808 bytes. The host works on the local chunk, and
  // the game's memory is reached only through the checked copies.
  while (done < count) {
    const uint32_t ask = count - done < kDosChunkBytes ? count - done : kDosChunkBytes;
    // Each chunk starts at DS:(DX + done), wrapping inside the segment as the 16-bit caller's
    // buffer would.
    const FarPtr at = vm_far_add(buffer, done);
    int32_t moved;
    if (write) {
      copy_from_far(chunk, at, ask);
      moved = host_file_write(h->slot, chunk, ask);
    } else {
      moved = host_file_read(h->slot, chunk, ask);
      if (moved > static_cast<int32_t>(ask)) moved = static_cast<int32_t>(ask);
      if (moved > 0) copy_to_far(at, chunk, static_cast<uint32_t>(moved));
    }
    // An error after some bytes have moved is reported as a short count, so the game learns how
    // much was transferred. Only a failure with nothing moved sets carry.
    if (moved < 0) {
      if (done == 0) return fail(r, kDosAccessDenied);
      break;
    }
    done += static_cast<uint32_t>(moved);
    // A short chunk ends the transfer, as at end of file. This also stops the loop when 0 bytes
    // move.
    if (static_cast<uint32_t>(moved) < ask) break;
  }
  r->ax = static_cast<uint16_t>(done);
  succeed(r);
}

namespace {

void change_directory(DosRegs* r) {
  char name[kNameBytes];
  int32_t kind = 0;
  const int32_t e = resolve_regs_path(r, name, &kind);
  if (e != 0 || kind == kDosPathFile) return fail(r, kDosPathNotFound);
  g_dos.root_current = kind == kDosPathRoot ? 1 : 0;
  succeed(r);
}

// Device handles can be closed too. That only frees the number, which dos_open_file may then give
// to a file.
void close_handle(DosRegs* r) {
  DosHandle* h = live_handle(r->bx);
  if (h == nullptr) return fail(r, kDosInvalidHandle);
  // The handle is free either way; a host that could not finish the file says so.
  const bool closed = h->device || h->slot < 0 || host_file_close(h->slot) == 0;
  *h = DosHandle{0, 0, 0, 0, -1};
  if (!closed) return fail(r, kDosAccessDenied);
  succeed(r);
}

void delete_file(DosRegs* r) {
  char name[kNameBytes];
  int32_t kind = 0;
  if (const int32_t e = resolve_regs_path(r, name, &kind)) return fail(r, static_cast<uint16_t>(e));
  if (kind != kDosPathFile) return fail(r, kDosAccessDenied);
  if (host_file_delete(name) != 0) return fail(r, host_file_exists(name) ? kDosAccessDenied : kDosFileNotFound);
  succeed(r);
}

// The old name at DS:DX takes the new one at ES:DI. Unlike DOS, a file of the new name is replaced,
// in one step, which is what makes a save atomic.
void rename_file(DosRegs* r) {
  char from[kNameBytes], to[kNameBytes];
  int32_t from_kind = 0, to_kind = 0;
  if (const int32_t e = resolve_regs_path(r, from, &from_kind)) return fail(r, static_cast<uint16_t>(e));
  if (const int32_t e = dos_resolve_path(vm_far(r->es, r->di), to, kNameBytes, &to_kind))
    return fail(r, static_cast<uint16_t>(e));
  if (from_kind != kDosPathFile || to_kind != kDosPathFile) return fail(r, kDosAccessDenied);
  // Checked ahead of the replace, whose failure would otherwise report a missing old name as
  // access denied.
  if (!host_file_exists(from)) return fail(r, kDosFileNotFound);
  if (host_file_replace(from, to) != 0) return fail(r, kDosAccessDenied);
  succeed(r);
}

void seek(DosRegs* r) {
  DosHandle* h = live_handle(r->bx);
  if (h == nullptr) return fail(r, kDosInvalidHandle);
  if (al(r) > 2) return fail(r, kDosInvalidFunction);
  int32_t position = 0;
  if (!h->device) {
    // CX:DX is a signed distance: 0xFFFF:0xFFF0 is -16, which with AL = 2 means 16 bytes before
    // the end. Widening CX before the shift avoids overflowing int.
    const int32_t distance = static_cast<int32_t>(static_cast<uint32_t>(r->cx) << 16 | r->dx);
    position = host_file_seek(h->slot, distance, al(r));
    if (position < 0) return fail(r, kDosInvalidFunction);
  }
  r->dx = static_cast<uint16_t>(static_cast<uint32_t>(position) >> 16);
  r->ax = static_cast<uint16_t>(position);
  succeed(r);
}

void attributes(DosRegs* r) {
  char name[kNameBytes];
  int32_t kind = 0;
  if (const int32_t e = resolve_regs_path(r, name, &kind)) return fail(r, static_cast<uint16_t>(e));
  if (kind == kDosPathFile && !host_file_exists(name)) return fail(r, kDosFileNotFound);
  // 0x20 is the archive attribute and 0x10 the directory one. Any other AL, such as a request to
  // set attributes, succeeds without changing anything.
  if (al(r) == 0) r->cx = kind == kDosPathFile ? 0x20 : 0x10;
  succeed(r);
}

void device_control(DosRegs* r) {
  if (al(r) > 1) return fail(r, kDosInvalidFunction);
  const DosHandle* h = live_handle(r->bx);
  if (h == nullptr) return fail(r, kDosInvalidHandle);
  if (al(r) == 0) {
    uint16_t info;
    if (h->device) {
      info = r->bx <= 2 ? 0x80D3 : 0x80C0;
    } else {
      info = h->written ? 0x0002 : 0x0042;  // 0x40: not written since opened
    }
    r->dx = info;
    r->ax = info;
  }
  succeed(r);
}

void current_directory(DosRegs* r) {
  if (dl(r) != 0 && dl(r) != 3) return fail(r, kDosInvalidDrive);
  const FarPtr out = vm_far(r->ds, r->si);
  if (g_dos.root_current) {
    vm_write8(out, 0);
  } else {
    // The DOS form has neither drive nor leading separator. The four bytes include the NUL.
    vm_write_bytes(out, "QOR", 4);
  }
  r->ax = 0x0100;
  succeed(r);
}

}  // namespace

void dos_int21(DosRegs* r) {
  switch (ah(r)) {
    case 0x0E:  // select disk: C: is and stays current
      r->ax = static_cast<uint16_t>((r->ax & 0xFF00u) | 5u);
      return succeed(r);
    case 0x19:
      // Drives count from 0 for A: here, so C: is 2, while DL in functions 0x36 and 0x47 counts
      // from 1 and uses 0 for the current drive.
      r->ax = static_cast<uint16_t>((r->ax & 0xFF00u) | 2u);
      return succeed(r);
    case 0x2A: {
      // Date and time are the host's local ones, not the virtual clock, so w16_advance_clock does
      // not move them.
      HostLocalTime t{};
      host_local_time(&t);
      r->cx = t.year;
      r->dx = static_cast<uint16_t>(t.month << 8 | t.day);
      r->ax = static_cast<uint16_t>((r->ax & 0xFF00u) | t.weekday);
      return succeed(r);
    }
    case 0x2C: {
      // As in GetTickCount, a loop that only polls the time still gets the screen flush and the
      // frame tick.
      w16_flush_screen(0);
      present_routines.frame_tick();
      HostLocalTime t{};
      host_local_time(&t);
      r->cx = static_cast<uint16_t>(t.hour << 8 | t.minute);
      r->dx = static_cast<uint16_t>(t.second << 8 | t.hundredths);
      return succeed(r);
    }
    case 0x30:
      r->ax = 0x0005;
      r->bx = 0xFF00;
      r->cx = 0;
      return succeed(r);
    case 0x36:
      if (dl(r) == 0 || dl(r) == 3) {
        // Free space is the product of these three values: 32,767 x 8 x 512 = 134,213,632 bytes by
        // default. A bad drive is signalled by AX = 0xFFFF with carry clear.
        r->ax = g_dos.disk_free.sectors_per_cluster;
        r->bx = g_dos.disk_free.available_clusters;
        r->cx = g_dos.disk_free.bytes_per_sector;
        r->dx = 0xFFF0;
      } else {
        r->ax = 0xFFFF;
      }
      return succeed(r);
    case 0x3B: return change_directory(r);
    case 0x3C: return dos_open_file(r, 1);
    case 0x3D: return dos_open_file(r, 0);
    case 0x3E: return close_handle(r);
    case 0x3F: return dos_read_write(r, 0);
    case 0x40: return dos_read_write(r, 1);
    case 0x41: return delete_file(r);
    case 0x42: return seek(r);
    case 0x43: return attributes(r);
    case 0x44: return device_control(r);
    case 0x47: return current_directory(r);
    case 0x56: return rename_file(r);
    case 0x4C: host_exit(al(r));
    default: vm_fault(kVmFaultUnsupported, vm_far(r->ds, r->dx), "INT 21h function not emulated");
  }
}

void dos_int1a(DosRegs* r) {
  if (ah(r) != 0) vm_fault(kVmFaultUnsupported, 0, "INT 1Ah service not emulated");
  HostLocalTime t{};
  host_local_time(&t);
  const uint64_t hundredths = ((static_cast<uint64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
  // Scales the day's 8,640,000 hundredths to its 1,573,040 ticks. Noon is 4,320,000 hundredths, so
  // 786,520 ticks or 0xC0058, returned as CX = 0x000C and DX = 0x0058. The product needs 64 bits.
  const uint64_t ticks = hundredths * 1573040u / 8640000u;
  r->ax = static_cast<uint16_t>(r->ax & 0xFF00u);  // AL = 0: no midnight passed
  r->cx = static_cast<uint16_t>(ticks >> 16);
  r->dx = static_cast<uint16_t>(ticks);
}
