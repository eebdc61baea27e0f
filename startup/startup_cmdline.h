// The command line: the first source of configuration, read once at start-up into one record;
// a value given there overrides the settings for this run and is never written back.
#pragma once
#include <cstdint>

struct CommandLineOptions {
  char16_t data[260];            // --data: the QorWin folder or ZIP
  char16_t dos_data[260];        // --dos-data: folder, ZIP or "none"
  char16_t amiga_data[260];      // --amiga-data
  char16_t atari_data[260];      // --atari-data
  char16_t music_sfx[260];       // --music-sfx
  char16_t graphics_mod[260];    // --graphics-mod
  char16_t modern_pack[260];     // --modern-pack
  char16_t mod_kit[260];         // --mod-kit
  char16_t dump_frames[260];     // --dump-frames
  char16_t dump_presented[260];  // --dump-presented
  int32_t scale;                 // 0 automatic, 1..8 a fixed factor
  int32_t timing;                // 1 host, 2 classic
  int32_t scale_mode;            // -1 not given, 0 integer, 1 fit
  int32_t filter;                // -1 not given, 0 nearest, 1 sharp
  int32_t aspect;                // -1 not given, else bit 0 whole picture 4:3, bit 1 gameplay 4:3
  int32_t fullscreen;
  int32_t graphics;              // -1 not given, 0 windows .. 6 custom
  int32_t dos_style;             // -1 not a DOS style, 0 VGA, 1 EGA, 2 PC-98
  int32_t zoom;                  // -2..+2
  int32_t zoom_given;
  int32_t windowless;            // -1 not given, 0 or 1
  int32_t crt;                   // -1 not given, 0 or 1
  int32_t window_width;          // client size, 0 not given
  int32_t window_height;
  int32_t multi_instance;
};

// Reads argv[1..argc-1] into options (zeroed, then the defaults). 0 when every argument was
// accepted; -1 with the sentence to show in message (cut to message_size) when one was refused.
int32_t parse_command_line(int32_t argc, const char16_t* const* argv, CommandLineOptions* options,
                           char* message, uint32_t message_size);

// The option names the parser knows, from index 0; null past the last. Lets the run script's help, which
// prints the usage text, be held against the table.
const char* command_line_option_name(int32_t index);
