// The present trace's E lines and the speed log's F lines as the compositor's tests read them:
// each opened on a temporary file (the trace with the compositor's trace flag on), and what was
// written so far taken back as strings. Header-only, like compose_fresh.h.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"

// Every line of an open stream so far, the stream left where it was.
inline std::vector<std::string> compose_stream_lines(std::FILE* file) {
  std::fflush(file);
  const long end = std::ftell(file);
  std::rewind(file);
  std::vector<std::string> out;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) out.emplace_back(line);
  std::fseek(file, end, SEEK_SET);
  return out;
}

class ComposeTraceCapture {
 public:
  ComposeTraceCapture() {
    file_ = std::tmpfile();
    present_trace_open(file_);
    compose_self().trace_on = 1;
  }
  ~ComposeTraceCapture() {
    compose_self().trace_on = 0;
    present_trace_close();
  }
  ComposeTraceCapture(const ComposeTraceCapture&) = delete;
  ComposeTraceCapture& operator=(const ComposeTraceCapture&) = delete;

  // Every event since the trace opened, without its time: "lfgN 0 0 16 16".
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const std::string& line : compose_stream_lines(file_)) {
      char name[64];
      double t = 0;
      int a, b, c, d;
      if (std::sscanf(line.c_str(), "E %lf %63s %d %d %d %d", &t, name, &a, &b, &c, &d) == 6) {
        out.push_back(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                      " " + std::to_string(d));
      }
    }
    return out;
  }
  // The events of one name.
  std::vector<std::string> named(const char* name) const {
    std::vector<std::string> out;
    const std::string prefix = std::string(name) + " ";
    for (const std::string& e : events()) {
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    }
    return out;
  }

 private:
  std::FILE* file_;
};

// The whole-compose reasons. The log writes at most ten F lines a second, so a test reads only the
// few it needs; the budget outlives a log, so each capture starts from a fresh state.
class ComposeReasonCapture {
 public:
  ComposeReasonCapture() {
    file_ = std::tmpfile();
    speed_log_state = SpeedLogState{};
    speed_log_open(file_, "compose reasons");
  }
  ~ComposeReasonCapture() {
    speed_log_close();
    speed_log_state = SpeedLogState{};
  }
  ComposeReasonCapture(const ComposeReasonCapture&) = delete;
  ComposeReasonCapture& operator=(const ComposeReasonCapture&) = delete;

  std::vector<std::string> reasons() const {
    std::vector<std::string> out;
    for (const std::string& line : compose_stream_lines(file_)) {
      char text[256];
      double t = 0;
      if (std::sscanf(line.c_str(), "F %lf %255[^\n]", &t, text) == 2) out.emplace_back(text);
    }
    return out;
  }

 private:
  std::FILE* file_;
};

// The speed log's X lines: two counts, six values and the kind.
struct ComposeXLine {
  unsigned long long count, total;
  int v[6];
  int kind;
};
class ComposeXLineCapture {
 public:
  ComposeXLineCapture() {
    file_ = std::tmpfile();
    speed_log_state = SpeedLogState{};
    speed_log_open(file_, "x lines");
  }
  ~ComposeXLineCapture() {
    speed_log_close();
    speed_log_state = SpeedLogState{};
  }
  ComposeXLineCapture(const ComposeXLineCapture&) = delete;
  ComposeXLineCapture& operator=(const ComposeXLineCapture&) = delete;

  std::vector<ComposeXLine> lines(int kind = -1) const {
    std::vector<ComposeXLine> out;
    for (const std::string& line : compose_stream_lines(file_)) {
      double t = 0;
      ComposeXLine x{};
      if (std::sscanf(line.c_str(), "X %lf %llu %llu %d %d %d %d %d %d %d", &t, &x.count, &x.total, &x.v[0], &x.v[1],
                      &x.v[2], &x.v[3], &x.v[4], &x.v[5], &x.kind) == 10 &&
          (kind < 0 || x.kind == kind))
        out.push_back(x);
    }
    return out;
  }

 private:
  std::FILE* file_;
};
