// The start-up code spells paths the Windows way ("\" between names); the native build's host
// opens files by the POSIX names. While one of these lives, host_open_read reads "\" as "/" too.
#pragma once
#include <cstdio>
#include <string>

#include "host/host_platform.h"

class HostBackslashPaths {
 public:
  HostBackslashPaths() : saved_(host_platform().open_read) {
    previous() = saved_;
    host_platform().open_read = [](const char16_t* path) -> std::FILE* {
      std::u16string slashed(path);
      for (char16_t& c : slashed)
        if (c == u'\\') c = u'/';
      return previous()(slashed.c_str());
    };
  }
  ~HostBackslashPaths() { host_platform().open_read = saved_; }
  HostBackslashPaths(const HostBackslashPaths&) = delete;
  HostBackslashPaths& operator=(const HostBackslashPaths&) = delete;

 private:
  using OpenRead = std::FILE* (*)(const char16_t*);
  static OpenRead& previous() {
    static OpenRead routine = nullptr;
    return routine;
  }
  OpenRead saved_;
};
