// Modern packs for tests, as folders or ZIP archives.
#include "support/modern_pack_writer.h"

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
