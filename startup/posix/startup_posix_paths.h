// The native test build's view of a start-up path: UTF-8 with the Windows separators turned
// into slashes, so the same backslash paths the program uses work on a POSIX file system.
#pragma once
#include <string>

std::string startup_posix_path(const char16_t* path);
