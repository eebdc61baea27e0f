/*
 * Fills the options table with lambdas that log each call as one line of text and answer from the
 * recorder's fields. They capture nothing and reach the object through one file-level pointer, so
 * a second recorder alive at once takes over the first one's calls, and destroying either empties
 * the table for both.
 */
#include "support/options_recorder.h"

#include <cstring>

#include "host/host_api.h"

namespace {

OptionsRecorder* g_recorder = nullptr;

// The tail must be given in lower case, as only the name is folded: OR with 0x20 turns 'R' into
// 'r' and leaves '.' (0x2E) as it is.
bool ends_with(const char* name, const char* tail) {
  const size_t n = std::strlen(name), t = std::strlen(tail);
  // Without this the unsigned n - t would wrap for a name shorter than the tail.
  if (n < t) return false;
  for (size_t i = 0; i < t; ++i)
    if ((name[n - t + i] | 0x20) != tail[i]) return false;
  return true;
}

std::string hex(const uint8_t* digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Reads exactly 32 bytes, high half first, so 0xA7 gives "a7" and the result has 64 characters.
  for (int i = 0; i < 32; ++i) out += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return out;
}

}  // namespace

OptionsRecorder::OptionsRecorder() {
  g_recorder = this;
  options_routines = OptionsRoutines{
      .mod_file_kind =
          [](const char* name, int32_t* index) {
            g_recorder->calls.push_back(std::string("kind ") + name);
            *index = ends_with(name, ".rsc") || ends_with(name, ".pic") ? 0 : -1;
            return ends_with(name, ".rsc") ? 1 : ends_with(name, ".pic") ? 2 : 0;
          },
      .mod_identity_add_file =
          [](ModIdentity* identity, const char* name, const uint8_t*, uint64_t size) {
            g_recorder->calls.push_back(std::string("file ") + name + " " + std::to_string(size));
            ++identity->count;
          },
      .mod_identity_add_digest =
          [](ModIdentity* identity, const char* name, const uint8_t* digest) {
            g_recorder->calls.push_back(std::string("digest ") + name + " " + hex(digest));
            ++identity->count;
          },
      .mod_add_file =
          [](ModSet* set, const char* name, const uint8_t*, uint64_t size, char* msg, uint32_t msg_size) {
            g_recorder->calls.push_back(std::string("add ") + name + " " + std::to_string(size));
            ++set->count;
            if (g_recorder->add_answer != 0 && msg_size > 0) std::strncpy(msg, "refused", msg_size - 1);
            return g_recorder->add_answer;
          },
      .mod_list_read =
          [](ModList* list, const uint8_t*, uint64_t length) {
            g_recorder->calls.push_back("read " + std::to_string(length));
            *list = ModList{nullptr, 0, 0, -1};
            return 0;
          },
      .mod_list_write =
          [](const ModList*, uint32_t* out_length) {
            g_recorder->calls.push_back("write");
            const std::string& text = g_recorder->list_text;
            // Each call hands out a fresh copy; the reported length leaves out the extra byte.
            auto* copy = static_cast<char*>(host_calloc(text.size() + 1));
            std::memcpy(copy, text.data(), text.size());
            *out_length = static_cast<uint32_t>(text.size());
            return copy;
          },
      .mod_list_add_legacy =
          [](ModList* list, int32_t* index, const char* path, const ModIdentity*) {
            g_recorder->calls.push_back(std::string("legacy ") + path);
            // Only answer 1 selects entry 0; any other leaves the selection alone and reports
            // index -1.
            if (g_recorder->legacy_answer == 1) list->selected = 0;
            if (index) *index = g_recorder->legacy_answer == 1 ? 0 : -1;
            return g_recorder->legacy_answer;
          },
  };
}

OptionsRecorder::~OptionsRecorder() {
  // The table is emptied before the pointer is cleared, so no installed lambda is left to follow a
  // null recorder.
  options_routines = OptionsRoutines{};
  g_recorder = nullptr;
}
