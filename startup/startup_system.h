// The operating-system calls of the start-up file that can fail: the known folder, the module
// name, folder creation, whole-file reads, the ".tmp" write with flush and the move that
// replaces, the temporary made new under this process's id, deletion and file identity. One table, Win32 in win/, POSIX in posix/; tests
// replace single routines to inject failures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum StartupReadStatus : int32_t {
  kStartupReadOk = 0,        // read whole; size_out holds its size
  kStartupReadMissing = 1,   // no such file
  kStartupReadTooLarge = 2,  // larger than the capacity; nothing read
  kStartupReadFailed = 3,    // exists but could not be opened or read whole
};

// The program entry's platform routines (win/ and posix/ define them).
int32_t startup_system_command_line(std::vector<std::u16string>* out);
void startup_system_exit_process(int32_t code);
uint64_t startup_system_tick_count();
int64_t startup_system_time_seconds();
int64_t startup_system_performance_counter();
const uint8_t* startup_system_own_rcdata(uint32_t id, uint32_t* size);
intptr_t startup_system_create_new_file(const char16_t* path, int32_t* exists);
uint32_t startup_system_process_id();

struct StartupSystemOps {
  // The local application data folder; 0, or -1 when there is none.
  int32_t (*known_folder)(std::u16string* out);
  // This program's file name with its zero when it fits; the units written without the zero
  // (units itself when cut), 0 on failure, as the Win32 call answers.
  uint32_t (*module_file_name)(char16_t* out, uint32_t units);
  // 0 created, 1 already there, -1 failure.
  int32_t (*create_folder)(const char16_t* path);
  // Shared for reading; a StartupReadStatus.
  int32_t (*read_file)(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t* size_out);
  // Created or truncated for writing, shared with nobody; a handle, or -1.
  intptr_t (*create_file)(const char16_t* path);
  // The bytes written, or -1.
  int32_t (*write_file)(intptr_t file, const uint8_t* bytes, uint32_t size);
  int32_t (*flush_file)(intptr_t file);  // 0 or -1
  void (*close_file)(intptr_t file);
  // Moves over an existing file, writing through; 0 or -1.
  int32_t (*move_replace)(const char16_t* from, const char16_t* to);
  int32_t (*delete_file)(const char16_t* path);  // 0 or -1
  // The volume serial number and file index of a file opened with no access rights; 0 or -1.
  int32_t (*file_identity)(const char16_t* path, uint64_t* volume, uint64_t* index);
  // The intake's file work.
  // 0 nothing there, 1 a file, 2 a folder.
  int32_t (*path_kind)(const char16_t* path);
  // The 64-bit size of a file opened for reading with read sharing, or -1.
  int64_t (*file_size)(const char16_t* path);
  // The absolute form of path (relative to the current folder); 0, or -1.
  int32_t (*full_path)(const char16_t* path, std::u16string* out);
  // The final path of a file or folder (links resolved) opened with no access; 0, or -1.
  int32_t (*final_path)(const char16_t* path, std::u16string* out);
  // Creates path as a temporary file deleted on close, shared with nobody, and closes it; 0 or -1.
  int32_t (*write_probe)(const char16_t* path);
  // The ANSI code page form with no best-fit replacement; 0, or -1 when a default character was
  // needed or the conversion failed.
  int32_t (*to_ansi)(const char16_t* path, std::string* out);
  // The short (8.3) form of path; 0, or -1 when there is none.
  int32_t (*short_path)(const char16_t* path, std::u16string* out);
  // The chosen path: the Open dialog with a title and the filters of a chooser kind (0 the
  // Windows program, 1 the DOS program, 2 a WAV or ZIP file, 3 a graphics mod), owned by owner;
  // 1 with a path shorter than 260 units, 0 cancelled or failed.
  int32_t (*choose_path)(void* owner, const char16_t* title, int32_t chooser_kind, std::u16string* out);
  // host_message_box, so that tests can answer the intake's questions.
  int32_t (*message_box)(void* owner, const char16_t* text, const char16_t* caption, uint32_t flags);
  // The import's archive writer.
  // Moves a file made by create_file to offset bytes from its start; 0 or -1.
  int32_t (*seek_file)(intptr_t file, uint64_t offset);
  // Opened for sequential reading with read sharing; a handle, or -1.
  intptr_t (*open_read)(const char16_t* path);
  // Up to count bytes from the file's position: the count read (0 at the end), or -1.
  int32_t (*read_piece)(intptr_t file, uint8_t* buffer, uint32_t count);
  // The wait cursor while on is 1; the cursor it replaced when on is 0.
  void (*wait_cursor)(int32_t on);
  // The graphics-mod walks.
  // Lists the folder that pattern (the folder + "\*", or + "\*.ext" for one extension) names,
  // names matched as given, calling each with every entry's name ("." and ".." included when the
  // system gives them) and its kind: 1 a file, 2 a folder, 3 a folder that is a link or junction;
  // a nonzero answer of each ends the listing. -1 when the listing cannot start, else 0. Closed
  // on every way out.
  int32_t (*list_folder)(const char16_t* pattern, int32_t (*each)(void* context, const char16_t* name, int32_t kind),
                         void* context);
  // The whole-file reads of the start-up sequence (qor.exe, the MT-32 archive).
  // Opened for sequential reading with read sharing: a handle, or -1 with *missing 1 when the
  // system says the file or its folder does not exist, 0 for any other refusal (a folder included).
  intptr_t (*open_read_status)(const char16_t* path, int32_t* missing);
  // The 64-bit size of a file opened by open_read or open_read_status, or -1.
  int64_t (*open_file_size)(intptr_t file);
  // The Options choosers of the Amiga, Atari ST, PC-98 and SNES files.
  // The system's Open dialog owned by owner with title and the filters of edition chooser 0
  // Amiga, 1 Atari ST, 2 PC-98, 3 SNES: a 260-unit file buffer, the file and its folder must
  // exist, the current folder is kept; 1 with the path, 0 cancelled or failed.
  int32_t (*open_edition_file)(void* owner, const char16_t* title, int32_t edition_chooser, std::u16string* out);
  // The program entry: the process's command line split into arguments (argv[0] the program;
  // 0, or -1 when it cannot be split), the immediate end of the process, the three clock-seed
  // sources (milliseconds since boot, the C runtime's seconds, the performance counter), and the
  // program's own RCDATA resource by number (its bytes and size, or null).
  int32_t (*command_line)(std::vector<std::u16string>* out) = startup_system_command_line;
  void (*exit_process)(int32_t code) = startup_system_exit_process;
  uint64_t (*tick_count)() = startup_system_tick_count;
  int64_t (*time_seconds)() = startup_system_time_seconds;
  int64_t (*performance_counter)() = startup_system_performance_counter;
  const uint8_t* (*own_rcdata)(uint32_t id, uint32_t* size) = startup_system_own_rcdata;
  // The settings save's temporary: created for writing only when no file of that name exists,
  // shared with nobody; a handle, or -1 with *exists 1 when the name is taken, 0 for any other
  // refusal.
  intptr_t (*create_new_file)(const char16_t* path, int32_t* exists) = startup_system_create_new_file;
  // This process's id, which names its temporaries apart from another copy's.
  uint32_t (*process_id)() = startup_system_process_id;
};

// The platform's own routines.
const StartupSystemOps& startup_system_default();
// The table in force; tests assign single routines and restore the default after.
StartupSystemOps& startup_system();
