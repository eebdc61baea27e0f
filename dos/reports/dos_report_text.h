// A game text as the report screens show it: converted to ASCII within the buffer, zero-terminated.
#pragma once
#include <cstdint>
#include <cstring>

#include "present/pres_translit.h"

inline void dos_report_ascii(const char* text, char* buffer, int32_t size) {
  buffer[pres_text_to_ascii(text, static_cast<int32_t>(std::strlen(text)), buffer, size)] = 0;
}
