// The fixture of the GR library's tests: the game functions' machine and synthetic rule set with
// w16's palette, GDI objects and DC pool started as the platform starts them, the game texts the
// routines show, and helpers to open ports and read their pixels. TearDown puts w16 back so that
// other tests in the run see a fresh screen.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/gr/gr_ports.h"
#include "game/map/map_standins.h"
#include "game_function_test.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_screen.h"
#include "present/core_events.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_window.h"
#include "w16/w16_imports.h"

class GrTest : public GameFunctionTest {
 protected:
  static constexpr uint32_t kShowErrorMessage = 0x109828E4;

  static constexpr const char* kCaption = "Qorvania";
  static constexpr const char* kFillNoPixels = "!No pixels to fill";
  static constexpr const char* kCopyNoSource = "*No source pixels";
  static constexpr const char* kCopyNoDestination = "?No target pixels";
  static constexpr const char* kStackFull = "!Palette stack full";
  static constexpr const char* kNoMemory = "!No memory for a palette";
  static constexpr const char* kStackEmpty = "!Palette stack empty";

  void SetUp() override {
    GameFunctionTest::SetUp();
    w16_clock_reset(0);
    w16_palette_start();
    w16_gdi_start();
    w16_dc_start();
    for (const auto& [g, text] : {std::pair{&gg::g_szQorErrorCaption, kCaption}, {&gg::g_strFillNoPixels, kFillNoPixels},
                                 {&gg::g_strCopyNoSourcePixels, kCopyNoSource},
                                 {&gg::g_strCopyNoDestinationPixels, kCopyNoDestination},
                                 {&gg::g_strPaletteStackFull, kStackFull}, {&gg::g_strPaletteNoMemory, kNoMemory},
                                 {&gg::g_strPaletteStackEmpty, kStackEmpty}})
      vm_write_bytes(gg_addr(*g), text, static_cast<uint32_t>(std::string(text).size() + 1));
    vm_write_bytes(gg_addr(gg::g_strStringListType), "STR#", 5);
    ASSERT_EQ(probe_add_listener(ProbeListener{&GrTest::on_window, &GrTest::on_call, this}), 0);
    // Message boxes: the window manager's classes and scratch memory, and a WM_QUIT waiting in the
    // queue, so that a box ends as soon as its loop starts (the box is read when it is shown).
    ASSERT_EQ(vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes), 0);
    w16_scratch_release(0);
    w16_register_standard_classes();
    w16_queue_reset();
  }
  void TearDown() override {
    w16_queue_reset();
    w16_palette_start();
    w16_dc_start();
    w16_gdi_start();
    GameFunctionTest::TearDown();
  }

  // The texts ShowErrorMessage was entered with, read at its entry (its second argument).
  static void on_call(void* context, const CallEvent& event) {
    if (event.callee != kShowErrorMessage || event.phase != 1) return;
    const FarPtr text = vm_read32(vm_far(kVmDataSelector, event.args + 4));
    static_cast<GrTest*>(context)->error_boxes_.push_back(read_text(text));
  }
  std::vector<std::string> error_boxes_;

  // A shown message box's first line, icon and caption.
  struct Box {
    std::string line;
    uint16_t icon;
    std::string caption;
  };
  static void on_window(void* context, const WindowEvent& event) {
    W16MsgBoxInfo info{};
    if (event.kind != kWinEvShown || w16_msgbox_info(event.handle, &info) == 0) return;
    GetWindowText(event.handle, scratch(0xC700), 64);
    static_cast<GrTest*>(context)->boxes_.push_back(Box{info.lines[0], info.icon, read_text(scratch(0xC700))});
  }
  std::vector<Box> boxes_;
  // Lets the next message box end at once.
  static void quit_next_box() { PostQuitMessage(0); }

  // Scratch records and buffers in the main data segment, clear of the globals the GR uses.
  static FarPtr scratch(uint16_t offset) { return vm_far(kVmDataSelector, offset); }
  static FarPtr rect_at(uint16_t offset, int16_t l, int16_t t, int16_t r, int16_t b) {
    const FarPtr p = scratch(offset);
    for (uint32_t i = 0; const int16_t v : {l, t, r, b}) vm_write16(vm_far_add(p, 2 * i++), static_cast<uint16_t>(v));
    return p;
  }
  static std::vector<int16_t> rect(FarPtr p) {
    std::vector<int16_t> out;
    for (uint32_t i = 0; i < 4; ++i) out.push_back(static_cast<int16_t>(vm_read_word_at(p, i)));
    return out;
  }
  static uint16_t port_word(FarPtr port, uint32_t offset) {
    return static_cast<uint16_t>(vm_read16(vm_far_add(port, offset)));
  }

  // Opens a port of the given size at a scratch place.
  FarPtr open_port(uint16_t offset, int16_t width, int16_t height) {
    const FarPtr port = scratch(offset);
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{port}, Dword{rect_at(0xC000, 0, 0, width, height)}, w(0), Dword{0});
    return port;
  }
  // Gives the port a raw pixel block filled by f(x, y).
  template <class F>
  static void give_pixels(FarPtr port, F f) {
    const int16_t width = static_cast<int16_t>(port_word(port, gr_port::kWidth));
    const int16_t height = static_cast<int16_t>(port_word(port, gr_port::kHeight));
    const uint16_t h = GlobalAlloc(0x42, static_cast<uint32_t>(width * height));
    const FarPtr p = GlobalLock(h);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) vm_write8(vm_huge_add(p, static_cast<uint32_t>(y * width + x)), f(x, y));
    GlobalUnlock(h);
    vm_write16(vm_far_add(port, gr_port::kPixels), h);
  }
  static uint8_t raw_pixel(FarPtr port, int32_t x, int32_t y) {
    const uint16_t h = port_word(port, gr_port::kPixels);
    const FarPtr p = GlobalLock(h);
    const auto v = static_cast<uint8_t>(vm_read8(vm_huge_add(p, static_cast<uint32_t>(y * port_word(port, gr_port::kRowWidth) + x))));
    GlobalUnlock(h);
    return v;
  }
  static void set_bitmap_pixel(FarPtr port, int32_t x, int32_t y, uint8_t v) {
    const W16Bitmap& b = w16_gdi_object(port_word(port, gr_port::kBitmap))->bitmap;
    b.pixels[y * b.width + x] = v;
  }
  // The port bitmap's pixel as w16 holds it.
  static uint8_t bitmap_pixel(FarPtr port, int32_t x, int32_t y) {
    const W16Bitmap& b = w16_gdi_object(port_word(port, gr_port::kBitmap))->bitmap;
    return b.pixels[y * b.width + x];
  }
};
