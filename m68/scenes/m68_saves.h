// The save and load menus (scene 19): the editions' own answer to the game's open and save file
// dialogs. A list of the ten newest DOS-format saved games, each by its leader's title and name,
// nation and year (a free line saves under the first free name), or, for a replay, a box in which
// its name is typed, with the question when that file exists. The game's calls arm the mode; the
// controller's saved-game dispatcher starts the screen, feeds it input and takes the chosen name.
#pragma once
#include <cstdint>

#include "host/host_files.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"

struct CallEvent;
struct EditionSource;
struct InputEvent;

inline constexpr int32_t kM68SavesListed = 1024;
inline constexpr int32_t kM68SavesEntries = 10;
inline constexpr uint32_t kM68SavesFileBytes = 262144;
inline constexpr uint32_t kM68SavesDecodeBytes = 107194;
inline constexpr int32_t kM68ReplayNameLength = 8;

struct M68SavesScene {
  const EditionSource* source;
  M68Canvas canvas;  // 320 x 200
  M68MenuList list;  // the saves, the Save and Cancel buttons, or the replace question
  HostFileEntry files[kM68SavesListed];
  HostFileEntry entries[kM68SavesEntries];  // newest first; an empty name is a free line
  uint8_t* file_buffer;                     // kM68SavesFileBytes, owned
  uint8_t* decode_buffer;                   // kM68SavesDecodeBytes, owned
  char free_name[13];
  char last_name[13];
  char replay_name[kM68ReplayNameLength + 1];
  char replay_file[13];
  int32_t mode;  // 0 none, 1 load, 2 save
  int32_t active;
  int32_t shown;
  int32_t save_layout;
  int32_t highlighted;
  int32_t chosen;   // -1 none
  int32_t pressed;  // -1 none
  int32_t buttons;  // bit 0 left, bit 1 right
  int32_t count;
  int32_t replay_mode;
  int32_t question;
  int32_t cursor;
  uint8_t keys_held[256];
};

// The host's listing and whole-file read the screen works through; the host's own by default,
// tests put a folder of their own.
struct M68SavesHost {
  int32_t (*list_files)(const char* extension, HostFileEntry* out, int32_t capacity);
  int32_t (*read_game_file)(const char* name, void* buffer, uint32_t buffer_size, uint32_t* size_out);
};
extern M68SavesHost m68_saves_host;
M68SavesHost m68_saves_host_default();

// The screen's entries (m68/core/m68_core.h), an M68SavesScene their context.
// 1, or 0 when the canvas cannot be made (the scene zeroed).
int32_t m68_saves_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_saves_release(void* context);
void m68_saves_reset(void* context);
void m68_saves_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_saves_update(void* context, uint64_t now);  // 1 while a menu is up
// 1 when the screen is up, 0 when the host's own dialog is to be used.
int32_t m68_saves_start(M68SavesScene* scene);
// 1 with the chosen 8.3 name in name (13 bytes), -1 cancelled or not active, 0 consumed.
int32_t m68_saves_event(M68SavesScene* scene, const InputEvent* event, char* name);
int32_t m68_saves_wants_key(M68SavesScene* scene, const InputEvent* event);
void m68_saves_finish(M68SavesScene* scene);
M68Canvas* m68_saves_canvas(void* context);
void m68_saves_draw(M68SavesScene* scene);

// The routine table's saved-game slots, by edition number (m68_install.cpp).
int32_t m68_saves_state_of(int32_t edition);
int32_t m68_saves_start_of(int32_t edition);
int32_t m68_saves_event_of(int32_t edition, const InputEvent* event, char* name);
int32_t m68_saves_wants_key_of(int32_t edition, const InputEvent* event);
void m68_saves_finish_of(int32_t edition);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68SavesScreen;
