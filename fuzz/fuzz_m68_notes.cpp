// Fuzzes the remaining dialogs' notes: an edition's help.txt or error.txt from the input, a topic
// named by the input, and the game's note text, also from the input, reflowed against the topic and
// drawn as a note box. The topic text must end within its buffer, its line count must not exceed
// its lines, a reflow must keep the game's characters in their order, and the box must keep its
// hits within their list and its page within the text.
// Input: byte 0 picks the file and the note kind; then the file's text from byte 512 on, a 0 byte,
// the topic's name, a 0 byte and the game's text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "fuzz_m68_remaining.h"
#include "support/edition_m68.h"

namespace {

void notes_check(bool ok) {
  if (!ok) std::abort();
}

bool notes_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters of a text without its blanks.
std::string notes_letters(const char* text) {
  std::string out;
  for (; *text != '\0'; ++text)
    if (!notes_space(*text)) out += *text;
  return out;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut1 = rest.find('\0');
  const std::string body = rest.substr(0, cut1);
  const size_t cut2 = cut1 == std::string::npos ? std::string::npos : rest.find('\0', cut1 + 1);
  const std::string topic = cut1 == std::string::npos ? "" : rest.substr(cut1 + 1, cut2 - cut1 - 1).substr(0, 127);
  const std::string game = cut2 == std::string::npos ? "" : rest.substr(cut2 + 1).substr(0, 8191);
  const bool error = (data[0] & 1) != 0;

  M68ReplicaModule* module = fuzz_remaining_module(kM68EditionAtariSt);
  if (module == nullptr) return 0;
  m68_replica_reset(module);
  std::string text(512, '-');
  text += body;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto size_of_text = static_cast<uint32_t>(text.size());
  static char topic_text[8192];
  const int32_t found = m68_replica_topic_text_of(bytes, size_of_text, topic.c_str(), topic_text);
  notes_check(std::strlen(topic_text) < sizeof topic_text && (found == 0 || topic_text[0] != '\0'));
  const int32_t lines = m68_replica_topic_line_count_of(bytes, size_of_text, topic.c_str());
  notes_check(lines >= 0 && static_cast<size_t>(lines) <= text.size());

  static char reflowed[8192];
  if (m68_replica_reflow_with(topic_text, game.c_str(), reflowed) != 0) {
    notes_check(std::strlen(reflowed) < sizeof reflowed);
    notes_check(notes_letters(reflowed) == notes_letters(game.c_str()));
  }
  M68ReplicaWindow* slot = &module->track.windows[0];
  slot->window = 0x400;
  slot->note_kind = error ? kM68NoteError : 1 + (data[0] >> 1) % 3;
  slot->topic_lines = (data[0] & 2) != 0 ? lines : 0;
  slot->page = data[0] >> 4;
  m68_replica_draw_note(module, slot, found != 0 ? topic_text : game.c_str(), "Note");
  notes_check(module->track.hit_count >= 0 && module->track.hit_count <= kM68ReplicaHits);
  notes_check(slot->page >= 0 && slot->page <= 15);
  return 0;
}
