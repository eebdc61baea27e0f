// Setting and clearing a variable of the test's own environment, on POSIX and on Windows alike (the
// Windows build's C library has no setenv), so that a test that switches a mode by the environment
// builds for Wine too.
#pragma once
#include <cstdlib>

inline void test_setenv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

inline void test_unsetenv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}
