// The one rule for the file names a pack's manifest gives, shared by the pack reader and the
// intake's walk of a manifest: a relative path that stays inside the pack on every file system
// the program runs on, and the ASCII case-insensitive hash under which the pack keeps its names.
#pragma once
#include <cstdint>
#include <string>

#include "host/host_files.h"

inline constexpr int32_t kPackPathMax = 1024;  // a safe path is shorter

// FNV-1a over the name with "A".."Z" lowered: the file table's and the walk's hash.
inline uint32_t pack_name_hash(const char* name) {
  uint32_t h = 0x811C9DC5u;
  for (const char* p = name; *p != 0; ++p) {
    uint8_t c = static_cast<uint8_t>(*p);
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
    h = (h ^ c) * 16777619u;
  }
  return h;
}

// Equal once "A".."Z" are lowered (no other folding).
inline bool pack_name_equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    uint8_t x = static_cast<uint8_t>(*a), y = static_cast<uint8_t>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<uint8_t>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<uint8_t>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The name with every "\" as "/" in out; false when it could leave the pack or reach a device:
// empty, absolute ("/", "\", a drive's ":"), a control character, an empty, "." or ".." segment,
// a segment that Windows would trim (ending in "." or " ") or that names a DOS device with or
// without an extension ("con.png"), or 1024 bytes or longer.
inline bool pack_safe_path(const char* text, int64_t length, std::string* out) {
  if (text == nullptr || length <= 0 || length >= kPackPathMax) return false;
  if (text[0] == '/' || text[0] == '\\') return false;
  out->assign(text, static_cast<size_t>(length));
  size_t start = 0;
  for (size_t i = 0; i <= out->size(); ++i) {
    if (i < out->size()) {
      char& c = (*out)[i];
      if (c == '\\') c = '/';
      const auto byte = static_cast<uint8_t>(c);
      if (byte < 0x20 || byte == 0x7F || c == ':') return false;
      if (c != '/') continue;
    }
    const char* segment = out->data() + start;
    const size_t n = i - start;
    if (n == 0 || (n == 1 && segment[0] == '.') || (n == 2 && segment[0] == '.' && segment[1] == '.')) return false;
    if (segment[n - 1] == '.' || segment[n - 1] == ' ') return false;
    if (host_dos_device_name(segment, static_cast<uint32_t>(n)) != 0) return false;
    start = i + 1;
  }
  return true;
}
