// The lines a mirror checks' run reports, kept in order: `take` is the report routine with the
// record as its context.
#pragma once
#include <string>
#include <vector>

struct MirrorLines {
  std::vector<std::string> lines;
  static void take(void* self, const char* text) { static_cast<MirrorLines*>(self)->lines.push_back(text); }
  std::string text() const {
    std::string s;
    for (const std::string& line : lines) s += line + "\n";
    return s;
  }
};
