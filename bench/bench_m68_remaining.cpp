// The 68000-edition remaining dialogs over the synthetic Amiga edition: a frame of the scene's
// update (the box chosen and drawn whole) for a help note's full-screen page of 8,191 bytes of
// text, a dialog replica of 24 buttons and a menu dialog of 24 choices, each as the ratio x_memcpy
// to a memcpy of the 64 KB canvas in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_beside_memcpy.h"
#include "bench_m68_game_bytes.h"
#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "support/edition_m68.h"

namespace {

constexpr uint16_t kBenchDialog = 0x400, kBenchFirstChild = 0x410;

struct BenchGame {
  std::unordered_map<FarPtr, uint8_t>& bytes = bench_m68_bytes();
  std::vector<W16WindowInfo> children;
  uint16_t args[8] = {};
};
BenchGame* bench_game = nullptr;

W16WindowInfo bench_window(uint16_t h, const char* class_name, uint16_t id, const char* text) {
  W16WindowInfo w{};
  w.hwnd = h;
  std::snprintf(w.class_name, sizeof w.class_name, "%s", class_name);
  w.id = id;
  w.parent = kBenchDialog;
  w.shown = w.enabled = 1;
  std::snprintf(w.text, sizeof w.text, "%s", text);
  return w;
}

M68GameReads bench_reads() {
  M68GameReads r = m68_game_reads_default();
  r.read16 = bench_m68_read16;
  r.read_block = bench_m68_read_block;
  r.call_arg16 = [](const CallEvent&, uint32_t n) -> uint16_t { return n < 8 ? bench_game->args[n] : 0; };
  r.call_arg32 = [](const CallEvent&, uint32_t n) -> uint32_t {
    return n < 7 ? static_cast<uint32_t>(bench_game->args[n] | bench_game->args[n + 1] << 16) : 0;
  };
  r.active_window = []() -> uint16_t { return kBenchDialog; };
  r.window_info = [](uint16_t h, W16WindowInfo* out) -> int32_t {
    if (h == kBenchDialog) {
      *out = W16WindowInfo{};
      out->hwnd = h, out->shown = out->enabled = 1;
      std::snprintf(out->text, sizeof out->text, "%s", "Orders");
      return 1;
    }
    const size_t k = static_cast<size_t>(h - kBenchFirstChild);
    if (h < kBenchFirstChild || k >= bench_game->children.size()) return 0;
    *out = bench_game->children[k];
    return 1;
  };
  r.first_child = [](uint16_t h) -> uint16_t {
    return h == kBenchDialog && !bench_game->children.empty() ? kBenchFirstChild : 0;
  };
  r.next_sibling = [](uint16_t h) -> uint16_t {
    const size_t k = static_cast<size_t>(h - kBenchFirstChild) + 1;
    return h >= kBenchFirstChild && k < bench_game->children.size() ? static_cast<uint16_t>(h + 1) : 0;
  };
  r.menu_state = [](W16MenuState*) -> int32_t { return 0; };
  r.button_info = [](uint16_t h, W16ButtonInfo* out) -> int32_t {
    W16WindowInfo w{};
    if (m68_game_reads.window_info(h, &w) == 0 || std::strcmp(w.class_name, "BUTTON") != 0) return 0;
    *out = W16ButtonInfo{};
    return 1;
  };
  return r;
}

struct RemainingBench {
  M68AmigaEdition amiga;
  M68Reader reader;
  EditionSource* source = nullptr;
  M68ReplicaModule* rem = nullptr;
  BenchGame game;
  M68GameReads saved = m68_game_reads;

  RemainingBench() : reader{amiga.all(), {}, {}, {}} {
    bench_game = &game;
    char message[256] = "";
    source = m68_source_open(m68_edition(kM68EditionAmiga), M68Reader::read, &reader, message, sizeof message);
    rem = static_cast<M68ReplicaModule*>(host_calloc(sizeof(M68ReplicaModule)));
    m68_game_reads = bench_reads();
    if (source != nullptr && m68_replica_init(nullptr, rem, source) != 0) m68_replica_reset(rem);
    WindowEvent created{};
    created.kind = kWinEvDialogCreated;
    created.handle = kBenchDialog;
    created.create.template_id = 200;
    m68_replica_on_message(rem, &created);
  }
  ~RemainingBench() {
    m68_replica_release(rem);
    host_free(rem);
    m68_source_close(source);
    m68_game_reads = saved;
    bench_game = nullptr;
  }
  M68ReplicaWindow* slot() { return m68_replica_find_window(rem, kBenchDialog); }
  void run(benchmark::State& state) {
    if (m68_replica_update(rem, 0) == 0) state.SkipWithError("no box was drawn");
    const size_t bytes = 320 * 200;
    std::vector<uint8_t> copy(bytes);
    bench_beside_memcpy(state, copy.data(), rem->state.canvas.pixels, bytes,
                        [&] { benchmark::DoNotOptimize(m68_replica_update(rem, 0)); });
  }
};


void BM_M68RemainingHelpPage(benchmark::State& state) {
  RemainingBench b;
  b.game.children.push_back(bench_window(kBenchFirstChild, "BUTTON", 101, "OK"));
  M68ReplicaWindow* slot = b.slot();
  slot->template_id = 135;
  slot->note_kind = kM68NoteHelp;
  slot->text_state = 2;
  std::snprintf(slot->title, sizeof slot->title, "%s", "ROADS");
  // Words and runs of spaces, the most text a page of 16 lines of its 127 takes: each run of
  // spaces ends a line and is dropped with it.
  const M68Font* font = m68_source_font(b.source, 1);
  static M68WrapLines lines;
  std::string text;
  for (size_t spaces = 24; spaces < 200; ++spaces) {
    const std::string chunk = "Roads speed movement" + std::string(spaces, ' ');
    text.clear();
    while (text.size() + chunk.size() <= 8191) text += chunk;
    text.resize(8191, 'x');
    if (m68_replica_wrap_text(m68_edition(kM68EditionAmiga), font, text.c_str(), &lines, 256) < kM68WrapLines) break;
  }
  std::snprintf(slot->text, sizeof slot->text, "%s", text.c_str());
  slot->page = 3;
  b.run(state);
}

void BM_M68RemainingReplica24Buttons(benchmark::State& state) {
  RemainingBench b;
  b.game.children.push_back(bench_window(kBenchFirstChild, "STATIC", 0, "What shall the settlers do next?"));
  for (int32_t i = 0; i < 24; ++i)
    b.game.children.push_back(bench_window(static_cast<uint16_t>(kBenchFirstChild + 1 + i), "BUTTON",
                                           static_cast<uint16_t>(200 + (i * 7) % 24), ("Order " + std::to_string(i)).c_str()));
  b.slot()->action_page = 2;
  b.run(state);
}

void BM_M68RemainingMenu24Choices(benchmark::State& state) {
  RemainingBench b;
  for (int32_t j = 0; j < 24; ++j)
    b.game.children.push_back(bench_window(static_cast<uint16_t>(kBenchFirstChild + j), "BUTTON",
                                           static_cast<uint16_t>(500 + j), ""));
  std::string menu = "Which advance shall our wise men study?";
  for (int32_t j = 0; j < 24; ++j) menu += "_ Advance number " + std::to_string(j);
  const FarPtr text = vm_far(0x1500, 0x0100), window_word = vm_far(0x1500, 0x0040);
  for (size_t i = 0; i <= menu.size(); ++i) b.game.bytes[text + static_cast<uint32_t>(i)] = i < menu.size() ? menu[i] : 0;
  b.game.bytes[window_word] = kBenchDialog & 0xFF, b.game.bytes[window_word + 1] = kBenchDialog >> 8;
  for (const GameGlobal* g : {&gg::g_messagePicture, &gg::g_messageUnderscoreAsList, &gg::g_menuSelection}) {
    b.game.bytes[g->base()] = g == &gg::g_messagePicture ? 7 : 0;
    b.game.bytes[g->base() + 1] = 0;
  }
  const uint16_t args[6] = {0x0040, 0x1500, 0x0100, 0x1500, 10, 20};
  std::memcpy(b.game.args, args, sizeof args);
  CallEvent e{};
  e.hook = kHookMenuZ;
  e.phase = 1;
  m68_replica_on_call(b.rem, &e, nullptr);
  e.hook = kHookIsKeyPending;
  e.return_address = kM68RetMenuZ0AA5;
  m68_replica_on_call(b.rem, &e, nullptr);
  b.rem->track.menus[0].selected = 20;
  b.run(state);
}

}  // namespace

BENCHMARK(BM_M68RemainingHelpPage)->UseManualTime();
BENCHMARK(BM_M68RemainingReplica24Buttons)->UseManualTime();
BENCHMARK(BM_M68RemainingMenu24Choices)->UseManualTime();
