// Modern packs for tests, as folders or ZIP archives.
#include "support/modern_pack_writer.h"

#include <algorithm>
#include <fstream>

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
