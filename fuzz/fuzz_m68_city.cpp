// Fuzzes the 68000 editions' city screen gather and production menu over game memory and list-box
// texts of the input: every read goes through the scenes' game readers into a 64 KB image of the
// input, the world snapshot's records, names and unit types come from the input too. A gathered
// city keeps its texts within their buffers and its counts within their arrays and is drawn; a
// built production menu keeps its heading and choices within their buffers and its lines within
// the list, and is drawn.
// Input: byte 0 picks the gather (even) or the production menu (odd); the rest fills the image
// (the gather) or gives the list box's lines, one per LF, after 144 bytes of codes (the menu).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_city.h"
#include "m68/scenes/m68_production.h"
#include "support/edition_m68.h"
#include "zoom/zoom_routines.h"

namespace {

void m68_city_check(bool ok) {
  if (!ok) std::abort();
}

std::vector<uint8_t> image(65536, 0);
std::vector<std::string> list_texts;

uint8_t& at_image(FarPtr at) { return image[(vm_off(at) + 0x3D * vm_sel(at)) & 0xFFFF]; }

M68GameReads fuzz_reads() {
  M68GameReads reads = m68_game_reads_default();
  reads.read16 = [](FarPtr at, int32_t* ok) -> uint16_t {
    if (ok != nullptr) *ok = 1;
    return static_cast<uint16_t>(at_image(at) | at_image(at + 1) << 8);
  };
  reads.read_block = [](FarPtr at, void* buffer, uint32_t count) -> uint32_t {
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i) out[i] = at_image(at + i);
    return count;
  };
  reads.call_arg16 = [](const CallEvent&, uint32_t n) -> uint16_t { return static_cast<uint16_t>(n == 1 ? 1 : 0); };
  reads.active_window = []() -> uint16_t { return 0x100; };
  reads.window_info = [](uint16_t h, W16WindowInfo* out) -> int32_t {
    *out = W16WindowInfo{};
    out->hwnd = h, out->shown = out->enabled = 1, out->id = h == 0x101 ? 104 : 0;
    return 1;
  };
  reads.first_child = [](uint16_t h) -> uint16_t { return h == 0x100 ? 0x101 : 0; };
  reads.next_sibling = [](uint16_t) -> uint16_t { return 0; };
  return reads;
}

// The snapshot's records out of the image's upper half.
WorldSnapshot fuzz_snapshot() {
  WorldSnapshot s = *zoom_unset_snapshot();
  s.generation = 1;
  s.human_player = static_cast<int16_t>(image[0x8000] & 7);
  s.reveal_all = static_cast<int16_t>(image[0x8001] & 1);
  s.city_record = [](const WorldSnapshot*, int32_t i) -> const uint8_t* {
    return image.data() + 0x8100 + 28 * (static_cast<uint32_t>(i) & 127);
  };
  s.unit_record = [](const WorldSnapshot*, int32_t n, int32_t u) -> const uint8_t* {
    return image.data() + 0x9000 + 12 * ((static_cast<uint32_t>(n) & 7) * 128 + (static_cast<uint32_t>(u) & 127));
  };
  s.seen_byte = [](const WorldSnapshot*, int32_t i) -> uint8_t { return image[0xC000 + (static_cast<uint32_t>(i) & 0xFFF)]; };
  s.city_name = [](const WorldSnapshot*, int32_t n) -> const char* {
    static char name[33];
    std::memcpy(name, image.data() + 0xD000 + 32 * (static_cast<uint32_t>(n) & 255), 32);
    name[32] = 0;
    return name;
  };
  s.unit_types = image.data() + 0xF000;
  return s;
}

struct Opened {
  M68Reader reader{m68_edition_with_strings(false, m68_production_strings()), {}, {}, {}};
  EditionSource* source = nullptr;
  M68CityModule city{};
  M68ProductionModule production{};
  Opened() {
    char message[256];
    source = m68_source_open(m68_edition(kM68EditionAmiga), M68Reader::read, &reader, message, sizeof message);
    m68_city_check(source != nullptr && m68_city_init(nullptr, &city, source) != 0 &&
                   m68_production_init(nullptr, &production, source) != 0);
  }
};

bool ends_within(const char* text, size_t size) { return strnlen(text, size) < size; }

void gather(Opened& o) {
  WorldSnapshot s = fuzz_snapshot();
  M68CityState& st = o.city.state;
  m68_city_reset(&o.city);
  st.active = 1;
  st.city = image[0x10] & 127;
  std::memset(st.yield_masks, image[0x11] & 7, sizeof st.yield_masks);
  st.rows_mask = image[0x12] & 31;
  st.list_scroll = image[0x13];
  for (int32_t k = 0; k < 21; ++k)
    for (int32_t y = 0; y < 3; ++y) st.square_yields[k][y] = static_cast<int16_t>(image[0x20 + 3 * k + y] % 100);
  if (m68_city_gather(&o.city, &s) == 0) return;
  const M68CityData& d = o.city.scene.data;
  m68_city_check(ends_within(d.heading, sizeof d.heading) && ends_within(d.production_name, sizeof d.production_name));
  m68_city_check(d.supported_count <= 128 && d.present_count <= 18 && d.list_count <= 46 && d.martial_count <= 3 &&
                 d.content_count <= 3);
  m68_city_check(d.list_first == 0 || d.list_first < d.list_count);
  for (int32_t i = 0; i < d.present_count; ++i) m68_city_check(ends_within(d.present[i].home_name, 40));
  for (const auto& t : d.trade_texts) m68_city_check(ends_within(t, 96));
  m68_city_draw(&o.city.scene.page, &o.city.scene.art, &s, &d);
}

void production(Opened& o, const uint8_t* data, size_t size) {
  // Codes first (the value list at its image place), then the list box's lines.
  if (size == 0) return;
  const size_t codes = size < 144 ? size : 144;
  M68ProductionState& st = o.production.state;
  m68_production_reset(&o.production);
  st.nesting = 1, st.have_backdrop = 1;
  st.city = data[0] & 127, st.nation = 0;
  st.value_list = vm_far(0x1420, 0x0F14);
  st.list_box = 0x101;
  for (size_t i = 0; i < codes; ++i) at_image(st.value_list + 2 + static_cast<uint32_t>(i)) = data[i];
  list_texts.clear();
  std::string line;
  for (size_t i = codes; i < size; ++i) {
    if (data[i] == '\n') {
      list_texts.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  if (!line.empty()) list_texts.push_back(line);
  const M68GameReads saved_reads = m68_game_reads;
  m68_game_reads.listbox_count = [](uint16_t) { return static_cast<int32_t>(list_texts.size()); };
  m68_game_reads.listbox_text = [](uint16_t, int32_t i, char* buffer, int32_t n) {
    if (i < 0 || i >= static_cast<int32_t>(list_texts.size()) || n < 1) return -1;
    const std::string& t = list_texts[static_cast<size_t>(i)];
    const size_t k = t.size() < static_cast<size_t>(n - 1) ? t.size() : static_cast<size_t>(n - 1);
    std::memcpy(buffer, t.data(), k);
    buffer[k] = 0;
    return static_cast<int32_t>(k);
  };
  const int32_t built = m68_production_build(&o.production);
  m68_game_reads = saved_reads;
  if (built == 0) return;
  const M68ProductionScene& sc = o.production.scene;
  m68_city_check(ends_within(sc.heading, sizeof sc.heading));
  for (int32_t i = 0; i < st.item_count; ++i) m68_city_check(ends_within(sc.items[i], sizeof sc.items[i]));
  m68_city_check(sc.list.line_count <= 32 && sc.list.item_count <= 32);
  for (int32_t i = 0; i < sc.list.line_count; ++i)
    m68_city_check(sc.list.lines[i].start + sc.list.lines[i].length <= sizeof sc.list.text);
  m68_title_draw(&o.production.scene.shown, &sc.list, st.highlight);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Opened* opened = new Opened();
  if (size < 1) return 0;
  const M68GameReads saved = m68_game_reads;
  m68_game_reads = fuzz_reads();
  std::fill(image.begin(), image.end(), 0);
  for (size_t i = 1; i < size && i - 1 < image.size(); ++i) image[i - 1] = data[i];
  if ((data[0] & 1) == 0)
    gather(*opened);
  else
    production(*opened, data + 1, size - 1);
  m68_game_reads = saved;
  return 0;
}
