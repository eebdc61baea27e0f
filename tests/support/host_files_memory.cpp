// The in-memory game files: the save folder first, then the archive, as the host looks them
// up; opening an archive-only file for writing copies it into the save folder first.
#include "support/host_files_memory.h"

#include <algorithm>
#include <cstring>

namespace {
HostFilesMemory* g_current = nullptr;
}  // namespace

HostFilesMemory* HostFilesMemory::current() { return g_current; }

HostFilesMemory::HostFilesMemory() : previous_(host_file_routines) {
  g_current = this;
  host_file_routines = HostFileRoutines{
      .open = [](const char* n, int32_t a, int32_t c, int32_t t) { return g_current->open(n, a, c, t); },
      .read = [](int32_t s, void* b, uint32_t n) { return g_current->read(s, b, n); },
      .write = [](int32_t s, const void* b, uint32_t n) { return g_current->write(s, b, n); },
      .seek = [](int32_t s, int32_t d, int32_t o) { return g_current->seek(s, d, o); },
      .size = [](int32_t s) { return g_current->size(s); },
      .truncate = [](int32_t s) { return g_current->truncate(s); },
      .close = [](int32_t s) { return g_current->close(s); },
      .remove = [](const char* n) { return g_current->remove(n); },
      .replace = [](const char* f, const char* t) { return g_current->replace(f, t); },
      .exists = [](const char* n) { return g_current->exists(n); },
      .dialog = [](int32_t m, const char* c, const char* e, char* o) { return g_current->dialog(m, c, e, o); },
      .confirm_replace = [](const char* n) { return g_current->confirm_replace(n); },
  };
}

HostFilesMemory::~HostFilesMemory() {
  host_file_routines = previous_;
  g_current = nullptr;
}

void HostFilesMemory::put(const std::string& name, std::vector<uint8_t> bytes) { saved_[name] = std::move(bytes); }
void HostFilesMemory::put_archive(const std::string& name, std::vector<uint8_t> bytes) {
  archive_[name] = std::move(bytes);
}
bool HostFilesMemory::has(const std::string& name) const { return saved_.count(name) != 0; }
const std::vector<uint8_t>& HostFilesMemory::contents(const std::string& name) const {
  static const std::vector<uint8_t> none;
  auto it = saved_.find(name);
  return it == saved_.end() ? none : it->second;
}
int32_t HostFilesMemory::open_slot_count() const {
  return static_cast<int32_t>(std::count_if(std::begin(slots_), std::end(slots_), [](const Slot& s) { return s.in_use; }));
}

HostFilesMemory::Slot* HostFilesMemory::live(int32_t slot) {
  if (slot < 0 || slot >= kSlots || !slots_[slot].in_use) return nullptr;
  return &slots_[slot];
}

std::vector<uint8_t>& HostFilesMemory::bytes_of(const Slot& s) { return s.archive ? archive_[s.name] : saved_[s.name]; }

int32_t HostFilesMemory::open(const char* name, int32_t access, int32_t create, int32_t truncate) {
  names_seen.emplace_back(name ? name : "");
  if (fail_opens || name == nullptr || name[0] == '\0' || access < 0 || access > 2) return -1;
  int32_t slot = 0;
  while (slot < kSlots && slots_[slot].in_use) ++slot;
  if (slot == kSlots) return -1;
  const bool in_save = saved_.count(name) != 0;
  const bool in_archive = archive_.count(name) != 0;
  Slot s;
  s.in_use = true;
  s.access = access;
  s.name = name;
  if (create && truncate) {
    saved_[name].clear();
  } else if (!in_save && !in_archive && !create) {
    return -1;
  } else if (!in_save && in_archive) {
    if (access == 0 && !truncate) {
      s.archive = true;
    } else {
      saved_[name] = truncate ? std::vector<uint8_t>{} : archive_[name];
    }
  } else if (!in_save) {
    saved_[name];
  } else if (truncate) {
    saved_[name].clear();
  }
  slots_[slot] = s;
  return slot;
}

int32_t HostFilesMemory::read(int32_t slot, void* buffer, uint32_t count) {
  Slot* s = live(slot);
  if (s == nullptr) return -1;
  const int64_t call = static_cast<int64_t>(read_sizes.size());
  read_sizes.push_back(count);  // counted before the refusal, so a caller's own check can be seen
  if (s->access == 1) return -1;
  if (fail_reads_from >= 0 && call >= fail_reads_from) return -1;
  const std::vector<uint8_t>& data = bytes_of(*s);
  if (s->position >= data.size()) return 0;
  const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(data.size()) - s->position);
  if (n) std::memcpy(buffer, data.data() + s->position, n);
  s->position += n;
  return static_cast<int32_t>(n);
}

int32_t HostFilesMemory::write(int32_t slot, const void* buffer, uint32_t count) {
  Slot* s = live(slot);
  if (s == nullptr || s->archive || s->access == 0) return -1;
  const int64_t call = static_cast<int64_t>(write_sizes.size());
  write_sizes.push_back(count);
  if (fail_writes_from >= 0 && call >= fail_writes_from) return -1;
  if (short_write_cap >= 0 && count > short_write_cap) count = static_cast<uint32_t>(short_write_cap);
  std::vector<uint8_t>& data = bytes_of(*s);
  if (data.size() < static_cast<size_t>(s->position) + count) data.resize(static_cast<size_t>(s->position) + count);
  if (count) std::memcpy(data.data() + s->position, buffer, count);
  s->position += count;
  return static_cast<int32_t>(count);
}

int32_t HostFilesMemory::seek(int32_t slot, int32_t distance, int32_t origin) {
  Slot* s = live(slot);
  if (s == nullptr) return -1;
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = s->position; break;
    case 2: base = static_cast<int64_t>(bytes_of(*s).size()); break;
    default: return -1;
  }
  const int64_t to = base + distance;
  if (to < 0 || to > INT32_MAX) return -1;
  s->position = static_cast<uint32_t>(to);
  return static_cast<int32_t>(to);
}

int32_t HostFilesMemory::size(int32_t slot) {
  Slot* s = live(slot);
  return s ? static_cast<int32_t>(bytes_of(*s).size()) : -1;
}

int32_t HostFilesMemory::truncate(int32_t slot) {
  Slot* s = live(slot);
  if (s == nullptr || s->archive || s->access == 0) return -1;
  std::vector<uint8_t>& data = bytes_of(*s);
  data.resize(s->position);
  return 0;
}

int32_t HostFilesMemory::close(int32_t slot) {
  Slot* s = live(slot);
  if (s == nullptr) return -1;
  *s = Slot{};
  return fail_closes ? -1 : 0;
}

int32_t HostFilesMemory::replace(const char* from, const char* to) {
  replaces.emplace_back(from ? from : "", to ? to : "");
  if (from == nullptr || to == nullptr || fail_flushes || fail_moves) return -1;
  auto it = saved_.find(from);
  if (it == saved_.end()) return -1;
  std::vector<uint8_t> bytes = std::move(it->second);
  saved_.erase(it);
  saved_[to] = std::move(bytes);
  return 0;
}

int32_t HostFilesMemory::remove(const char* name) {
  names_seen.emplace_back(name ? name : "");
  if (name == nullptr || saved_.erase(name) == 0) return -1;
  return 0;
}

int32_t HostFilesMemory::exists(const char* name) {
  names_seen.emplace_back(name ? name : "");
  return name && (saved_.count(name) || archive_.count(name)) ? 1 : 0;
}

int32_t HostFilesMemory::dialog(int32_t mode, const char* caption, const char* default_extension, char* name_out) {
  dialogs_asked.push_back(DialogAsked{mode, caption ? caption : "", default_extension ? default_extension : ""});
  if (dialog_answers.empty()) return 0;
  const std::optional<std::string> answer = dialog_answers.front();
  dialog_answers.erase(dialog_answers.begin());
  if (!answer) return 0;
  const std::string name = answer->substr(0, 12);
  std::memcpy(name_out, name.c_str(), name.size() + 1);
  return 1;
}

int32_t HostFilesMemory::confirm_replace(const char* name) {
  replace_asked.emplace_back(name ? name : "");
  if (replace_answers.empty()) return 0;
  const int32_t answer = replace_answers.front();
  replace_answers.erase(replace_answers.begin());
  return answer;
}
