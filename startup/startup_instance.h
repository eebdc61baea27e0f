// The single-instance check: the first copy holds a named mutex for its whole life and publishes
// its process, creation time and the game's "already running" text in a 120-byte shared block;
// a second copy explains, brings the first forward and ends. The decision is portable and runs
// over a record of routines; the Win32 routines live in win/.
#pragma once
#include <cstdint>

// The two object names and the handles once taken (544 bytes, as the caller provides them).
struct InstanceNames {
  char16_t mutex_name[128];  // "Local\" + the base name
  char16_t block_name[136];  // the mutex name + ".owner"
  void* mutex;               // null until taken
  void* mapping;             // null until created
};
static_assert(sizeof(InstanceNames) == 544);

// What a second copy learns of the running one (zeroed before each read).
struct OwnerInfo {
  uint32_t process_id;
  char16_t image_path[1024];
  char16_t text[64];     // the game's own "already running" text
  char16_t caption[32];  // its caption
};
static_assert(sizeof(OwnerInfo) == 2244);

// The shared block, native byte order; each magic is written last.
inline constexpr uint32_t kInstanceMagic = 0x53343651u;  // "Q64S" as a little-endian word
inline constexpr uint32_t kInstanceBlockBytes = 120;
inline constexpr uint32_t kInstanceOffsetPid = 4;
inline constexpr uint32_t kInstanceOffsetCreation = 8;
inline constexpr uint32_t kInstanceOffsetTextMagic = 16;
inline constexpr uint32_t kInstanceOffsetText = 20;     // 64 bytes, code page 1252
inline constexpr uint32_t kInstanceOffsetCaption = 84;  // 32 bytes

// Owner answers of read_owner.
enum InstanceOwner : int32_t { kOwnerNone = 0, kOwnerWithPath = 1, kOwnerWithoutPath = 2 };

inline constexpr uint32_t kMbIconHand = 0x10;
inline constexpr uint32_t kMbIconInformation = 0x40;

struct InstanceCheck {
  InstanceNames* names;
  uint32_t wait_ms;  // total waiting time
  uint32_t step_ms;  // waiting step
  // 1 taken or already held, 0 held by another process, -1 failure.
  int32_t (*acquire)(InstanceNames* names);
  int32_t (*read_owner)(InstanceNames* names, OwnerInfo* out);
  // 1 when the owner runs the same executable file, else 0.
  int32_t (*same_executable)(InstanceNames* names, const char16_t* owner_path);
  // The owner's host window (else its first visible unowned window), or null.
  void* (*find_window)(InstanceNames* names, uint32_t process_id, int32_t* visible);
  void (*activate)(InstanceNames* names, void* window);
  void (*message_box)(InstanceNames* names, const char16_t* text, const char16_t* caption, uint32_t flags);
  void (*sleep)(InstanceNames* names, uint32_t milliseconds);
};

// The fixed base name of the mutex; two builds that must exclude each other share it.
inline constexpr char16_t kInstanceBaseName[] = u"qor64.single-instance.{6D3F1C2A-94B7-4E05-A8D1-3C72E9B05F14}";

// Zeroes names, formats both names (base_name null: the default) and fills the routines.
void instance_check_init(InstanceCheck* check, InstanceNames* names, const char16_t* base_name);
// 0 go on starting; 1 another copy was brought to the front (the caller ends with exit code 0).
int32_t startup_single_instance(int32_t skip, const InstanceCheck* check);
// The game's texts from its data segment: 0 when both are non-empty and end within 64 and 32
// bytes; otherwise both are emptied and the result is -1.
int32_t instance_game_texts(char* text, char* caption);
// Writes the texts into the held block; does nothing when the mutex or the block is not held.
void instance_publish_texts(InstanceNames* names, const char* text, const char* caption);

// The platform's routines (Win32; the native build's doubles find nobody and take the mutex).
int32_t instance_acquire(InstanceNames* names);
int32_t instance_read_owner(InstanceNames* names, OwnerInfo* out);
int32_t instance_same_executable(InstanceNames* names, const char16_t* owner_path);
void* instance_find_window(InstanceNames* names, uint32_t process_id, int32_t* visible);
void instance_activate(InstanceNames* names, void* window);
void instance_message_box(InstanceNames* names, const char16_t* text, const char16_t* caption, uint32_t flags);
void instance_sleep(InstanceNames* names, uint32_t milliseconds);
