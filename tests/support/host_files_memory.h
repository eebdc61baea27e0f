// An in-memory stand-in for the host's game files: a writable save folder and a read-only
// archive layer, 64 slots, and a record of what reached the host (names, read and write
// sizes) with failures that can be switched on; the file dialog and the replace question
// answer from scripts. Installs itself into host_file_routines.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_files.h"

class HostFilesMemory {
 public:
  static constexpr int32_t kSlots = 64;

  HostFilesMemory();
  ~HostFilesMemory();
  HostFilesMemory(const HostFilesMemory&) = delete;
  HostFilesMemory& operator=(const HostFilesMemory&) = delete;

  // Files of the save folder (readable and writable) and of the archive (read-only).
  void put(const std::string& name, std::vector<uint8_t> bytes);
  void put_archive(const std::string& name, std::vector<uint8_t> bytes);
  // The save folder's copy of a file; false when it has none.
  bool has(const std::string& name) const;
  const std::vector<uint8_t>& contents(const std::string& name) const;
  // Takes a file out of the save folder, as a player deleting it would.
  void drop(const std::string& name) { saved_.erase(name); }
  int32_t open_slot_count() const;

  // Every name handed to open, delete or exists, in order.
  std::vector<std::string> names_seen;
  // The count asked of each read and write call that reached an open slot.
  std::vector<uint32_t> read_sizes;
  std::vector<uint32_t> write_sizes;
  // Read (write) calls numbered from 0 fail with -1 from this call on; -1 never.
  int64_t fail_reads_from = -1;
  int64_t fail_writes_from = -1;
  // Each write call stores at most this many bytes and answers that count (a full disk); -1 no cap.
  int64_t short_write_cap = -1;
  // Routines answer -1 while set (a host without working files).
  bool fail_opens = false;
  // Close frees the slot but answers -1 (its last bytes did not reach the disk).
  bool fail_closes = false;
  // Replace answers -1 at its flush or at its move, both files as they were.
  bool fail_flushes = false;
  bool fail_moves = false;
  // Every replace asked, from and to, in order.
  std::vector<std::pair<std::string, std::string>> replaces;

  // The file dialog's answers, each taken once in order: a name (cut to 12 characters), or
  // nullopt for a cancel; once they run out every dialog is cancelled.
  std::vector<std::optional<std::string>> dialog_answers;
  // The replace question's answers, each taken once in order (1 replace); then it answers 0.
  std::vector<int32_t> replace_answers;
  struct DialogAsked {
    int32_t mode;
    std::string caption;
    std::string default_extension;
  };
  // Every file dialog asked and every name the replace question was asked about, in order.
  std::vector<DialogAsked> dialogs_asked;
  std::vector<std::string> replace_asked;

  static HostFilesMemory* current();

 private:
  struct Slot {
    bool in_use = false;
    bool archive = false;  // served read-only from the archive layer
    int32_t access = 0;
    std::string name;
    uint32_t position = 0;
  };

  int32_t open(const char* name, int32_t access, int32_t create, int32_t truncate);
  int32_t read(int32_t slot, void* buffer, uint32_t count);
  int32_t write(int32_t slot, const void* buffer, uint32_t count);
  int32_t seek(int32_t slot, int32_t distance, int32_t origin);
  int32_t size(int32_t slot);
  int32_t truncate(int32_t slot);
  int32_t close(int32_t slot);
  int32_t remove(const char* name);
  int32_t replace(const char* from, const char* to);
  int32_t exists(const char* name);
  int32_t dialog(int32_t mode, const char* caption, const char* default_extension, char* name_out);
  int32_t confirm_replace(const char* name);
  Slot* live(int32_t slot);
  std::vector<uint8_t>& bytes_of(const Slot& s);

  std::map<std::string, std::vector<uint8_t>> saved_;
  std::map<std::string, std::vector<uint8_t>> archive_;
  Slot slots_[kSlots];
  HostFileRoutines previous_;
};
