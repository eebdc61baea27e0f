// A stand-in mod engine for the tests of the layers below options/: it fills the options table
// with routines that record what they are asked and answer as the test sets them, so the intake
// can be tested without the engine. Names count as resource files when they end in ".rsc" and
// as DOS pictures when they end in ".pic".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "options/options_routines.h"

struct OptionsRecorder {
  std::vector<std::string> calls;   // "kind NAME", "add NAME SIZE", "file NAME", "digest NAME HEX", "read LENGTH", ...
  int32_t add_answer = 0;           // what mod_add_file answers
  std::string list_text = "list\r\n";  // what mod_list_write hands out
  int32_t legacy_answer = 1;        // what mod_list_add_legacy answers

  OptionsRecorder();   // installs itself
  ~OptionsRecorder();  // restores the least bodies
  OptionsRecorder(const OptionsRecorder&) = delete;
  OptionsRecorder& operator=(const OptionsRecorder&) = delete;
};
