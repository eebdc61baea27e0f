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
  int32_t id = -1 - 0x10000;  // none: the resource has a name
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

void world_standin_add_resource(std::string_view type, int16_t id, std::string data) {
  g_resources.push_back({std::string(type), std::string(), std::move(data), id});
}

void world_standin_clear_resources() {
  g_resources.clear();
  g_held = 0;
}

uint32_t world_standin_resources_held() { return g_held; }

namespace {

// The resource's data in a new global block, or 0.
uint16_t load(const StandinResource& r) {
  const uint16_t handle = GlobalAlloc(0, static_cast<uint32_t>(r.data.size()));
  if (handle == 0) return 0;
  // A block past 64 KiB spans several selectors: the data goes in one selector's worth at a time.
  const FarPtr base = GlobalLock(handle);
  for (uint32_t done = 0; done < r.data.size();) {
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(r.data.size()) - done, 0x10000u - (done & 0xFFFFu));
    vm_write_bytes(vm_huge_add(base, done), r.data.data() + done, n);
    done += n;
  }
  GlobalUnlock(handle);
  ++g_held;
  return handle;
}

std::string type_of(FarPtr type) {
  char text[5] = {};
  vm_read_bytes(type, text, 4);
  return std::string(text, 4);
}

}  // namespace

uint32_t GetNamedResource(uint32_t ret, FarPtr type, FarPtr name) {
  const std::string type_text = type_of(type);
  char name_text[256];
  vm_read_string(name, name_text, sizeof name_text);
  for (const StandinResource& r : g_resources)
    if (r.type == type_text && !r.name.empty() && same_name(r.name, name_text)) return rt_set_ax(load(r));
  return rt_set_ax(0);
}

uint32_t GetResource(uint32_t ret, FarPtr type, uint16_t id) {
  const std::string type_text = type_of(type);
  for (const StandinResource& r : g_resources)
    if (r.type == type_text && r.id == static_cast<int16_t>(id)) return rt_set_ax(load(r));
  return rt_set_ax(0);
}

uint32_t DebugTraceFunction(uint32_t ret, FarPtr text) { return vm_regs.ax; }

uint32_t ReleaseResource(uint32_t ret, uint16_t handle) {
  if (GlobalFree(handle) == 0 && g_held > 0) --g_held;
  return vm_regs.ax;
}
