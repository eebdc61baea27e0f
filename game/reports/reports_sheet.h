// The lines the reports and the fact sheets build in g_messageText and draw at logical coordinates:
// copies and appends of the game's texts, numbers through itoa, names from the string lists.
#pragma once
#include <cstdint>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_strings.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"

class Sheet {
 public:
  explicit Sheet(uint32_t from) : from_(from) {}
  Sheet& clear() {
    vm_write8(message(), 0);
    return *this;
  }
  Sheet& set(FarPtr t) {
    rt16::rt_call_strcpy(from_, message(), t);
    return *this;
  }
  Sheet& set(const GameGlobal& g, uint32_t i = 0) { return set(gg_addr(g, i)); }
  Sheet& add(FarPtr t) {
    rt16::rt_call_strcat(from_, message(), t);
    return *this;
  }
  Sheet& add(const GameGlobal& g, uint32_t i = 0) { return add(gg_addr(g, i)); }
  Sheet& number(int32_t v) {
    const FarPtr buffer = gg_addr(gg::g_numberTextBuffer);
    rt_call_caller_pops(rt16::itoa, from_, game_words::u16(v), buffer, uint16_t{10});
    return add(buffer);
  }
  FarPtr name(uint16_t list, int32_t n) const {
    return rt_call_caller_pops(GetIndCString, from_, list, game_words::u16(n));
  }
  void draw(int32_t x, int32_t y, uint16_t colour) const { draw(x, y, colour, from_); }
  // The line drawn by the call that returns to `site`, a place of its own in the caller.
  void draw(int32_t x, int32_t y, uint16_t colour, uint32_t site) const {
    rt_call_caller_pops(DrawScreenText, site, message(), game_words::u16(x), game_words::u16(y), colour);
  }
  static FarPtr message() { return gg_addr(gg::g_messageText); }

 private:
  uint32_t from_;
};
