// The Qorlexicon's entry pages in the three looks (frames, cells, bodies, items) and its replica
// over a game world: the section browser, the pages and their turn, the stand-alone entries with
// their covers and end, the input answers and the bitmap claims.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/reports/dos_lexo.h"
#include "dos/reports/dos_reports.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_city_fixture.h"
#include "tests/dos/dos_golden.h"

namespace {

// The description files as the tests script them: topic key to text.
std::map<std::string, std::string>& lexo_topics() {
  static std::map<std::string, std::string> topics;
  return topics;
}
int32_t lexo_test_topic(int32_t file, const char* key, const uint8_t** text, uint32_t* size) {
  auto it = lexo_topics().find(std::to_string(file) + ":" + key);
  if (it == lexo_topics().end()) return -1;
  *text = reinterpret_cast<const uint8_t*>(it->second.data());
  *size = static_cast<uint32_t>(it->second.size());
  return 0;
}
void lexo_add_topic(int32_t category, const std::string& key, const std::string& text) {
  lexo_topics()[std::to_string(147 + category) + ":" + key] = text;
}
std::string lexo_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The game's list box as the tests script it: dialog 0x500's box 0x501 with these items.
std::vector<std::string>& lexo_list() {
  static std::vector<std::string> items;
  return items;
}
uint16_t lexo_focus_button = 0;
uint16_t lexo_active = 0;
int32_t lexo_screen_w = 640, lexo_screen_h = 480;

void lexo_script_readers(DosEngine* e) {
  DosLexoReaders& r = e->lexo.readers;
  r.text_topic = lexo_test_topic;
  r.find_listbox = [](uint16_t w) { return static_cast<uint16_t>(w == 0x500 ? 0x501 : 0); };
  r.listbox_count = [](uint16_t l) { return l == 0x501 ? static_cast<int32_t>(lexo_list().size()) : -1; };
  r.listbox_text = [](uint16_t l, int32_t i, char* buffer, int32_t size) {
    if (l != 0x501 || i < 0 || i >= static_cast<int32_t>(lexo_list().size())) return -1;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", lexo_list()[static_cast<size_t>(i)].c_str());
    return static_cast<int32_t>(std::strlen(buffer));
  };
  r.active_window = [] { return lexo_active; };
  r.focus_is_button = [](uint16_t w) { return int32_t{w != 0 && w == lexo_focus_button}; };
  r.screen_size = [](int32_t* w, int32_t* h) {
    *w = lexo_screen_w;
    *h = lexo_screen_h;
    return int32_t{1};
  };
}

class DosLexoReplica : public DosCityTest {
 protected:
  // Fonts 6 and 7 for the pages' names and texts.
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(7)); }
  void TearDown() override {
    if (pc98_open_) dos_pc98_close();
    pc98_open_ = false;
    DosCityTest::TearDown();
  }
  void SetUp() override {
    DosCityTest::SetUp();
    lexo_topics().clear();
    lexo_list().clear();
    lexo_focus_button = lexo_active = 0;
    lexo_screen_w = 640;
    lexo_screen_h = 480;
    look(0);
  }
  void look(int32_t index) {
    if (index == 2 && !pc98_open_) {
      static Pc98Edition edition;
      edition = pc98_edition();
      ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, nullptr), 1);
      pc98_open_ = true;
    }
    start(index);
    lexo_script_readers(e());
    dos_lexo_set_observer(e(), city_record_step, nullptr);
    gg_write16(gg::g_gameOptions, 0, 0x40);
    city_steps().clear();
  }
  DosLexoState& st() { return e()->lexo.state; }
  bool pc98_open_ = false;
  DosScreen* front() { return dos_front_screen(e()); }
  // ShowLexoEntry with the entry kind and index at argument bytes 8 and 10.
  void show(uint16_t kind, uint16_t index, uint64_t time = 2000) { call(41, 1, 0x10680100, {0, 0, 0, 0, kind, index}, time); }
  void leave_page(uint64_t time = 3000) { call(41, 2, 0x10680100, {}, time); }
  void section(uint16_t number, uint64_t time = 1000) { call(40, 1, 0x10000200, {number}, time); }
  DosLexoAnswer input(int32_t type, int32_t key, int32_t right = 0, int32_t x = 0, int32_t y = 0) {
    DosLexoAnswer a{};
    dos_lexo_answer(e(), type, key, right, x, y, 5000, &a);
    return a;
  }
  const DosOverlayItem* overlay(uint16_t key, uint8_t layer) {
    for (int32_t i = 0; i < e()->frame.overlay_count; ++i)
      if (e()->frame.items[i].key == key && e()->frame.items[i].layer == layer) return &e()->frame.items[i];
    return nullptr;
  }
  // The game's section table for the complete list: advances, improvements, units, terrain and
  // concepts, with each entry's name as the game lists it.
  void section_table() {
    const int16_t ids[5] = {1, 2, 3, 4, 5};
    const int16_t counts[5] = {72, 45, 28, 12, 21};
    int16_t end = 0;
    std::vector<std::string> names;
    for (int32_t k = 0; k < 5; ++k) {
      gg_write16(gg::g_lexoSectionIds, k, static_cast<uint16_t>(ids[k]));
      end = static_cast<int16_t>(end + counts[k]);
      gg_write16(gg::g_lexoSectionEnds, k, static_cast<uint16_t>(end));
      for (int32_t i = 0; i < counts[k]; ++i) names.push_back(name_of(k, k == 1 ? i + 1 : i));
    }
    gg_write16(gg::g_lexoEntryCount, 0, static_cast<uint16_t>(end));
    // The table of far pointers at DGROUP:E000, the names from DGROUP:A000 on.
    const uint32_t table = vm_far(kVmDataSelector, 0xE000);
    uint16_t at = 0xA000;
    for (size_t i = 0; i < names.size(); ++i) {
      vm_write16(table + 4 * static_cast<uint32_t>(i), at);
      vm_write16(table + 4 * static_cast<uint32_t>(i) + 2, kVmDataSelector);
      for (char c : names[i]) vm_write8(vm_far(kVmDataSelector, at++), static_cast<uint8_t>(c));
      vm_write8(vm_far(kVmDataSelector, at++), 0);
    }
    gg_write32(gg::g_lexoItemsCopy, 0, table);
  }
  std::string name_of(int32_t category, int32_t index) {
    DosLexoContext context{};
    dos_lexo_load_context(e(), &context, -1);
    char buffer[kDosLexoNameBytes];
    return dos_lexo_entry_name(&context, category, index, buffer, sizeof buffer) ? buffer : "";
  }
  std::vector<CityStep> steps_named(const char* name) const {
    std::vector<CityStep> out;
    for (const CityStep& s : city_steps())
      if (s.name == name) out.push_back(s);
    return out;
  }
};

// ---- cells and frames

TEST_F(DosLexoReplica, CellsOfTheThreeLooks) {
  struct Case {
    int32_t category, slot, pc98, file, sx, sy, w, h, x, y;
  };
  const Case cases[] = {
      {0, 0, 0, 52, 1, 1, 110, 68, 7, 8},      {0, 2, 0, 52, 223, 1, 96, 68, 14, 8},
      {0, 6, 0, 52, 1, 139, 110, 60, 7, 12},   {0, 9, 0, 53, 1, 1, 110, 68, 7, 8},
      {2, 0, 0, 60, 1, 0, 158, 61, 9, 12},     {2, 3, 0, 60, 161, 61, 158, 61, 9, 12},
      {3, 2, 0, 65, 215, 5, 104, 77, 24, 8},   {3, 7, 0, 66, 108, 5, 106, 77, 23, 8},
      {0, 2, 1, 0, 446, 2, 193, 136, 28, 16},  {0, 6, 1, 0, 2, 278, 220, 121, 14, 24},
      {2, 1, 1, 0, 324, 0, 315, 122, 19, 23},  {2, 0, 1, 0, 4, 0, 316, 122, 18, 23},
      {3, 2, 1, 0, 430, 10, 209, 154, 48, 15},
  };
  for (const Case& c : cases) {
    DosLexoCell cell{};
    ASSERT_EQ(c.pc98 ? dos_lexo_cell_pc98(c.category, c.slot, &cell) : dos_lexo_cell(c.category, c.slot, &cell), 1)
        << c.category << "/" << c.slot;
    if (!c.pc98) EXPECT_EQ(cell.file, c.file) << c.category << "/" << c.slot;
    EXPECT_EQ(cell.source_x, c.sx) << c.category << "/" << c.slot << " " << c.pc98;
    EXPECT_EQ(cell.source_y, c.sy) << c.category << "/" << c.slot << " " << c.pc98;
    EXPECT_EQ(cell.width, c.w) << c.category << "/" << c.slot << " " << c.pc98;
    EXPECT_EQ(cell.height, c.h) << c.category << "/" << c.slot << " " << c.pc98;
    EXPECT_EQ(cell.x, c.x) << c.category << "/" << c.slot << " " << c.pc98;
    EXPECT_EQ(cell.y, c.y) << c.category << "/" << c.slot << " " << c.pc98;
  }
  DosLexoCell cell{};
  EXPECT_EQ(dos_lexo_cell(0, -1, &cell), 0) << "a topic without slot";
  EXPECT_EQ(dos_lexo_cell(0, 72, &cell), 0);
  EXPECT_EQ(dos_lexo_cell(1, 0, &cell), 0) << "improvements have no cells";
  EXPECT_STREQ((dos_lexo_cell_pc98(2, 29, &cell), cell.name), "ICONPGE.PIC");
}

TEST_F(DosLexoReplica, FramesByCategoryAndLook) {
  struct Case {
    int32_t look, category, topic, no_picture;
    int16_t heading_x;
    uint8_t background, text_colour;
    int16_t text_top;
  };
  const Case cases[] = {
      {0, 0, 3, 0, 204, 253, 1, 76},  {0, 1, 30, 0, 160, 253, 1, 76}, {0, 1, 5, 0, 204, 253, 1, 76},
      {0, 2, 4, 0, 224, 253, 1, 76},  {0, 2, 4, 1, 160, 255, 1, 76},  {0, 4, 2, 0, 160, 253, 1, 76},
      {1, 0, 3, 0, 204, 15, 1, 76},   {1, 2, 4, 1, 160, 15, 1, 76},   {1, 3, 5, 0, 204, 15, 1, 76},
      {2, 0, 3, 0, 204, 0, 15, 80},   {2, 1, 5, 0, 204, 3, 13, 76},   {2, 2, 4, 1, 224, 0, 15, 100},
      {2, 3, 5, 0, 204, 13, 0, 86},   {2, 4, 2, 0, 160, 0, 15, 92},
  };
  int32_t last = -1;
  for (const Case& c : cases) {
    if (c.look != last) look(c.look);
    last = c.look;
    DosLexoContext context{};
    dos_lexo_load_context(e(), &context, -1);
    DosLexoPage page{};
    uint32_t random = 1;
    front()->palette.rgb[253 * 3] = 7;
    dos_lexo_draw_frame(e(), front(), &context, c.category, c.topic, c.no_picture, 1, nullptr, &random, &page);
    const std::string what = std::to_string(c.look) + "/" + std::to_string(c.category) + "/" + std::to_string(c.topic);
    EXPECT_EQ(page.heading_x, c.heading_x) << what;
    EXPECT_EQ(page.background, c.background) << what;
    EXPECT_EQ(page.text_colour, c.text_colour) << what;
    EXPECT_EQ(page.text_top, c.text_top) << what;
    EXPECT_EQ(page.pc98, c.look == 2 ? 1 : 0) << what;
    EXPECT_EQ(page.no_picture, c.look == 2 ? 0 : c.no_picture) << what << ": PC-98 pages always show their picture";
    const std::string name = c.category == 4 ? dos_lexo_name(4, c.topic) : name_of(c.category, c.topic);
    EXPECT_EQ(page.key, "T20" + lexo_upper(name)) << what;
    // A picture's merged palette may cover 253 again; without picture the grey stays.
    if (c.look != 0 || c.category == 4) EXPECT_EQ(front()->palette.rgb[253 * 3], c.look == 0 ? 61 : 7) << what;
    const int32_t s = front()->double_size ? 2 : 1;
    EXPECT_EQ(dos_draw_pixel(&front()->pages[0], 300 * s, 185 * s), c.look == 1 ? 15 : c.background) << what;
  }
}

TEST_F(DosLexoReplica, KeysNamesAndTheUnitPictureWithoutPicture) {
  DosLexoContext context{};
  dos_lexo_load_context(e(), &context, -1);
  DosLexoPage page{};
  uint32_t random = 1;
  dos_lexo_draw_frame(e(), front(), &context, 4, 21, 0, 1, nullptr, &random, &page);
  EXPECT_STREQ(page.key, "T20") << "concept 21: the prefix alone";
  EXPECT_EQ(page.has_text, 0);
  lexo_add_topic(2, "T20" + lexo_upper(name_of(2, 4)), "A unit.");
  dos_lexo_draw_frame(e(), front(), &context, 2, 4, 1, 1, nullptr, &random, &page);
  EXPECT_EQ(page.has_text, 1);
  dos_lexo_draw_frame(e(), front(), &context, 2, 4, 1, 0, nullptr, &random, &page);
  EXPECT_EQ(page.has_text, 0) << "not wanted: not looked up";
  // The unit's picture still shows at (216, 48) without the page's picture.
  const DosPiece* unit = dos_style_picture(e(), 10, 100);
  ASSERT_NE(unit, nullptr);
  bool drawn = false;
  for (int32_t y = 0; y < unit->height && !drawn; ++y)
    for (int32_t x = 0; x < unit->width && !drawn; ++x)
      drawn = unit->pixels[y * unit->width + x] != 0 &&
              dos_draw_pixel(&front()->pages[0], 216 + x, 48 + y) == unit->pixels[y * unit->width + x];
  EXPECT_TRUE(drawn);
  lexo_add_topic(0, "long", std::string(3000, 'x'));
  EXPECT_EQ(dos_lexo_load_text(e(), 0, "long"), 1);
  EXPECT_EQ(std::strlen(e()->lexo.text), 2047u);
  EXPECT_EQ(dos_lexo_load_text(e(), 5, "long"), 0);
  EXPECT_STREQ(e()->lexo.text, "") << "emptied first";
}

TEST_F(DosLexoReplica, FactsBodiesClearTheTextAndPlaceTheItems) {
  DosLexoContext context{};
  dos_lexo_load_context(e(), &context, -1);
  DosLexoPage page{};
  uint32_t random = 1;
  const std::string key = "T20" + lexo_upper(name_of(2, 4));
  lexo_add_topic(2, key, "Description words");
  dos_lexo_draw_frame(e(), front(), &context, 2, 4, 0, 1, nullptr, &random, &page);
  ASSERT_EQ(page.has_text, 1);
  ASSERT_EQ(dos_lexo_load_text(e(), 2, page.key), 1);
  dos_lexo_draw_text(e(), front(), &page);
  dos_fill_rect(e(), dos_screen_port(front(), 0), 8, 76, 1, 1, 5);
  dos_fill_rect(e(), dos_screen_port(front(), 0), 311, 191, 1, 1, 5);
  dos_fill_rect(e(), dos_screen_port(front(), 0), 7, 75, 1, 1, 5);
  dos_lexo_draw_facts(e(), front(), &context, &page);
  EXPECT_EQ(dos_draw_pixel(&front()->pages[0], 8, 76), 253) << "the text box cleared";
  EXPECT_EQ(dos_draw_pixel(&front()->pages[0], 311, 191), 253);
  EXPECT_EQ(dos_draw_pixel(&front()->pages[0], 7, 75), 5) << "and only it";
  EXPECT_EQ(e()->lexo.items[0].y, 76 + 8) << "no second topic: items at text top + 8";
  lexo_add_topic(2, key + "T21", "Second");
  dos_lexo_draw_facts(e(), front(), &context, &page);
  EXPECT_GT(e()->lexo.items[0].y, 76 + 8) << "below the second text";
  // An icon at x 303 is not drawn, at 302 it is.
  dos_fill_rect(e(), dos_screen_port(front(), 2), 0, 0, 320, 200, 9);
  DosLexoItem icon{};
  icon.kind = 4;
  icon.argument = 1;
  icon.y = 150;
  for (int16_t x : {303, 302}) {
    dos_fill_rect(e(), dos_screen_port(front(), 0), 280, 150, 40, 10, 0);
    icon.x = x;
    dos_lexo_draw_item(e(), front(), dos_screen_port(front(), 0), &icon);
    EXPECT_EQ(dos_draw_pixel(&front()->pages[0], x, 150), x == 303 ? 0 : 9) << x;
  }
}

// The PC-98 advance facts repaint the page in 13 with item colours 12 -> 0 and 7 -> 2; a unit page
// turns 0 to 11.
TEST_F(DosLexoReplica, Pc98FactsRecolourTheItems) {
  look(2);
  DosLexoContext context{};
  dos_lexo_load_context(e(), &context, -1);
  DosLexoPage page{};
  uint32_t random = 1;
  dos_lexo_draw_frame(e(), front(), &context, 0, 3, 0, 0, nullptr, &random, &page);
  dos_lexo_draw_facts(e(), front(), &context, &page);
  EXPECT_EQ(dos_draw_pixel(&front()->pages[0], 12, 12), 13) << "the inner area repainted";
  DosLexoItem want[kDosLexoItemCapacity];
  ASSERT_GT(dos_lexo_build_facts(&context, 0, 3, 80, 160, 13, want, kDosLexoItemCapacity), 0);
  EXPECT_EQ(e()->lexo.items[0].y, want[0].y) << "from y 80, x 160, colour 13";
  EXPECT_EQ(e()->lexo.items[0].x, want[0].x);
  dos_lexo_draw_frame(e(), front(), &context, 2, 4, 0, 0, nullptr, &random, &page);
  dos_lexo_draw_facts(e(), front(), &context, &page);
  EXPECT_EQ(e()->lexo.items[0].y, 108) << "unit text top 100 + 8";
  struct Colour {
    int32_t category, colour, pc98;
  };
  for (const Colour c : {Colour{0, 12, 0}, Colour{1, 12, 4}, Colour{2, 12, 4}, Colour{0, 7, 2}, Colour{3, 7, 2},
                         Colour{2, 0, 11}, Colour{0, 0, 0}, Colour{3, 0, 0}, Colour{2, 15, 15}, Colour{1, 4, 4}})
    EXPECT_EQ(dos_lexo_pc98_colour(c.category, c.colour), c.pc98) << c.category << " " << c.colour;
}

// On the EGA screen a copied pixel takes its pair's high nibble at an even source x + y and the low
// one at an odd; outside the map's range, or on the VGA screen, it keeps its low bits (or itself).
TEST_F(DosLexoReplica, CopiedPixelsGoThroughThePairsBySourceParity) {
  std::vector<uint8_t> pixels = {20, 20, 20, 20, 40, 40};
  DosPicture picture{};
  picture.width = 3;
  picture.height = 2;
  picture.pixels = pixels.data();
  picture.ega_map_seen = 1;
  picture.ega_first = 16;
  picture.ega_last = 31;
  picture.ega_map[4] = 0x9C;  // colour 20
  for (int32_t l : {1, 0}) {
    look(l);
    DosPort* port = dos_screen_port(front(), 0);
    dos_fill_rect(e(), port, 0, 0, 20, 20, 5);
    dos_lexo_copy_cell(e(), port, &picture, 0, 0, 3, 2, 10, 10, 0);
    const DosSurface* p = &front()->pages[0];
    const uint8_t want[6] = {l ? uint8_t{9} : uint8_t{20}, l ? uint8_t{12} : uint8_t{20}, l ? uint8_t{9} : uint8_t{20},
                             l ? uint8_t{12} : uint8_t{20}, l ? uint8_t{8} : uint8_t{40}, l ? uint8_t{8} : uint8_t{40}};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(dos_draw_pixel(p, 10 + i % 3, 10 + i / 3), want[i]) << l << " " << i;
    picture.ega_map[4] = 0x90;  // the low nibble 0: skipped when transparent
    dos_lexo_copy_cell(e(), port, &picture, 0, 0, 3, 1, 10, 12, 1);
    picture.ega_map[4] = 0x9C;
    if (l == 1) {
      EXPECT_EQ(dos_draw_pixel(p, 10, 12), 9);
      EXPECT_EQ(dos_draw_pixel(p, 11, 12), 5) << "colour 0 after the map is transparent";
    }
  }
}

// Improvements 2-21 show their CITYPIX2 cell at (37, 17) (PC-98: the sheet of their era); 1 and
// 22 on none.
TEST_F(DosLexoReplica, OnlyImprovements2To21HaveAPicture) {
  DosLexoContext context{};
  dos_lexo_load_context(e(), &context, -1);
  DosLexoPage page{};
  uint32_t random = 1;
  const DosPicture* city = dos_data_picture(37);
  ASSERT_NE(city, nullptr);
  // Whether the page of the topic shows the cell of picture topic `cell`.
  auto cell_shown = [&](int32_t topic, int32_t cell) {
    dos_lexo_draw_frame(e(), front(), &context, 1, topic, 0, 0, nullptr, &random, &page);
    const int32_t column = (cell - 2) / 4, row = (cell - 2) % 4;
    int32_t same = 0;
    for (int32_t y = 0; y < 49; ++y)
      for (int32_t x = 0; x < 49; ++x) {
        const uint8_t c = city->pixels[(50 * row + 1 + y) * city->width + 50 * column + 1 + x];
        same += c != 0 && dos_draw_pixel(&front()->pages[0], 37 + x, 17 + y) == c;
      }
    return same > 400;
  };
  EXPECT_TRUE(cell_shown(2, 2));
  EXPECT_TRUE(cell_shown(21, 21));
  EXPECT_FALSE(cell_shown(1, 2));
  EXPECT_FALSE(cell_shown(22, 21));
  look(2);
  dos_lexo_load_context(e(), &context, -1);
  for (const uint8_t era : {uint8_t{0}, uint8_t{1}}) {
    context.knows_advance_37 = era;
    uint32_t size = 0;
    const uint8_t* data = dos_pc98_file(era ? "CITYPIX3.SPC" : "CITYPIX2.SPC", &size);
    DosSpriteSheet sheet{};
    ASSERT_EQ(dos_pc98_sheet_parse(data, size, &sheet), 0);
    DosSurface want{};
    dos_surface_alloc(&want, 640, 400, 0);
    dos_surface_draw_sprite(&want, &sheet, 3, 74, 34);
    DosSurface& p = front()->pages[0];
    std::memset(p.pixels, 0, static_cast<size_t>(p.height * p.pitch));
    dos_lexo_draw_picture_pc98(e(), dos_screen_port(front(), 0), &context, 1, 5);
    EXPECT_EQ(std::memcmp(want.pixels, p.pixels, 640 * 400), 0) << "era " << int{era};
    dos_surface_free(&want);
  }
}

// ---- the section browser

TEST_F(DosLexoReplica, SectionsDrawTheIndexAndASecondEndsTheFirst) {
  section(6);
  EXPECT_EQ(st().section_active, 0) << "section 6 ignored";
  EXPECT_EQ(dos_replica_active(e(), 79), 0);
  section(2, 1000);
  EXPECT_EQ(st().category, 1);
  EXPECT_EQ(dos_replica_active(e(), 79), 1);
  section(0, 1500);
  ASSERT_EQ(city_steps().size(), 3u);
  EXPECT_EQ(city_steps()[0].name, "lexo_index");
  EXPECT_EQ(city_steps()[0].mark, "O8:0066");
  EXPECT_EQ(city_steps()[0].value, 1);
  EXPECT_EQ(city_steps()[1].name, "lexo_end");
  EXPECT_EQ(city_steps()[1].mark, "O8:0053");
  EXPECT_EQ(city_steps()[1].time, 1500u);
  EXPECT_EQ(city_steps()[2].value, -1);
  call(40, 2, 0x10000200, {}, 1600);
  EXPECT_EQ(dos_replica_active(e(), 79), 0) << "given back";
  EXPECT_EQ(st().section_active, 0);
}

TEST_F(DosLexoReplica, TheIndexAnswersKeysPressesAndPicks) {
  section_table();
  section(0);
  EXPECT_EQ(input(0, 'A').action, 0) << "no list window yet";
  window(kWinEvDialogCreated, 0x500, 130);
  EXPECT_EQ(st().list_window, 0x500);
  for (const std::string& n : {std::string("zz"), name_of(0, 3), name_of(2, 4)}) lexo_list().push_back(n);
  DosLexoAnswer a = input(0, 'A');
  EXPECT_EQ(a.action, 8);
  EXPECT_EQ(a.window, 0x500);
  EXPECT_EQ(input(1, 0, 1, 100, 100).action, 8) << "a right press";
  // A press on the entry of advance 3 picks its list item, exactly matched.
  int32_t slot = -1;
  for (int32_t s = 0; s < st().index.count; ++s)
    if (st().index.entry_category[s] == 0 && st().index.entry[s] == 3) slot = s;
  ASSERT_GE(slot, 0);
  city_steps().clear();
  a = input(1, 0, 0, st().index.x[slot] + 2, st().index.y[slot] + 2);
  EXPECT_EQ(a.action, 1);
  EXPECT_EQ(a.item, 1);
  ASSERT_EQ(city_steps().size(), 1u);
  EXPECT_EQ(city_steps()[0].name, "lexo_pick");
  EXPECT_EQ(city_steps()[0].mark, "O8:0603");
  EXPECT_EQ(city_steps()[0].value, 1);
  lexo_list()[1] = lexo_upper(name_of(0, 3));
  EXPECT_EQ(input(1, 0, 0, st().index.x[slot] + 2, st().index.y[slot] + 2).action, 0) << "an absent name";
  // MORE turns the page and, after the last, back to page 1.
  ASSERT_EQ(st().index.more, 1);
  std::vector<int16_t> starts;
  for (int32_t i = 0; i < 8 && (starts.empty() || st().index_start != 0); ++i) {
    EXPECT_EQ(input(1, 0, 0, 20, 5).action, 0);
    starts.push_back(st().index_start);
  }
  EXPECT_EQ(starts.front(), kDosLexoSlots);
  EXPECT_EQ(starts.back(), 0) << "back to page 1";
  EXPECT_EQ(dos_lexo_current(e(), nullptr), 2) << "the list dialog not active";
  lexo_active = 0x500;
  uint16_t w = 0;
  EXPECT_EQ(dos_lexo_current(e(), &w), 1);
  EXPECT_EQ(w, 0x500);
  uint16_t list = 0;
  EXPECT_EQ(dos_lexo_index_cursor(e(), &w, &list), 1);
  EXPECT_EQ(list, 0x501);
}

TEST_F(DosLexoReplica, PagesOpenTurnAndAnswer) {
  section(0);
  window(kWinEvDialogCreated, 0x500, 130);
  const std::string terrain = "T20" + lexo_upper(name_of(3, 5));
  lexo_add_topic(3, terrain, "Terrain words");
  city_steps().clear();
  show(4, 5);
  EXPECT_EQ(st().page_shown, 1);
  EXPECT_EQ(st().turn_pending, 1);
  EXPECT_EQ(dos_lexo_current(e(), nullptr), 4);
  EXPECT_EQ(dos_lexo_busy(e()), 1);
  ASSERT_EQ(city_steps().size(), 1u);
  EXPECT_EQ(city_steps()[0].mark, "O8:062A");
  EXPECT_EQ(city_steps()[0].value, 300);
  EXPECT_EQ(input(0, 'A').action, 0) << "the first input turns the page, swallowed";
  EXPECT_EQ(st().page_facts, 1);
  EXPECT_EQ(dos_lexo_current(e(), nullptr), 3);
  EXPECT_EQ(dos_lexo_busy(e()), 0);
  ASSERT_EQ(city_steps().size(), 2u);
  EXPECT_EQ(city_steps()[1].mark, "O8:087D");
  EXPECT_EQ(city_steps()[1].value, 301);
  EXPECT_EQ(input(0, 13).action, 9);
  EXPECT_EQ(input(0, 32).action, 4) << "space without the button focused";
  lexo_focus_button = 0x500;
  EXPECT_EQ(input(0, 32).action, 9);
  EXPECT_EQ(input(1, 0, 0, 50, 50).action, 4);
  EXPECT_EQ(input(2, 0).action, 0);
  // Leaving the page draws the index again at its start.
  st().index_start = 78;
  city_steps().clear();
  leave_page();
  ASSERT_EQ(city_steps().size(), 1u);
  EXPECT_EQ(city_steps()[0].name, "lexo_index");
  EXPECT_EQ(st().index.start, 78);
  // A unit page with its description turns at the game's copy from inside ShowLexoEntry.
  lexo_add_topic(2, "T20" + lexo_upper(name_of(2, 4)), "Unit words");
  show(3, 4);
  EXPECT_EQ(st().turn_pending, 0);
  EXPECT_EQ(st().page_facts, 0);
  call(93, 1, 0x10681B40, {}, 2500);
  EXPECT_EQ(st().page_facts, 0) << "another copy";
  call(93, 1, 0x10681B4E, {}, 2500);
  EXPECT_EQ(st().page_facts, 1);
  leave_page();
  // With the descriptions option clear, the page opens on its facts.
  gg_write16(gg::g_gameOptions, 0, 0);
  city_steps().clear();
  show(3, 4);
  EXPECT_EQ(city_steps()[0].value, 201);
  EXPECT_EQ(st().page_facts, 1);
  show(7, 4);
  EXPECT_EQ(st().port_watch, 1) << "an unknown kind watches the port but draws nothing";
}

// ---- stand-alone entries

TEST_F(DosLexoReplica, EntriesCoverTheGameScreenAndPutItBack) {
  struct Case {
    int32_t w, h, cover_w, cover_h, page_x, page_y, x, y;
  };
  for (const Case c : {Case{640, 480, 320, 240, 0, 20, 0, 0}, Case{1280, 960, 640, 480, 160, 140, 0, 0},
                       Case{641, 401, 321, 201, 0, 0, 0, 0}, Case{640, 400, 320, 200, 0, 0, 0, 0}}) {
    look(0);
    lexo_screen_w = c.w;
    lexo_screen_h = c.h;
    DosSurface& p = front()->pages[0];
    std::memset(p.pixels, 6, static_cast<size_t>(p.height * p.pitch));
    front()->palette.rgb[3 * 200] = 33;
    dos_set_replica_active(e(), 11, 0);
    dos_set_replica_active(e(), 99, 0);
    e()->frame.screen_drawn = 1;  // present mode 2: the host frame shows the game
    call(19, 1, 0x11701C69, {}, 1000);
    EXPECT_EQ(st().whole_screen, 0);
    EXPECT_EQ(st().entry_from_production, 1);
    window(kWinEvDialogCreated, 0x600, 130);
    EXPECT_EQ(st().entry_window, 0x600);
    show(3, 4);
    EXPECT_EQ(st().page.no_picture, 1);
    EXPECT_EQ(st().page.heading_x, 160) << "a production entry: no picture";
    EXPECT_EQ(dos_replica_active(e(), 11), 1);
    EXPECT_EQ(dos_replica_active(e(), 99), 1);
    const DosOverlayItem* one = overlay(0xFF58, 1);
    const DosOverlayItem* two = overlay(0xFF59, 2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr) << c.w;
    EXPECT_EQ(two->surface->width, c.cover_w) << c.w;
    EXPECT_EQ(two->surface->height, c.cover_h);
    EXPECT_EQ(two->x, c.x);
    EXPECT_EQ(two->y, c.y);
    EXPECT_EQ(two->scale, 2);
    EXPECT_EQ(dos_surface_get_pixel(two->surface, c.page_x + 300, c.page_y + 185), 255) << "the page inside";
    EXPECT_EQ(dos_surface_get_pixel(two->surface, c.page_x + 300, c.page_y + 185 + (c.page_y ? -186 : 0)),
              c.page_y ? 0 : 255);
    EXPECT_EQ(dos_lexo_current(e(), nullptr), 3);
    leave_page();
    EXPECT_EQ(dos_lexo_current(e(), nullptr), 2);
    city_steps().clear();
    e()->fade.request = 0;
    call(19, 2, 0x11701C69, {}, 4000);
    EXPECT_EQ(overlay(0xFF58, 1), nullptr);
    EXPECT_EQ(overlay(0xFF59, 2), nullptr);
    EXPECT_EQ(dos_draw_pixel(&p, 300, 185), 6) << "the pixels back";
    EXPECT_EQ(front()->palette.rgb[3 * 200], 33) << "the palette back";
    EXPECT_EQ(dos_replica_active(e(), 11), 0);
    EXPECT_EQ(dos_replica_active(e(), 99), 0);
    ASSERT_EQ(city_steps().size(), 1u);
    EXPECT_EQ(city_steps()[0].name, "lexo_end");
    EXPECT_EQ(city_steps()[0].mark, "R:0238:1B44");
    EXPECT_EQ(city_steps()[0].value, 1);
  }
}

TEST_F(DosLexoReplica, AnEntryWithoutPageRestoresNothingAndOnlyItsOwnSnapshotComesBack) {
  DosSurface& p = front()->pages[0];
  call(19, 1, 0x10000300, {}, 1000);
  std::memset(p.pixels, 4, static_cast<size_t>(p.height * p.pitch));
  e()->fade.request = 0;
  call(19, 2, 0x10000300, {}, 1100);
  EXPECT_EQ(dos_draw_pixel(&p, 10, 10), 4) << "no page: no restore";
  EXPECT_EQ(e()->fade.request, 0) << "and no fade";
  ASSERT_EQ(steps_named("lexo_end").size(), 1u);
  // An entry with a page snapshots colour 1 and puts it back.
  std::memset(p.pixels, 1, static_cast<size_t>(p.height * p.pitch));
  call(19, 1, 0x10000300, {}, 2000);
  show(3, 4);
  call(19, 2, 0x10000300, {}, 2100);
  EXPECT_EQ(dos_draw_pixel(&p, 300, 185), 1);
  // The next entry begins on a screen that is not plain: it takes no snapshot, so the older
  // entry's pixels must not come back at its end.
  std::memset(p.pixels, 2, static_cast<size_t>(p.height * p.pitch));
  p.width = 319;
  call(19, 1, 0x10000300, {}, 3000);
  p.width = 320;
  show(3, 4);
  const uint8_t page_pixel = dos_draw_pixel(&p, 300, 185);
  call(19, 2, 0x10000300, {}, 3100);
  EXPECT_NE(dos_draw_pixel(&p, 300, 185), 1) << "no older entry's pixels";
  EXPECT_EQ(dos_draw_pixel(&p, 300, 185), page_pixel);
}

TEST_F(DosLexoReplica, AWholeScreenEntryReportsItsOwnPlaceAndFade) {
  call(19, 1, 0x10000300, {}, 1000);
  ASSERT_EQ(st().whole_screen, 1) << "present mode 1: the DOS screen shown whole";
  show(3, 4);
  e()->fade.request = 0;
  city_steps().clear();
  call(19, 2, 0x10000300, {}, 2000);
  ASSERT_EQ(city_steps().size(), 1u);
  EXPECT_EQ(city_steps()[0].mark, "R:0866:25D7");
  EXPECT_EQ(city_steps()[0].value, 0);
}

// ---- claims

TEST_F(DosLexoReplica, ClaimsTheDialogsAndThePortBitmapOnlyWhileTheyRun) {
  DosBitmapClaim claim{};
  EXPECT_EQ(dos_lexo_provider(e(), kDosBitmapKindWindow, 0x500, 640, 400, 0, &claim), 0) << "idle";
  section(0);
  window(kWinEvDialogCreated, 0x500, 130);
  EXPECT_EQ(dos_lexo_provider(e(), kDosBitmapKindWindow, 0x500, 640, 400, 1, &claim), 0) << "variant 1";
  EXPECT_EQ(dos_lexo_provider(e(), kDosBitmapKindWindow, 0, 640, 400, 0, &claim), 0) << "id 0";
  ASSERT_EQ(dos_lexo_provider(e(), kDosBitmapKindWindow, 0x500, 640, 400, 0, &claim), 1);
  EXPECT_EQ(claim.units, 1);
  EXPECT_EQ(claim.width, dos_size_to_dos(640));
  EXPECT_EQ(dos_lexo_provider(e(), kDosBitmapKindWindow, 0x510, 640, 400, 0, &claim), 0) << "another window";
  vm_write16(gg::g_lexoPort.base() + 26, 0x777);
  EXPECT_EQ(dos_lexo_provider(e(), kDosBitmapKindBitmap, 0x777, 100, 50, 0, &claim), 0) << "outside ShowLexoEntry";
  show(3, 4);
  ASSERT_EQ(dos_lexo_provider(e(), kDosBitmapKindBitmap, 0x777, 100, 50, 0, &claim), 1);
  EXPECT_EQ(claim.units, 2);
  EXPECT_EQ(claim.width, 100);
  EXPECT_EQ(st().port_bitmap, 0x777);
  EXPECT_EQ(dos_lexo_provider(e(), kDosBitmapKindBitmap, 0x778, 100, 50, 0, &claim), 0);
  DosBitmapEntry entry{};
  entry.provider_data = const_cast<void*>(dos_lexo_provider_data(e()));
  EXPECT_EQ(dos_is_lexo_bitmap(e(), &entry), 1);
  EXPECT_EQ(dos_is_lexo_bitmap(e(), nullptr), 0);
  leave_page();
  EXPECT_EQ(dos_lexo_provider(e(), kDosBitmapKindBitmap, 0x777, 100, 50, 0, &claim), 0) << "after ShowLexoEntry";
  window(kWinEvDestroyed, 0x500);
  EXPECT_EQ(st().list_window, 0);
}

// ---- goldens: an advance page (description, then facts), a unit and a terrain page by look

TEST_F(DosLexoReplica, PagesOfTheThreeLooks) {
  const char* names[3] = {"lexo_pages_vga.png", "lexo_pages_ega.png", "lexo_pages_pc98.png"};
  for (int32_t l = 0; l < 3; ++l) {
    look(l);
    lexo_add_topic(0, "T20" + lexo_upper(name_of(0, 3)), "An advance's description, wrapped over its lines as the page allows.");
    lexo_add_topic(2, "T20" + lexo_upper(name_of(2, 4)) + "T21", "A unit's second text.");
    section(0);
    const DosSurface& page = front()->pages[0];
    const int32_t w = page.width, h = page.height;
    std::vector<uint32_t> all(static_cast<size_t>(w * 2 * h * 2));
    auto panel = [&](int32_t n) {
      const std::vector<uint32_t> pic = dos_draw_screen_picture(front());
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          all[static_cast<size_t>((y + n / 2 * h) * w * 2 + x + n % 2 * w)] = pic[static_cast<size_t>(y * w + x)];
    };
    show(1, 3);
    panel(0);
    call(93, 1, 0x10681B4E, {}, 2500);
    panel(1);
    leave_page();
    show(3, 4);
    panel(2);
    leave_page();
    show(4, 5);
    panel(3);
    leave_page();
    dos_expect_golden(all.data(), w * 2, h * 2, names[l]);
  }
}

}  // namespace
