// The DOS saved games of the tests and the folder that serves them.
#include "support/dos_saves_folder.h"

#include <cstring>

namespace {

// The static list and read take no context, so they find their folder through this one pointer;
// null means no folder lives.
DosSavesFolder*& folder() {
  static DosSavesFolder* current = nullptr;
  return current;
}

// Low byte first, as DOS stores words: -4000 is 0xF060 and goes in as 0x60, 0xF0.
void put16(std::vector<uint8_t>& b, uint32_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// Cuts the text at the field's size and writes no zero: the image's own zeros end a shorter text,
// while one that fills its field has no end mark.
void put_text(std::vector<uint8_t>& b, uint32_t at, uint32_t size, const std::string& t) {
  for (uint32_t i = 0; i < size && i < t.size(); ++i) b[at + i] = static_cast<uint8_t>(t[i]);
}

// Every nation's names: the fields' nation its own, the others numbered.
void put_names(std::vector<uint8_t>& b, const DosSaveFields& f, uint32_t leaders, uint32_t leader_size,
               uint32_t plurals, uint32_t plural_size) {
  for (uint32_t n = 0; n < 8; ++n) {
    const bool own = static_cast<int16_t>(n) == f.nation;
    put_text(b, leaders + leader_size * n, leader_size, own ? f.leader : "LEADER" + std::to_string(n));
    put_text(b, plurals + plural_size * n, plural_size, own ? f.plural : "NATION" + std::to_string(n));
  }
}

bool same_folded(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> dos_save_old_image(const DosSaveFields& f) {
  std::vector<uint8_t> b(101856, 0);
  put16(b, 0, 3);  // the turn: any word that is not negative marks the older layout
  put16(b, 2, f.nation);
  put16(b, 8, f.year);
  put16(b, 10, f.difficulty);
  // Eight leaders of 14 bytes from 16 end at 128, exactly where the plurals begin, so neither size
  // can change alone.
  put_names(b, f, 16, 14, 128, 12);
  for (size_t i = 2000; i < b.size(); i += 7) b[i] = static_cast<uint8_t>(i * 13);
  return b;
}

std::vector<uint8_t> dos_save_image(const DosSaveFields& f, uint16_t version) {
  std::vector<uint8_t> b(version == 0xFFFF ? 107192 : 107194, 0);
  // As signed words 0xFFFE and 0xFFFF are -2 and -1, and the sign is what tells this layout from
  // the older one.
  put16(b, 0, static_cast<int16_t>(version));
  put16(b, 2, 3);
  put16(b, 4, f.nation);
  put16(b, 10, f.year);
  put16(b, 12, f.difficulty);
  put_names(b, f, 18, 32, 274, 32);
  // Filling one byte in five leaves runs of zeros between the others, so packing this image yields
  // both repeated runs and copied stretches.
  for (size_t i = 2000; i < b.size(); i += 5) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

std::vector<uint8_t> dos_save_packed(const DosSaveFields& f, uint16_t version) {
  return dos_save_pack(dos_save_image(f, version));
}

// Greedy: a run of three or more equal bytes becomes a count and the byte, anything else a copied
// stretch. 5 5 5 7 packs to 03 05 81 07.
std::vector<uint8_t> dos_save_pack(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < image.size()) {
    size_t run = 1;
    while (i + run < image.size() && run < 0x7F && image[i + run] == image[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(image[i]);
      i += run;
      continue;
    }
    // The copied stretch stops where three equal bytes begin. It takes at least one byte, since a
    // run at i was just ruled out, so the loop always advances.
    size_t n = 0;
    while (i + n < image.size() && n < 0x7F &&
           !(i + n + 2 < image.size() && image[i + n] == image[i + n + 1] && image[i + n] == image[i + n + 2])) {
      ++n;
    }
    out.push_back(static_cast<uint8_t>(0x80 + n));
    out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(i), image.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  }
  return out;
}

DosSavesFolder::DosSavesFolder() { folder() = this; }
DosSavesFolder::~DosSavesFolder() { folder() = nullptr; }

void DosSavesFolder::put(const std::string& name, uint64_t time, std::vector<uint8_t> bytes) {
  for (File& f : files_) {
    // An exact name match replaces the file in its place, which keeps its position in the listing.
    if (f.name == name) {
      f.time = time;
      f.bytes = std::move(bytes);
      return;
    }
  }
  files_.push_back(File{name, time, std::move(bytes)});
}

int32_t DosSavesFolder::list(const char* extension, HostFileEntry* out, int32_t capacity) {
  DosSavesFolder* d = folder();
  if (d == nullptr || out == nullptr) return 0;
  // A forced answer returns before any entry is written.
  if (d->listed_answer != -2) return d->listed_answer;
  int32_t n = 0;
  const std::string dot = std::string(".") + extension;
  for (const File& f : d->files_) {
    if (n >= capacity) break;
    if (f.name.size() < dot.size() || !same_folded(f.name.substr(f.name.size() - dot.size()), dot.c_str())) continue;
    std::memset(out[n].name, 0, sizeof out[n].name);
    std::memcpy(out[n].name, f.name.data(), f.name.size() < 12 ? f.name.size() : 12);
    out[n].write_time = f.time;
    ++n;
  }
  return n;
}

int32_t DosSavesFolder::read(const char* name, void* buffer, uint32_t buffer_size, uint32_t* size_out) {
  DosSavesFolder* d = folder();
  if (d == nullptr || name == nullptr) return 1;
  // Noted before the lookup, so names that are not found are recorded too.
  d->reads.push_back(name);
  for (const File& f : d->files_) {
    if (!same_folded(f.name, name)) continue;
    // The size goes out before the buffer is checked, so a caller answered 2 for too small a
    // buffer still learns how much it needs.
    if (size_out != nullptr) *size_out = static_cast<uint32_t>(f.bytes.size());
    if (buffer_size < f.bytes.size()) return 2;
    if (f.bytes.empty()) return 0;
    if (buffer == nullptr) return 3;
    std::memcpy(buffer, f.bytes.data(), f.bytes.size());
    return 0;
  }
  return 1;
}
