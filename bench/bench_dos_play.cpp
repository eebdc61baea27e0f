// The saved-game picker reads and unpacks up to ten saves at each opening: the run-length decoding
// of a packed 107,194-byte image, timed beside memcpy of as many bytes (x_memcpy).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/play/dos_saves.h"
#include "support/dos_saves_folder.h"

namespace {

void BM_DosSaveUnpack(benchmark::State& state) {
  DosSaveFields fields;
  fields.nation = 2;
  fields.leader = "BENCHMARK";
  const std::vector<uint8_t> image = dos_save_image(fields, 0xFFFE);
  const std::vector<uint8_t> packed = dos_save_pack(image);
  std::vector<uint8_t> out(kDosSaveUnpackBytes);
  bench_beside_memcpy(state, out.data(), image.data(), image.size(), [&] {
    benchmark::DoNotOptimize(dos_save_unpack(packed.data(), packed.size(), out.data(), out.size()));
  });
  if (dos_save_unpack(packed.data(), packed.size(), out.data(), out.size()) != kDosSaveUnpackBytes)
    state.SkipWithError("the image did not unpack whole");
}
BENCHMARK(BM_DosSaveUnpack)->UseManualTime();

}  // namespace
