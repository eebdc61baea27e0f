// The checked program (qor64_checked.exe): qor64.exe itself, the game installed as its own source
// installs it, with the checked watch of tests/support added to the call hooks once the
// presentations' probes are in place: every save's snapshot beside it, every load compared with
// it, the invariants after every turn. The watch's log goes to the file QOR_WHOLE_LOG names, a
// line at a time, with every line w16 writes to the debugger output ("w16: ..."), so that the
// player's run can judge them; QOR64_CHECKED_SEED (1 to 32767) seeds every new world. With
// QOR_WHOLE_SOUND=1 the three sound devices are recording doubles that write each sound they start to
// the same log. With QOR_WHOLE_DOS=1 the whole program's synthetic DOS edition's files (dos_edition_whole) are the pinned ones, and every
// event the DOS routing translates is noted in the log ("dos routed <kind> <key> target <n>"), so that
// a run in a DOS style shows its keys went through the shown instance, with the shown instance whenever it
// changes ("dos shown <n>", after the enabled instances' mask, "dos engines <mask>") and each picture the "dos" presentation hands out wholly damaged ("dos whole
// damage"). Every event the DOS instances hand the game of their own (the title's Escape, the setup pages' rows)
// is noted too ("dos handed <kind> <key>"), and at the program's end the DOS data set's diagnostic counters,
// which every instance counts into ("dos counters <name> <value> ..."); each step report of an instance's
// screen modules to its engine's step observer, set as the game begins, is a line too ("dos step <style>
// ..."). Whenever the game's map view or the zoom layer's level or placement changes, a core frame notes it
// ("checked: map view <left> <top> <columns> <rows> zoom <level> layer <left> <top> origin <x> <y>", the layer's
// client corner and world origin as its statistics line has them, 0 without a layer), so that a run can judge
// where a click on the layer took the game; whenever the graphics kind in force changes, the first advance under
// it notes it ("checked: style <kind>"). Only that target compiles this source.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "dos/core/dos_ops.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "game/game_install.h"
#include "game/shell/shell_main.h"
#include "host/host_api.h"
#include "host/host_platform.h"
#include "modern/modern_routines.h"
#include "m68/m68_routines.h"
#include "options/options_routines.h"
#include "present/pres_ops.h"
#include "present/probe.h"
#include "sound/out/snd_out.h"
#include "sound/sound_routines.h"
#include "startup/startup_entry.h"
#include "startup/startup_routines.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"
#include "support/edition_m68.h"
#include "support/game_checked_hook.h"
#include "support/sound_devices_double.h"
#include "whole/whole_log_file.h"
#include "zoom/zoom_routines.h"

namespace {

void (*g_begin_game)() = nullptr;
void (*g_debug_output)(const char*) = nullptr;

// The host's debugger output goes on as before; w16's own lines are copied into the watch's log
// (the host hands each line over in one piece, its newline last).
void debug_output(const char* text) {
  g_debug_output(text);
  if (std::strncmp(text, "w16: ", 5) != 0) return;
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (game_checked_log().on_line) game_checked_log().on_line(line);
}

// With the recording sound devices, every request that reaches a source is logged with the source's number.
SoundCommandRoutine g_source_commands[9];
template <int N>
void logged_command(void* context, int32_t code) {
  if (auto log = whole_log_file(); log) log("sound source " + std::to_string(N) + " command " + std::to_string(code));
  g_source_commands[N](context, code);
}
template <int... N>
void log_source_commands(std::integer_sequence<int, N...>) {
  ((g_source_commands[N + 1] = snd_sources[N + 1].command,
    snd_sources[N + 1].command = snd_sources[N + 1].command != nullptr ? logged_command<N + 1> : nullptr),
   ...);
}

// Every report the DOS instances' screen modules hand their engine's step observer, one line each (the
// intro's and the Birth's players report to the title module's observer, which stays unset):
// "dos step <style> <name> <mark> <id> <frame> <time> <value>". The run's script compares the road's
// screens' lines without the frame and the time: under Wine the presentation is stepped by the
// host's real time and the game's virtual clock follows the host's pace, so both vary between two
// runs of one seed, while the name, the mark, the id and the value follow the game's calls alone.
template <int I>
void dos_step_logged(void*, const DosStepReport* r) {
  static const char* const kStyles[] = {"vga", "ega", "pc98"};
  if (!game_checked_log().on_line) return;
  char line[240];
  std::snprintf(line, sizeof line, "dos step %s %s %s %u %u %" PRIu64 " %d", kStyles[I],
                r->name != nullptr ? r->name : "?", r->mark != nullptr ? r->mark : "-", r->id, r->frame, r->time,
                r->value);
  game_checked_log().on_line(line);
}

// The probes are installed by the time the game begins: the watch joins them, handing their
// events on to the probes' own callback. The sources are registered by then too.
void begin_checked_game() {
  game_checked_install(&core_call_event_hook);
  if (const char* dos = std::getenv("QOR_WHOLE_DOS"); dos != nullptr && dos[0] == '1') {
    dos_seq_set_engine_observer(dos_instance(0), dos_step_logged<0>, nullptr);
    dos_seq_set_engine_observer(dos_instance(1), dos_step_logged<1>, nullptr);
    dos_seq_set_engine_observer(dos_instance(2), dos_step_logged<2>, nullptr);
  }
  if (const char* sound = std::getenv("QOR_WHOLE_SOUND"); sound != nullptr && sound[0] == '1') {
    log_source_commands(std::make_integer_sequence<int, 8>{});
    if (auto log = whole_log_file(); log) {
      std::string states = "sound states";
      for (int32_t n = 0; n < 10; ++n) states += " " + std::to_string(snd_source_state(n));
      log(states + " in force " + std::to_string(snd_effective_source()));
    }
  }
  g_begin_game();
}

// The seed of QOR64_CHECKED_SEED, or -1 when it is unset or no number from 1 to 32767.
int32_t checked_seed() {
  char16_t text[8] = {};
  const int32_t n = host_env_text(u"QOR64_CHECKED_SEED", text, 8);
  if (n < 1 || n > 5) return -1;
  int32_t seed = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    seed = seed * 10 + (text[i] - u'0');
  }
  return seed >= 1 && seed <= 32767 ? seed : -1;
}

int32_t (*g_dos_translate)(const InputEvent*, InputEvent*, int32_t) = nullptr;

int32_t dos_routed(const InputEvent* event, InputEvent* out, int32_t capacity) {
  if (game_checked_log().on_line)
    game_checked_log().on_line("dos routed " + std::to_string(event->kind) + " " + std::to_string(event->vk) +
                               " target " + std::to_string(event->target));
  return g_dos_translate(event, out, capacity);
}

int32_t (*g_dos_pending)(InputEvent*, int32_t, uint64_t) = nullptr;

int32_t dos_handed(InputEvent* out, int32_t capacity, uint64_t virtual_us) {
  const int32_t n = g_dos_pending(out, capacity, virtual_us);
  for (int32_t i = 0; i < n && game_checked_log().on_line; ++i)
    game_checked_log().on_line("dos handed " + std::to_string(out[i].kind) + " " + std::to_string(out[i].vk));
  return n;
}

// The counters as one line, every one of them, at the end: the run's script judges them.
void (*g_write_diagnostics)() = nullptr;

void dos_counters_logged() {
  if (game_checked_log().on_line) {
    std::string line = "dos counters";
    for (int32_t c = 0; c < kDosCounterCount; ++c)
      line += std::string(" ") + dos_data_counter_name(c) + " " + std::to_string(dos_data_counter(c));
    game_checked_log().on_line(line);
  }
  g_write_diagnostics();
}

PresentationOps g_dos_record{};
const PresentationOps* g_dos_presentation = nullptr;
int32_t g_dos_shown = -1;

Surface* dos_surface_noted(void* context, Rect* damage) {
  Surface* s = g_dos_presentation->surface_with_damage(context, damage);
  const int32_t shown = dos_routines.mux_shown_index();
  if (g_dos_shown < 0 && game_checked_log().on_line)
    game_checked_log().on_line("dos engines " + std::to_string(dos_routines.mux_enabled_mask()));
  if (shown != g_dos_shown && game_checked_log().on_line) game_checked_log().on_line("dos shown " + std::to_string(shown));
  g_dos_shown = shown;
  if (s != nullptr && damage != nullptr && damage->x0 == 0 && damage->y0 == 0 && damage->x1 == s->width &&
      damage->y1 == s->height && game_checked_log().on_line)
    game_checked_log().on_line("dos whole damage");
  return s;
}

void install_dos_edition() {
  if (const char* dos = std::getenv("QOR_WHOLE_DOS"); dos == nullptr || dos[0] != '1') return;
  static const PinnedTable* table =
      new PinnedTable(pinned_table_for(&dos_edition_whole(), &pc98_edition()));  // the run's
  pinned_install(table->rows.data(), static_cast<uint32_t>(table->rows.size()));
  g_dos_translate = dos_routines.mux_input_translate;
  dos_routines.mux_input_translate = dos_routed;
  g_dos_pending = dos_routines.mux_input_pending;
  dos_routines.mux_input_pending = dos_handed;
  g_write_diagnostics = host_hook_routines.write_diagnostics;
  host_hook_routines.write_diagnostics = dos_counters_logged;
  g_dos_presentation = dos_routines.presentation();
  g_dos_record = *g_dos_presentation;
  g_dos_record.surface_with_damage = dos_surface_noted;
  dos_routines.presentation = [] { return static_cast<const PresentationOps*>(&g_dos_record); };
}

// The signed numbers after " <key>" in the zoom layer's statistics line, "0" each when it lacks the key.
std::string stats_numbers(const std::string& line, const std::string& key, int32_t count) {
  std::string out;
  size_t at = line.find(" " + key + " ");
  at = at == std::string::npos ? at : at + key.size() + 2;
  for (int32_t i = 0; i < count; ++i) {
    std::string number = "0";
    if (at != std::string::npos && at < line.size()) {
      const size_t end = line.find(' ', at);
      number = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? end : end + 1;
    }
    out += (i > 0 ? " " : "") + number;
  }
  return out;
}

void (*g_take_core_frame)(const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect*) = nullptr;
std::string g_view_noted;

void take_core_frame_noted(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                           const Rect* damage) {
  g_take_core_frame(pixels, width, height, palette, damage);
  // Before the game has a map view its globals mean nothing.
  if (zoom_routines.zoom_view_serial() == 0 || !game_checked_log().on_line) return;
  const std::string stats = zoom_routines.stats_line();
  const std::string line = "checked: map view " + std::to_string(static_cast<int16_t>(gg_word(gg::g_mapViewLeft))) +
                           " " + std::to_string(static_cast<int16_t>(gg_word(gg::g_mapViewTop))) + " " +
                           std::to_string(static_cast<int16_t>(gg_word(gg::g_mapViewCols))) + " " +
                           std::to_string(static_cast<int16_t>(gg_word(gg::g_mapViewRows))) + " zoom " +
                           std::to_string(zoom_routines.level()) + " layer " + stats_numbers(stats, "layer", 2) +
                           " origin " + stats_numbers(stats, "origin", 2);
  if (line == g_view_noted) return;
  g_view_noted = line;
  game_checked_log().on_line(line);
}

// The controller hands every advance's kind in force to the compositor's layer refresh, after a pending style
// choice took effect: a run waits for "checked: style <kind>" before it types to the new style.
void (*g_layers_refresh)(int32_t) = nullptr;
int32_t g_style_noted = -1;

void layers_refresh_noted(int32_t graphics_kind) {
  if (graphics_kind != g_style_noted && game_checked_log().on_line)
    game_checked_log().on_line("checked: style " + std::to_string(graphics_kind));
  g_style_noted = graphics_kind;
  g_layers_refresh(graphics_kind);
}

void install_upper_layers() {
  game_install_upper_layers();
  m68_use_edition_string_maps();  // the synthetic Atari ST edition's strings; a player's copy has no map
  g_layers_refresh = modern_routines.compose_layers_refresh;
  modern_routines.compose_layers_refresh = layers_refresh_noted;
  g_take_core_frame = zoom_routines.take_core_frame;
  zoom_routines.take_core_frame = take_core_frame_noted;
  game_checked_log().on_line = whole_log_file();
  install_dos_edition();
  if (const char* sound = std::getenv("QOR_WHOLE_SOUND"); sound != nullptr && sound[0] == '1') {
    static SoundDevicesDouble* devices = new SoundDevicesDouble();  // the run's to its end
    devices->on_play = [log = whole_log_file()](const std::string& line) {
      if (log) log("sound " + line);
    };
  }
  game_checked_log().waits = true;
  game_checked_log().seed = checked_seed();
  g_debug_output = host_platform().debug_output;
  host_platform().debug_output = debug_output;
  StartupEntryServices& services = startup_entry_services();
  g_begin_game = services.begin_game;
  services.begin_game = begin_checked_game;
}

// Runs among the program's static initialisers, before wWinMain reads the table.
[[maybe_unused]] const bool g_installed =
    (startup_routines = StartupRoutines{.install_upper_layers = install_upper_layers}, true);

}  // namespace
