// Fuzzes SplitMenuText over menu texts, which come from the player's program and text files: the
// input, cut at 1,023 bytes, is the text. The count must be the number of separators before the
// first NUL, 24 at most; every choice must point into the text at the start of its line, end in a
// NUL with no separator left in it; the width must be the title's minimum or more when the text
// has a title; and nothing may be read or written outside the text (ASan watches every host byte).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/game_globals.h"
#include "game/map/map_menuz.h"
#include "machine/runtime/rt_call.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/w16_imports.h"

#include "fuzz_game.h"

namespace {

constexpr uint32_t kMenuTextReturn = 0x11E00729;
constexpr uint16_t kPort = 0x8000, kLines = 0x8100, kMenuTextWidth = 0x8200;
constexpr size_t kMenuMaxText = 1023;

void menu_text_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game_machine();
  w16_palette_start();
  w16_font_start();
  w16_gdi_start();
  w16_dc_start();
  // A current port whose DC measures in the system font.
  const FarPtr port = vm_far(kVmDataSelector, kPort);
  vm_write16(vm_far_add(port, 2), CreateCompatibleDC(0));
  gg_write32(gg::g_graf, 0, port);
  gg_set_word(gg::g_menuMinTitleWidth, 150);

  std::string text(reinterpret_cast<const char*>(data), size < kMenuMaxText ? size : kMenuMaxText);
  text = text.substr(0, text.find('\0'));
  const FarPtr at = gg_addr(gg::g_messageText);
  vm_write_bytes(at, text.c_str(), static_cast<uint32_t>(text.size() + 1));
  const FarPtr lines = vm_far(kVmDataSelector, kLines), width = vm_far(kVmDataSelector, kMenuTextWidth);
  const auto count = static_cast<uint16_t>(rt_call_caller_pops(SplitMenuText, kMenuTextReturn, at, lines, width));

  size_t separators = 0;
  for (char c : text) separators += c == '_';
  menu_text_check(count == (separators < 24 ? separators : 24));
  size_t line = text.find('_');
  for (uint16_t i = 0; i < count; ++i) {
    const FarPtr p = vm_read32(vm_far_add(lines, 4u * i));
    menu_text_check(p == vm_far_add(at, static_cast<uint32_t>(line + 1)));
    const size_t end = text.find('_', line + 1);
    const size_t length = (end == std::string::npos ? text.size() : end) - line - 1;
    menu_text_check(vm_read8(vm_far_add(p, static_cast<uint32_t>(length))) == 0);
    for (size_t k = 0; k < length; ++k) menu_text_check(vm_read8(vm_far_add(p, static_cast<uint32_t>(k))) != '_');
    line = end;
  }
  const auto w = static_cast<int16_t>(vm_read16(width));
  if (!text.empty() && text[0] != '_' && separators > 0) menu_text_check(w >= 150);
  if (separators == 0) menu_text_check(w == (text.empty() ? 0 : 150));
  return 0;
}
