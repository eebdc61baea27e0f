// Code segment 1098: window frames, dialog item texts and the save-file request.
#include "game/shell/shell_frames.h"

#include "game/game_globals.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_dialogs.h"
#include "game/world/world_file_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr int16_t kTile = 16;
enum FrameTile : uint16_t { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kBottom, kRight, kTop, kLeft };
constexpr uint16_t kTextBuffer = 256;

FarPtr frames_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(static_cast<uint16_t>(bp - below)); }
int16_t word_at(FarPtr p, uint32_t i) { return static_cast<int16_t>(vm_read_word_at(p, i)); }
uint16_t window_of(FarPtr window_port) { return static_cast<uint16_t>(vm_read16(window_port)); }

// The item's window from GetDItem, its box and type on the caller's frame below `below`.
uint16_t item_window(uint32_t from, uint16_t bp, uint16_t below, FarPtr dialog_port, uint16_t item) {
  const FarPtr handle = frames_local(bp, below);
  rt_call_caller_pops(GetDItem, from, dialog_port, item, frames_local(bp, below + 2), handle, frames_local(bp, below + 10),
                      uint16_t{0});
  return static_cast<uint16_t>(vm_read16(handle));
}

}  // namespace

uint32_t DrawWindowFrame(uint32_t ret, FarPtr window_port, uint16_t style) {
  return fr_framed(VM_FN(DrawWindowFrame), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawWindowFrame);
    const FarPtr r = frames_local(bp, 8), port = frames_local(bp, 8 + gr_port::kBytes);
    GetClientRect(window_of(window_port), r);
    rt_call_caller_pops(GR_PortOpen, from, port, r,
                        static_cast<uint16_t>(rt_call_caller_pops(GetWindowPortColorTable, from, window_port)),
                        uint32_t{0});
    rt_call_caller_pops(SetGrPort, from, port);
    rt_call_caller_pops(EraseRect, from, static_cast<uint16_t>(word_at(r, 0)), static_cast<uint16_t>(word_at(r, 1)),
                        static_cast<uint16_t>(word_at(r, 2)), static_cast<uint16_t>(word_at(r, 3)));
    rt_call_caller_pops(DrawWindowFrameTiles, from, window_port, port, style);
    rt_call_caller_pops(ForgetGrPort, from, port);
    rt_call_caller_pops(GR_PortClose, from, port);
    rt_call_caller_pops(SetCurrentPort, from, window_port);
  });
}

uint32_t DrawWindowFrameTiles(uint32_t ret, FarPtr window_port, FarPtr port, uint16_t style) {
  return fr_framed(VM_FN(DrawWindowFrameTiles), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawWindowFrameTiles);
    const FarPtr r = frames_local(bp, 8);
    GetClientRect(window_of(window_port), r);
    const auto w = static_cast<int16_t>(word_at(r, 2) - word_at(r, 0));
    const auto h = static_cast<int16_t>(word_at(r, 3) - word_at(r, 1));
    auto tile = [&](FrameTile t, int16_t x, int16_t y) {
      rt_call_caller_pops(DrawTile, from, gg_read16(gg::g_windowFrameShapes, t), port, static_cast<uint16_t>(x),
                          static_cast<uint16_t>(y), static_cast<uint16_t>(gg_read8(gg::g_shapeTransparentColor)));
    };
    const auto right = static_cast<int16_t>(w - kTile), bottom = static_cast<int16_t>(h - kTile);
    for (int16_t k = 1; k < w / kTile - 1; ++k) {
      tile(kBottom, static_cast<int16_t>(kTile * k), bottom);
      tile(kTop, static_cast<int16_t>(kTile * k), 0);
    }
    for (int16_t k = 1; k < h / kTile - 1; ++k) {
      tile(kRight, right, static_cast<int16_t>(kTile * k));
      tile(kLeft, 0, static_cast<int16_t>(kTile * k));
    }
    tile(kTopLeft, 0, 0);
    tile(kTopRight, right, 0);
    tile(kBottomLeft, 0, bottom);
    tile(kBottomRight, right, bottom);

    const FarPtr corner = frames_local(bp, 12), strip = frames_local(bp, 20);
    auto copy = [&](int16_t left, int16_t top, int16_t strip_right, int16_t strip_bottom) {
      vm_write_word_at(corner, 0, static_cast<uint16_t>(left));
      vm_write_word_at(corner, 1, static_cast<uint16_t>(top));
      SetRect(strip, left, top, strip_right, strip_bottom);
      rt_call_caller_pops(CopyPortToWindow, from, port, window_port, corner, strip);
    };
    copy(right, 0, w, h);
    copy(0, 0, kTile, h);
    copy(0, 0, w, kTile);
    copy(0, bottom, w, h);
  });
}

uint32_t GetDialogItemText(uint32_t ret, FarPtr dialog_port, uint16_t item, FarPtr destination) {
  return fr_framed(VM_FN(GetDialogItemText), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(GetDialogItemText);
    const FarPtr buffer = frames_local(bp, kTextBuffer);
    vm_write8(buffer, 0);
    const uint16_t window = item_window(from, bp, kTextBuffer + 2, dialog_port, item);
    rt_call_caller_pops(GetIText, from, window, buffer);
    rt16::rt_call_strcpy(from, destination, buffer);
  });
}

uint32_t SetDialogItemText(uint32_t ret, FarPtr dialog_port, uint16_t item, uint16_t resource_id, uint16_t index,
                           FarPtr text) {
  return fr_framed(VM_FN(SetDialogItemText), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(SetDialogItemText);
    const FarPtr buffer = frames_local(bp, kTextBuffer);
    vm_write8(buffer, 0);
    const uint16_t window = item_window(from, bp, kTextBuffer + 2, dialog_port, item);
    if (index != 0) {
      rt_call_caller_pops(GetIndString, from, buffer, resource_id, index);
    } else if (text != 0) {
      rt16::rt_call_strcpy(from, buffer, text);
      rt_call_caller_pops(CtoPstr, from, buffer);
    }
    rt_call_caller_pops(SetIText, from, window, buffer);
  });
}

uint32_t ShowSaveFileDialog(uint32_t ret, FarPtr reply, FarPtr title, FarPtr default_name) {
  return fr_framed(VM_FN(ShowSaveFileDialog), ret, [&](uint16_t) {
    const auto chosen = static_cast<uint16_t>(rt_call_caller_pops(
        ChooseFileToSave, VM_FROM(ShowSaveFileDialog), window_of(gg_addr(gg::g_mapWindowPort)), reply, title,
        default_name));
    return rt_set_ax(chosen != 0 ? 0u : 1u);
  });
}
