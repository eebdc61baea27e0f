// The whole runs' log: the file QOR_WHOLE_LOG names, each line appended and the file closed at
// once, so that a run that is stopped still leaves it. The writer is empty when the variable is
// not set. Only the test programs' own sources use it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

inline std::function<void(const std::string&)> whole_log_file() {
  const char* path = std::getenv("QOR_WHOLE_LOG");
  if (path == nullptr || *path == '\0') return {};
  return [log_path = std::string(path)](const std::string& line) {
    if (std::FILE* f = std::fopen(log_path.c_str(), "ab")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  };
}
