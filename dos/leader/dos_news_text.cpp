// The newspaper's texts: the game's strings captured from its drawing calls and memory, converted
// for the DOS fonts; the top line from KING.TXT; the DOS edition's discovery sentence made from the
// game's discovery message; the table rows of the ornaments, the press box and the captions.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/dos_engine.h"
#include "dos/leader/dos_news.h"
#include "dos/menus/dos_menu_record.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/pres_translit.h"

namespace {

constexpr int32_t kNewsKingFile = 155, kNewsDiscoveryTable = 100;
constexpr int32_t kNewsPieceLimits[4] = {47, 47, 63, 15};
constexpr int32_t kNewsWrapFont = 6, kNewsWrapLines = 16;
constexpr int32_t kNewsAdvanceTable = 25;
constexpr uint32_t kNewsAdvanceRow = 22;

uint32_t news_at(uint32_t address, uint32_t delta) {
  return (address & 0xFFFF0000u) | ((address + delta) & 0xFFFFu);
}

// Appends what fits of text[0, n) before the closing NUL.
void news_append(char* out, int32_t size, int32_t* pos, const char* text, int32_t n) {
  const int32_t room = size - 1 - *pos;
  const int32_t take = std::min(std::max(room, 0), n);
  if (take > 0) std::memcpy(out + *pos, text, static_cast<size_t>(take));
  *pos += take;
  out[*pos] = 0;
}

// The ADVANCE_NAMES row (22 bytes, its name NUL-ended) whose name is the text, in any case.
const char* news_advance_spelling(DosEngine* e, const char* text, int32_t* found) {
  uint32_t size = 0;
  const uint8_t* names = e->news.sources.table != nullptr ? e->news.sources.table(kNewsAdvanceTable, &size) : nullptr;
  const size_t len = std::strlen(text);
  for (uint32_t at = 0; names != nullptr && at + kNewsAdvanceRow <= size; at += kNewsAdvanceRow) {
    const char* name = reinterpret_cast<const char*>(names + at);
    const size_t n = strnlen(name, kNewsAdvanceRow);
    if (n != len || n == 0) continue;
    size_t i = 0;
    while (i < n && std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(text[i])))
      ++i;
    if (i == n) {
      *found = static_cast<int32_t>(n);
      return name;
    }
  }
  return nullptr;
}

bool news_starts(const char* text, int32_t length, int32_t at, const char* piece) {
  const int32_t n = static_cast<int32_t>(std::strlen(piece));
  return at + n <= length && std::memcmp(text + at, piece, static_cast<size_t>(n)) == 0;
}

}  // namespace

int32_t dos_news_convert(const char* text, int32_t length, char* out, int32_t size) {
  if (size <= 0) return 0;
  int32_t pos = 0;
  out[0] = 0;
  for (int32_t i = 0; i < length && text[i] != 0; ++i) {
    const char* piece = "\n";
    if (text[i] == '\r') {
      if (i + 1 < length && text[i + 1] == '\n') ++i;
    } else if (text[i] != '\n') {
      piece = pres_char_to_ascii(static_cast<uint8_t>(text[i]));
    }
    const int32_t n = static_cast<int32_t>(std::strlen(piece));
    if (pos + n + 1 > size) break;
    std::memcpy(out + pos, piece, static_cast<size_t>(n));
    pos += n;
  }
  out[pos] = 0;
  return pos;
}

int32_t dos_news_read_string(const DosEngine* e, uint32_t address, char* out, int32_t limit) {
  int32_t n = 0;
  const auto read = e->news.sources.read;
  while (n < limit && read != nullptr) {
    uint8_t b = 0;
    if (read(news_at(address, static_cast<uint32_t>(n)), &b, 1) != 1 || b == 0) break;
    out[n++] = static_cast<char>(b);
  }
  out[n] = 0;
  return n;
}

void dos_news_capture_text(DosEngine* e, const CallEvent* ev, char* slot, int32_t size) {
  const uint32_t far = static_cast<uint32_t>(dos_news_arg(e, ev, 1)) << 16 | dos_news_arg(e, ev, 0);
  char text[kDosNewsBody];
  const int32_t n = far == 0 ? 0 : dos_news_read_string(e, far, text, kDosNewsBody - 1);
  text[n] = 0;
  dos_news_convert(text, n, slot, size);
}

int32_t dos_news_king_text(DosEngine* e, const char* key, char* out, int32_t size) {
  if (size <= 0 || e->news.sources.topic == nullptr) return 0;
  const uint8_t* text = nullptr;
  uint32_t length = 0;
  if (e->news.sources.topic(kNewsKingFile, key, &text, &length) < 0 || text == nullptr) return 0;
  int32_t n = 0;
  while (n < size - 1 && static_cast<uint32_t>(n) < length && text[n] != 0) {
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  out[n] = 0;
  char params[5][32];
  for (uint32_t k = 0; k < 5; ++k) {
    char raw[32];
    const int32_t got = dos_news_read_string(e, gg::g_textSubstParams.base() + 32 * k, raw, 31);
    pres_text_to_ascii(raw, got, params[k], 32);
  }
  const DosMessageTexts texts{params[0], params[1], params[2], params[3], params[4]};
  dos_expand_message(out, static_cast<uint32_t>(size), &texts);
  dos_wrap_text_columns(out, static_cast<uint32_t>(size), 80);
  return 1;
}

void dos_news_load_text(DosEngine* e, const CallEvent* ev) {
  char tag[8], name[25], key[26];
  const uint32_t tag_at = static_cast<uint32_t>(dos_news_arg(e, ev, 1)) << 16 | dos_news_arg(e, ev, 0);
  const uint32_t key_at = static_cast<uint32_t>(dos_news_arg(e, ev, 3)) << 16 | dos_news_arg(e, ev, 2);
  if (tag_at == 0) tag[0] = 0; else dos_news_read_string(e, tag_at, tag, 7);
  if (key_at == 0) name[0] = 0; else dos_news_read_string(e, key_at, name, 24);
  key[0] = '*';
  std::memcpy(key + 1, name, std::strlen(name) + 1);
  char text[kDosNewsBody];
  if (dos_keyed_text_file(tag) != kNewsKingFile || !dos_news_king_text(e, key, text, kDosNewsBody)) return;
  DosNewsState& s = e->news.state;
  int32_t n = 0;
  while (n < kDosNewsBody - 1 && text[n] != 0 && text[n] != '\n') ++n;
  while (n > 0 && text[n - 1] == ' ') --n;
  std::memcpy(s.page.top_line, text, static_cast<size_t>(n));
  s.page.top_line[n] = 0;
  s.dos_top_line = 1;
}

void dos_news_table_row(DosEngine* e, int32_t table, uint32_t row, char* out, int32_t limit) {
  out[0] = 0;
  uint32_t length = 0;
  const uint8_t* text = e->news.sources.row != nullptr ? e->news.sources.row(table, row, &length) : nullptr;
  if (text == nullptr) return;
  int32_t n = 0;
  while (n < limit && static_cast<uint32_t>(n) < length && text[n] != 0) {
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  out[n] = 0;
}

int32_t dos_news_match_discovery(const char* message, int32_t length, const char* adjective, const char* const pieces[4],
                                 char* name, int32_t name_size, int32_t* variant) {
  if (adjective[0] == 0 || pieces[0][0] == 0 || pieces[1][0] == 0 || pieces[2][0] == 0) return 0;
  length = static_cast<int32_t>(strnlen(message, static_cast<size_t>(std::max(length, 0))));
  if (!news_starts(message, length, 0, adjective)) return 0;
  const int32_t after = static_cast<int32_t>(std::strlen(adjective));
  int32_t v = 0;
  if (!news_starts(message, length, after, pieces[0])) {
    if (!news_starts(message, length, after, pieces[1])) return 0;
    v = 1;
  }
  const int32_t matched = static_cast<int32_t>(std::strlen(pieces[v]));
  const int32_t c = static_cast<int32_t>(std::strlen(pieces[2])), d = static_cast<int32_t>(std::strlen(pieces[3]));
  if (length < after + matched + c + d) return 0;
  if (!news_starts(message, length, after + matched, pieces[2])) return 0;
  if (!news_starts(message, length, length - d, pieces[3])) return 0;
  const int32_t start = after + matched + c;
  const int32_t n = std::min({length - d - start, 95, name_size - 1});
  if (n <= 0) return 0;
  std::memcpy(name, message + start, static_cast<size_t>(n));
  name[n] = 0;
  *variant = v;
  return 1;
}

int32_t dos_news_discovery_text(DosEngine* e, int32_t nation, char* out, int32_t size) {
  if (size <= 0) return 0;
  char message[kDosNewsBody];
  const int32_t length = dos_news_read_string(e, gg::g_messageText.base(), message, kDosNewsBody - 1);
  char adjective[40] = {};
  if (nation >= 0 && nation <= 7)
    dos_news_read_string(e, gg::g_qorAdjectives.base() + 32 * static_cast<uint32_t>(nation), adjective, 39);
  char rows[5][40];
  for (uint32_t r = 0; r < 5; ++r) dos_news_table_row(e, kNewsDiscoveryTable, r, rows[r], 39);
  if (rows[0][0] == 0 || rows[1][0] == 0 || rows[2][0] == 0) return 0;
  const GameGlobal* globals[4] = {&gg::g_strDiscoveryKnows20, &gg::g_strDiscoveryLacks20, &gg::g_strDiscoveryMiddle,
                                  &gg::g_strDiscoveryEnd};
  char piece_text[4][64];
  const char* pieces[4];
  for (int32_t i = 0; i < 4; ++i) {
    dos_news_read_string(e, globals[i]->base(), piece_text[i], kNewsPieceLimits[i]);
    pieces[i] = piece_text[i];
  }
  char raw_name[96];
  int32_t variant = 0;
  if (!dos_news_match_discovery(message, length, adjective, pieces, raw_name, sizeof raw_name, &variant)) return 0;
  char adj[64], name[128];
  pres_text_to_ascii(adjective, static_cast<int32_t>(std::strlen(adjective)), adj, sizeof adj);
  pres_text_to_ascii(raw_name, static_cast<int32_t>(std::strlen(raw_name)), name, sizeof name);
  int32_t found = 0;
  const char* spelled = news_advance_spelling(e, name, &found);
  if (spelled != nullptr && found >= 1 && found <= 127) {
    std::memcpy(name, spelled, static_cast<size_t>(found));
    name[found] = 0;
  }
  int32_t pos = 0;
  out[0] = 0;
  for (const char* part : {static_cast<const char*>(adj), static_cast<const char*>(rows[variant == 1 ? 1 : 0]),
                           static_cast<const char*>(rows[2]), static_cast<const char*>(name),
                           static_cast<const char*>(rows[4])})
    news_append(out, size, &pos, part, static_cast<int32_t>(std::strlen(part)));
  return 1;
}

void dos_news_discovery_page_text(DosEngine* e, char* out, int32_t size) {
  if (size <= 0) return;
  out[0] = 0;
  if (dos_news_discovery_text(e, e->news.research_nation, out, size)) return;
  char message[kDosNewsBody], converted[kDosNewsBody];
  const int32_t length = dos_news_read_string(e, gg::g_messageText.base(), message, kDosNewsBody - 1);
  const int32_t n = pres_text_to_ascii(message, length, converted, kDosNewsBody);
  DosMenuRecord record;
  dos_menu_record_init(&record, 0, 0, 0, 0);
  record.font = kNewsWrapFont;
  dos_menu_wrap_text(&record, converted, static_cast<size_t>(std::max(n, 0)), 0);
  const int32_t lines = std::min<int32_t>(record.line_count, kNewsWrapLines);
  int32_t pos = 0;
  const int32_t limit = std::min(size, kDosNewsBody);
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t len = static_cast<int32_t>(std::strlen(record.lines[i]));
    if (pos + len + 1 > limit - 1) break;
    news_append(out, limit, &pos, record.lines[i], len);
    news_append(out, limit, &pos, "\n", 1);
  }
}
