// Calling the game's functions from tests as 16-bit code calls them (rt_call: the arguments on the
// emulated stack, a game statement's return address, the stack checked to be balanced after) while
// listening as the presentations listen: every watched call becomes a recorded CallEvent, and the
// runtime's rand is watched as well, so a test knows how many random numbers a call drew. One
// GameCall at a time; it owns the probes' listeners and hooks until it is destroyed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "present/probe.h"
#include "support/rt_fixture.h"

class GameCall {
 public:
  GameCall();
  ~GameCall();
  GameCall(const GameCall&) = delete;
  GameCall& operator=(const GameCall&) = delete;

  // Runs fn with the arguments (Word and Dword, as rt_call takes them) and returns its result;
  // the draws and events are those of this call.
  template <PushOrder order = PushOrder::kLastFirst, class... P, class... A>
  uint32_t operator()(uint32_t (*fn)(uint32_t, P...), const FunctionRecord* record, A... args) {
    clear();
    return rt_call<order>(fn, record, args...);
  }

  // rand calls since the last call began (or clear()).
  uint32_t draws() const { return draws_; }
  // The watched calls' events in order, and the same as "Name>" (entry) and "Name<" (exit).
  const std::vector<CallEvent>& events() const { return events_; }
  std::vector<std::string> trace() const;
  void clear();
  // Also watches a game function no presentation watches (flags as a probe hook's), so that a test
  // can follow the calls of a function that became real under it; its events join events().
  void also_watch(uint32_t address, const char* name, uint8_t flags);

 private:
  static void on_call(void* context, const CallEvent& event);

  void install();

  uint32_t draws_ = 0;
  std::vector<CallEvent> events_;
  struct Extra {
    uint32_t address;
    const char* name;
    uint8_t flags;
  };
  std::vector<Extra> extras_;
};
