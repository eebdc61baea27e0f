// The whole standard output of a shell command, for tests that hold a tool's or a script's answer against ours.
#pragma once
#include <cstdio>
#include <string>

inline std::string command_output(const std::string& command) {
  std::string result;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
    pclose(pipe);
  }
  return result;
}
