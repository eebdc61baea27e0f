// The city screen's and palace's default reads: the game's memory through the core reader, the
// call's result through AX, the DOS pictures and tables through the data set, each answering
// none while the DOS data set is not usable.
#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_style_sheets.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_read.h"

// Supplies the functions behind two records of function pointers, through which the city and
// palace modules reach the game's memory and the DOS data. The modules call through the slots, so
// a whole record can be exchanged without touching them. A module's reset runs the fill function,
// which leaves an installed record alone, while dos_city_sources_init empties both records first
// and so does bring the defaults back.
uint32_t dos_city_default_read(uint32_t address, void* buffer, uint32_t count) {
  return core_read_block(address, buffer, count);
}

uint32_t dos_palace_default_read(uint32_t address, void* buffer, uint32_t count) {
  return core_read_block(address, buffer, count);
}

uint32_t dos_palace_default_ax() { return core_reg_ax(); }

const DosPicture* dos_palace_default_picture(int32_t index) {
  if (dos_data_status() != 0) return nullptr;
  return dos_data_picture(index);
}

const DosPiece* dos_city_default_picture(DosEngine* engine, int32_t kind, int32_t index) {
  if (dos_data_status() != 0) return nullptr;
  return dos_style_picture(engine, kind, index);
}

// The length is zeroed before the status test, so a caller that gets null also finds a defined
// length of 0.
const uint8_t* dos_city_default_table_copy(int32_t table, uint32_t row, uint32_t* length) {
  *length = 0;
  if (dos_data_status() != 0) return nullptr;
  return dos_data_table_copy(table, row, length);
}

const uint8_t* dos_city_default_table(int32_t table, uint32_t* size) {
  *size = 0;
  if (dos_data_status() != 0) return nullptr;
  return dos_data_table(table, size);
}

// Only the read slot is tested: a record with other slots set but no read loses them all to the
// defaults.
void dos_city_source_fill(DosCitySource* source) {
  if (source->read != nullptr) return;
  *source = DosCitySource{dos_city_default_read, dos_city_default_picture, dos_city_default_table_copy,
                          dos_city_default_table};
}

void dos_palace_source_fill(DosPalaceSource* source) {
  if (source->read != nullptr) return;
  *source = DosPalaceSource{dos_palace_default_read, dos_palace_default_ax, dos_palace_default_picture,
                            dos_data_table_word, dos_data_table_byte, dos_data_table_copy};
}

void dos_city_sources_init(DosEngine* engine) {
  engine->city.source = DosCitySource{};
  engine->palace_source = DosPalaceSource{};
  dos_city_source_fill(&engine->city.source);
  dos_palace_source_fill(&engine->palace_source);
}
