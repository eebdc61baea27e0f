// Fuzzes the DOS program readers with any bytes: the MZ header at a chosen position, EXEPACK
// (whole files and the bare commands), the unpacked loader and the overlays, then the 104 table
// descriptors and their strings against whatever image came out.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/dos/dosfmt_descriptor.h"
#include "formats/dos/dosfmt_exe.h"
#include "host/host_api.h"

namespace {

void dos_exe_check(bool ok) {
  if (!ok) std::abort();
}

void tables(DosProgramImage* image, const uint8_t* data, size_t size) {
  image->program = data;
  image->program_size = static_cast<uint32_t>(size);
  dos_exe_overlays(data, size, image->image_end, image->overlays);
  if (dos_exe_header(data, size, 0, &image->driver) == 0) {
    image->driver_module = data + image->driver.header_size;
    image->driver_size = image->driver.image_size - image->driver.header_size;
  }
  for (uint32_t t = 0; t < kDosDataTableCount; ++t) {
    const DosTableDescriptor& d = kDosDataTables[t];
    const uint8_t* p = nullptr;
    uint32_t length = 0;
    const char* text = nullptr;
    const int32_t ok = dos_descriptor_check(&d, image, &p, &length, &text);
    dos_exe_check(ok ? p != nullptr && text[0] == 0 : p == nullptr && length == 0 && text[0] != 0);
    for (uint32_t i = 0; ok && i < d.count && i < 80; ++i) {
      uint32_t n = 0;
      const uint8_t* s = dos_descriptor_string(&d, image, p, i, &n);
      if (s) dos_exe_check(s[n] == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  DosMzHeader h;
  const uint64_t position = size >= 2 ? (data[0] | data[1] << 8) : 0;
  if (dos_exe_header(data, size, position, &h) == 0) dos_exe_check(h.image_size >= h.header_size);

  DosProgramImage image;
  if (dos_exe_unpack(data, size, &image) == 0) {
    dos_exe_check(image.module_size <= kDosMaxLoadModule);
    tables(&image, data, size);
  } else {
    dos_exe_check(image.module == nullptr);
  }
  dos_exe_free(&image);
  if (dos_exe_load(data, size, &image) == 0) {
    for (uint32_t i = 0; i < image.reloc_count; ++i) dos_exe_check(dos_exe_relocated(&image, image.relocated[i]) == 1);
    tables(&image, data, size);
  }
  dos_exe_free(&image);

  // The bare commands in place, with a destination up to 4 KiB longer than the input.
  const uint32_t extra = size ? data[size - 1] * 16u : 0;
  auto* buffer = static_cast<uint8_t*>(host_calloc(size + extra));
  if (size) std::memcpy(buffer, data, size);
  uint32_t commands = 0;
  const int32_t code = dos_exepack_run(buffer, static_cast<uint32_t>(size), static_cast<uint32_t>(size + extra), &commands);
  dos_exe_check(code == 0 || code == 3);
  dos_exe_check(commands <= size / 3 + 1);
  host_free(buffer);
  return 0;
}
