// Fuzzes the remaining dialogs' reading of the game's choice lists and message boxes over random
// game memory: MenuZ's text split at its "_" marks, refreshed by the key polls, and a message box
// whose lines, buttons and window place come from the input, drawn for a slot (or the list's own
// box when it names the box's window). A list must keep at most 24 choices, each ended within its
// buffer, and the box its hits within their list.
// Input: the game's memory at 1500:0000 (the window word at 0040, the menu text at 0100), then
// from byte 4096 on the message box's snapshot.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "fuzz_m68_remaining.h"
#include "present/probe_tables.h"
#include "support/edition_m68.h"

namespace {

constexpr uint16_t kMenuzSegment = 0x1500, kMenuzBox = 0x500, kMenuzDesktop = 0x10;
constexpr uint32_t kMenuzMemory = 4096;

const uint8_t* menuz_data = nullptr;
size_t menuz_size = 0;
W16MsgBoxInfo menuz_box;

void menuz_check(bool ok) {
  if (!ok) std::abort();
}

uint8_t menuz_byte(FarPtr at, bool* ok) {
  const uint32_t off = vm_off(at);
  *ok = vm_sel(at) == kMenuzSegment && off < kMenuzMemory && off < menuz_size;
  return *ok ? menuz_data[off] : 0;
}

M68GameReads menuz_reads() {
  M68GameReads r = m68_game_reads_default();
  r.read16 = [](FarPtr at, int32_t* ok) -> uint16_t {
    if (at == gg::g_messagePicture.base() || at == gg::g_messageUnderscoreAsList.base() ||
        at == gg::g_menuSelection.base()) {
      if (ok != nullptr) *ok = 1;
      return menuz_size > 0 ? static_cast<uint16_t>(menuz_data[0] & 3) : 0;
    }
    bool lo = false, hi = false;
    const uint16_t v = static_cast<uint16_t>(menuz_byte(at, &lo) | menuz_byte(vm_far_add(at, 1), &hi) << 8);
    if (ok != nullptr) *ok = lo && hi ? 1 : 0;
    return lo && hi ? v : 0;
  };
  r.read_block = [](FarPtr at, void* buffer, uint32_t count) -> uint32_t {
    uint32_t n = 0;
    for (bool ok = true; n < count; ++n) {
      static_cast<uint8_t*>(buffer)[n] = menuz_byte(vm_far_add(at, n), &ok);
      if (!ok) break;
    }
    return n;
  };
  r.call_arg16 = [](const CallEvent&, uint32_t n) -> uint16_t {
    static const uint16_t args[] = {0x0040, kMenuzSegment, 0x0100, kMenuzSegment, 10, 20};
    return n < 6 ? args[n] : 0;
  };
  r.call_arg32 = [](const CallEvent& e, uint32_t n) -> uint32_t {
    return m68_game_reads.call_arg16(e, n) | static_cast<uint32_t>(m68_game_reads.call_arg16(e, n + 1)) << 16;
  };
  r.active_window = []() -> uint16_t { return kMenuzBox; };
  r.desktop_window = []() -> uint16_t { return kMenuzDesktop; };
  r.window_info = [](uint16_t h, W16WindowInfo* out) -> int32_t {
    std::memset(out, 0, sizeof *out);
    if (h != kMenuzBox && h != kMenuzDesktop) return 0;
    out->hwnd = h;
    out->shown = out->enabled = 1;
    std::snprintf(out->class_name, sizeof out->class_name, "%s", h == kMenuzBox ? "#MsgBox" : "DESKTOP");
    if (h == kMenuzDesktop) {
      out->client_rect = W16Rect{0, 0, 640, 480};
    } else if (menuz_size > 8) {
      out->window_rect = W16Rect{static_cast<int16_t>(menuz_data[1] * 4 - 256),
                                 static_cast<int16_t>(menuz_data[2] * 4 - 256), 0, 0};
      std::memcpy(out->text, menuz_data + 3, 5);
    }
    return 1;
  };
  r.first_child = [](uint16_t) -> uint16_t { return 0; };
  r.next_sibling = [](uint16_t) -> uint16_t { return 0; };
  r.menu_state = [](W16MenuState*) -> int32_t { return 0; };
  r.dialog_content = [](uint16_t h, W16MsgBoxInfo* out) -> int32_t {
    if (h != kMenuzBox) return 0;
    *out = menuz_box;
    return 1;
  };
  return r;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  M68ReplicaModule* m = fuzz_remaining_module(kM68EditionAmiga);
  if (m == nullptr) return 0;
  menuz_data = data;
  menuz_size = size;
  std::memset(&menuz_box, 0, sizeof menuz_box);
  if (size > kMenuzMemory)
    std::memcpy(&menuz_box, data + kMenuzMemory,
                size - kMenuzMemory < sizeof menuz_box ? size - kMenuzMemory : sizeof menuz_box);
  const M68GameReads saved = m68_game_reads;
  m68_game_reads = menuz_reads();
  m68_replica_reset(m);

  CallEvent e{};
  e.hook = kHookMenuZ;
  e.phase = 1;
  m68_replica_on_call(m, &e, nullptr);
  const M68ReplicaMenu& menu = m->track.menus[0];
  menuz_check(menu.item_count >= 0 && menu.item_count <= kM68ReplicaItems);
  menuz_check(std::memchr(menu.title, 0, sizeof menu.title) != nullptr);
  for (const auto& item : menu.items) menuz_check(std::memchr(item, 0, sizeof item) != nullptr);
  e.hook = kHookIsKeyPending;
  e.return_address = kM68RetMenuZ0AA5;
  m68_replica_on_call(m, &e, nullptr);
  menuz_check(menu.selected >= 0);

  // The message box over the frozen picture.
  m68_replica_update(m, 0);
  menuz_check(m->track.hit_count >= 0 && m->track.hit_count <= kM68ReplicaHits);
  for (int32_t i = 0; i < m->track.hit_count; ++i)
    menuz_check(m->track.hits[i].kind >= kM68HitChoice && m->track.hits[i].kind <= kM68HitHelp);
  e.hook = kHookMenuZ;
  e.phase = 2;
  m68_replica_on_call(m, &e, nullptr);
  m68_game_reads = saved;
  return 0;
}
