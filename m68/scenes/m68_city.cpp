// The city screen scene's records, its following of ProcessCity and the calls inside it, the
// gathering of the city from the game's globals and the world snapshot, the per-frame step with
// each edition's blink phases, and the core's row 7.
#include "m68/scenes/m68_city.h"

#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

namespace {

// The index of a return address in this table is the row that the call's counts are stored in, so
// the order matters: row 0 begins a new set of five.
constexpr uint32_t kCityRetHappiness[5] = {0x1030381A, 0x1030386E, 0x10303AD6, 0x10303DA3, 0x10303EC0};
constexpr uint32_t kCityRetDialogOpen = 0x103000F8, kCityRetCopyPort = 0x1030571A;
constexpr uint16_t kCityTemplate = 148;

// What differs between the editions: the blink phases.
struct CityBlink {
  // A 1 swaps both phases, the selection's as well as the production's; see m68_city_update.
  int32_t inverted;          // 1 - the phase (the Atari ST)
  uint64_t production_step;  // microseconds per production phase
  int32_t from_gather;       // the production phase counts from the last gather, not from 0
};
// Indexed by the edition number in the art's traits, so the entries must stay in that order. The
// second one is the Atari ST's.
constexpr CityBlink kCityBlink[kM68EditionCount] = {{0, 220000, 0}, {1, 200000, 1}};

const CityBlink& city_blink(const M68CityModule* m) { return kCityBlink[m->scene.art.edition->traits->edition]; }

// A failed read gives 0 and clears *ok, and a good read leaves *ok alone. A caller can set one
// flag to 1, share it over many reads and test it once at the end.
int16_t city_word(FarPtr at, int32_t* ok) {
  int32_t read = 1;
  const int16_t v = static_cast<int16_t>(m68_game_reads.read16(at, &read));
  if (read == 0 && ok != nullptr) *ok = 0;
  return read != 0 ? v : 0;
}
// The index counts 16-bit words, not bytes: index 5 reads the two bytes at offset 10.
int16_t city_global(const GameGlobal& g, uint32_t index, int32_t* ok) {
  return city_word(g.base() + 2 * index, ok);
}
// The cast to 16 bits brings back the sign: bytes FF FF give -1, not 65535.
int16_t city_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
uint32_t city_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// A unit type is 22 bytes, or 11 words, so kind 2, word 4 lies at byte 52. The kind is not checked
// here; callers keep it within 0-27 first.
int16_t city_type_word(const WorldSnapshot* s, int32_t kind, int32_t word) {
  return city_le16(s->unit_types + 22 * kind + 2 * word);
}

void city_upper(char* text) {
  for (char* c = text; *c != 0; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

// A snapshot city's name converted, at most size - 1 characters.
void city_snapshot_name(const WorldSnapshot* s, int32_t city, char* out, int32_t size) {
  // Set before the name is looked up, so a city without a name gives an empty string and not old
  // bytes.
  out[0] = 0;
  const uint8_t* rec = s->city_record(s, city);
  const char* name = s->city_name(s, rec[22]);
  if (name == nullptr) return;
  pres_text_to_ascii(name, static_cast<int32_t>(std::strlen(name)), out, size);
}

// The words of the 54 bytes from g_unhappyOverflow on, by the global's own place.
int16_t city_block_word(const uint8_t* block, const GameGlobal& g) {
  // Byte distance from the block's start. A word must lie wholly inside the 54 bytes: distance 52
  // is the last that is read, 53 gives 0.
  const uint32_t at = vm_off(g.base()) - vm_off(gg::g_unhappyOverflow.base());
  return at + 1 < 54 ? city_le16(block + at) : 0;
}

bool city_in(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Wipes what was followed of the last city. The latches outlive the change from one city to the
// next but not a full reset.
void city_clear_follow(M68CityState* st, bool keep_latches) {
  uint8_t keys[256];
  std::memcpy(keys, st->key_latch, sizeof keys);
  const int32_t buttons = st->button_latch, generation = st->generation;
  std::memset(st, 0, sizeof *st);
  // The count goes on from its old value instead of restarting at 0, so that m68_city_update sees
  // a difference from the generation it last composed.
  st->generation = generation + 1;
  // These three use -1 for none, because 0 is a valid city and a valid square.
  st->pending_sell = st->yield_square = st->city = -1;
  if (keep_latches) {
    std::memcpy(st->key_latch, keys, sizeof keys);
    st->button_latch = buttons;
  }
}

// The martial-law kinds: the owner's units stacked on the city square that can attack.
void city_martial_law(M68CityData* d, const WorldSnapshot* s) {
  // The lookup sets this to the nation of the unit it finds; a stack of another nation leaves the
  // list empty.
  int32_t nation = -1;
  const int32_t first = zoom_routines.zoom_world_unit_at(s, d->x, d->y, &nation);
  if (first < 0 || first > 127 || nation != d->owner) return;
  int32_t unit = first;
  // Byte 10 of a unit links to the next in the stack. The walk ends back at the first unit, at an
  // index outside 0-127, or after 31 units, so a chain that loops without reaching the first unit
  // still ends.
  for (int32_t visited = 0; visited < 31 && unit >= 0 && unit <= 127; ++visited) {
    const uint8_t* u = s->unit_record(s, d->owner, unit);
    if (u[3] < 28 && city_type_word(s, u[3], 4) != 0 && d->martial_count < 3) d->martial_kinds[d->martial_count++] = u[3];
    unit = u[10];
    if (unit == first) break;
  }
}

// Home numbers from 128 up mean no home city. The out buffer must hold 40 bytes, as the whole
// local array is copied into it.
void city_home_name(const WorldSnapshot* s, int32_t home, char* out) {
  if (home >= 128) {
    std::snprintf(out, 40, "NONE");
    return;
  }
  char name[40];
  city_snapshot_name(s, home, name, sizeof name);
  // Names of three or more letters become three letters and a full stop: Rome gives "Rom.", while
  // a two-letter name stays as it is.
  if (std::strlen(name) > 2) {
    name[3] = '.';
    name[4] = 0;
  }
  std::memcpy(out, name, sizeof name);
}

}  // namespace

uint16_t m68_city_arg(const CallEvent* event, int32_t n) {
  return event != nullptr ? m68_game_reads.call_arg16(*event, static_cast<uint32_t>(n)) : 0;
}
// A far pointer takes two argument words, offset first and selector second, so the argument after
// one at n is at n + 2.
uint32_t m68_city_arg_far(const CallEvent* event, int32_t n) {
  return vm_far(m68_city_arg(event, n + 1), m68_city_arg(event, n));
}

// Names lie 30 bytes apart: building 1 is at 2328 + 30 = 2358. A missing string leaves the buffer
// empty, so callers can print it without a test.
void m68_city_building_name(const EditionSource* source, int32_t number, char* buffer, int32_t size, int32_t upper) {
  if (buffer == nullptr || size < 1) return;
  buffer[0] = 0;
  const char* name = m68_source_program_string(source, 113, 2328 + 30 * number, nullptr);
  if (name == nullptr) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", name);
  if (upper != 0) city_upper(buffer);
}

// In force when the wonder's city belongs to the nation and none of nations 1-7 knows the advance
// that ends it. A failed read counts as 0, which is also a valid city, so the result means
// something only while ok is still set.
int32_t m68_city_wonder_active(const WorldSnapshot* snapshot, int32_t nation, int32_t wonder, int32_t* ok) {
  const int16_t city = city_global(gg::g_wonderCities, static_cast<uint32_t>(wonder), ok);
  const int16_t advance = city_global(gg::g_wonderObsoleteAdvance, static_cast<uint32_t>(wonder), ok);
  if (snapshot == nullptr || city < 0 || city > 127 || snapshot->city_record(snapshot, city)[11] != nation ||
      advance == -1)
    return 0;
  if (advance >= 0 && advance <= 70) {
    for (uint32_t n = 1; n <= 7; ++n) {
      // Each nation has five words of 16 advances. For nation 3 and advance 37 this is word 5 * 3
      // + 2 = 17, and the bit tested is 37 % 16 = 5.
      const uint16_t word = static_cast<uint16_t>(
          city_global(gg::g_qorKnownAdvances, 5 * n + static_cast<uint32_t>(advance) / 16, ok));
      if ((word >> (advance % 16) & 1) != 0) return 0;
    }
  }
  return 1;
}

int32_t m68_city_init(M68Edition*, void* context, const EditionSource* source) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module == nullptr) return 0;
  // Zeroed before anything can fail, so the release on the failure path finds zeroed canvases
  // where none were created.
  std::memset(module, 0, sizeof *module);
  M68CityScene& sc = module->scene;
  if (m68_map_art_load(&sc.art, source) == 0 || m68_canvas_create(sc.art.edition, &sc.screen, 320, 200) == 0 ||
      m68_canvas_create(sc.art.edition, &sc.page, 320, 200) == 0) {
    m68_city_release(module);
    return 0;
  }
  // Leaves generation at 1 while composed is still 0, which makes the first update compose the
  // screen.
  m68_city_reset(module);
  return 1;
}

// The zeroed module has no screen pixels, and m68_city_update returns 0 on that.
void m68_city_release(void* context) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module == nullptr) return;
  m68_canvas_free(&module->scene.screen);
  m68_canvas_free(&module->scene.page);
  std::memset(module, 0, sizeof *module);
}

void m68_city_reset(void* context) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module != nullptr) city_clear_follow(&module->state, false);
}

// The window is taken only between the entry of ProcessCity and the return of its dialog call, the
// span in which waiting is set. Its destruction drops a pending sell and the drawn page, but
// active stays set until ProcessCity returns.
void m68_city_on_message(void* context, const WindowEvent* event) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68CityState& st = module->state;
  if (st.active != 0 && st.waiting != 0 && event->kind == kWinEvDialogCreated &&
      event->create.template_id == kCityTemplate)
    st.window = event->handle;
  if (event->kind == kWinEvDestroyed && st.window != 0 && event->handle == st.window) {
    st.pending_sell = -1;
    st.window = 0;
    st.drawn = 0;
  }
}

// Phase 1 is a call's entry and anything else its return. Results are read on return, once the
// game has written them; entries only open a span, for ProcessCity and for the worked squares.
void m68_city_on_call(void* context, const CallEvent* e, M68Canvas*) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module == nullptr || e == nullptr || module->scene.art.edition == nullptr) return;
  M68CityState& st = module->state;
  const bool entry = e->phase == 1;
  if (e->hook == kHookProcessCity) {
    if (entry && st.active == 0) {
      // Calls with another second argument are not followed, and the state is left as it was.
      if (m68_city_arg(e, 1) != 1) return;
      city_clear_follow(&st, true);
      const uint16_t city = m68_city_arg(e, 0);
      // A city above 127 leaves active at 0, so the later calls and the matching return are
      // ignored.
      if (city <= 127) st.active = st.waiting = 1, st.city = city;
    } else if (entry) {
      // ProcessCity entered again inside itself. The depth pairs each return with its entry: outer
      // in, inner in (1), inner out (0), and only the next return ends the following. The page
      // stays hidden until the outer city is copied to its window again.
      ++st.nesting;
      st.drawn = 0;
    } else if (st.active != 0) {
      if (st.nesting > 0) {
        --st.nesting;
      } else {
        st.active = st.drawn = 0;
        st.window = 0;
        st.pending_sell = -1;
      }
    }
    return;
  }
  if (st.active == 0) return;
  // The first argument is the city only for some of the hooks below; those that take something
  // else there do not use this.
  const bool this_city = static_cast<int16_t>(m68_city_arg(e, 0)) == st.city;
  switch (e->hook) {
    case kHookNormalizeCityHappiness: {
      if (entry || !this_city) return;
      int32_t row = -1;
      for (int32_t r = 0; r < 5; ++r)
        if (e->return_address == kCityRetHappiness[r]) row = r;
      if (row < 0) return;
      // Starting over at row 0 means that a mask of 31 stands for five rows of one pass, not a mix
      // of two. m68_city_gather relies on this for panel mode 1.
      if (row == 0) st.rows_mask = 0;
      int32_t ok = 1;
      st.rows[row][0] = city_global(gg::g_cityHappyCount, 0, &ok);
      st.rows[row][1] = city_global(gg::g_cityUnhappyCount, 0, &ok);
      st.rows[row][2] = city_global(gg::g_unhappyOverflow, 0, &ok);
      if (ok != 0) st.rows_mask |= 1 << row;
      return;
    }
    case kHookDrawCityImprovementList: {
      if (entry || !this_city) return;
      int32_t ok = 1;
      // Three far pointers, each two words wide: to the first shown entry, to the count and to the
      // list itself.
      const uint32_t first_at = m68_city_arg_far(e, 1), count_at = m68_city_arg_far(e, 3);
      const uint32_t list_at = m68_city_arg_far(e, 5);
      const int16_t first = city_word(first_at, &ok), count = city_word(count_at, &ok);
      ++st.list_updates;
      // game_list holds 45 entries, so the count has to be checked before the loop below fills it.
      if (!city_in(count, 0, 45)) {
        st.game_list_valid = 0;
        return;
      }
      st.game_list_first = first;
      st.game_list_count = count;
      if (city_in(first, 0, count))
        for (int32_t i = 0; i < count; ++i)
          st.game_list[i] = city_word(vm_far(vm_sel(list_at), vm_off(list_at) + 2u * static_cast<uint32_t>(i)), &ok);
      st.game_list_valid = ok;
      return;
    }
    case kHookAddWorkedSquareYields: {
      if (!entry) {
        st.yield_square = -1;
        return;
      }
      const uint16_t square = m68_city_arg(e, 1);
      // Opens the span in which GetSquareYield results belong to this square. Clearing the mask
      // here makes 7 mean that all three kinds arrived in the latest pass.
      if (this_city && m68_city_arg(e, 2) == 1 && square <= 20) {
        st.yield_square = square;
        st.yield_masks[square] = 0;
      } else {
        st.yield_square = -1;
      }
      return;
    }
    case kHookGetSquareYield: {
      // The yield is the routine's return value in AX, so it must be read at this return. Read as
      // unsigned, a negative result is above 99 and is dropped; its mask bit then stays 0, and the
      // gather refuses the city if that square is worked.
      const uint16_t kind = m68_city_arg(e, 2), ax = m68_game_reads.reg_ax();
      if (entry || st.yield_square < 0 || kind > 2 || ax > 99) return;
      st.square_yields[st.yield_square][kind] = static_cast<int16_t>(ax);
      st.yield_masks[st.yield_square] = static_cast<uint8_t>(st.yield_masks[st.yield_square] | 1 << kind);
      return;
    }
    case kHookGR_DialogOpen:
      if (!entry && e->return_address == kCityRetDialogOpen) st.waiting = 0;
      return;
    case kHookCopyPortToWindow: {
      // The copy of the city port by the outermost ProcessCity is the moment for gathering. Nested
      // calls are left out because st.city is the outer city.
      if (entry || e->return_address != kCityRetCopyPort || st.nesting != 0 ||
          m68_city_arg_far(e, 0) != gg::g_cityScreenPort.base())
        return;
      st.gather_time = e->virtual_us;
      const WorldSnapshot* s = zoom_routines.world_snapshot();
      // When the gather fails, drawn becomes 0 and m68_city_update reports nothing to show.
      st.drawn = m68_city_gather(module, s);
      if (st.drawn != 0) m68_city_draw(&module->scene.page, &module->scene.art, s, &module->scene.data);
      ++st.generation;
      return;
    }
    default:
      return;
  }
}

// Works in numbered steps that build on each other. A failure can leave the data half filled, so
// it is to be used only after a 1.
int32_t m68_city_gather(M68CityModule* module, const WorldSnapshot* s) {
  if (module == nullptr || s == nullptr) return 0;
  const M68CityState& st = module->state;
  M68CityData* d = &module->scene.data;
  const int32_t city = st.city;
  // 1: the record and the current-city globals.
  uint8_t rec[28], block[54];
  if (s->human_player < 0 || s->human_player > 7 || city < 0 || city > 127 ||
      m68_game_reads.read_block(gg::g_cities.base() + 28 * static_cast<uint32_t>(city), rec, 28) != 28 ||
      m68_game_reads.read_block(gg::g_unhappyOverflow.base(), block, 54) != 54)
    return 0;
  // The block's globals describe the game's current city, so they are used only if that is the
  // city followed. Byte 6 of 255 marks an unused record; the owner in byte 11 must be 0-7 as it
  // later serves as a bit number and an index.
  if (city_block_word(block, gg::g_currentCity) != city || rec[6] == 255 || !city_in(rec[7], 1, 127) || rec[11] > 7)
    return 0;
  // 2
  std::memset(d, 0, sizeof *d);
  int32_t ok = 1;
  d->city = city, d->owner = rec[11], d->viewer = s->human_player, d->x = rec[4], d->y = rec[5], d->size = rec[7];
  if (d->x > 79 || d->y > 49) return 0;
  d->worked = city_le32(rec + 16);
  // The low 21 bits of the word are the worked squares and the top six the number of specialists:
  // 0x0C000001 means square 0 worked and 3 specialists.
  d->specialists = static_cast<int32_t>(d->worked >> 26);
  if (d->specialists > d->size) return 0;
  d->specialist_kinds = static_cast<uint16_t>(city_le16(rec + 20));
  d->food_stock = city_le16(rec + 12);
  d->shield_stock = city_le16(rec + 14);
  d->production = static_cast<int8_t>(rec[9]);
  d->happy = city_block_word(block, gg::g_cityHappyCount);
  d->unhappy = city_block_word(block, gg::g_cityUnhappyCount);
  d->overflow = city_block_word(block, gg::g_unhappyOverflow);
  d->food_total = city_block_word(block, gg::g_cityYields);
  d->shield_total = city_block_word(block, gg::g_cityShieldTotal);
  d->trade = city_block_word(block, gg::g_cityTrade);
  d->luxury = city_block_word(block, gg::g_cityLuxury);
  d->tax = city_block_word(block, gg::g_cityTax);
  d->science = city_block_word(block, gg::g_cityScience);
  d->shield_support = city_block_word(block, gg::g_cityShieldSupport);
  d->corruption = city_block_word(block, gg::g_cityCorruption);
  // 3
  const int32_t government = city_global(gg::g_government, static_cast<uint32_t>(d->owner), &ok);
  const int32_t rules = city_global(gg::g_gameRuleFlags, 0, &ok);
  // Two food for each size point and one for each supported settler, two from government 2 up.
  // Size 5 with 2 settlers under government 3 needs 10 + 4 = 14.
  d->food_upkeep = 2 * d->size + (government >= 2 ? 2 : 1) * city_block_word(block, gg::g_citySupportedSettlers);
  // 4
  d->panel_mode = city_global(gg::g_cityInfoPanelMode, 0, &ok);
  d->improvements = city_le32(rec);
  // Bit n stands for building n + 1, here building 3.
  d->half_box = (d->improvements >> 2 & 1) != 0 ? 1 : 0;
  d->auto_flag = (rec[6] & 0x10) != 0 ? 1 : 0;
  // Mode 1 shows the happiness rows and so needs all five from the calls followed.
  if (!city_in(d->panel_mode, 0, 2) || (d->panel_mode == 1 && st.rows_mask != 31)) return 0;
  std::memcpy(d->rows, st.rows, sizeof d->rows);
  if (d->panel_mode == 1)
    for (const auto& row : d->rows)
      if (row[0] < 0 || row[1] < 0 || row[2] < 0 || row[0] + row[1] + d->specialists > d->size) return 0;
  d->sold = (rec[6] & 0x80) != 0 ? 1 : 0;
  // 5
  if (d->happy < 0 || d->unhappy < 0 || d->specialists + d->happy + d->unhappy > d->size) return 0;
  for (int32_t v : {d->food_total, d->shield_total, d->trade, d->food_upkeep, d->luxury, d->tax, d->science,
                    d->shield_support, d->corruption})
    if (!city_in(v, 0, 999)) return 0;
  // The unsigned cast turns a negative stock into a large number, so one comparison refuses both
  // ends.
  if (static_cast<uint16_t>(d->shield_stock) > 2000 || !city_in(government, 0, 5)) return 0;
  // 6: the heading.
  char raw[33] = {};
  if (m68_game_reads.read_block(gg::g_cityNames.base() + 32 * static_cast<uint32_t>(rec[22]), raw, 32) != 32) return 0;
  char name[81];
  // A name may fill all 32 bytes without a zero, hence the bounded length and the spare byte in
  // raw.
  pres_text_to_ascii(raw, static_cast<int32_t>(strnlen(raw, 32)), name, sizeof name);
  city_upper(name);
  // Population in units of 10,000, as a triangular number: size 5 gives 15 and "150,000", size 15
  // gives 120 and "1,200,000". The second format is there for the comma after the millions.
  const int32_t n = d->size * (d->size + 1) / 2;
  if (n < 100)
    std::snprintf(d->heading, sizeof d->heading, "%s (Pop:%d0,000)", name, n);
  else
    std::snprintf(d->heading, sizeof d->heading, "%s (Pop:%d,%02d0,000)", name, n / 100, n % 100);
  // 7: the box scale.
  d->box_scale = 10;
  if (d->owner != d->viewer) {
    const int32_t difficulty = city_global(gg::g_difficultyLevel, 0, &ok);
    const int32_t year = city_global(gg::g_gameYear, 0, &ok);
    const int32_t rank = city_global(gg::g_qorRank, static_cast<uint32_t>(d->viewer), &ok);
    // Cities of others get a scale that falls with the difficulty: at 3 it is 10, or 8 when the
    // viewer's rank is 7 and the year is not negative. The viewer's own cities keep 10.
    d->box_scale = 16 - 2 * difficulty;
    if (year >= 0 && rank == 7 && difficulty > 1) d->box_scale = 14 - 2 * difficulty;
    if (d->box_scale < 1) d->box_scale = 1;
  }
  // 8: the production's cost.
  if (d->production < 0) {
    if (d->production < -45) return 0;
    d->production_cost = city_word(gg::g_improvementTypes.base() + 6 * static_cast<uint32_t>(-d->production), &ok);
    m68_city_building_name(module->scene.art.source, -d->production, d->production_name, 96, 0);
  } else {
    if (d->production > 27) return 0;
    d->production_cost = city_type_word(s, d->production, 6);
  }
  if (static_cast<uint16_t>(d->production_cost) > 999 || d->box_scale > 80) return 0;
  // 9: the radius.
  for (int32_t k = 0; k < 21; ++k) {
    d->radius_dx[k] = city_global(gg::g_cityRadiusDX, static_cast<uint32_t>(k), &ok);
    d->radius_dy[k] = city_global(gg::g_cityRadiusDY, static_cast<uint32_t>(k), &ok);
    if (!city_in(d->radius_dx[k], -2, 2) || !city_in(d->radius_dy[k], -2, 2)) return 0;
    // The map is 80 squares round in x but ends in y: from x 1, an offset of -2 gives 79, while a
    // row outside 0-49 counts as not visible. That test comes first, so the snapshot is not asked
    // for such a row.
    const int32_t sx = (d->x + d->radius_dx[k] + 80) % 80, sy = d->y + d->radius_dy[k];
    d->visible[k] = city_in(sy, 0, 49) && (s->reveal_all != 0 || (s->seen_byte(s, sx * 50 + sy) >> d->viewer & 1) != 0)
                        ? 1 : 0;
    // A worked square needs its food, shield and trade results from the followed calls; without
    // them the city is refused instead of shown with old numbers.
    if ((d->worked >> k & 1) != 0 && st.yield_masks[k] != 7) return 0;
    for (int32_t y = 0; y < 3; ++y) d->square_yields[k][y] = st.square_yields[k][y];
  }
  // 10: the squares other cities work or stand on.
  for (int32_t c = 0; c < 128; ++c) {
    const uint8_t* other = s->city_record(s, c);
    if (c == city || other[6] == 255) continue;
    const uint32_t worked = city_le32(other + 16);
    for (int32_t k = 0; k < 21; ++k) {
      // Square 20 is the city's own, which counts as taken whether or not its worked bit is set.
      if (k != 20 && (worked >> k & 1) == 0) continue;
      // The shortest way round the map, from -40 to 39. The added 80 is needed because % keeps the
      // sign: a square at x 79 seen from x 1 gives 78 and then -2.
      int32_t dx = ((other[4] + d->radius_dx[k] - d->x) % 80 + 80) % 80;
      if (dx >= 40) dx -= 80;
      const int32_t dy = other[5] + d->radius_dy[k] - d->y;
      if (city_in(dx, -2, 2) && city_in(dy, -2, 2)) d->other_cities[(dx + 2) * 5 + dy + 2] = 1;
    }
  }
  // Entry 12 is offset 0, 0, this city's own square, which is not to be marked even if another
  // city works it.
  d->other_cities[12] = 0;
  // 11
  d->capital_x = city_global(gg::g_capitalX, static_cast<uint32_t>(d->viewer), &ok);
  // The zeroed coordinates would be a real map square, so no partner is written as -1.
  for (int32_t r = 0; r < 3; ++r) d->partner_x[r] = d->partner_y[r] = -1;
  // 12: the improvements list, wonders first.
  for (int32_t w = 1; w <= 21; ++w) {
    // Wonder 3 is listed as building 27. At most 21 wonders and 24 improvements are added, 45 in
    // all, which fits the 46 entries.
    if (city_global(gg::g_wonderCities, static_cast<uint32_t>(w), &ok) != city) continue;
    M68CityBuilding& b = d->list[d->list_count++];
    b.number = static_cast<uint8_t>(24 + w), b.wonder = 1;
    m68_city_building_name(module->scene.art.source, b.number, b.name, sizeof b.name, 1);
  }
  for (int32_t bit = 0; bit < 24; ++bit) {
    if ((d->improvements >> bit & 1) == 0) continue;
    M68CityBuilding& b = d->list[d->list_count++];
    b.number = static_cast<uint8_t>(bit + 1);
    m68_city_building_name(module->scene.art.source, b.number, b.name, sizeof b.name, 1);
  }
  // A scroll position past the end, as after the list has become shorter, goes back to the top.
  d->list_first = st.list_scroll < d->list_count ? st.list_scroll : 0;
  // 13
  int32_t stored = (rec[26] != 255 ? 1 : 0) + (rec[27] != 255 ? 1 : 0);
  int32_t excess = stored > d->size ? stored - d->size : 0;
  const int32_t wonder16 = m68_city_wonder_active(s, d->owner, 16, &ok);
  // 14
  if ((d->improvements >> 13 & 1) != 0) d->content_buildings[d->content_count++] = 14;
  // Building 11 is listed only if the owner also knows advance 29: word 1 of the nation's five,
  // bit 13.
  if ((d->improvements >> 10 & 1) != 0 &&
      (static_cast<uint16_t>(city_global(gg::g_qorKnownAdvances, 5 * static_cast<uint32_t>(d->owner) + 1, &ok)) >> 13 &
       1) != 0)
    d->content_buildings[d->content_count++] = 11;
  if ((d->improvements >> 3 & 1) != 0) d->content_buildings[d->content_count++] = 4;
  // 15
  if (government < 4) {
    city_martial_law(d, s);
  } else {
    // Unhappy citizens for each unit away: one, one more under government 5, one less with wonder
    // 16 in force. Three units under government 5 without the wonder make 6.
    d->military_unhappy = ((wonder16 != 0 ? 0 : 1) + (government == 5 ? 1 : 0)) *
                          city_block_word(block, gg::g_cityMilitaryUnitsAway);
    if (d->military_unhappy > 256) return 0;
  }
  // 16: the units the city supports and those on its square.
  for (int32_t j = 0; j < 128; ++j) {
    const uint8_t* u = s->unit_record(s, d->owner, j);
    const int32_t kind = u[3];
    if (kind >= 28) continue;
    const bool here = u[1] == d->x && u[2] == d->y;
    if (u[11] == city && d->supported_count < 128) {
      M68CityUnit& m = d->supported[d->supported_count++];
      std::memcpy(m.record, u, 12);
      if (kind < 26) {
        ++stored;
        // With size 3 and one unit already counted, two more are free and the next makes stored 4
        // and is marked. Once excess is above 0, later units are marked too, so the record order
        // decides which ones carry the mark. Under government 2 or higher with rule bit 2, units
        // are marked from the first.
        if (stored > d->size || (government >= 2 && (rules & 2) != 0)) ++excess;
        m.shield_mark = excess > 0 ? 1 : 0;
        if (kind == 0) {
          m.food_mark = static_cast<uint8_t>(government >= 2 ? 2 : 1);
        } else if (government >= 4 && city_type_word(s, kind, 4) != 0 &&
                   (city_type_word(s, kind, 1) == 1 || !here)) {
          // The same rate per unit as in step 15, so the marks and the total should be changed
          // together.
          m.unhappy_mark = static_cast<uint8_t>((government == 5 ? 1 : 0) + (wonder16 != 0 ? 0 : 1));
        }
      }
    }
    if (here && d->present_count < 18) {
      M68CityUnit& m = d->present[d->present_count++];
      std::memcpy(m.record, u, 12);
      city_home_name(s, u[11], m.home_name);
    }
  }
  // 17: trade routes.
  for (int32_t r = 0; r < 3; ++r) {
    // The slot number is kept, so an unused route leaves an empty text and -1 coordinates in its
    // own place.
    const int32_t partner = rec[23 + r];
    if (partner >= 128) continue;
    const uint8_t* other = s->city_record(s, partner);
    d->partner_x[r] = other[4];
    d->partner_y[r] = other[5];
    char pname[81];
    city_snapshot_name(s, partner, pname, sizeof pname);
    // The two cities' values plus 4, divided by 8, or by 16 when both have one owner: 12 and 16
    // give 32, so 4 or 2.
    const int32_t revenue = (static_cast<int8_t>(rec[10]) + static_cast<int8_t>(other[10]) + 4) /
                            (other[11] == d->owner ? 16 : 8);
    std::snprintf(d->trade_texts[r], sizeof d->trade_texts[r], "%s:+%d} ", pname, revenue);
  }
  // 18: pollution.
  const int32_t divisor = city_block_word(block, gg::g_cityShieldPollutionDivisor);
  // A zero divisor cannot be divided by and leaves pollution at 0. Otherwise the result may be
  // negative: factor 1, size 8, 10 shields and divisor 1 give 2 + 10 - 20 = -8.
  if (divisor != 0)
    d->pollution = city_block_word(block, gg::g_cityPopPollutionFactor) * d->size / 4 + d->shield_total / divisor - 20;
  // 19: whether the production can be finished.
  if (d->production < 0 && d->production >= -21) {
    d->blocked = (d->improvements >> (-d->production - 1) & 1) != 0 ? 1 : 0;
  } else if (d->production < -21 && d->production >= -24) {
    d->blocked = (static_cast<uint16_t>(city_global(gg::g_spaceshipFlags, 0, &ok)) >> d->owner & 1) != 0 ? 1 : 0;
  } else if (d->production < -24) {
    // Its own flag, so that a failed read here blocks the wonder without failing the whole gather.
    int32_t read = 1;
    d->blocked = city_global(gg::g_wonderCities, static_cast<uint32_t>(-d->production - 24), &read) != -1 || read == 0;
  } else {
    int32_t read = 1;
    const int16_t units = city_global(gg::g_qorUnitCount, static_cast<uint32_t>(d->owner), &read);
    if (read == 0) return 0;
    d->blocked = units >= 127 ? 1 : 0;
  }
  // Still 1 only if no read that shared the flag has failed.
  return ok;
}

int32_t m68_city_hides_pointer(const void* context) {
  const M68CityModule* module = static_cast<const M68CityModule*>(context);
  return module != nullptr && module->state.mode != 0 ? 1 : 0;
}

// Returns 1 while the screen is to be shown, whether or not it was composed anew this time. The
// game's window must be active, shown and enabled, so another window in front of it hides the
// screen.
int32_t m68_city_update(void* context, uint64_t now) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module == nullptr || module->scene.screen.pixels == nullptr) return 0;
  M68CityState& st = module->state;
  M68CityScene& sc = module->scene;
  W16WindowInfo info{};
  if (st.active == 0 || st.drawn == 0 || st.window == 0 || m68_game_reads.active_window() != st.window ||
      m68_game_reads.window_info(st.window, &info) == 0 || info.shown == 0 || info.enabled == 0)
    return 0;
  const CityBlink& b = city_blink(module);
  const uint64_t since_selection = now > st.selection_start ? now - st.selection_start : 0;
  // Halves of 200,000 microseconds counted from the selection's start, so a new selection begins
  // in a known phase: 450,000 after it the phase is 450000 / 200000 = 2, and so 0.
  uint64_t selection = since_selection / 200000 & 1, production = 0;
  if (b.from_gather != 0) {
    production = (now > st.gather_time ? now - st.gather_time : 0) / b.production_step & 1;
  } else {
    production = now / b.production_step & 1;
  }
  if (b.inverted != 0) selection = 1 - selection, production = 1 - production;
  // Bit 0 is the selection phase and bit 1 the production phase, each held at 0 when it does not
  // show. A screen with nothing blinking is therefore not composed again.
  const uint64_t combined = (st.mode != 0 ? selection : 0) | (sc.data.blocked != 0 ? 2 * production : 0);
  if (combined != st.blink) {
    st.blink = combined;
    ++st.generation;
  }
  // Whatever alters the picture has to raise generation, or the change will not appear.
  if (st.generation == sc.composed) return 1;
  m68_canvas_set_palette(&sc.screen, sc.page.palette);
  // The page is kept without overlays and copied afresh each time, so marks of the previous phase
  // vanish. The overlays have to come after the copy, which would cover them.
  m68_canvas_copy(&sc.screen, &sc.page, 0, 0, 320, 200, 0, 0);
  m68_city_draw_overlays(&sc.screen, &sc.art, &sc.data, st.mode, st.cursor, st.mode != 0 ? static_cast<int32_t>(selection) : 0,
                         sc.data.blocked != 0 ? static_cast<int32_t>(production) : 0);
  sc.composed = st.generation;
  return 1;
}

// ---- the city screen, scene 7
M68Canvas* m68_city_canvas(void* context) {
  // Hands out the composed screen, not the page, which lacks the blinking marks.
  M68CityModule* m = static_cast<M68CityModule*>(context);
  return m != nullptr ? &m->scene.screen : nullptr;
}

// Brought up by the game's ProcessCity.
constexpr M68Screen kM68CityScreen = {
    .name = "city screen",
    .state_size = sizeof(M68CityModule),
    .init = m68_city_init,
    .release = m68_city_release,
    .reset = m68_city_reset,
    .update = m68_city_update,
    .canvas = m68_city_canvas,
    .on_message = m68_city_on_message,
    .on_call = m68_city_on_call,
    .hides_pointer = m68_city_hides_pointer,
    .wants_input = m68_city_wants_input,
    .input = m68_city_input,
    .idle_input = m68_city_poll_input,
};
