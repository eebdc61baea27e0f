// STAND-IN(game): named resources from a table filled by tests, until the resource manager of the
// world segments reads the player's resource files.
#include "game/world/world_standins.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "machine/runtime/rt_call.h"
#include "w16/w16_imports.h"

namespace {

struct StandinResource {
  std::string type, name, data;
};
std::vector<StandinResource> g_resources;
uint32_t g_held = 0;

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void world_standin_add_resource(std::string_view type, std::string_view name, std::string data) {
  g_resources.push_back({std::string(type), std::string(name), std::move(data)});
}

void world_standin_clear_resources() {
  g_resources.clear();
  g_held = 0;
}

uint32_t world_standin_resources_held() { return g_held; }

uint32_t GetNamedResource(uint32_t ret, FarPtr type, FarPtr name) {
  char type_text[5] = {};
  vm_read_bytes(type, type_text, 4);
  char name_text[256];
  vm_read_string(name, name_text, sizeof name_text);
  for (const StandinResource& r : g_resources) {
    if (r.type != std::string_view(type_text, 4) || !same_name(r.name, name_text)) continue;
    const uint16_t handle = GlobalAlloc(0, static_cast<uint32_t>(r.data.size()));
    if (handle == 0) break;
    // A block past 64 KiB spans several selectors: the data goes in one selector's worth at a time.
    const FarPtr base = GlobalLock(handle);
    for (uint32_t done = 0; done < r.data.size();) {
      const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(r.data.size()) - done, 0x10000u - (done & 0xFFFFu));
      vm_write_bytes(vm_huge_add(base, done), r.data.data() + done, n);
      done += n;
    }
    GlobalUnlock(handle);
    ++g_held;
    return rt_set_ax(handle);
  }
  return rt_set_ax(0);
}

uint32_t ReleaseResource(uint32_t ret, uint16_t handle) {
  if (GlobalFree(handle) == 0 && g_held > 0) --g_held;
  return vm_regs.ax;
}
