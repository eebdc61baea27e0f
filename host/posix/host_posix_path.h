// A host path for the POSIX calls: UTF-16 to UTF-8, "\" read as the folder separator so that
// Windows-shaped paths work in the native build.
#pragma once
#include <string>

std::string host_posix_path(const char16_t* path);
