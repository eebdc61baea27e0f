// The spaceship screen's default sources: the reader and the picture source are the leader
// screen's; the topic source checks the DOS data set first, like the picture source.
#include "dos/play/dos_default_sources.h"

#include "formats/dos/dosfmt_data.h"

uint32_t dos_space_default_read(uint32_t address, void* buffer, int32_t n) {
  return dos_leader_default_read(address, buffer, n);
}

const DosPicture* dos_space_default_picture(int32_t n) { return dos_leader_default_picture(n); }

int32_t dos_space_default_topic(int32_t n, const char* key, const uint8_t** text, uint32_t* length) {
  if (dos_data_status() != 0) return -1;
  return dos_data_text_topic(n, key, text, length);
}
