// Fuzzes the newspaper module over random game memory, KING.TXT topics and table rows: a script of
// ShowNewspaper, CompleteResearch and the discovery's dialog, the text captures at their sites,
// LoadTextResource, the page's copy, window and bitmap events, claims, frames and invalidates, in
// the three looks, with every read of the game served from the input's bytes (some of them short),
// topics and rows cut from the input (with or without their NUL) and the pictures a few fixed ones
// of odd sizes; and the converter and the discovery matcher on raw input texts. The state stays one
// of its four, every text slot NUL-ended, the marks and rectangles within their lists, and every
// end leaves the module off with its overlays gone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_piece.h"
#include "dos/leader/dos_leader.h"
#include "dos/leader/dos_news.h"
#include "formats/dos/dosfmt_picture.h"
#include "fuzz_bytes.h"
#include "fuzz_dos_pictures.h"
#include "fuzz_game_memory.h"
#include "present/core_events.h"

namespace {

uint8_t g_tables[2048];  // ICONPG_ADVANCE and ADVANCE_NAMES
uint8_t g_rows[1024];    // the table rows, cut at places of the input
uint8_t g_row_lengths[16];
uint8_t g_topic[1100];
uint32_t g_topic_length;
uint32_t g_missing;  // bit n % 32: picture n missing; bit 31 the topic missing

void dos_news_check(bool ok) {
  if (!ok) std::abort();
}

uint32_t news_fuzz_read(uint32_t address, void* buffer, int32_t count) {
  return count > 0 ? fuzz_game_memory_read(address, buffer, static_cast<uint32_t>(count)) : 0;
}

// The three shapes of fuzz_dos_pictures.h.
const DosPicture* news_fuzz_picture(int32_t n) {
  if (g_missing >> (n % 31) & 1) return nullptr;
  return fuzz_dos_shape(fuzz_dos_shape_of(n));
}

const uint8_t* news_fuzz_table(int32_t n, uint32_t* size) {
  *size = n == 7 ? 72 : n == 25 ? 1584 : 0;
  return *size != 0 ? g_tables + (n == 25 ? 72 : 0) : nullptr;
}

const uint8_t* news_fuzz_row(int32_t table, uint32_t row, uint32_t* length) {
  const uint32_t k = (static_cast<uint32_t>(table) * 5u + row) % 16u;
  *length = g_row_lengths[k] % 80u;
  if (g_row_lengths[k] >= 240) return nullptr;
  return g_rows + (k * 61u) % (sizeof g_rows - 80);
}

int32_t news_fuzz_topic(int32_t, const char*, const uint8_t** text, uint32_t* length) {
  if (g_missing >> 31 & 1) return -1;
  *text = g_topic;
  *length = g_topic_length;
  return 1;
}

const DosPiece* news_fuzz_style(DosEngine*, int32_t, int32_t) {
  static uint8_t pixels[20 * 11];
  static DosPiece piece{20, 11, pixels, 1, nullptr};
  for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<uint8_t>(i % 5);
  return (g_missing >> 30 & 1) ? nullptr : &piece;
}

constexpr uint16_t kNewsFuzzHooks[7] = {71, 131, 146, 98, 103, 191, 93};
constexpr uint32_t kNewsFuzzSites[12] = {0x11702472, 0x117026A0, 0x10E83363, 0x113804E3, 0x1138053A, 0x11380565,
                                         0x1138049B, 0x113805C7, 0x1138020F, 0x113805B2, 0x11380608, 0x10000100};
constexpr uint16_t kNewsFuzzKinds[6] = {1, 2, 3, 4, 5, 23};

bool ended(const char* text, size_t size) { return strnlen(text, size) < size; }

void check_state(DosEngine* e) {
  const DosNewsState& s = e->news.state;
  dos_news_check(s.state <= kDosNewsDiscovery);
  dos_news_check(s.mark_count <= 3);
  dos_news_check(e->news.rect_count >= 0 && e->news.rect_count <= 2);
  dos_news_check(dos_news_busy(e) == (s.state == kDosNewsPaper || s.state == kDosNewsDiscovery ? 1 : 0));
  dos_news_check(!dos_news_waiting(e) || dos_news_window(e) != 0);
  const DosNewsPage& p = s.page;
  dos_news_check(ended(p.body, sizeof p.body) && ended(p.title, sizeof p.title) && ended(p.corner, sizeof p.corner));
  dos_news_check(ended(p.right_line, sizeof p.right_line) && ended(p.left_line, sizeof p.left_line));
  dos_news_check(ended(p.top_line, sizeof p.top_line) && ended(p.left_ornament, sizeof p.left_ornament));
  dos_news_check(ended(p.right_ornament, sizeof p.right_ornament) && ended(s.cabinet_title, sizeof s.cabinet_title));
  dos_news_check(ended(e->news.discovery_text, sizeof e->news.discovery_text));
}

// The converter and the matcher on texts of the input.
void texts(FuzzBytes& in) {
  char source[512], out[64];
  const uint32_t n = in.take(1) + in.take(1);
  for (uint32_t i = 0; i < n; ++i) source[i] = static_cast<char>(in.take(1));
  const int32_t size = 1 + static_cast<int32_t>(in.take(1) % 64);
  const int32_t written = dos_news_convert(source, static_cast<int32_t>(n), out, size);
  dos_news_check(written >= 0 && written < size && out[written] == 0);
  char pieces[4][16];
  const char* piece_ptrs[4];
  for (int32_t k = 0; k < 4; ++k) {
    const uint32_t len = in.take(1) % 16;
    for (uint32_t i = 0; i < 15; ++i) pieces[k][i] = i < len ? static_cast<char>(in.take(1) | 1) : 0;
    pieces[k][15] = 0;
    piece_ptrs[k] = pieces[k];
  }
  char adjective[8] = {};
  const uint32_t adjective_length = in.take(1) % 8;
  for (uint32_t i = 0; i < adjective_length && i < 7; ++i) adjective[i] = static_cast<char>(in.take(1) | 1);
  char name[96];
  int32_t variant = -1;
  const int32_t name_size = 1 + static_cast<int32_t>(in.take(1) % 96);
  if (dos_news_match_discovery(source, static_cast<int32_t>(n), adjective, piece_ptrs, name, name_size, &variant)) {
    dos_news_check(variant == 0 || variant == 1);
    dos_news_check(name[0] != 0 && strnlen(name, static_cast<size_t>(name_size)) < static_cast<size_t>(name_size));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in{data, size};
  fuzz_game_memory_fill(in);
  for (uint8_t& b : g_tables) b = static_cast<uint8_t>(in.take(1));
  for (uint8_t& b : g_rows) b = static_cast<uint8_t>(in.take(1));
  for (uint8_t& b : g_row_lengths) b = static_cast<uint8_t>(in.take(1));
  g_topic_length = in.take(2) % (sizeof g_topic + 1);
  for (uint8_t& b : g_topic) b = static_cast<uint8_t>(in.take(1));
  g_missing = in.take(4);
  DosEngine* e = fuzz_style_engine(static_cast<int32_t>(in.take(1) % 3));
  e->news.sources = DosNewsSources{news_fuzz_read, news_fuzz_picture, news_fuzz_table, news_fuzz_row, news_fuzz_topic,
                                   news_fuzz_style};
  // The cabinet has the report module copy the advisors: its readers over the same bytes.
  e->report.readers.read = fuzz_game_memory_read;
  e->report.readers.picture = news_fuzz_picture;
  dos_news_reset(e);
  for (int32_t step = 0; step < 64 && in.at < in.size; ++step) {
    const uint32_t pick = in.take(1) % 7;
    const uint64_t time = in.take(4);
    if (pick < 3) {
      CallEvent c{};
      c.hook = kNewsFuzzHooks[in.take(1) % 7];
      c.phase = static_cast<uint8_t>(1 + in.take(1) % 2);
      c.return_address = kNewsFuzzSites[in.take(1) % 12];
      c.args = 0x01000000 | in.take(2);
      c.virtual_us = time;
      dos_news_call(e, &c);
    } else if (pick == 3) {
      WindowEvent w{};
      w.kind = kNewsFuzzKinds[in.take(1) % 6];
      w.handle = static_cast<uint16_t>(in.take(1) % 4);
      w.virtual_us = time;
      if (w.kind == 23) {
        w.bitmap.bitmap = static_cast<uint16_t>(in.take(2));
        w.bitmap.action = static_cast<uint8_t>(in.take(1) % 4);
      } else {
        w.create.template_id = static_cast<uint16_t>(145 + in.take(1) % 4);
      }
      dos_news_message(e, &w);
    } else if (pick == 4) {
      DosBitmapClaim claim{};
      void* provider_data = nullptr;
      const int32_t claimed = dos_news_provider(e, static_cast<uint8_t>(in.take(1) % 3), static_cast<uint16_t>(in.take(2)),
                                                static_cast<int32_t>(in.take(2)), static_cast<int32_t>(in.take(2)),
                                                in.take(1) % 2, &claim, &provider_data);
      dos_news_check(claimed >= -1 && claimed <= 1);
      if (claimed == 1) dos_news_check(claim.width >= 1 && claim.height >= 1 && provider_data == &e->news.token);
      Rect rects[2];
      dos_news_check(dos_news_boxes(e, rects, static_cast<int32_t>(in.take(1) % 3)) <= 2);
    } else if (pick == 5) {
      dos_news_frame(e, time);
      dos_news_invalidate(e);
    } else {
      texts(in);
    }
    check_state(e);
  }
  dos_news_end(e, 0);
  dos_news_check(e->news.state.state == kDosNewsOff && e->news.state.mark_count == 0 && e->news.rect_count == 0);
  dos_news_check(!dos_seq_running(&e->news.player));
  return 0;
}
