// The menu bar's contents: the titles on the bar's work surface and each drop-down's lines, items
// and command ids from the DOS program's tables. The Orders drop-down reads the active unit, its
// type and its square from the game's memory through the caller's reader.
#include "dos/core/draw/dos_menu_bar.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "dos/menus/dos_menu_record.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_read.h"

namespace {

constexpr int32_t kDosCountNoMemory = 9;
constexpr int32_t kMenuTitles = 44, kMenuGame = 45, kMenuOptions = 46, kMenuAdvisors = 47, kMenuWorld = 48,
                  kMenuLexo = 49, kMenuOrders = 50, kMenuReplay = 51, kTerrainByColour = 52, kTerrainNames = 53;
constexpr int32_t kTerrainNameBytes = 19;
constexpr int32_t kTitleBytes = 24;  // at most 23 characters a title

struct Dropdown {
  int16_t x_plain, x_base, y;
  int16_t ids[10];
  int32_t id_count;
};
constexpr Dropdown kDropdowns[6] = {
    {16, 8, 8, {102, 103, 104, static_cast<int16_t>(0x8069), 101, 113, 0, 114, 115, 0}, 10},
    {72, 62, 8, {}, 0},
    {112, 130, 8, {401, 402, 403, 404, 405, 406}, 6},
    {144, 190, 8, {501, 502, 503, 504, 505, 506}, 6},
    {182, 242, 8, {601, 602, 603, 604, 605, 606}, 6},
    {24, 24, 16, {105, 106, 107, 108, 109, 110, 111, 112}, 8},
};
constexpr int16_t kTitleX[5] = {8, 64, 128, 192, 240};

struct OrderKey {
  char key;
  int16_t id;
};
constexpr OrderKey kOrderKeys[] = {{' ', 301}, {'b', 302}, {'r', 303}, {'i', 304}, {'m', 305},
                                   {'p', 306}, {'f', 307}, {'w', 308}, {'s', 309}, {'g', 310},
                                   {'P', 311}, {'h', 312}, {'u', 313}, {'D', 318}};

int16_t order_id(char key) {
  for (const OrderKey& k : kOrderKeys)
    if (k.key == key && key != 0) return k.id;
  return 0;
}

// The game's variables the Orders drop-down reads.
constexpr uint32_t kGameTurn = gg::g_gameTurn.base(), kSpaceshipFlags = gg::g_spaceshipFlags.base(),
                   kOrdersMenuGrayed = gg::g_ordersMenuGrayed.base(), kUnits = gg::g_units.base(),
                   kUnitTypes = gg::g_unitTypes.base(), kScreenBuffer = gg::g_lpScreenBuffer.base(),
                   kTerrainByMapColour = gg::g_terrainByMapColor.base(),
                   kKnownAdvances = gg::g_qorKnownAdvances.base(), kTerrainRules = gg::g_terrainImprovementRules.base();

uint32_t far_add(uint32_t address, uint32_t offset) {
  return (address & 0xFFFF0000u) | ((address + offset) & 0xFFFFu);
}

bool read_full(DosMemoryReader reader, uint32_t address, void* buffer, uint32_t n) {
  return reader(address, buffer, n) == n;
}

bool read_word(DosMemoryReader reader, uint32_t address, uint16_t* out) {
  uint8_t b[2];
  if (!read_full(reader, address, b, 2)) return false;
  *out = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

}  // namespace

int32_t dos_bar_surface_prepare(DosEngine* engine, DosSurface* surface, int32_t host_width, int32_t host_height) {
  const int32_t w = (host_width + 1) / 2, h = (host_height + 1) / 2;
  if (w <= 0 || h <= 0) return -1;
  if (!surface->pixels) dos_surface_alloc(surface, w, h, 0);
  else if (surface->width != w || surface->height != h) dos_surface_resize(surface, w, h);
  const bool base = dos_base_pieces_look(engine) != 0;
  surface->screen_colours = base ? 0 : 1;
  if (!surface->pixels) {
    dos_data_count(kDosCountNoMemory);
    return -1;
  }
  std::memset(surface->pixels, 0, static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->height));
  DosPort port;
  dos_port_init(&port, surface, 1);
  port.font = 1;
  for (int32_t i = 0; i < 5; ++i) {
    uint32_t length = 0;
    const uint8_t* row = dos_data_table_copy(kMenuTitles, static_cast<uint32_t>(i), &length);
    if (!row) return -1;
    char title[kTitleBytes];
    uint32_t n = 0;
    while (n < length && n < kTitleBytes - 1 && row[n] != 0) {
      title[n] = static_cast<char>(row[n]);
      ++n;
    }
    title[n] = 0;
    const int32_t x = i == 4 && base ? 236 : kTitleX[i];
    dos_draw_text_plain(engine, &port, title, x, base ? 0 : 1, base ? 30 : 15);
  }
  dos_surface_dirty(surface, 0, 0, w, h);
  return 0;
}

int32_t dos_menu_title_at(int32_t x) {
  if (x < 60) return 0;
  if (x < 120) return 1;
  if (x < 184) return 2;
  if (x < 240) return 3;
  return 4;
}

int32_t dos_menu_of_command(int32_t id) {
  if (id == 105) return 5;
  switch (id / 100) {
    case 1: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return -1;
  }
}

void dos_text_builder_clear(DosTextBuilder* builder) {
  std::memset(builder->text, 0, sizeof builder->text);
  builder->length = 0;
  builder->ok = 1;
}

void dos_text_builder_append(DosTextBuilder* builder, int32_t table, uint32_t row) {
  uint32_t length = 0;
  const uint8_t* text = dos_data_table_copy(table, row, &length);
  uint32_t n = 0;
  while (text && n < length && text[n] != 0) ++n;
  if (!text || builder->length + n >= kDosTextBuilderBytes) {
    builder->ok = 0;
    return;
  }
  std::memcpy(builder->text + builder->length, text, n);
  builder->length += n;
  builder->text[builder->length] = 0;
}

void dos_text_builder_append_terrain(DosTextBuilder* builder, int32_t c) {
  uint32_t names_size = 0, colours_size = 0;
  const uint8_t* names = dos_data_table(kTerrainNames, &names_size);
  if (!names || !dos_data_table(kTerrainByColour, &colours_size)) return;
  if (c < 0 || static_cast<uint32_t>(c) >= colours_size / 2) return;
  const int16_t index = static_cast<int16_t>(dos_data_table_word(kTerrainByColour, static_cast<uint32_t>(c)));
  if (index < 0 || static_cast<uint32_t>(index + 1) * kTerrainNameBytes > names_size) return;
  const uint8_t* name = names + index * kTerrainNameBytes;
  for (int32_t i = 0; i < kTerrainNameBytes && name[i] != 0 && builder->length < kDosTextBuilderBytes - 1; ++i)
    builder->text[builder->length++] = static_cast<char>(name[i]);
  builder->text[builder->length] = 0;
}

int32_t dos_menu_items_from_text(DosMenuRecord* record, const DosTextBuilder* builder, const int16_t* ids,
                                 int32_t id_count) {
  const char* text = builder->text;
  const char* end = text + builder->length;
  for (const char* line = text; line < end;) {
    const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    if (!stop) stop = end;
    const int32_t n = static_cast<int32_t>(stop - line);
    if (n > 0 && line[0] != ' ' && line[0] != '_') {
      dos_menu_text_layout(record, line, static_cast<size_t>(n), 0);
    } else {
      const int32_t k = record->item_count;
      const int16_t id = k < id_count ? ids[k] : 0;
      if (dos_menu_add_item(record, n > 0 ? line + 1 : line, n > 0 ? static_cast<size_t>(n - 1) : 0, 0, id, nullptr,
                            -1, 0) < 0)
        return -1;
    }
    line = stop + 1;
  }
  return record->item_count;
}

int32_t dos_build_dropdown(DosEngine* engine, int32_t n, const DosMenuInfo* info, DosMenuRecord* record) {
  if (n < 0 || n > 5) return -1;
  const Dropdown& d = kDropdowns[n];
  record->x = dos_base_pieces_look(engine) ? d.x_base : d.x_plain;
  record->y = d.y;
  DosTextBuilder* builder = &engine->core_draw.builder;
  dos_text_builder_clear(builder);
  if (n == 1) return info->has_unit ? dos_build_orders_menu(engine, info, record, builder) : 0;
  switch (n) {
    case 0:
      dos_text_builder_append(builder, kMenuGame, 0);
      if (info->replay_ready) dos_text_builder_append(builder, kMenuReplay, 0);
      break;
    case 5: dos_text_builder_append(builder, kMenuOptions, 0); break;
    default: {
      const int32_t table = n == 2 ? kMenuAdvisors : n == 3 ? kMenuWorld : kMenuLexo;
      dos_text_builder_append(builder, table, 0);
      dos_text_builder_append(builder, table, 1);
    }
  }
  if (!builder->ok) return -1;
  if (dos_menu_items_from_text(record, builder, d.ids, d.id_count) < 0) return -1;
  if (n == 0 && record->item_count >= 5 && info->first_turn) record->disabled_mask |= 0x10;
  if (n == 3 && record->item_count >= 6 && !info->spaceships) record->disabled_mask |= 0x20;
  if (n == 5 && record->item_count >= 1) record->checked_mask = info->options_checked;
  return record->item_count;
}

int32_t dos_build_orders_menu(DosEngine*, const DosMenuInfo* info, DosMenuRecord* record, DosTextBuilder* builder) {
  char keys[kDosMenuRecordItems];
  int32_t key_count = 0;  // every item, also those past the 31 recorded
  uint32_t disabled = 0;
  auto row = [&](uint32_t r) { dos_text_builder_append(builder, kMenuOrders, r); };
  auto item = [&](char key) {
    if (key_count < kDosMenuRecordItems) keys[key_count] = key;
    ++key_count;
  };
  auto disable_last = [&] {
    if (key_count - 1 < 16) disabled |= 1u << (key_count - 1);
  };
  const uint8_t bits = info->improvements;

  row(0);
  item(' ');
  if (info->unit_type == 0) {
    row((bits & 0x01) != 0 ? 1 : 2);
    item('b');
    if ((bits & 0x08) == 0) {
      row(3);
      item('r');
    } else if ((bits & 0x10) == 0 && info->knows_49) {
      row(4);
      item('r');
    }
    if ((bits & 0x02) == 0) {
      if (info->rule_i == -2) row(5);
      else if (info->rule_i >= 0) {
        row(6);
        dos_text_builder_append_terrain(builder, info->rule_i);
      }
      if (info->rule_i != -1) {
        row(7);
        item('i');
        if (info->rule_i == -2 && !info->item_i_allowed) disable_last();
      }
    }
    if ((bits & 0x04) == 0) {
      if (info->rule_m <= -2) row(8);
      else if (info->rule_m >= 0) {
        row(9);
        dos_text_builder_append_terrain(builder, info->rule_m);
      }
      if (info->rule_m != -1) {
        item('m');
        row(10);
      }
    }
    if ((bits & 0x40) != 0) {
      row(11);
      item('p');
    }
    row(12);
    item(info->unit_domain == 0 ? 'f' : 0);
    if (!info->knows_45) disable_last();
  } else if (info->unit_domain == 0) {
    row(13);
    item('f');
  }
  row(14);
  item('w');
  item('s');
  item('g');
  if ((bits & 0x1E) != 0 && info->unit_type < 26 && info->unit_type != 14) {
    row(15);
    item('P');
  }
  if ((bits & 0x01) != 0) {
    row(16);
    item('h');
  }
  if ((info->unit_role == 5 || info->unit_type == 23) && info->unit_next != 255) {
    row(17);
    item('u');
  }
  row(18);
  item(0);
  item('D');

  if (!builder->ok || key_count > kDosMenuRecordItems) return -1;
  int16_t ids[kDosMenuRecordItems];
  for (int32_t k = 0; k < key_count; ++k) ids[k] = order_id(keys[k]);
  if (dos_menu_items_from_text(record, builder, ids, key_count) < 0) return -1;
  record->disabled_mask = disabled;
  return record->item_count;
}

int32_t dos_read_unit_info(DosMenuInfo* info, DosMemoryReader reader, int32_t nation, int32_t unit) {
  std::memset(info, 0, sizeof *info);
  info->rule_i = -1;
  info->rule_m = -1;
  if (!reader) return 0;
  uint16_t turn = 0, flags = 0, grayed = 0;
  if (!read_word(reader, kGameTurn, &turn) || !read_word(reader, kSpaceshipFlags, &flags)) return 0;
  info->first_turn = turn == 0 ? 1 : 0;
  info->replay_ready = (flags >> 8) & 1;
  info->spaceships = (flags & 0xFE00) != 0 ? 1 : 0;
  if (nation < 0 || nation > 7 || unit < 0 || unit > 127) return 1;
  if (!read_word(reader, kOrdersMenuGrayed, &grayed)) return 0;
  if (grayed != 0) return 1;

  uint8_t record[12], type_record[22], map_pointer[4];
  if (!read_full(reader, far_add(kUnits, static_cast<uint32_t>(nation * 1536 + unit * 12)), record, 12)) return 0;
  const uint8_t type = record[3];
  if (type > 27) return 1;
  if (!read_full(reader, far_add(kUnitTypes, type * 22u), type_record, 22)) return 0;
  if (!read_full(reader, kScreenBuffer, map_pointer, 4)) return 0;
  const uint32_t map = static_cast<uint32_t>(map_pointer[0] | map_pointer[1] << 8 | map_pointer[2] << 16 |
                                             map_pointer[3] << 24);
  const uint32_t x = record[1], y = record[2];
  uint8_t high = 0, low = 0, colour = 0;
  if (y < 50 && !read_full(reader, far_add(map, 48000 + 320 * y + x), &high, 1)) return 0;
  if (y < 100 && !read_full(reader, far_add(map, 32000 + 320 * y + x), &low, 1)) return 0;
  if (y < 200 && !read_full(reader, far_add(map, 320 * y + x), &colour, 1)) return 0;
  uint16_t terrain = 0, known49 = 0, known45 = 0;
  if (!read_word(reader, far_add(kTerrainByMapColour, 2u * colour), &terrain)) return 0;
  const uint32_t advances = far_add(kKnownAdvances, 10u * static_cast<uint32_t>(nation));
  if (!read_word(reader, far_add(advances, 2 * (49 / 16)), &known49) ||
      !read_word(reader, far_add(advances, 2 * (45 / 16)), &known45))
    return 0;
  info->knows_49 = (known49 >> (49 & 15)) & 1;
  info->knows_45 = (known45 >> (45 & 15)) & 1;
  if (terrain <= 11) {
    uint16_t rule_i = 0, rule_m = 0;
    const uint32_t rules = far_add(kTerrainRules, 12u * terrain);
    if (!read_word(reader, rules, &rule_i) || !read_word(reader, far_add(rules, 4), &rule_m)) return 0;
    info->rule_i = static_cast<int16_t>(rule_i);
    info->rule_m = static_cast<int16_t>(rule_m);
  }
  info->improvements = static_cast<uint8_t>(high * 16 + low);
  info->unit_type = type;
  info->unit_domain = type_record[2];
  info->unit_role = type_record[18];
  info->unit_next = record[10];
  info->has_unit = 1;
  return 1;
}

uint32_t dos_core_memory_reader(uint32_t address, void* buffer, uint32_t n) {
  return core_read_block(address, buffer, n);
}
