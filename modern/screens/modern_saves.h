// The Modern saved-game screen: ten slots in place of the game's file dialog while the game loads
// a saved game from its title or asks for a file to save into (LoadGameFromFileDialog,
// ShowSaveFileDialog). The player's choice goes back to the controller's saved-game dispatcher as
// an 8.3 file name. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "host/host_rect.h"

struct HostFileEntry;

inline constexpr int32_t kSavesSlots = 10;
inline constexpr int32_t kSavesSlotText = 64;
inline constexpr int32_t kSavesYearText = 16;
inline constexpr int32_t kSavesFreeName = 10;  // the names' entry of the first free name
inline constexpr uint32_t kSavesFileBytes = 262144;
inline constexpr int32_t kSavesListed = 1024;

struct SavesScreen {
  int32_t save_mode;  // 1 when saving, 0 when loading
  int32_t selected;   // 0..9
  uint32_t slot_text[kSavesSlots][kSavesSlotText];
  uint64_t slot_length[kSavesSlots];
  uint32_t year_text[kSavesSlots][kSavesYearText];
  uint64_t year_length[kSavesSlots];
  char names[kSavesSlots + 1][13];  // the slots' 8.3 names, then the first free name
  int32_t pressed_slot;             // -1 none
  int32_t pressed_button;           // 0 none, 2 "Go Back", 3 "OK"
  int32_t pointer_x, pointer_y;     // -1 when none
  int32_t pressed_inside;
  uint8_t keys[256];  // keys held down on the screen
  uint64_t last_click_ms;
  int32_t last_clicked;  // -1 none
};

// The screen with what lies beside it (ModernStartupState::saves); its shown flag is the state's
// slots_up, the game's save/load mode the input's.
struct ModernSavesState {
  SavesScreen screen;
  char last_name[13];  // the name chosen last, kept across openings
};

// What the screen reads of the files; the program uses the host's, tests their own.
struct ModernSavesServices {
  int32_t (*list_files)(const char* extension, HostFileEntry* out, int32_t capacity);
  int32_t (*read_file)(const char* name, void* buffer, uint32_t capacity, uint32_t* size);
};
ModernSavesServices modern_saves_default_services();
extern ModernSavesServices modern_saves_services;

int32_t modern_saves_mode();
int32_t modern_saves_screen();
int32_t modern_saves_input(const InputEvent* event, char* name);
int32_t modern_saves_swallow_key(const InputEvent* event);
void modern_saves_finish();
int32_t modern_saves_shown();

Rect mstart_slot_rect(int32_t i);
int32_t mstart_slot_hit(int32_t x, int32_t y);
// Whether "OK" can be pressed: the selected slot holds a game, or a free name waits for a save.
int32_t mstart_slots_ok_enabled(const SavesScreen& screen);
void mstart_slots_screen(uint32_t* canvas, const SavesScreen& screen, int32_t focus);
