// The program's entry: the start-up sequence that turns the command line, qor64.cfg and the
// player's game files into a running 16-bit machine, and the checks of the located Windows data.
// Every failure before the game starts is fatal: one sentence in a box, exit code 2.
#pragma once
#include <cstdint>

inline constexpr const char16_t* kStartupCaption = u"Tam Orrin's Qorvania 64bit";
inline constexpr uint32_t kStartupProgramSize = 832512;

// Shows the 8-bit sentence in the program's box and ends the process with exit code 2.
[[noreturn]] void startup_fatal(const char* message);

// The whole start-up sequence over the process's command line; it ends in the game's exit path,
// in startup_fatal, or with exit code 0 for a second copy. Called once by the Windows entry.
[[noreturn]] void startup_main();

// Sets the runtime's main routine to the game's WinMain and starts the 16-bit runtime.
void startup_begin_game();

// A whole file of 1 to limit bytes in a new buffer (host_calloc; the caller frees it with
// host_free), or null when it is missing, empty, too large or cannot be read whole. size receives
// the file's size whenever it was in range.
uint8_t* startup_read_file(const char16_t* path, uint32_t limit, uint32_t* size);

// The located Windows data: 0 with the accepted qor.exe (owned by the caller) and its size, or -1
// with a sentence in msg. The folder check also yields the folder's full path.
int32_t startup_check_data_folder(const char16_t* folder, char16_t full_path[260], uint8_t** image, uint32_t* size,
                                  char* msg, uint32_t msg_size);
int32_t startup_check_data_zip(const char16_t* zip_path, const uint8_t* zip_bytes, uint32_t zip_size,
                               uint8_t** image, uint32_t* size, char* msg, uint32_t msg_size);
// 0, or -1 with a sentence in msg.
int32_t startup_check_dump_frames(const char16_t* path, char* msg, uint32_t msg_size);
int32_t startup_check_save_folder(const char16_t* path, char* msg, uint32_t msg_size);
int32_t startup_check_vgasys_font(char* msg, uint32_t msg_size);
