// Small host services for the Win16 layer and the host's own dialogs and reports.
#pragma once
#include <cstdint>

// A new zero-terminated UTF-16 string (free it with host_free) converted from the 8-bit
// zero-terminated text in the code page (every caller passes 1252); empty when the conversion
// yields nothing, null only when memory runs out.
char16_t* host_to_wide(const char* text, uint32_t code_page);
