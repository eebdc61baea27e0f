// Fuzzes the 68000 editions' story texts as the scenes read them: the credits file in the Atari
// ST's stream reading and the Amiga's by lines (through the intro's credit steps), king.txt's
// "*INIT" section with the names and advances filled in (through the briefing's text), and menu
// texts laid out as lists, story.txt's groups (through the Birth scene's start) and a saved game's
// file listed by the save and load menus, and the palace's announcement from king.txt's "*PALACE"
// section with the palace layout it is shown over. A line shown must lie inside its file, the
// briefing text must end within its buffer, a layout's lines inside its own copy, a story line
// inside story.txt and a saved game's line inside the list's text; the announcement must keep
// within its box with no "^" left, and a palace layout must build exactly when it is valid.
// Input: byte 0 picks the reading; the rest is the text (or the saved game's bytes, or the palace
// layout's 24 little-endian words, the unhappy flag and the section whose styles are drawn).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/game_globals.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_briefing.h"
#include "m68/scenes/m68_birth.h"
#include "m68/scenes/m68_intro.h"
#include "m68/scenes/m68_palace.h"
#include "m68/scenes/m68_saves.h"
#include "dos/dos_routines.h"
#include "support/dos_saves_folder.h"
#include "support/edition_m68.h"

namespace {

void m68_texts_check(bool ok) {
  if (!ok) std::abort();
}

// The game the briefing asks: nation 1 at level 2, names of 32 bytes, every advance known.
M68GameReads briefing_game() {
  M68GameReads reads = m68_game_reads_default();
  reads.read16 = [](FarPtr at, int32_t*) -> uint16_t {
    if (at == gg::g_humanPlayer.base()) return 1;
    return at == gg::g_difficultyLevel.base() ? 2 : 0xFFFF;
  };
  reads.read_block = [](FarPtr, void* buffer, uint32_t count) -> uint32_t {
    std::memset(buffer, 'N', count);
    return count;
  };
  return reads;
}

EditionSource* open(M68Reader* reader, int32_t edition) {
  char message[256];
  return m68_source_open(m68_edition(edition), M68Reader::read, reader, message, sizeof message);
}

void credits(int32_t edition, const std::string& text) {
  M68Reader reader{edition == kM68EditionAtariSt ? M68AtariEdition().all() : M68AmigaEdition().all(), {}, {}, {}};
  std::string t = text;
  if (edition == kM68EditionAmiga) t.resize(351, '\n');  // the Amiga's listed size
  reader.files["credits.txt"].assign(t.begin(), t.end());
  EditionSource* s = open(&reader, edition);
  if (s == nullptr) return;
  uint32_t size = 0;
  const uint8_t* file = m68_source_text(s, "credits.txt", &size);
  static M68IntroScene scene;
  if (m68_intro_init(m68_edition(edition), &scene, s) != 0) {
    for (int32_t p = 0; p <= kM68IntroLastPosition; ++p) {
      m68_intro_credits_at(m68_edition(edition), &scene, p);
      if (scene.line != nullptr) {
        const auto* line = reinterpret_cast<const uint8_t*>(scene.line);
        m68_texts_check(file != nullptr && line >= file && line + scene.line_length <= file + size);
      }
    }
    m68_intro_release(&scene);
  }
  m68_source_close(s);
}

void briefing(const std::string& text) {
  M68Reader reader{M68AtariEdition().all(), {}, {}, {}};
  reader.files["king.txt"].assign(text.begin(), text.end());
  EditionSource* s = open(&reader, kM68EditionAtariSt);
  if (s == nullptr) return;
  const M68GameReads saved = m68_game_reads;
  m68_game_reads = briefing_game();
  static char buffer[kM68BriefingTextBytes + 1];
  buffer[kM68BriefingTextBytes] = 0x5A;
  if (m68_briefing_text(s, buffer) != 0) m68_texts_check(std::strlen(buffer) < kM68BriefingTextBytes);
  m68_texts_check(buffer[kM68BriefingTextBytes] == 0x5A);
  m68_game_reads = saved;
  m68_source_close(s);
}

void layout(const uint8_t* data, size_t size) {
  static M68Reader reader{M68AtariEdition().all(), {}, {}, {}};
  static EditionSource* s = open(&reader, kM68EditionAtariSt);
  if (s == nullptr || size < 2) return;
  static M68MenuList list;
  const auto* text = reinterpret_cast<const char*>(data + 2);
  if (m68_title_init(m68_edition(kM68EditionAtariSt), &list, m68_source_font(s, 1 + data[0] % 9), text,
                     static_cast<int32_t>(size - 2), static_cast<int16_t>(data[1] % 160 * 2),
                     static_cast<int16_t>(data[1] / 2)) == 0) {
    return;
  }
  m68_texts_check(list.line_count <= kM68MenuLines && list.item_count <= list.line_count);
  for (uint16_t i = 0; i < list.line_count; ++i)
    m68_texts_check(list.lines[i].start + list.lines[i].length <= size - 2);
  for (int16_t y = 0; y < 200; y += 3) {
    const int32_t item = m68_title_item_at(m68_edition(kM68EditionAtariSt), &list, list.x, y);
    m68_texts_check(item >= -1 && item < list.item_count);
  }
}

void story(const std::string& text) {
  M68Reader reader{M68AtariEdition().all(), {}, {}, {}};
  reader.files["story.txt"].assign(text.begin(), text.end());
  EditionSource* s = open(&reader, kM68EditionAtariSt);
  if (s == nullptr) return;
  uint32_t size = 0;
  const uint8_t* file = m68_source_text(s, "story.txt", &size);
  static M68BirthScene scene;
  if (m68_birth_init(m68_edition(kM68EditionAtariSt), &scene, s) != 0) {
    for (int32_t k = 1; k <= kM68BirthLines; ++k) {
      const auto* line = reinterpret_cast<const uint8_t*>(scene.lines[k]);
      m68_texts_check(file != nullptr && line >= file && line + scene.line_lengths[k] <= file + size);
      m68_texts_check(scene.line_groups[k] >= 1 && scene.line_groups[k] <= kM68BirthPictures);
    }
    m68_birth_release(&scene);
  }
  m68_source_close(s);
}

// A saved game's file beside a good one, listed for loading on the Amiga's screen.
void saved_game(const uint8_t* data, size_t size) {
  static M68Reader reader = [] {
    M68AmigaEdition amiga;
    amiga.put_string(77, 12, "LOAD\n");
    amiga.put_string(77, 60, " -\n");
    return M68Reader{amiga.all(), {}, {}, {}};
  }();
  static EditionSource* s = open(&reader, kM68EditionAmiga);
  static M68SavesScene scene;
  static const int32_t made = s != nullptr ? m68_saves_init(m68_edition(kM68EditionAmiga), &scene, s) : 0;
  if (made == 0) return;
  DosSavesFolder folder;
  folder.put("FUZZ.SAV", 2, std::vector<uint8_t>(data, data + size));
  folder.put("GOOD.SAV", 1, dos_save_old_image({}));
  m68_saves_host = M68SavesHost{DosSavesFolder::list, DosSavesFolder::read};
  dos_install_save_routines();
  scene.mode = 1;
  if (m68_saves_start(&scene) != 0) {
    m68_texts_check(scene.list.item_count == kM68SavesEntries);
    for (uint16_t i = 0; i < scene.list.line_count; ++i)
      m68_texts_check(scene.list.lines[i].start + scene.list.lines[i].length < kM68MenuTextLimit);
  }
  m68_saves_host = m68_saves_host_default();
}

// king.txt's "*PALACE" section as the announcement, and its wrapping alone.
void palace_text(const std::string& text) {
  static const EditionFiles files = m68_palace_edition(true);
  M68Reader reader{files, {}, {}, {}};
  reader.files["king.txt"].assign(text.begin(), text.end());
  EditionSource* s = open(&reader, kM68EditionAtariSt);
  if (s == nullptr) return;
  static M68PalaceScene scene;
  if (m68_palace_init(&scene, s) != 0) {
    if (m68_palace_load_text(&scene) != 0) {
      const M68MenuList& list = scene.text_list;
      m68_texts_check(list.item_count == 0 && list.width <= 297 && list.height <= 181);
      for (uint16_t i = 0; i < list.line_count; ++i) {
        m68_texts_check(list.lines[i].start + list.lines[i].length < kM68MenuTextLimit);
        m68_texts_check(std::memchr(list.text + list.lines[i].start, '^', list.lines[i].length) == nullptr);
      }
    }
    m68_palace_release(&scene);
  }
  m68_source_close(s);
  static char wrapped[2048];
  const auto n = static_cast<int32_t>(text.size() < 2000 ? text.size() : 2000);
  std::memcpy(wrapped, text.data(), static_cast<size_t>(n));
  const int32_t length = m68_palace_wrap_text(wrapped, n, 2047);
  if (length >= 0) {
    m68_texts_check(length <= 2047 && (length == 0 || wrapped[length - 1] == '\n'));
    m68_texts_check(std::memchr(wrapped, '^', static_cast<size_t>(length)) == nullptr);
  }
}

// A palace layout built in the edition byte 1 names, with the section and style screens over it.
void palace_layout(const uint8_t* data, size_t size) {
  if (size < 51) return;
  dos_install_palace_routines();
  const int32_t edition = data[0] & 1;
  static M68Reader readers[2] = {{m68_palace_edition(false), {}, {}, {}}, {m68_palace_edition(true), {}, {}, {}}};
  static EditionSource* sources[2] = {open(&readers[0], kM68EditionAmiga), open(&readers[1], kM68EditionAtariSt)};
  static M68PalaceScene scenes[2];
  static const int32_t made[2] = {sources[0] != nullptr ? m68_palace_init(&scenes[0], sources[0]) : 0,
                                  sources[1] != nullptr ? m68_palace_init(&scenes[1], sources[1]) : 0};
  if (made[edition] == 0) return;
  M68PalaceLayout layout{};
  for (int32_t i = 0; i < 24; ++i) {
    const auto word = static_cast<int16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
    (i < 12 ? layout.level[i] : layout.variant[i - 12]) = word;
  }
  M68PalaceScene* scene = &scenes[edition];
  const int32_t built = m68_palace_check_layout(scene, &layout, data[49] & 1);
  m68_texts_check(built == m68_palace_layout_valid(&layout));
  if (built == 0) return;
  m68_palace_draw_sections(scene, &layout);
  m68_palace_draw_styles(scene, &layout, data[50] % 9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 8) {
    case 0: credits(kM68EditionAtariSt, text); break;
    case 1: credits(kM68EditionAmiga, text.substr(0, 351)); break;
    case 2: briefing(text); break;
    case 3: layout(data + 1, size - 1); break;
    case 4: story(text); break;
    case 5: saved_game(data + 1, size - 1); break;
    case 6: palace_text(text); break;
    default: palace_layout(data + 1, size - 1); break;
  }
  return 0;
}
