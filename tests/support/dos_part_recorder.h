// The parts one DOS instance's entries hand their events to, heard in order while the recorder lives:
// a part with a flag as "name(flag)".
#pragma once
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"

class DosPartRecorder {
 public:
  explicit DosPartRecorder(DosEngine* engine) : engine_(engine), saved_(engine->parts_heard) {
    engine->parts_heard = DosPartListener{&DosPartRecorder::hear, this};
  }
  ~DosPartRecorder() { engine_->parts_heard = saved_; }
  DosPartRecorder(const DosPartRecorder&) = delete;
  DosPartRecorder& operator=(const DosPartRecorder&) = delete;

  const std::vector<std::string>& heard() const { return heard_; }
  void clear() { heard_.clear(); }

 private:
  static void hear(void* context, const char* part, int32_t flag) {
    std::string name = part;
    if (flag >= 0) name += "(" + std::to_string(flag) + ")";
    static_cast<DosPartRecorder*>(context)->heard_.push_back(std::move(name));
  }
  DosEngine* engine_;
  DosPartListener saved_;
  std::vector<std::string> heard_;
};
