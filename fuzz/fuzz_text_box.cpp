// Fuzzes the text boxes: the input's first byte is the box width less one (1 to 256 pixels), the
// second chooses the road (even: the bytes as a named text through ShowTextByName; odd: the bytes
// as a text through TextBoxSetup, then TextBoxDraw in mode 0 to 3), the rest is the text. A record
// keeps at most 64 lines, each inside the text's 1,023 bytes, the slack behind its 1,306 bytes
// untouched; the caller's text and the box's sides stay as they were; no block is left behind and
// nothing may read or write outside a block (ASan watches every host byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/reports/reports_text_boxes.h"
#include "game/world/world_resources.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_blocks.h"
#include "support/host_files_memory.h"
#include "support/macrsc_writer.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/w16_imports.h"
#include "w16/w16_routines.h"

#include "fuzz_blocks.h"
#include "fuzz_bytes.h"
#include "fuzz_game.h"

namespace {

constexpr uint32_t kTextBoxReturn = 0x10080123;
constexpr uint16_t kTextBoxPortOffset = 0xA000, kTextBoxRectOffset = 0xC000, kWordOffset = 0xC010, kNameOffset = 0xC020,
                   kTextOffset = 0xC100;
constexpr int16_t kLeft = 4, kTop = 6, kBottom = 40;
constexpr uint32_t kTextRoom = 1200;

void text_box_check(bool ok) {
  if (!ok) std::abort();
}

FarPtr text_box_at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }
int16_t text_box_word(FarPtr p, uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far_add(p, 2 * i))); }
void set_rect(int16_t width) {
  const int16_t r[4] = {kLeft, kTop, static_cast<int16_t>(kLeft + width), kBottom};
  for (uint32_t i = 0; i < 4; ++i)
    vm_write16(vm_far_add(text_box_at(kTextBoxRectOffset), 2 * i), static_cast<uint16_t>(r[i]));
}

// The record's promises.
void text_box_check_record(uint16_t box) {
  using namespace text_box;
  text_box_check(box != 0 && GlobalSize(box) >= kBytes);
  const FarPtr p = GlobalLock(box);
  const int16_t lines = text_box_word(p, kLineCount / 2);
  text_box_check(lines >= 1 && lines <= static_cast<int16_t>(kMaxLines));
  for (int16_t i = 0; i < lines; ++i) {
    const auto start = static_cast<uint16_t>(text_box_word(p, kLineStart / 2 + i)),
               length = static_cast<uint16_t>(text_box_word(p, kLineLength / 2 + i));
    text_box_check(start + length <= kMaxText);
  }
  for (uint32_t i = kBytes; i < GlobalSize(box); ++i) text_box_check(vm_read8(vm_far_add(p, i)) == 0);
  bool ended = false;
  for (uint32_t i = 0; i <= kMaxText && !ended; ++i) ended = vm_read8(vm_far_add(p, kText + i)) == 0;
  text_box_check(ended);
  GlobalUnlock(box);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  const auto width = static_cast<int16_t>(in.take(1) + 1);
  const uint32_t road = in.take(1);
  std::string text(reinterpret_cast<const char*>(data) + in.at, size - in.at);
  fuzz_game_machine();
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  w16_font_start();
  const FarPtr port = text_box_at(kTextBoxPortOffset);
  vm_write16(vm_far_add(text_box_at(kTextBoxRectOffset), 0), 0);
  vm_write16(vm_far_add(text_box_at(kTextBoxRectOffset), 2), 0);
  vm_write16(vm_far_add(text_box_at(kTextBoxRectOffset), 4), 300);
  vm_write16(vm_far_add(text_box_at(kTextBoxRectOffset), 6), 200);
  text_box_check(rt_call_caller_pops(GR_PortOpen, kTextBoxReturn, port, text_box_at(kTextBoxRectOffset), uint16_t{0},
                                     uint32_t{0}) == 0);
  rt_call_caller_pops(SetGrPort, kTextBoxReturn, port);
  set_rect(width);
  HostFilesMemory files;
  uint32_t before = 0;
  if ((road & 1) == 0) {
    vm_write_bytes(gg_addr(gg::g_szTextResType), "QTXT", 5);
    MacrscWriterRes res = macrsc_writer_res("QTXT", 1, "", "FUZZ");
    res.data.assign(text.begin(), text.end());
    files.put("QORDATA0.RSC", macrsc_writer_build({res}).bytes);
    text_box_check(rt_call_caller_pops(OpenResFile, kTextBoxReturn, gg_addr(gg::g_resFileNames, 0)) == 0);
    vm_write_bytes(text_box_at(kNameOffset), "fuzz", 5);
    before = fuzz_live_blocks();
    rt_call_caller_pops(ShowTextByName, kTextBoxReturn, text_box_at(kNameOffset), text_box_at(kTextBoxRectOffset),
                        text_box_at(kWordOffset));
    const int16_t bottom = text_box_word(text_box_at(kWordOffset), 0);
    text_box_check(bottom >= kTop);
    text_box_check(fuzz_live_blocks() == before);
    rt_call_caller_pops(DisposeResourceMgr, kTextBoxReturn);
  } else {
    if (text.size() > kTextRoom - 1) text.resize(kTextRoom - 1);
    vm_write_bytes(text_box_at(kTextOffset), text.data(), static_cast<uint32_t>(text.size()));
    vm_write8(vm_far_add(text_box_at(kTextOffset), static_cast<uint32_t>(text.size())), 0);
    before = fuzz_live_blocks();
    const auto box =
        static_cast<uint16_t>(rt_call_caller_pops(TextBoxSetup, kTextBoxReturn, text_box_at(kTextOffset),
                                                  text_box_at(kTextBoxRectOffset), text_box_at(kWordOffset)));
    text_box_check_record(box);
    for (size_t i = 0; i < text.size(); ++i)
      text_box_check(vm_read8(vm_far_add(text_box_at(kTextOffset), static_cast<uint32_t>(i))) ==
                     static_cast<uint8_t>(text[i]));
    const FarPtr r = text_box_at(kTextBoxRectOffset);
    text_box_check(text_box_word(r, 0) == kLeft && text_box_word(r, 1) == kTop && text_box_word(r, 2) == kLeft + width);
    text_box_check(static_cast<int16_t>(text_box_word(r, 3) - kBottom) == text_box_word(text_box_at(kWordOffset), 0));
    rt_call_caller_pops(TextBoxDraw, kTextBoxReturn, box, static_cast<uint16_t>(road >> 1 & 3));
    rt_call_caller_pops(TextBoxDrawAndClose, kTextBoxReturn, box, uint16_t{2});
    text_box_check(fuzz_live_blocks() == before);
  }
  rt_call_caller_pops(GR_PortClose, kTextBoxReturn, port);
  w16_routines = W16Routines{};
  return 0;
}
