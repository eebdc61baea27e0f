// Fuzzes the Qorlexicon's descriptive texts: a blurb file from the input searched for a key named by
// the input, and the text found wrapped onto a page in an edition's font 7. The search must answer
// -1, 0 or 1 with its text ended within its buffer (empty unless found), the text must hold only the
// file's characters and blanks, and the wrap must end at or below its start and at most one line
// below y 192.
// Input: byte 0 picks the edition (bit 0), the wrap's width (bits 1-6, 1 to 64 units of 8 pixels)
// and whether the file is cut short of its 512 skipped bytes (bit 7); then the file's text from
// byte 512 on, a 0 byte, and the key.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/dos_routines.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_lexicon.h"
#include "support/edition_m68.h"

namespace {

void blurb_check(bool ok) {
  if (!ok) std::abort();
}

struct BlurbEdition {
  M68Reader reader;
  EditionSource* source = nullptr;
  M68Canvas canvas{};
  explicit BlurbEdition(int32_t edition)
      : reader{edition == kM68EditionAtariSt ? M68AtariEdition().all() : M68AmigaEdition().all(), {}, {}, {}} {
    char message[256];
    source = m68_source_open(m68_edition(edition), M68Reader::read, &reader, message, sizeof message);
    m68_canvas_create(m68_edition(edition), &canvas, 320, 200);
  }
};

BlurbEdition& blurb_edition(int32_t edition) {
  static BlurbEdition amiga(kM68EditionAmiga), atari(kM68EditionAtariSt);
  return edition == kM68EditionAtariSt ? atari : amiga;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool installed = [] {
    dos_install_lexo_routines();
    return true;
  }();
  (void)installed;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\0');
  const std::string body = rest.substr(0, cut);
  const std::string key = cut == std::string::npos ? "" : rest.substr(cut + 1).substr(0, 200);
  std::string file((data[0] & 0x80) != 0 ? 200 : 512, '-');
  file += body;

  static char text[kM68LexiconBlurbBytes];
  std::memset(text, 'z', sizeof text);
  const int32_t found = m68_lexicon_find_blurb_in(reinterpret_cast<const uint8_t*>(file.data()),
                                                  static_cast<uint32_t>(file.size()), key.c_str(), text);
  blurb_check(found >= -1 && found <= 1);
  const void* end = std::memchr(text, 0, sizeof text);
  blurb_check(end != nullptr);
  if (found <= 0) blurb_check(text[0] == '\0');
  for (const char* c = text; *c != '\0'; ++c) blurb_check(*c == ' ' || body.find(*c) != std::string::npos);

  BlurbEdition& e = blurb_edition((data[0] & 1) != 0 ? kM68EditionAtariSt : kM68EditionAmiga);
  const M68Font* font = m68_source_font(e.source, 7);
  if (font == nullptr || e.canvas.pixels == nullptr) return 0;
  const int32_t width = 1 + ((data[0] >> 1) & 0x3F);
  const std::string copy = found == 1 ? std::string(text) : body.substr(0, kM68LexiconBlurbBytes - 1);
  const int32_t y = m68_lexicon_draw_wrapped(&e.canvas, font, copy.c_str(), width, 12, 76, 1);
  blurb_check(y >= 76 && y <= 192 + font->y_size);
  return 0;
}
