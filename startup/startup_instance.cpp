// The single-instance decision over its record of routines, and the reading of the game's
// own "already running" texts from the 16-bit machine.
#include "startup/startup_instance.h"

#include <cstring>
#include <memory>

#include "host/host_api.h"
#include "machine/vm_memory.h"
#include "startup/startup_text.h"

namespace {

constexpr char16_t kMutexPrefix[] = u"Local\\";
constexpr char16_t kBlockSuffix[] = u".owner";
constexpr char16_t kOtherFolderHead[] = u"qor64 is already running from another folder:\n\n";
constexpr char16_t kOtherFolderTail[] =
    u"\n\nClose that qor64 before starting this copy. After OK, the running qor64 comes to the front.";

// Appends text while it fits in out_units with a zero; the length so far.
size_t append(char16_t* out, size_t at, size_t out_units, const char16_t* text, size_t n) {
  // Stops one unit short of out_units to leave room for the zero, so a long text is cut and not
  // written past the buffer. Returning the new length lets calls be chained, each starting where
  // the last one ended.
  for (size_t i = 0; i < n && at + 1 < out_units; ++i) out[at++] = text[i];
  out[at] = 0;
  return at;
}

// The folder of the owner's executable: the path cut before its last backslash, "C:\" for a
// file in a drive's root, the whole path without a backslash; at most 1,023 units.
size_t owner_folder_length(const char16_t* path) {
  size_t n = startup_u16_length(path);
  if (n > 1023) n = 1023;
  size_t slash = n;
  while (slash > 0 && path[slash - 1] != u'\\') --slash;
  // For "C:\Games\qor64.exe" the scan stops at 9, just after the last backslash, and the step back
  // gives 8, the length of "C:\Games". For "C:\qor64.exe" it gives 2, which would leave a bare
  // "C:", so that case returns 3 and keeps the backslash.
  if (slash == 0) return n;
  --slash;
  const char16_t d = path[0];
  const bool letter = (d >= u'A' && d <= u'Z') || (d >= u'a' && d <= u'z');
  if (slash == 2 && letter && path[1] == u':') return 3;
  return slash;
}

// A zero-terminated string of at most limit bytes (its zero included) at 1420:offset.
bool read_game_text(uint16_t offset, char* out, uint32_t limit) {
  for (uint32_t i = 0; i < limit; ++i) {
    const uint8_t* b = vm_try_host(vm_far(kVmDataSelector, offset + i), 1);
    // Memory that cannot be reached, an empty string and a string without its zero inside limit
    // all give false. In the last two cases out already holds bytes, so the caller must empty it.
    if (b == nullptr) return false;
    out[i] = static_cast<char>(*b);
    if (*b == 0) return i > 0;
  }
  return false;
}

}  // namespace

void instance_check_init(InstanceCheck* check, InstanceNames* names, const char16_t* base_name) {
  // Clearing the record also nulls the mutex and mapping handles, which marks both as not taken.
  std::memset(names, 0, sizeof *names);
  const char16_t* base = base_name != nullptr ? base_name : kInstanceBaseName;
  size_t n = append(names->mutex_name, 0, 128, kMutexPrefix, 6);
  append(names->mutex_name, n, 128, base, startup_u16_length(base));
  // Built from the finished mutex name, so the mutex name must come first. At most 127 units plus
  // the 6 of ".owner" make 133, which fits in 136 with the zero.
  n = append(names->block_name, 0, 136, names->mutex_name, startup_u16_length(names->mutex_name));
  append(names->block_name, n, 136, kBlockSuffix, 6);
  *check = InstanceCheck{names,
                         5000,
                         100,
                         instance_acquire,
                         instance_read_owner,
                         instance_same_executable,
                         instance_find_window,
                         instance_activate,
                         instance_message_box,
                         instance_sleep};
}

int32_t startup_single_instance(int32_t skip, const InstanceCheck* check) {
  if (skip || check == nullptr) return 0;
  InstanceNames* names = check->names;
  uint32_t waited = 0;
  bool shown = false;
  int32_t same = -1;
  auto info = std::make_unique<OwnerInfo>();
  // Both 1 (taken) and -1 (failure) let the program start; only 0, held by another process, leads
  // into the loop.
  if (check->acquire(names) != 0) return 0;
  for (;;) {
    std::memset(info.get(), 0, sizeof *info);
    const int32_t k = check->read_owner(names, info.get());
    bool go_to_retry = false;
    if (k != kOwnerNone && !shown) {
      // The answer is kept in same, so the files are compared once and not on each pass. An owner
      // without a known path counts as the same program.
      if (same < 0) same = k == kOwnerWithPath ? check->same_executable(names, info->image_path) : 1;
      if (!same) {
        auto message = std::make_unique<char16_t[]>(1280);
        size_t at = append(message.get(), 0, 1280, kOtherFolderHead, startup_u16_length(kOtherFolderHead));
        at = append(message.get(), at, 1280, info->image_path, owner_folder_length(info->image_path));
        append(message.get(), at, 1280, kOtherFolderTail, startup_u16_length(kOtherFolderTail));
        char16_t caption[64];
        // Copies the title up to and including its zero; the title must be shorter than 64
        // characters.
        for (size_t i = 0;; ++i) {
          caption[i] = static_cast<unsigned char>(kHostProgramTitle[i]);
          if (kHostProgramTitle[i] == 0) break;
        }
        check->message_box(names, message.get(), caption, kMbIconInformation);
        shown = true;
        // The box may have stood open for long, so the mutex is tried again at once, without a
        // sleep, in case the owner has ended meanwhile.
        go_to_retry = true;
      } else if (info->text[0] != 0) {
        check->message_box(names, info->text, info->caption, kMbIconHand);
        shown = true;
        go_to_retry = true;
      }
    }
    if (!go_to_retry) {
      void* window = nullptr;
      int32_t visible = 0;
      if (k != kOwnerNone) window = check->find_window(names, info->process_id, &visible);
      // Before a message has been shown, even a visible window does not end the loop: the owner
      // may not have published its text yet.
      if (window != nullptr && visible && shown) {
        check->activate(names, window);
        return 1;
      }
      // With 5000 and 100 this sleeps 50 times; on the next waiting pass the copy gives up,
      // activates whatever window it found, visible or not, and ends.
      if (waited < check->wait_ms) {
        check->sleep(names, check->step_ms);
        waited += check->step_ms;
      } else {
        if (window != nullptr) check->activate(names, window);
        return 1;
      }
    }
    if (check->acquire(names) != 0) return 0;
  }
}

int32_t instance_game_texts(char* text, char* caption) {
  // The two texts count only as a pair: if either fails, both are emptied, so a caller never gets
  // a text without its caption.
  if (read_game_text(0x0056, text, 64) && read_game_text(0x0076, caption, 32)) return 0;
  text[0] = 0;
  caption[0] = 0;
  return -1;
}
