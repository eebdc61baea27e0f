// The dump files' binary stream on Windows.
#include <cstdio>

#include "host/host_dump.h"

std::FILE* host_dump_open(const char16_t* path) { return _wfopen(reinterpret_cast<const wchar_t*>(path), L"wb"); }
