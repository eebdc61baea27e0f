// A small 16-bit program of our own that uses the whole stack the way the game will: native
// functions with the game's frames, Win16 calls through the import adapters with their arguments
// pushed, its texts and state in its own DGROUP, its window and dialog procedures reached through
// the call-through table, and its WinMain installed where the game's goes. It opens a main window
// with a menu bar and accelerators, paints text, lines, a polygon and a bitmap, animates 16
// palette entries from a timer, runs a modal note dialog and a message box, scrolls a child
// window, saves the note through the Save As dialog and ends through the runtime's exit.
// It logs what it receives, one line each, in order.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Menu and accelerator commands.
inline constexpr uint16_t kWholeCmdNote = 101;  // File > Note...
inline constexpr uint16_t kWholeCmdSave = 102;  // File > Save As...
inline constexpr uint16_t kWholeCmdExit = 103;  // File > Exit
inline constexpr uint16_t kWholeCmdInfo = 201;  // Help > Info, also F5

// Dialog items of the note dialog.
inline constexpr uint16_t kWholeNoteEdit = 10;
inline constexpr uint16_t kWholeNoteList = 11;

inline constexpr uint16_t kWholeExitCode = 5;
inline constexpr uint16_t kWholePaletteSteps = 8;  // timer ticks that animate the palette
inline constexpr uint16_t kWholeAnimatedEntries = 16;

// Where the main window's 16 animated squares lie (client coordinates) and the child view.
inline constexpr int16_t kWholeSwatchX = 16, kWholeSwatchY = 200, kWholeSwatchSize = 12;
inline constexpr int16_t kWholeViewX = 360, kWholeViewY = 40, kWholeViewW = 200, kWholeViewH = 150;

// The game files it reads: a 16 x 16 picture of 16 colours and, when the test supplies it, a font file.
inline constexpr const char* kWholePictureFile = "PICTURE.BMP";
inline constexpr const char* kWholeFontFile = "SMALL.FON";
inline constexpr const char* kWholeFontFace = "Small Fonts";

// The program's qor.exe, padded to the pinned size (kIntakeWindowsExeSize): its DGROUP as segment 133 (selector 0x1420)
// with the runtime's tables, the game's table of static colours in segment 91 (selector 0x12D0),
// the menu, accelerator and dialog resources.
std::vector<uint8_t> whole_program_image();
// PICTURE.BMP's bytes: file header, info header, 16 colours, bottom row first.
std::vector<uint8_t> whole_program_picture();

// Registers the procedures at FF00..FF02 and installs WinMain into the game's routine table.
// Call after vm_reset (which forgets run-time code).
void whole_program_install();

// The program's log; on_line, when set, sees each line as it is written.
struct WholeProgramLog {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> on_line;
};
WholeProgramLog& whole_program_log();
