// Builds Modern packs for tests: a manifest.json text and the files it names (PNGs made with the
// program's own PNG writer, or any bytes), written out as a folder or as a ZIP archive (the
// manifest at the top or under a folder prefix). Later tests extend it; nothing else makes packs.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A PNG of w x h pixels (0xAARRGGBB, rows top to bottom) with alpha.
std::vector<uint8_t> modern_pack_png(int32_t w, int32_t h, const std::vector<uint32_t>& pixels);
// A PNG of w x h pixels of one colour.
std::vector<uint8_t> modern_pack_png_solid(int32_t w, int32_t h, uint32_t colour);
// A valid 1-bit grey PNG of w x h black pixels whose rows deflate as runs of 258 zero bytes: a
// picture of many pixels from few bytes (16384 x 16384, 1 GiB decoded, in about 200 KB).
std::vector<uint8_t> modern_pack_png_black_bits(uint32_t w, uint32_t h);
// 2^count names (48 characters and ".png") whose FNV-1a hashes agree in their low 20 bits: names
// that would all share one slot of a table hashed without a key. Empty when no pair is found.
std::vector<std::string> modern_pack_colliding_names(int32_t count);

// A text atlas of our own: each glyph a solid cell of one coverage, laid left to right one pixel
// apart on a row; pixels white with the coverage as alpha, json the atlas text placing the cells
// ("px", "height", "ascent", "glyphs" of [code, x, y, w, h, x offset, y offset, advance]).
struct ModernPackTextGlyph {
  uint32_t code;
  int32_t w, h, x_offset, y_offset, advance;
  uint8_t alpha = 255;
};
struct ModernPackTextAtlas {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::string json;
};
ModernPackTextAtlas modern_pack_text_atlas(int32_t px, int32_t line_height, int32_t ascent,
                                           const std::vector<ModernPackTextGlyph>& glyphs);

// A complete startup section of our own: the four startup atlases (px 58, 38, 32 and 24, each glyph of
// printable ASCII a 2 x 2 cell advancing 10 pixels) and the 17 roles as small pictures. Tests change a
// file's bytes, leave a file out of the pack or drop an entry before adding the section to a writer.
struct ModernPackStartupFile {
  std::string name;
  std::vector<uint8_t> bytes;
  bool written = true;  // false: the manifest names the file, the pack lacks it
};
struct ModernPackStartupFont {
  int32_t px;
  ModernPackTextAtlas atlas;
  ModernPackStartupFile picture, cells;  // made from the atlas by modern_pack_startup_font
};
struct ModernPackStartupImage {
  std::string role;
  ModernPackStartupFile file;
};
struct ModernPackStartup {
  std::vector<ModernPackStartupFont> fonts;
  std::vector<ModernPackStartupImage> images;
  ModernPackStartupImage* image(const std::string& role);
  ModernPackStartupFont* font(int32_t px);
  void drop_image(const std::string& role);
  void drop_font(int32_t px);
  // The role's picture replaced by w x h pixels.
  void set_image(const std::string& role, int32_t w, int32_t h, const std::vector<uint32_t>& pixels);
};
// The atlas's picture and cells files for px (names under startup/fonts/).
ModernPackStartupFont modern_pack_startup_font(int32_t px, const ModernPackTextAtlas& atlas);
// The printable-ASCII atlas of the section, line height and ascent as given.
ModernPackTextAtlas modern_pack_startup_atlas(int32_t px, int32_t line_height, int32_t ascent);
// Block letters of printable ASCII for pictures a developer looks at: capitals cap pixels high,
// small letters shorter and lighter, so that a word keeps its shape.
ModernPackTextAtlas modern_pack_block_letters(int32_t px, int32_t line_height, int32_t ascent, int32_t cap);
ModernPackStartup modern_pack_startup();
// The section with block letters in its four atlases (capitals three fifths of the size), for the
// screens' pictures a developer looks at.
ModernPackStartup modern_pack_startup_letters();

struct ModernPackWriter {
  std::string manifest = "{}";
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  bool write_manifest = true;  // false: a pack without manifest.json

  ModernPackWriter& set_manifest(std::string text) {
    manifest = std::move(text);
    return *this;
  }
  ModernPackWriter& add(std::string name, std::vector<uint8_t> bytes) {
    files.emplace_back(std::move(name), std::move(bytes));
    return *this;
  }
  ModernPackWriter& add_png(std::string name, int32_t w, int32_t h, uint32_t colour) {
    return add(std::move(name), modern_pack_png_solid(w, h, colour));
  }
  // The atlas's picture as a PNG and its text as the cells file.
  ModernPackWriter& add_text_atlas(const std::string& picture, const std::string& cells,
                                   const ModernPackTextAtlas& atlas) {
    add(picture, modern_pack_png(atlas.width, atlas.height, atlas.pixels));
    return add(cells, std::vector<uint8_t>(atlas.json.begin(), atlas.json.end()));
  }

  // The section as the manifest's "startup" (the manifest replaced; members, when given, are the
  // manifest's other members, written before it) and its files written.
  ModernPackWriter& add_startup(const ModernPackStartup& startup, const std::string& members = "");

  // The pack in folder dir (created; the manifest and every file beneath it).
  void write_folder(const std::filesystem::path& dir) const;
  // The pack as a ZIP image, every name after prefix ("" or "folder/").
  std::vector<uint8_t> zip_bytes(const std::string& prefix = "") const;
  void write_zip(const std::filesystem::path& file, const std::string& prefix = "") const;
};

// A fresh folder under the system's temp folder, unique to this process and name; removed by the
// destructor.
struct ModernPackTempDir {
  explicit ModernPackTempDir(const std::string& name);
  ~ModernPackTempDir();
  ModernPackTempDir(const ModernPackTempDir&) = delete;
  ModernPackTempDir& operator=(const ModernPackTempDir&) = delete;
  std::filesystem::path path;
};

// The style section the chrome's menu bar, caption, radio button and Status painters draw with
// (modern_pack_paint.cpp): the roles as small pictures a developer can tell apart (a bar texture
// varying only downwards, a checked sidebar, wavy water, four coloured menu icons, hourglass,
// coins, laurel) and the two style atlases, px 90 and 92, in block letters (cap heights 24 and
// 20). modern_pack_paint_assets adds, after add_startup, the unit sheet picture of unit type 2,
// the citizen icon, a unit, research and warming picture, and materials for palette indexes 32
// and 7; their file names are the kModernPaint* texts.
inline constexpr const char* kModernPaintUnitSheet = "pic200__unit__02.png";
inline constexpr const char* kModernPaintUnit = "status__unit__any.png";
inline constexpr const char* kModernPaintResearch = "a__status__research_1.png";
inline constexpr const char* kModernPaintWarming = "a__status__warming_1.png";
ModernPackStartup modern_pack_paint_style();
void modern_pack_paint_assets(ModernPackWriter& w);

// What a pack carries for the map's units and the ring the active unit stands on. Each unit type t (0 to 27)
// has its unit sheet picture "units/pic200__unit__<t in two digits>.png", an asset of picture 200 (the sprite
// sheet) at the rectangle the game cuts that type's figure from: 30 x 30 at (32 x (t mod 20), 322 + 32 x (t / 20)).
// The picture is a figure of the type's own colour on transparency, its body narrower than the ring, so that the
// ring shows beside and below its feet. The ring is the role "style/ring", a 256 x 128 band round an ellipse
// (modern_pack_ring_image, for a startup section). modern_pack_unit_assets adds the figures' files to w and gives
// the manifest's "assets" entries for them, comma-separated, without the brackets.
inline constexpr int32_t kModernPackUnitTypes = 28, kModernPackUnitSide = 30, kModernPackSpriteSheet = 200;
inline constexpr int32_t modern_pack_unit_x(int32_t type) { return 32 * (type % 20); }
inline constexpr int32_t modern_pack_unit_y(int32_t type) { return 322 + 32 * (type / 20); }
std::vector<uint32_t> modern_pack_unit_figure(int32_t type);
std::string modern_pack_unit_assets(ModernPackWriter& w);
ModernPackStartupImage modern_pack_ring_image();

// 5 x 7 dot pictures of the capitals A-Z ('#' set, rows top to bottom, 35 characters); "" for others.
const char* modern_pack_capital_dots(char ch);
// An atlas of those capitals, k pixels a dot: each 5k x 7k (its cap height 7k), advancing 6k, a space
// advancing 3k; line height 9k, ascent 8k, so each letter's top lies k below the line's top.
ModernPackTextAtlas modern_pack_capital_letters(int32_t px, int32_t k);

// The dialogs' material for the chrome, by itself: the two style roles the overlays need, style fonts
// px 90 and 92 of the dotted capitals (14 pixels high), pictures of the dialog asset classes found by their
// file names (each asset at (0, 0) of its game picture: a unit of picture 10, 15 x 11; a city icon of
// picture 11, 12 x 10; city walls of picture 12, 20 x 20; a frame piece of picture 13, 8 x 8, whose
// picture's first pixel is kDialogFrameColour) and, unless left out, a striped texture for palette index 32.
inline constexpr int32_t kDialogUnitPic = 10, kDialogCityIconPic = 11, kDialogWallsPic = 12, kDialogFramePic = 13;
inline constexpr uint32_t kDialogFrameColour = 0x2A4060;
ModernPackWriter modern_pack_dialog_chrome(bool heading_texture = true);
