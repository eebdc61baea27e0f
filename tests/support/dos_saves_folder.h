// A folder of DOS-format saved games for the tests of the presentations' save and load screens:
// images of the older layout (101,856 bytes, stored) and of the versioned one (run-length packed),
// each with its nation, year, difficulty and names, and a listing and whole-file read with the
// host's signatures over the files put in, with their times.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/host_files.h"

struct DosSaveFields {
  int16_t nation = 1;
  int16_t year = -4000;
  int16_t difficulty = 0;
  std::string leader = "LEADER";  // of the nation
  std::string plural = "PEOPLE";
};

// The older layout's image itself, 101,856 bytes.
std::vector<uint8_t> dos_save_old_image(const DosSaveFields& fields);
// The versioned image (version word 0xFFFE: 107,194 bytes; 0xFFFF: 107,192), and run-length packed.
std::vector<uint8_t> dos_save_image(const DosSaveFields& fields, uint16_t version = 0xFFFE);
std::vector<uint8_t> dos_save_packed(const DosSaveFields& fields, uint16_t version = 0xFFFE);
// The game's run-length packing: a control byte of 0x80 + n before n bytes copied, n below 0x80
// before one byte repeated n times.
std::vector<uint8_t> dos_save_pack(const std::vector<uint8_t>& image);

class DosSavesFolder {
 public:
  DosSavesFolder();
  ~DosSavesFolder();
  DosSavesFolder(const DosSavesFolder&) = delete;
  DosSavesFolder& operator=(const DosSavesFolder&) = delete;

  void put(const std::string& name, uint64_t time, std::vector<uint8_t> bytes);
  // Every name a read asked for, in order.
  std::vector<std::string> reads;
  int32_t listed_answer = -2;  // -2: the count listed; otherwise what the listing answers

  // host_list_files and host_read_game_file over the files put in (listed in the order put, names
  // compared without case by the read).
  static int32_t list(const char* extension, HostFileEntry* out, int32_t capacity);
  static int32_t read(const char* name, void* buffer, uint32_t buffer_size, uint32_t* size_out);

 private:
  struct File {
    std::string name;
    uint64_t time;
    std::vector<uint8_t> bytes;
  };
  std::vector<File> files_;
};
