// Modern packs for tests, as folders or ZIP archives.
#include "support/modern_pack_writer.h"

#include <algorithm>
#include <fstream>

#include "formats/inflate.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "support/test_files.h"
#include "support/zip_writer.h"

std::vector<uint8_t> modern_pack_png(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
  uint64_t size = 0;
  uint8_t* bytes = png_encode(pixels.data(), w, h, true, &size);
  std::vector<uint8_t> out(bytes, bytes + size);
  host_free(bytes);
  return out;
}

std::vector<uint8_t> modern_pack_png_solid(int32_t w, int32_t h, uint32_t colour) {
  return modern_pack_png(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h), colour));
}

namespace {

// DEFLATE's bits, least significant first; Huffman codes go in from their top bit.
struct ModernPackBits {
  std::vector<uint8_t> bytes;
  uint32_t used = 0;  // bits in the last byte
  void put(uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      if (used == 0) bytes.push_back(0);
      bytes.back() = static_cast<uint8_t>(bytes.back() | ((value >> i) & 1) << used);
      used = (used + 1) & 7;
    }
  }
  void code(uint32_t value, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) put(value >> i & 1, 1);
  }
};

void modern_pack_chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  const auto be32 = [&](uint32_t v) {
    for (int32_t k = 24; k >= 0; k -= 8) out->push_back(static_cast<uint8_t>(v >> k));
  };
  be32(static_cast<uint32_t>(data.size()));
  const size_t at = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  be32(crc32_update(0, out->data() + at, data.size() + 4));
}

}  // namespace

std::vector<uint8_t> modern_pack_png_black_bits(uint32_t w, uint32_t h) {
  const uint64_t raw = uint64_t{h} * ((uint64_t{w} + 7) / 8 + 1);  // every filter byte and pixel 0
  ModernPackBits bits;
  bits.put(1, 1);  // the last block, fixed codes
  bits.put(1, 2);
  bits.code(0x30, 8);  // literal 0
  uint64_t left = raw - 1;
  for (; left >= 258; left -= 258) {
    bits.code(0xC5, 8);  // length 258 (code 285)
    bits.code(0, 5);     // distance 1
  }
  for (; left > 0; --left) bits.code(0x30, 8);
  bits.code(0, 7);  // end of block
  std::vector<uint8_t> zlib = {0x78, 0x01};
  zlib.insert(zlib.end(), bits.bytes.begin(), bits.bytes.end());
  const uint32_t adler = static_cast<uint32_t>(raw % 65521) << 16 | 1;  // a = 1, b = n for n zeros
  for (int32_t k = 24; k >= 0; k -= 8) zlib.push_back(static_cast<uint8_t>(adler >> k));
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  std::vector<uint8_t> ihdr = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                               static_cast<uint8_t>(w),       static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                               static_cast<uint8_t>(h >> 8),  static_cast<uint8_t>(h),       1, 0, 0, 0, 0};
  modern_pack_chunk(&out, "IHDR", ihdr);
  modern_pack_chunk(&out, "IDAT", zlib);
  modern_pack_chunk(&out, "IEND", {});
  return out;
}

// 3-byte blocks chosen in pairs that lead the low 20 bits of the hash to one state; those bits
// depend on nothing above them, so every choice of one block a level meets the others.
std::vector<std::string> modern_pack_colliding_names(int32_t count) {
  constexpr uint32_t kMask = (1u << 20) - 1;
  const auto step = [](uint32_t h, const char* block) {
    for (int32_t k = 0; k < 3; ++k) h = (h ^ static_cast<uint8_t>(block[k])) * 16777619u;
    return h & kMask;
  };
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::pair<std::string, std::string>> pairs;
  uint32_t state = 0x811C9DC5u & kMask;
  for (int32_t level = 0; level < count; ++level) {
    std::vector<int32_t> first(kMask + 1, -1);
    bool found = false;
    for (int32_t i = 0; i < 36 * 36 * 36 && !found; ++i) {
      const char block[3] = {kLetters[i / 1296], kLetters[i / 36 % 36], kLetters[i % 36]};
      const uint32_t next = step(state, block);
      if (first[next] < 0) {
        first[next] = i;
        continue;
      }
      const int32_t j = first[next];
      pairs.emplace_back(std::string{kLetters[j / 1296], kLetters[j / 36 % 36], kLetters[j % 36]},
                         std::string(block, 3));
      state = next;
      found = true;
    }
    if (!found) return {};
  }
  std::vector<std::string> names;
  for (uint32_t bits = 0; bits < (1u << count); ++bits) {
    std::string name;
    for (int32_t level = 0; level < count; ++level) name += bits >> level & 1 ? pairs[level].second : pairs[level].first;
    names.push_back(name + ".png");
  }
  return names;
}

ModernPackTextAtlas modern_pack_text_atlas(int32_t px, int32_t line_height, int32_t ascent,
                                           const std::vector<ModernPackTextGlyph>& glyphs) {
  ModernPackTextAtlas atlas;
  atlas.width = 1;
  atlas.height = 1;
  for (const auto& g : glyphs) {
    atlas.width += g.w + 1;
    atlas.height = std::max(atlas.height, g.h);
  }
  atlas.pixels.assign(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height), 0x00FFFFFF);
  atlas.json = "{\"px\":" + std::to_string(px) + ",\"height\":" + std::to_string(line_height) +
               ",\"ascent\":" + std::to_string(ascent) + ",\"glyphs\":[";
  int32_t x = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const auto& g = glyphs[i];
    for (int32_t r = 0; r < g.h; ++r)
      for (int32_t c = 0; c < g.w; ++c)
        atlas.pixels[static_cast<size_t>(r) * static_cast<size_t>(atlas.width) + static_cast<size_t>(x + c)] =
            static_cast<uint32_t>(g.alpha) << 24 | 0xFFFFFF;
    atlas.json += (i == 0 ? "[" : ",[") + std::to_string(g.code) + "," + std::to_string(x) + ",0," +
                  std::to_string(g.w) + "," + std::to_string(g.h) + "," + std::to_string(g.x_offset) + "," +
                  std::to_string(g.y_offset) + "," + std::to_string(g.advance) + "]";
    x += g.w + 1;
  }
  atlas.json += "]}";
  return atlas;
}

ModernPackStartupImage* ModernPackStartup::image(const std::string& role) {
  for (auto& im : images)
    if (im.role == role) return &im;
  return nullptr;
}

ModernPackStartupFont* ModernPackStartup::font(int32_t px) {
  for (auto& f : fonts)
    if (f.px == px) return &f;
  return nullptr;
}

void ModernPackStartup::drop_image(const std::string& role) {
  std::erase_if(images, [&](const ModernPackStartupImage& im) { return im.role == role; });
}

void ModernPackStartup::drop_font(int32_t px) {
  std::erase_if(fonts, [&](const ModernPackStartupFont& f) { return f.px == px; });
}

void ModernPackStartup::set_image(const std::string& role, int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
  image(role)->file.bytes = modern_pack_png(w, h, pixels);
}

ModernPackTextAtlas modern_pack_startup_atlas(int32_t px, int32_t line_height, int32_t ascent) {
  std::vector<ModernPackTextGlyph> glyphs;
  for (uint32_t c = 32; c < 127; ++c) glyphs.push_back({c, 2, 2, 0, 1, 10});
  return modern_pack_text_atlas(px, line_height, ascent, glyphs);
}

ModernPackTextAtlas modern_pack_block_letters(int32_t px, int32_t line_height, int32_t ascent, int32_t cap) {
  std::vector<ModernPackTextGlyph> glyphs;
  glyphs.push_back({' ', 0, 0, 0, 0, cap / 2});
  for (uint32_t c = 33; c < 127; ++c) {
    const bool lower = c >= 'a' && c <= 'z';
    const int32_t w = cap / 2 + static_cast<int32_t>(c % 3);
    const int32_t h = lower ? cap * 2 / 3 : cap;
    const int32_t top = (line_height - cap) / 2 + (cap - h);
    glyphs.push_back({c, w, h, 0, top, w + 2, static_cast<uint8_t>(lower ? 200 : 255)});
  }
  return modern_pack_text_atlas(px, line_height, ascent, glyphs);
}

ModernPackStartupFont modern_pack_startup_font(int32_t px, const ModernPackTextAtlas& atlas) {
  const std::string base = "startup/fonts/georgia-" + std::to_string(px);
  return {px, atlas, {base + ".png", modern_pack_png(atlas.width, atlas.height, atlas.pixels)},
          {base + ".json", std::vector<uint8_t>(atlas.json.begin(), atlas.json.end())}};
}

ModernPackStartup modern_pack_startup() {
  ModernPackStartup s;
  for (const int32_t px : {58, 38, 32, 24})
    s.fonts.push_back(modern_pack_startup_font(px, modern_pack_startup_atlas(px, px + 4, px)));
  auto add = [&](const std::string& role, int32_t w, int32_t h, uint32_t colour) {
    s.images.push_back({role, {"startup/" + role + ".png", modern_pack_png_solid(w, h, colour)}});
  };
  // Grey Birth pictures: every one has a region that moves light grey pixels. The panorama's purple
  // is what its end view's region moves.
  for (int32_t n = 1; n <= 8; ++n) add("birth-0" + std::to_string(n), 64, 40, 0xFF909090u);
  add("menu-background", 64, 40, 0xFF406080u);
  add("title", 64, 40, 0xFFC0A060u);
  add("briefing-frame", 64, 40, 0xFF504030u);
  add("difficulty", 48, 32, 0xFF307050u);
  add("portraits", 30, 21, 0xFF605040u);
  add("intro-panorama", 200, 80, 0xFF803080u);
  add("slots-art", 16, 16, 0xFF203040u);
  add("custom-art", 16, 16, 0xFF402030u);
  add("fame", 64, 40, 0xFF705030u);
  return s;
}

ModernPackStartup modern_pack_startup_letters() {
  ModernPackStartup s = modern_pack_startup();
  for (ModernPackStartupFont& f : s.fonts)
    f = modern_pack_startup_font(f.px, modern_pack_block_letters(f.px, f.px + 4, f.px, f.px * 3 / 5));
  return s;
}

namespace {
// One font's entry of a manifest's list, after a comma unless it is the first.
void modern_pack_append_font(std::string& fonts, int32_t px, const std::string& picture, const std::string& cells) {
  if (!fonts.empty()) fonts += ',';
  fonts.append(R"({"px":)").append(std::to_string(px)).append(R"(,"file":")").append(picture);
  fonts.append(R"(","cells":")").append(cells).append("\"}");
}
}  // namespace

ModernPackWriter& ModernPackWriter::add_startup(const ModernPackStartup& startup, const std::string& members) {
  std::string images, fonts;
  for (const auto& im : startup.images) {
    if (!images.empty()) images += ',';
    images.append(R"({"role":")").append(im.role).append(R"(","file":")").append(im.file.name).append("\"}");
    if (im.file.written) add(im.file.name, im.file.bytes);
  }
  for (const auto& f : startup.fonts) {
    modern_pack_append_font(fonts, f.px, f.picture.name, f.cells.name);
    if (f.picture.written) add(f.picture.name, f.picture.bytes);
    if (f.cells.written) add(f.cells.name, f.cells.bytes);
  }
  return set_manifest("{" + members + (members.empty() ? "" : ",") + R"("startup":{"images":[)" + images +
                      R"(],"fonts":[)" + fonts + "]}}");
}

namespace {

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void ModernPackWriter::write_folder(const std::filesystem::path& dir) const {
  std::filesystem::create_directories(dir);
  if (write_manifest) write_bytes(dir / "manifest.json", std::vector<uint8_t>(manifest.begin(), manifest.end()));
  for (const auto& [name, bytes] : files) write_bytes(dir / name, bytes);
}

std::vector<uint8_t> ModernPackWriter::zip_bytes(const std::string& prefix) const {
  std::vector<ZipWriterEntry> entries;
  if (write_manifest) entries.push_back(zip_writer_deflated(prefix + "manifest.json", zip_writer_bytes(manifest)));
  for (const auto& [name, bytes] : files) entries.push_back(zip_writer_stored(prefix + name, bytes));
  return zip_writer_build(entries).bytes;
}

void ModernPackWriter::write_zip(const std::filesystem::path& file, const std::string& prefix) const {
  write_bytes(file, zip_bytes(prefix));
}

ModernPackTempDir::ModernPackTempDir(const std::string& name)
    : path(std::filesystem::temp_directory_path() / ("qor-pack-" + test_run_tag() + "-" + name)) {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

ModernPackTempDir::~ModernPackTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<uint32_t> modern_pack_unit_figure(int32_t type) {
  constexpr int32_t kSide = kModernPackUnitSide;
  // Seven hues, each lighter in the next group of seven types.
  static constexpr uint32_t kHues[7] = {0xE04040, 0x40A0E0, 0xE0C040, 0x60C060, 0xC060C0, 0xE08030, 0x40C0C0};
  const uint32_t hue = kHues[type % 7], lighter = static_cast<uint32_t>(type / 7) * 0x18;
  uint32_t colour = 0xFF000000u;
  for (int32_t shift = 0; shift < 24; shift += 8)
    colour |= std::min<uint32_t>((hue >> shift & 0xFF) + lighter, 0xFF) << shift;
  // A head, a body widening downwards and two legs, about the middle column; then a dark outline round them.
  const auto inside = [](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return false;
    const int32_t dx = 2 * x - 29, dy = 2 * y - 15;
    if (dx * dx + dy * dy <= 64) return true;
    if (y >= 12 && y < 24) {
      const int32_t half = 4 + (y - 12) / 6;
      return x >= 15 - half && x < 15 + half;
    }
    return y >= 24 && y < 28 && ((x >= 11 && x < 14) || (x >= 16 && x < 19));
  };
  std::vector<uint32_t> p(static_cast<size_t>(kSide) * kSide, 0);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      uint32_t& out = p[static_cast<size_t>(y) * kSide + static_cast<size_t>(x)];
      if (inside(x, y)) out = colour;
      else if (inside(x - 1, y) || inside(x + 1, y) || inside(x, y - 1) || inside(x, y + 1)) out = 0xFF202020u;
    }
  return p;
}

std::string modern_pack_unit_assets(ModernPackWriter& w) {
  std::string entries;
  for (int32_t t = 0; t < kModernPackUnitTypes; ++t) {
    const std::string file = std::string("units/pic200__unit__") + (t < 10 ? "0" : "") + std::to_string(t) + ".png";
    w.add(file, modern_pack_png(kModernPackUnitSide, kModernPackUnitSide, modern_pack_unit_figure(t)));
    entries += std::string(t == 0 ? "" : ",") + R"({"pic":)" + std::to_string(kModernPackSpriteSheet) + R"(,"file":")" +
               file + R"(","x":)" + std::to_string(modern_pack_unit_x(t)) + R"(,"y":)" +
               std::to_string(modern_pack_unit_y(t)) + R"(,"w":)" + std::to_string(kModernPackUnitSide) + R"(,"h":)" +
               std::to_string(kModernPackUnitSide) + "}";
  }
  return entries;
}

ModernPackStartupImage modern_pack_ring_image() {
  constexpr int32_t kW = 256, kH = 128;
  std::vector<uint32_t> p(static_cast<size_t>(kW) * kH, 0);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      // The band between two ellipses about the middle, in pixel centres: outer 127 x 63, inner 88 x 44.
      const double u = (x + 0.5 - kW / 2.0), v = (y + 0.5 - kH / 2.0);
      const double outer = u * u / (127.0 * 127.0) + v * v / (63.0 * 63.0);
      const double inner = u * u / (88.0 * 88.0) + v * v / (44.0 * 44.0);
      if (outer <= 1 && inner > 1) p[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] = 0xFFF8D030u;
    }
  return {"style/ring", {"startup/style/ring.png", modern_pack_png(kW, kH, p)}};
}

const char* modern_pack_capital_dots(char ch) {
  static const char* const kDots[26] = {
      ".###.#...##...#######...##...##...#", "####.#...##...#####.#...##...#####.",
      ".###.#...##....#....#....#...#.###.", "####.#...##...##...##...##...#####.",
      "######....#....####.#....#....#####", "######....#....####.#....#....#....",
      ".###.#...##....#.####...##...#.###.", "#...##...##...#######...##...##...#",
      ".###...#....#....#....#....#...###.", "..###...#....#....#....#.#..#..##..",
      "#...##..#.#.#..##...#.#..#..#.#...#", "#....#....#....#....#....#....#####",
      "#...###.###.#.##...##...##...##...#", "#...###..##.#.##..###...##...##...#",
      ".###.#...##...##...##...##...#.###.", "####.#...##...#####.#....#....#....",
      ".###.#...##...##...##.#.##..#..##.#", "####.#...##...#####.#.#..#..#.#...#",
      ".#####....#.....###.....#....#####.", "#####..#....#....#....#....#....#..",
      "#...##...##...##...##...##...#.###.", "#...##...##...##...#.#.#..#.#...#..",
      "#...##...##...##.#.##.#.###.###...#", "#...##...#.#.#...#...#.#.#...##...#",
      "#...##...#.#.#...#....#....#....#..", "#####....#...#...#...#...#....#####"};
  return ch >= 'A' && ch <= 'Z' ? kDots[ch - 'A'] : "";
}

ModernPackTextAtlas modern_pack_capital_letters(int32_t px, int32_t k) {
  // The cells come from the solid atlas, then the dots that are not set are cleared.
  std::vector<ModernPackTextGlyph> glyphs = {{' ', 0, 0, 0, 0, 3 * k}};
  for (char c = 'A'; c <= 'Z'; ++c) glyphs.push_back({static_cast<uint32_t>(c), 5 * k, 7 * k, 0, k, 6 * k});
  ModernPackTextAtlas atlas = modern_pack_text_atlas(px, 9 * k, 8 * k, glyphs);
  int32_t x = 1;  // after the space's empty cell
  for (char c = 'A'; c <= 'Z'; ++c, x += 5 * k + 1) {
    const char* dots = modern_pack_capital_dots(c);
    for (int32_t r = 0; r < 7 * k; ++r)
      for (int32_t d = 0; d < 5 * k; ++d)
        if (dots[(r / k) * 5 + d / k] != '#')
          atlas.pixels[static_cast<size_t>(r) * static_cast<size_t>(atlas.width) + static_cast<size_t>(x + d)] =
              0x00FFFFFF;
  }
  return atlas;
}

ModernPackWriter modern_pack_dialog_chrome(bool heading_texture) {
  ModernPackWriter w;
  const auto pattern = [](int32_t width, int32_t height, uint32_t a, uint32_t b, int32_t period) {
    std::vector<uint32_t> p(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) p[static_cast<size_t>(y * width + x)] = (x + y) / period % 2 == 0 ? a : b;
    return modern_pack_png(width, height, p);
  };
  std::string fonts;
  for (const int32_t px : {90, 92}) {
    const ModernPackStartupFont f = modern_pack_startup_font(px, modern_pack_capital_letters(px, 2));
    w.add(f.picture.name, f.picture.bytes).add(f.cells.name, f.cells.bytes);
    modern_pack_append_font(fonts, px, f.picture.name, f.cells.name);
  }
  w.add_png("dialog/menubar.png", 4, 4, 0xFF403020u).add_png("dialog/sidebar.png", 4, 4, 0xFF203040u);
  w.add("dialog/pic200__unit__00.png", pattern(15, 11, 0xFF4080C0u, 0xFF204060u, 3));
  w.add("dialog/a__icon__city7__1.png", pattern(12, 10, 0xFFE0A040u, 0xFF806020u, 2));
  w.add("dialog/a__city__city_walls.png", modern_pack_png_solid(20, 20, 0xFF707070u));
  w.add("dialog/pic200__frame__1.png", modern_pack_png_solid(16, 16, 0xFF000000u | kDialogFrameColour));
  w.add("dialog/heading.png", pattern(8, 8, 0xFFF0C050u, 0xFFB04020u, 2));
  const auto asset = [](int32_t pic, const char* file, int32_t aw, int32_t ah) {
    return std::string(R"({"pic":)") + std::to_string(pic) + R"(,"file":"dialog/)" + file +
           R"(","x":0,"y":0,"w":)" + std::to_string(aw) + R"(,"h":)" + std::to_string(ah) + "}";
  };
  w.set_manifest(R"({"startup":{"images":[{"role":"style/menubar","file":"dialog/menubar.png"},)"
                 R"({"role":"style/sidebar","file":"dialog/sidebar.png"}],"fonts":[)" +
                 fonts + R"(]},"assets":[)" + asset(kDialogUnitPic, "pic200__unit__00.png", 15, 11) + "," +
                 asset(kDialogCityIconPic, "a__icon__city7__1.png", 12, 10) + "," +
                 asset(kDialogWallsPic, "a__city__city_walls.png", 20, 20) + "," +
                 asset(kDialogFramePic, "pic200__frame__1.png", 8, 8) + R"(],"materials":[)" +
                 (heading_texture ? R"({"index":32,"file":"dialog/heading.png"})" : "") + "]}");
  return w;
}
