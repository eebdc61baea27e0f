// A tag map of a test's own for the chrome to read through chrome_tag_source: tags set by point,
// 0 everywhere else. Tests clear it in their set-up.
#pragma once
#include <cstdint>
#include <map>
#include <utility>

inline std::map<std::pair<int32_t, int32_t>, uint32_t>& chrome_test_tags() {
  static std::map<std::pair<int32_t, int32_t>, uint32_t> tags;
  return tags;
}

inline uint32_t chrome_test_tag_at(int32_t x, int32_t y) {
  const auto it = chrome_test_tags().find({x, y});
  return it != chrome_test_tags().end() ? it->second : 0;
}
