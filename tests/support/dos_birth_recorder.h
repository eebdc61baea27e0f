// The DOS engine's Birth as a test plays it: while a DosBirthRecorder lives, dos_routines has a
// "dos" presentation that is available (so the controller takes the Birth on) and whose frame steps
// through the steps given, one a frame as the DOS story does, holding the last; mux_birth_state
// answers the step in force with its 32-byte report. A test sees each frame before it steps and
// may hold the step there (the story not begun yet).
// Header only.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "dos/dos_routines.h"
#include "present/birth/bs_script.h"
#include "present/pres_ops.h"

// The engine's 32-byte report of a state: its five fields in order, the rest zero.
inline void dos_birth_record(const DosBirthState& s, uint8_t* out32) {
  std::memset(out32, 0, 32);
  std::memcpy(out32, &s.kind, 4);
  std::memcpy(out32 + 4, &s.value, 4);
  std::memcpy(out32 + 8, &s.kind_frame, 4);
  std::memcpy(out32 + 12, &s.kind_length, 4);
  std::memcpy(out32 + 16, &s.frame, 4);
}

class DosBirthRecorder {
 public:
  explicit DosBirthRecorder(std::vector<DosBirthState> steps) : steps_(std::move(steps)) {
    saved_ = dos_routines;
    current() = this;
    dos_routines.available = [](const char** reason) {
      if (reason != nullptr) *reason = "";
      return 1;
    };
    dos_routines.presentation = [] { return ops(); };
    dos_routines.mux_birth_state = &DosBirthRecorder::report;
  }
  ~DosBirthRecorder() {
    dos_routines = saved_;
    current() = nullptr;
  }
  DosBirthRecorder(const DosBirthRecorder&) = delete;
  DosBirthRecorder& operator=(const DosBirthRecorder&) = delete;

  // Called at each frame with the number of the step in force; false holds it.
  std::function<bool(size_t step)> before_step;
  uint32_t frames = 0, reports = 0;
  size_t step() const { return at_; }

  // The steps of the DOS story of one scene's fade: len frames from start, every frame one.
  static void fade(std::vector<DosBirthState>* out, int32_t kind, int32_t k, uint32_t len) {
    for (uint32_t f = 0; f <= len; ++f) out->push_back(DosBirthState{kind, k, 100, static_cast<int32_t>(len), 100 + f});
  }

 private:
  static DosBirthRecorder*& current() {
    static DosBirthRecorder* r = nullptr;
    return r;
  }
  static void frame(void*, uint64_t) {
    DosBirthRecorder* r = current();
    ++r->frames;
    if (r->before_step && !r->before_step(r->at_)) return;
    if (r->at_ + 1 < r->steps_.size()) ++r->at_;
  }
  static int32_t report(uint8_t* out32) {
    DosBirthRecorder* r = current();
    ++r->reports;
    const DosBirthState s = r->steps_.empty() ? DosBirthState{} : r->steps_[r->at_];
    dos_birth_record(s, out32);
    return s.kind;
  }
  static const PresentationOps* ops() {
    static const PresentationOps record{.name = "dos",
                                        .available = [](void*, const char**) { return 1; },
                                        .frame = &DosBirthRecorder::frame,
                                        .listens_when_hidden = 1,
                                        .draws_birth_sequence = 1,
                                        .shows_dos_instances = 1};
    return &record;
  }

  std::vector<DosBirthState> steps_;
  size_t at_ = 0;
  DosRoutines saved_;
};
