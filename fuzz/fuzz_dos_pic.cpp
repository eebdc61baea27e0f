// Fuzzes the picture decoders with any bytes: the DOS chunked PIC/PAL format (LZW and runs) and
// the PC-98 picture with its four planes, plus a bare plane from a chosen position.
#include <cstdint>
#include <cstdlib>

#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "host/host_api.h"

namespace {

void dos_pic_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static uint8_t* pixels = static_cast<uint8_t*>(host_calloc(kDosPictureBufferSize));
  static uint8_t* work = static_cast<uint8_t*>(host_calloc(kPc98WorkBytes));
  DosPicture pic;
  const int32_t code = dos_pic_decode(data, size, &pic, pixels);
  dos_pic_check(code >= 0 && code <= 6);
  if (code == 0) {
    dos_pic_check(pic.width >= 0 && pic.width <= 320 && pic.height >= 0 && pic.height <= 200);
    dos_pic_check((pic.pixels != nullptr) == (pic.width != 0));
    uint8_t palette[768];
    dos_pic_apply_palette(&pic, palette);
  }
  Pc98Picture pc98;
  const int32_t pc98_code = dos_pc98_pic_decode(data, size, &pc98, work);
  dos_pic_check(pc98_code == 0 || pc98_code == 1 || pc98_code == 4 || pc98_code == 5 || pc98_code == 6);
  if (pc98_code == 0) {
    for (uint32_t i = 0; i < kPc98Pixels; i += 997) dos_pic_check(pc98.pixels[i] < 16);
  }
  uint64_t stop = 0;
  const uint64_t start = size ? data[0] : 0;
  const int32_t plane = dos_pc98_plane_decode(data, size, start, work + kPc98Pixels, &stop);
  if (plane == 0) dos_pic_check(stop <= size);
  return 0;
}
