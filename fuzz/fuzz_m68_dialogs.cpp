// Fuzzes the remaining dialogs' replica and input over a dialog the input makes: its template, its
// children (class, style, id, shown and enabled flags, text), an edit control's text and selection,
// a list box's items, then host events handed to the scene's input and idle passes. The replica
// must keep its hits within their list, the edit field's shown characters within the text, and
// the input never write more events than it was given room for.
// Input: byte 0 the template's pick, byte 1 the child count, 8 bytes a child (class, style, id,
// flags, then the text's 4 bytes), 12 bytes of edit control, then 6 bytes an event.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_m68_remaining.h"
#include "host/host_input.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "present/pres_controller.h"
#include "w16/kernel/w16_clock.h"

namespace {

constexpr uint16_t kDlgWindow = 0x400, kDlgFirstChild = 0x410;
constexpr int32_t kDlgMostChildren = 40;
constexpr uint16_t kDlgTemplates[] = {131, 135, 137, 200, 133};
const char* const kDlgClasses[] = {"EDIT", "LISTBOX", "BUTTON", "STATIC", "RandomUser", "SCROLLBAR"};

struct DlgChild {
  W16WindowInfo info;
  uint32_t button_style;
};
DlgChild dlg_children[kDlgMostChildren];
int32_t dlg_count = 0;
W16EditInfo dlg_edit;

void dlg_check(bool ok) {
  if (!ok) std::abort();
}

const DlgChild* dlg_child(uint16_t h) {
  const int32_t k = h - kDlgFirstChild;
  return h >= kDlgFirstChild && k < dlg_count ? &dlg_children[k] : nullptr;
}

M68GameReads dlg_reads() {
  M68GameReads r = m68_game_reads_default();
  r.read16 = [](FarPtr, int32_t* ok) -> uint16_t {
    if (ok != nullptr) *ok = 0;
    return 0;
  };
  r.read_block = [](FarPtr, void*, uint32_t) -> uint32_t { return 0; };
  r.active_window = []() -> uint16_t { return kDlgWindow; };
  r.focus_window = []() -> uint16_t { return kDlgFirstChild; };
  r.window_info = [](uint16_t h, W16WindowInfo* out) -> int32_t {
    if (h == kDlgWindow) {
      std::memset(out, 0, sizeof *out);
      out->hwnd = h, out->shown = out->enabled = 1;
      std::snprintf(out->text, sizeof out->text, "%s", "Caption");
      return 1;
    }
    const DlgChild* c = dlg_child(h);
    if (c == nullptr) return 0;
    *out = c->info;
    return 1;
  };
  r.first_child = [](uint16_t h) -> uint16_t { return h == kDlgWindow && dlg_count > 0 ? kDlgFirstChild : 0; };
  r.next_sibling = [](uint16_t h) -> uint16_t { return dlg_child(static_cast<uint16_t>(h + 1)) != nullptr ? h + 1 : 0; };
  r.menu_state = [](W16MenuState*) -> int32_t { return 0; };
  r.edit_info = [](uint16_t h, W16EditInfo* out) -> int32_t {
    const DlgChild* c = dlg_child(h);
    if (c == nullptr || std::strcmp(c->info.class_name, "EDIT") != 0) return 0;
    *out = dlg_edit;
    return 1;
  };
  r.button_info = [](uint16_t h, W16ButtonInfo* out) -> int32_t {
    const DlgChild* c = dlg_child(h);
    if (c == nullptr || std::strcmp(c->info.class_name, "BUTTON") != 0) return 0;
    *out = W16ButtonInfo{};
    out->style = c->button_style;
    return 1;
  };
  r.listbox_count = [](uint16_t h) -> int32_t {
    const DlgChild* c = dlg_child(h);
    return c != nullptr && std::strcmp(c->info.class_name, "LISTBOX") == 0 ? c->info.id % 40 : -1;
  };
  r.listbox_selection = [](uint16_t h) -> int32_t {
    const DlgChild* c = dlg_child(h);
    return c != nullptr ? static_cast<int32_t>(c->info.style % 45) - 2 : -1;
  };
  r.listbox_text = [](uint16_t h, int32_t item, char* buffer, int32_t size) -> int32_t {
    const DlgChild* c = dlg_child(h);
    if (size > 0) buffer[0] = 0;
    if (c == nullptr || item < 0 || item >= c->info.id % 40 || size <= 0) return -1;
    return std::snprintf(buffer, static_cast<size_t>(size), "Row %d %s", item, c->info.text);
  };
  r.edit_caret = [](uint16_t, int32_t position, int16_t* x, int16_t* y) -> int32_t {
    *x = static_cast<int16_t>(position * 6), *y = 3;
    return position % 3 != 0 ? 1 : 0;
  };
  r.client_region = [](uint16_t, W16Region* out) -> int32_t {
    out->count = 1;
    out->rects[0] = W16Rect{0, 0, 20, 10};
    return 1;
  };
  r.window_region = [](uint16_t, int32_t* x, int32_t* y, W16Region* out) -> int32_t {
    *x = *y = 0;
    out->count = 1;
    out->rects[0] = W16Rect{0, 0, 640, 480};
    return 1;
  };
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  M68ReplicaModule* m = fuzz_remaining_module(kM68EditionAmiga);
  if (m == nullptr || size < 2) return 0;
  M68Edition* edition = m68_edition(kM68EditionAmiga);
  const M68GameReads saved = m68_game_reads;
  const int32_t saved_kind = pres_ctl.active_kind, saved_scene = m68_core(edition)->scene;
  m68_game_reads = dlg_reads();
  pres_ctl.active_kind = edition->traits->kind;
  m68_core(edition)->scene = 18;
  m68_replica_reset(m);

  size_t at = 2;
  dlg_count = data[1] % (kDlgMostChildren + 1);
  for (int32_t i = 0; i < dlg_count; ++i, at += 8) {
    DlgChild& c = dlg_children[i];
    std::memset(&c, 0, sizeof c);
    const uint8_t* p = at + 8 <= size ? data + at : nullptr;
    c.info.hwnd = static_cast<uint16_t>(kDlgFirstChild + i);
    c.info.parent = kDlgWindow;
    std::snprintf(c.info.class_name, sizeof c.info.class_name, "%s", kDlgClasses[p != nullptr ? p[0] % 6 : 3]);
    c.info.style = p != nullptr ? static_cast<uint32_t>(p[1] & 31) | (p[1] & 0x80 ? 0x50000000u : 0) : 0;
    c.button_style = p != nullptr ? p[1] & 15 : 0;
    c.info.id = p != nullptr ? static_cast<uint16_t>(p[2] % 3 == 0 ? 101 + p[2] % 2 : p[2]) : 0;
    c.info.shown = p == nullptr || (p[3] & 1) != 0;
    c.info.enabled = p == nullptr || (p[3] & 2) != 0;
    if (p != nullptr) {
      const size_t length = (p[3] >> 2) % 5 == 4 ? 40 + (p[3] >> 5) : (p[3] >> 2) % 5;
      for (size_t k = 0; k < length && k < sizeof c.info.text - 1; ++k) c.info.text[k] = static_cast<char>(p[4 + k % 4]);
    }
  }
  std::memset(&dlg_edit, 0, sizeof dlg_edit);
  if (at + 12 <= size) {
    dlg_edit.length = static_cast<int16_t>(data[at] % 64);
    dlg_edit.anchor = static_cast<int16_t>(data[at + 1] % 70);
    dlg_edit.caret = static_cast<int16_t>(data[at + 2] % 70);
    dlg_edit.focus = data[at + 3] & 1;
    for (int32_t k = 0; k < dlg_edit.length; ++k) dlg_edit.text[k] = static_cast<char>(data[at + 4 + k % 8] | 1);
    at += 12;
  }
  WindowEvent created{};
  created.kind = kWinEvDialogCreated;
  created.handle = kDlgWindow;
  created.create.template_id = kDlgTemplates[data[0] % 5];
  m68_replica_on_message(m, &created);
  if (M68ReplicaWindow* slot = m68_replica_find_window(m, kDlgWindow)) {
    slot->action_page = data[0] >> 4;
    if ((data[0] & 8) != 0) {
      std::snprintf(slot->text, sizeof slot->text, "%s", "A note's words, long enough to wrap on the page.");
      slot->text_state = 1;
      slot->note_kind = (data[0] >> 5) % 4;
    }
  }
  InputEvent out[16];
  for (int32_t frame = 0; frame < 4; ++frame) {
    m68_replica_update(m, 0);
    const M68ReplicaTrack& t = m->track;
    dlg_check(t.hit_count >= 0 && t.hit_count <= kM68ReplicaHits);
    dlg_check(t.char_first >= 0 && t.char_first <= t.char_count && t.char_count <= 255);
    for (; at + 6 <= size && at < static_cast<size_t>(2 + 8 * kDlgMostChildren + 12 + 6 * 16 * (frame + 1)); at += 6) {
      InputEvent e{};
      e.kind = static_cast<uint16_t>(1 + data[at] % 8);
      e.vk = data[at + 1];
      e.x = static_cast<int16_t>(data[at + 2] * 2 - 100);
      e.y = static_cast<int16_t>(data[at + 3] - 30);
      e.character = data[at + 4] & 1;
      e.buttons = data[at + 4] >> 6;
      e.target = (data[at + 5] & 1) != 0 ? edition->traits->screen_kind : 0;
      const int32_t room = data[at + 5] >> 4;
      w16_advance_clock(static_cast<uint64_t>(data[at + 5] & 14) * 100000);
      m68_replica_wants_input(m, &e);
      dlg_check(m68_replica_input(m, &e, out, room) <= room);
      dlg_check(m68_replica_poll_input(m, out, room) <= room);
      uint16_t window = 0;
      int32_t stamp = 0;
      m68_replica_press_target(m, &e, &window, &stamp);
      dlg_check(m68_replica_route_press(m, &e, out, room) <= room);
    }
  }
  WindowEvent destroyed{};
  destroyed.kind = kWinEvDestroyed;
  destroyed.handle = kDlgWindow;
  m68_replica_on_message(m, &destroyed);
  m68_game_reads = saved;
  pres_ctl.active_kind = saved_kind;
  m68_core(edition)->scene = saved_scene;
  return 0;
}
