// The core's tests: a fake running game behind the core's table of game questions (memory words,
// windows with classes, parents and children, the active window, AX, a tracked menu), call and
// window events as the probes make them, and a recording scene table whose rows log every entry
// and report themselves shown with canvases the test owns.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_phase.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "m68_fixture.h"

// Plays the running game for the core: tests fill its maps and fields, and the core's questions
// are answered from them through the function table m68_game_reads. The table's entries are
// lambdas without captures, so they reach the data through current(), which means one fake game at
// a time. Building the object installs the table and destroying it puts the default back. What a
// test did not plant is mostly answered with 0 or -1, as a failed question. The free functions
// after it make the events that tests send alongside.
struct M68FakeGame {
  std::map<FarPtr, uint16_t> words;
  std::map<uint16_t, W16WindowInfo> windows;
  std::map<uint16_t, std::vector<uint16_t>> children;
  uint16_t active = 0;
  uint16_t ax = 0;
  int32_t menu_tracked = 0;
  std::map<uint32_t, uint16_t> args;  // argument word n of the next calls
  W16EditInfo edit{};
  uint16_t edit_window = 0;
  W16MenuState menu{};                 // what a tracked menu reports
  uint16_t focus = 0;
  std::map<uint16_t, W16Rect> regions;  // each window's visible client region, one rectangle
  std::map<FarPtr, uint8_t> bytes;      // what block reads find, byte by byte
  // The windows' menu bars: the menu and its items' rectangles; each menu's items.
  std::map<uint16_t, std::pair<uint16_t, std::vector<Rect16>>> menu_bars;
  std::map<uint16_t, std::vector<CoreMenuItem>> menu_items;
  std::map<uint16_t, W16MsgBoxInfo> message_boxes;  // what an open message box shows
  uint16_t desktop = 0;
  std::map<uint16_t, uint32_t> button_styles;             // a BUTTON's style by handle
  std::map<uint16_t, std::vector<std::string>> lists;    // a list box's items by handle
  std::map<uint16_t, int32_t> list_selections;           // its selected item (-1 none)
  std::map<int32_t, std::pair<int16_t, int16_t>> caret_places;  // the edit's character positions
  std::map<uint16_t, std::pair<int32_t, int32_t>> origins;      // a window's client origin
  int32_t screen_w = 640, screen_h = 480;

  // Returns a reference to the pointer itself, so the constructor and destructor can assign
  // through it.
  static M68FakeGame*& current() {
    static M68FakeGame* game = nullptr;
    return game;
  }
  // Adds or replaces a window. The order of calls is the order of siblings, and a handle given
  // twice with a parent is listed twice among its children.
  void window(uint16_t h, const char* class_name, uint16_t parent = 0, uint16_t id = 0, uint8_t shown = 1,
              uint8_t enabled = 1) {
    W16WindowInfo info{};
    info.hwnd = h;
    std::snprintf(info.class_name, sizeof info.class_name, "%s", class_name);
    info.parent = parent;
    info.id = id;
    info.shown = shown;
    info.enabled = enabled;
    windows[h] = info;
    // Windows without a parent are not listed anywhere, so next_sibling gives 0 for them.
    if (parent != 0) children[parent].push_back(h);
  }
  static M68GameReads reads() {
    return M68GameReads{
        .read16 = [](FarPtr a, int32_t* ok) -> uint16_t {
          auto it = current()->words.find(a);
          if (it == current()->words.end()) {
            // Cleared on a miss and left untouched on a hit, so the caller has to start it at a
            // nonzero value to tell the two apart.
            if (ok != nullptr) *ok = 0;
            return 0;
          }
          return it->second;
        },
        .call_arg32 = [](const CallEvent&, uint32_t n) -> uint32_t {
          // Low word first, then the high word. With 136 in word 0 and word 1 never set the result
          // is 136, because the map makes a missing word as 0.
          return current()->args[n] | static_cast<uint32_t>(current()->args[n + 1]) << 16;
        },
        .call_arg16 = [](const CallEvent&, uint32_t n) -> uint16_t { return current()->args[n]; },
        .reg_ax = []() -> uint16_t { return current()->ax; },
        .active_window = []() -> uint16_t { return current()->active; },
        .window_info = [](uint16_t h, W16WindowInfo* out) -> int32_t {
          auto it = current()->windows.find(h);
          // An unknown handle, 0 included unless a test adds it, fails and leaves the output as it
          // was.
          if (it == current()->windows.end()) return 0;
          *out = it->second;
          return 1;
        },
        .first_child = [](uint16_t h) -> uint16_t {
          auto& c = current()->children[h];
          return c.empty() ? 0 : c.front();
        },
        .next_sibling = [](uint16_t h) -> uint16_t {
          const uint16_t parent = current()->windows.count(h) != 0 ? current()->windows[h].parent : 0;
          auto& c = current()->children[parent];
          // Written as i + 1 < size so that an empty list does not wrap below zero. With children
          // 0x61 and 0x62 the sibling of 0x61 is 0x62, and 0x62, being last, gives 0.
          for (size_t i = 0; i + 1 < c.size(); ++i)
            if (c[i] == h) return c[i + 1];
          return 0;
        },
        .edit_info = [](uint16_t h, W16EditInfo* out) -> int32_t {
          // Handle 0 is refused by itself, since edit_window is also 0 until a test sets it and
          // the two would match.
          if (h == 0 || h != current()->edit_window) return 0;
          *out = current()->edit;
          return 1;
        },
        .menu_state = [](W16MenuState* out) -> int32_t {
          *out = current()->menu;
          // The state is copied out even when this returns 0, so the result tells whether a menu
          // is tracked.
          return current()->menu_tracked;
        },
        .cursor_resource = []() -> int32_t { return 0; },
        .focus_window = []() -> uint16_t { return current()->focus; },
        .client_region = [](uint16_t h, W16Region* out) -> int32_t {
          auto it = current()->regions.find(h);
          if (it == current()->regions.end()) return 0;
          out->count = 1;
          out->rects[0] = it->second;
          return 1;
        },
        .read_block = [](FarPtr a, void* buffer, uint32_t count) -> uint32_t {
          auto* out = static_cast<uint8_t*>(buffer);
          uint32_t n = 0;
          // Stops at the first address with no byte and returns how many were copied, so a short
          // count means the block ran into unplanted memory. A three-letter string planted alone
          // gives 4 for a larger request.
          for (; n < count; ++n) {
            auto it = current()->bytes.find(a + n);
            if (it == current()->bytes.end()) break;
            out[n] = it->second;
          }
          return n;
        },
        .menu_bar_items = [](uint16_t h, uint16_t* menu, Rect16* rects, int32_t capacity) -> int32_t {
          auto it = current()->menu_bars.find(h);
          if (it == current()->menu_bars.end()) return 0;
          *menu = it->second.first;
          int32_t n = 0;
          // Fills no more than the caller's capacity and returns the number written, which may be
          // less than the menu bar holds.
          for (; n < capacity && n < static_cast<int32_t>(it->second.second.size()); ++n)
            rects[n] = it->second.second[static_cast<size_t>(n)];
          return n;
        },
        .menu_item = [](uint16_t menu, int32_t i, CoreMenuItem* out) -> int32_t {
          auto it = current()->menu_items.find(menu);
          if (it == current()->menu_items.end() || i < 0 || i >= static_cast<int32_t>(it->second.size())) return 0;
          *out = it->second[static_cast<size_t>(i)];
          return 1;
        },
        .dialog_content = [](uint16_t h, W16MsgBoxInfo* out) -> int32_t {
          auto it = current()->message_boxes.find(h);
          if (it == current()->message_boxes.end()) return 0;
          *out = it->second;
          return 1;
        },
        .desktop_window = []() -> uint16_t { return current()->desktop; },
        .button_info = [](uint16_t h, W16ButtonInfo* out) -> int32_t {
          auto it = current()->button_styles.find(h);
          if (it == current()->button_styles.end()) return 0;
          *out = W16ButtonInfo{};
          out->style = it->second;
          return 1;
        },
        .listbox_count = [](uint16_t h) -> int32_t {
          auto it = current()->lists.find(h);
          // -1 says that the handle is no list box, which keeps it apart from 0 for a list box
          // without items.
          return it == current()->lists.end() ? -1 : static_cast<int32_t>(it->second.size());
        },
        .listbox_selection = [](uint16_t h) -> int32_t {
          auto it = current()->list_selections.find(h);
          // A selection planted for a handle without a list does not count: the answer is still
          // -1.
          return current()->lists.count(h) == 0 || it == current()->list_selections.end() ? -1 : it->second;
        },
        .listbox_text = [](uint16_t h, int32_t item, char* buffer, int32_t size) -> int32_t {
          // Emptied before the checks, so a failed request leaves an empty string. With a size of
          // 0 the buffer is not touched.
          if (size > 0) buffer[0] = 0;
          auto it = current()->lists.find(h);
          if (size <= 0 || it == current()->lists.end() || item < 0 ||
              item >= static_cast<int32_t>(it->second.size()))
            return -1;
          // snprintf returns the full length even when it cuts the text: "Hello" into 4 bytes
          // stores "Hel" and returns 5.
          return std::snprintf(buffer, static_cast<size_t>(size), "%s", it->second[static_cast<size_t>(item)].c_str());
        },
        .edit_caret = [](uint16_t h, int32_t position, int16_t* x, int16_t* y) -> int32_t {
          auto it = current()->caret_places.find(position);
          // Places are stored by character position alone, so the handle has to be checked against
          // the one edit window.
          if (h != current()->edit_window || it == current()->caret_places.end()) return 0;
          *x = it->second.first;
          *y = it->second.second;
          return 1;
        },
        .window_region = [](uint16_t h, int32_t* x, int32_t* y, W16Region* out) -> int32_t {
          auto it = current()->regions.find(h);
          auto o = current()->origins.find(h);
          // Both a region and an origin must have been planted; with only one of them the question
          // fails.
          if (it == current()->regions.end() || o == current()->origins.end()) return 0;
          *x = o->second.first;
          *y = o->second.second;
          out->count = 1;
          out->rects[0] = it->second;
          return 1;
        },
        .screen_size = [](int32_t* w, int32_t* h) {
          *w = current()->screen_w;
          *h = current()->screen_h;
        },
    };
  }
  // A NUL-ended string in the bytes that block reads find.
  void string(FarPtr at, const std::string& text) {
    // Runs one step past the last letter to store the closing 0, so "QOR" takes four bytes.
    for (size_t i = 0; i <= text.size(); ++i)
      bytes[vm_far_add(at, static_cast<uint32_t>(i))] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
  M68FakeGame() {
    // Set before the table goes in, because its entries follow this pointer without checking it.
    current() = this;
    m68_game_reads = reads();
  }
  ~M68FakeGame() {
    // The default table goes back before the pointer is cleared, so no entry of the fake is left
    // installed with no game behind it.
    m68_game_reads = m68_game_reads_default();
    current() = nullptr;
  }
};

// A call event as the probes make it: the site resolved for the hook's function and the return address.
inline CallEvent m68_call(uint16_t hook, uint8_t phase, uint32_t return_address, uint64_t us = 0) {
  // The hook number indexes kProbeHooks unchecked, so it must be one of the kHook values. The
  // callee is filled in first because the site is looked up from it and the return address.
  CallEvent e{};
  e.hook = hook;
  e.phase = phase;
  e.callee = kProbeHooks[hook].address;
  e.return_address = return_address;
  e.site = probe_find_callsite(e.callee, return_address);
  e.virtual_us = us;
  return e;
}
inline WindowEvent m68_window_event(uint16_t kind, uint16_t handle, uint16_t value = 0) {
  // For events with a handle and at most one value. Those that announce a new window keep their
  // data in e.create and have makers of their own below.
  WindowEvent e{};
  e.kind = kind;
  e.handle = handle;
  e.value.value = value;
  return e;
}
inline WindowEvent m68_created(uint16_t handle, uint16_t parent, uint16_t id) {
  // Tells of a plain child window by its parent and control id. The template id stays 0.
  WindowEvent e{};
  e.kind = kWinEvCreated;
  e.handle = handle;
  e.create.parent = parent;
  e.create.id = id;
  return e;
}
inline WindowEvent m68_dialog_created(uint16_t handle, uint16_t template_id) {
  // Carries just the template id, parent and control id staying 0. Tests pass the template they
  // gave to the open call, so that the two belong together.
  WindowEvent e{};
  e.kind = kWinEvDialogCreated;
  e.handle = handle;
  e.create.template_id = template_id;
  return e;
}
