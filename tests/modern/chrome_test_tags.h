// The chrome's tag map in its tests: a sparse map of the pixels a test tags (0 elsewhere), put in
// place of the compositor's plane through chrome_tag_source.
#pragma once
#include <cstdint>
#include <map>
#include <utility>

inline std::map<std::pair<int32_t, int32_t>, uint32_t>& chrome_test_tags() {
  static std::map<std::pair<int32_t, int32_t>, uint32_t> tags;
  return tags;
}
inline uint32_t chrome_test_tag_at(int32_t x, int32_t y) {
  auto it = chrome_test_tags().find({x, y});
  return it != chrome_test_tags().end() ? it->second : 0;
}
