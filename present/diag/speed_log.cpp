// The speed log's state, opening and closing, and every line but the IN lines.
#include "present/diag/speed_log.h"

#include <algorithm>
#include <iterator>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/modern_routines.h"
#include "present/diag/speed_log_state.h"
#include "present/pres_controller.h"

// Sums timings in one shared record and writes them as lines of text. speed_log_section and the
// add calls build up the sums; speed_log_sample writes them as an S and an H line once at least a
// second has passed, then starts them anew. Long ticks, waits, pool runs and events get lines of
// their own at once, with a budget that keeps a bad second from flooding the file. Opening also
// hangs a reporter on the host pool, and closing takes it off before the file goes.
SpeedLogState speed_log_state{};

namespace {
SpeedLogState& g = speed_log_state;

constexpr uint64_t kLongUs = 16000;       // a frame at 60 Hz, give or take
constexpr uint32_t kLineBudget = 10;      // L, W, PW per interval; F, C per second
constexpr uint64_t kSampleUs = 1000000;
constexpr int32_t kEnvUnits = 260;

// Each is handed to the formatter as its own format, so "%%" comes out as one percent sign.
const char* const kLegend[11] = {
    "# S: t (s since the start), graphics, client size, main thread processor %% and not-waiting %%, "
    "ticks (count, longest ms), shows (count, ms, longest ms), gap (the longest ms from a show to the "
    "next), then ms (count) of: core frames, scale, compose (and cpx: the millions of client pixels its "
    "composes were asked for), anim (Modern's terrain steps), jobs (palette passes), startup (Modern's "
    "startup screens), overlay (Modern's style overlays, ring and map layer); in = presses ended, in_max "
    "= the longest press-to-show ms, long = the ticks over 16 ms\n",
    "# IN: t, key or click, total ms from the press to the show of the first frame the game drew after "
    "taking it (complete) = os (Windows' queue, 16 ms resolution) + poll (until the game's next poll) + "
    "game (until it drew) + present (until shown); first = ms to its first pixels on the window "
    "(Modern's pass shows its slices as they are composed while the player acts); 'none' when nothing "
    "was drawn within 10 s, 'unshown' when it was drawn but not shown within 10 s\n",
    "# V: t, the screen shown from then (Modern's startup screens by name; 'game' otherwise)\n",
    "# L: t, a presentation tick longer than 16 ms (input waited behind it): its ms, then its ms of "
    "scale, compose, anim, jobs, startup, overlay, show and the rest; at most 10 a second (S long= "
    "counts all)\n",
    "# W: t, the main thread outside a tick waiting longer than 16 ms for a Modern compose's bands on "
    "the pool to end (a core frame, probe or event needing what they compose): its ms; at most 10 a "
    "second\n",
    "# F: t, Modern forgot every composed pixel (the next composes compose everything they cover): the "
    "cause (MODERN-27); at most 10 a second\n",
    "# X (the verify mode only, QOR64_MODERN_VERIFY): t, the pixels of a pass's view that differ from a "
    "compose without the memo, the pixels compared, their client rectangle l t r b, the first that "
    "differs x y (-1: none), stale (1: the mirror changed since the pass began)\n",
    "# IN, MODERN-44 (added at the end): qd = ms in Windows' queue unclamped (os stops at 1 s), done = "
    "ms to the first show while the map layer holds no incomplete picture (= total without a hold; ? "
    "none within 10 s), pause = ms of host pauses in it (host times leave them out), qorg qcore qshown "
    "qfin = the origin, the response's core frame, its first show and the done show on the raw clock "
    "(QPC s); ? unknown; outcomes also 'lost' (no tracker slot), 'dropped' (the back end's ring full), "
    "'open' (pending at the log's close)\n",
    "# H (MODERN-44, after each S): t, paused = ms of host pauses so far, pauses (count), runs = the "
    "pool's synchronous runs with threads woken, solo = runs on the caller alone, take = ms of the "
    "caller's own calls, wait = ms it waited for the pool's threads, joins/join = waits for a start's "
    "calls (count/ms), wmax = the longest wait ms, wk = the most threads woken, cpus = processors the "
    "process may run on, pgap = the longest ms the main thread did not look at its input queue (its "
    "waits left out)\n",
    "# PW (MODERN-44): t, a synchronous pool run or join whose caller waited longer than 16 ms: its wait "
    "ms, take = the caller's own calls ms, n = calls, w = threads woken, of = run or join; at most 10 a "
    "second\n",
    "# C (MODERN-45): t, the zoom layer's clip changed with its picture kept (a window over the map "
    "came, went or moved): rects = the clip's rectangles before > after, given = the logical rectangle "
    "given back to the frame under it, drawn = the host rectangle the layer draws anew (l,t,r,b; "
    "0,0,0,0: none); a change it cannot keep is an F line 'zoom layer clip'; at most 10 a second\n",
};

double ms(uint64_t us) { return static_cast<double>(us) / 1000.0; }

uint64_t since(uint64_t now, uint64_t start) { return now > start ? now - start : 0; }

// The tick's share of a section: what it added since the tick began, or all of it when a
// sample reset the totals during the tick.
uint64_t tick_share(int32_t index) {
  // With 9000 us at the tick's start and 12000 now the share is 3000. If a sample cleared the
  // section in between and it has since gathered 2000, the share is those 2000.
  const uint64_t total = g.sections[index].total_us;
  return total < g.tick_snapshot[index] ? total : total - g.tick_snapshot[index];
}

void write_long_tick(uint64_t now, uint64_t tick_us) {
  // The order must match the labels in the format below. Core frames have no column, so their time
  // within a tick ends up in rest.
  static constexpr int32_t kBroken[7] = {kSpeedScale, kSpeedCompose, kSpeedAnim, kSpeedJobs,
                                         kSpeedStartup, kSpeedOverlay, kSpeedShows};
  uint64_t part[7];
  // Signed, because sections are timed independently and nested ones could add up to more than the
  // tick; a negative rest is written as 0.0.
  int64_t rest = static_cast<int64_t>(tick_us);
  for (int32_t i = 0; i < 7; ++i) {
    part[i] = tick_share(kBroken[i]);
    rest -= static_cast<int64_t>(part[i]);
  }
  std::fprintf(g.file, "L %.3f %.1f scale=%.1f compose=%.1f anim=%.1f jobs=%.1f startup=%.1f overlay=%.1f show=%.1f rest=%.1f\n",
               speed_log_seconds(now), ms(tick_us), ms(part[0]), ms(part[1]), ms(part[2]), ms(part[3]), ms(part[4]),
               ms(part[5]), ms(part[6]), rest > 0 ? ms(static_cast<uint64_t>(rest)) : 0.0);
  std::fflush(g.file);
}

// One more line in the bucket's second; false once the second has had its ten.
bool bucket_allows(SpeedLogBucket* bucket, uint64_t now) {
  // Seconds are counted from the log's start, not from the bucket's first line. Lines at 2.95 s
  // and 3.05 s belong to seconds 2 and 3, so up to twenty can come close together.
  const uint64_t second = (now - g.start_us) / 1000000u;
  if (second != bucket->second) {
    bucket->second = second;
    bucket->lines = 0;
  }
  bucket->lines += 1;
  return bucket->lines <= kLineBudget;
}

// Matches the pool's callback and passes the arguments on in the same order; a negative places
// marks a join rather than a run.
void pool_report(uint64_t take_us, uint64_t wait_us, int32_t items, int32_t places, int32_t processors) {
  speed_log_pool(take_us, wait_us, items, places, processors);
}

}  // namespace

int32_t speed_log_on() { return g.enabled; }

// at_us must not be earlier than the log's start, as the difference is unsigned.
double speed_log_seconds(uint64_t at_us) { return static_cast<double>(at_us - g.start_us) / 1000000.0; }

uint64_t speed_log_pause_total() { return g.pause_total != nullptr ? g.pause_total() : 0; }

// Modern's compose can be on while another kind is the active one, so it is asked first, but only
// while the game's own windows are shown.
const char* speed_log_graphics_name() {
  if (pres_shows_game_windows() && modern_routines.compose_is_on()) return pres_kind_name(kKindModern);
  return pres_kind_name(pres_active_kind());
}

void speed_log_open_environment() {
  char16_t path[kEnvUnits];
  const int32_t length = host_env_text(u"QOR64_SPEED_LOG", path, kEnvUnits);
  if (length < 0 || length >= kEnvUnits) return;
  std::FILE* stream = host_open_text(path, 1);
  if (stream == nullptr) return;
  HostLocalTime local{}, utc{};
  host_local_time(&local);
  host_utc_time(&utc);
  char title[160];
  // The braces turn each field into the unsigned that %u expects and refuse a narrowing conversion
  // at compile time.
  std::snprintf(title, sizeof title,
                "qor64 speed log (MODERN-23), started %04u-%02u-%02u %02u:%02u:%02u local time (%02u:%02u:%02u UTC)",
                unsigned{local.year}, unsigned{local.month}, unsigned{local.day}, unsigned{local.hour},
                unsigned{local.minute}, unsigned{local.second}, unsigned{utc.hour}, unsigned{utc.minute},
                unsigned{utc.second});
  // The clock's origin is the sum of all pauses: host time plus it is the raw counter.
  speed_log_set_hooks(host_clock_origin, host_pause_count);
  speed_log_open(stream, title);
}

// Either hook may be null, and its figure is then 0. Opening and closing leave the hooks as they
// are, so they carry over to the next log.
void speed_log_set_hooks(SpeedLogPauseTotal pause_total, SpeedLogPauseCount pause_count) {
  g.pause_total = pause_total;
  g.pause_count = pause_count;
}

int32_t speed_log_open(std::FILE* stream, const char* title) {
  // Runs before the null test, so a call without a stream still closes a log that is open.
  if (g.enabled) speed_log_close();
  if (stream == nullptr) return -1;
  g.file = stream;
  std::fill(std::begin(g.sections), std::end(g.sections), SpeedLogSection{});
  std::fill(std::begin(g.trackers), std::end(g.trackers), InputTracker{});
  g.presses_ended = 0;
  g.longest_press_us = 0;
  g.waited_us = 0;
  g.map_layer_holds = 0;
  g.pool_logged = 0;
  g.runs = g.solo = g.joins = 0;
  g.most_woken = 0;
  g.take_total_us = g.wait_total_us = g.join_total_us = g.longest_wait_us = 0;
  g.cpus = 0;
  g.last_poll_at = 0;
  g.longest_poll_gap_us = 0;
  // Zero makes the first speed_log_sample only take its base readings and write nothing.
  g.last_sample_at = 0;
  g.start_us = host_clock_us();
  std::fprintf(g.file, "# %s\n", title != nullptr ? title : "qor64 speed log");
  std::fprintf(g.file, "# t = 0 at %.6f s on the host clock\n", static_cast<double>(g.start_us) / 1000000.0);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  // No arguments follow, so a legend line must not hold a single percent sign: it would be read as
  // a conversion with nothing behind it.
  for (const char* line : kLegend) std::fprintf(g.file, line);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  std::fflush(g.file);
  // Set once the header is out, so no other line can come before the legend, and ahead of the
  // pool's reporter, whose reports are dropped while this is 0.
  g.enabled = 1;
  // The pool times its runs only while someone listens.
  host_pool_routines = HostPoolRoutines{.speed_log = pool_report};
  return 0;
}

void speed_log_close() {
  if (!g.enabled) return;
  // Has to run while the log is still enabled and the file open, so that presses still pending can
  // get their lines.
  input_latency_close(host_clock_us());
  g.enabled = 0;
  // Taken off before the file is closed, so the pool stops timing runs for a log that has ended.
  host_pool_routines = HostPoolRoutines{};
  std::fclose(g.file);
  g.file = nullptr;
}

// The section ends at the moment of this call: the caller passes only the clock reading it took at
// the start. An index out of range is ignored.
void speed_log_section(int32_t index, uint64_t start_us) {
  if (!g.enabled || index < 0 || index >= kSpeedSectionCount) return;
  const uint64_t now = host_clock_us();
  const uint64_t d = since(now, start_us);
  SpeedLogSection& s = g.sections[index];
  s.total_us += d;
  s.count += 1;
  s.longest_us = std::max(s.longest_us, d);
  if (index == kSpeedShows) {
    // The gap runs from the start of one show to the start of the next, so it includes the first
    // show's own time. A sample does not clear last_show_start, and a gap that spans one counts in
    // the interval where it ends.
    if (g.last_show_start != 0 && g.last_show_start < start_us)
      g.longest_show_gap_us = std::max(g.longest_show_gap_us, start_us - g.last_show_start);
    g.last_show_start = start_us;
  }
  if (index == kSpeedTicks && d > kLongUs) {
    // Counts each long tick, while only the first ten are written. The count goes back to 0 at a
    // sample, so this budget is per sample interval and not per clock second as in the buckets. A
    // tick of exactly 16000 us is not long.
    g.long_ticks += 1;
    if (g.long_ticks <= kLineBudget) write_long_tick(now, d);
  }
}

void speed_log_sample(uint64_t now_us, uint64_t cpu_us, int32_t client_w, int32_t client_h) {
  if (!g.enabled) return;
  // Percentages need two readings, so the first call only stores the time and the processor time.
  if (g.last_sample_at == 0) {
    g.last_sample_at = now_us;
    g.last_sample_cpu = cpu_us;
    return;
  }
  // An interval lasts at least a second but may run longer, so the rates below divide by the real
  // length. Over 1250000 us, 500000 us of processor time is 40 %, and 1000000 us of waiting leaves
  // busy at 20 %.
  if (now_us < g.last_sample_at + kSampleUs) return;
  // Comes before the figures are printed, so presses it ends are counted in this S line and not in
  // the next.
  input_latency_age(now_us);
  const uint64_t elapsed = now_us - g.last_sample_at;
  const double cpu = static_cast<double>(cpu_us - g.last_sample_cpu) * 100.0 / static_cast<double>(elapsed);
  // More waiting than the interval is long gives 0 here instead of wrapping around.
  const double busy = static_cast<double>(since(elapsed, g.waited_us)) * 100.0 / static_cast<double>(elapsed);
  const SpeedLogSection* s = g.sections;
  const double t = speed_log_seconds(now_us);
  std::fprintf(g.file,
               "S %.1f %s %dx%d cpu=%.0f%% busy=%.0f%% ticks=%u/%.1f shows=%u/%.1f/%.1f gap=%.1f core=%.1f(%u) "
               "scale=%.1f(%u) compose=%.1f(%u) cpx=%.2f anim=%.1f(%u) jobs=%.1f(%u) startup=%.1f(%u) "
               "overlay=%.1f(%u) in=%u in_max=%.1f long=%u\n",
               t, speed_log_graphics_name(), client_w, client_h, cpu, busy, s[kSpeedTicks].count,
               ms(s[kSpeedTicks].longest_us), s[kSpeedShows].count, ms(s[kSpeedShows].total_us),
               ms(s[kSpeedShows].longest_us), ms(g.longest_show_gap_us), ms(s[kSpeedCore].total_us),
               s[kSpeedCore].count, ms(s[kSpeedScale].total_us), s[kSpeedScale].count,
               ms(s[kSpeedCompose].total_us), s[kSpeedCompose].count,
               static_cast<double>(g.composed_pixels) / 1000000.0, ms(s[kSpeedAnim].total_us), s[kSpeedAnim].count,
               ms(s[kSpeedJobs].total_us), s[kSpeedJobs].count, ms(s[kSpeedStartup].total_us),
               s[kSpeedStartup].count, ms(s[kSpeedOverlay].total_us), s[kSpeedOverlay].count, g.presses_ended,
               ms(g.longest_press_us), g.long_ticks);
  // The pause figures are running totals read from the hooks; they are not started anew below as
  // the interval's sums are.
  const uint32_t pauses = g.pause_count != nullptr ? g.pause_count() : 0;
  const uint64_t paused = speed_log_pause_total();
  std::fprintf(g.file,
               "H %.1f paused=%.1f pauses=%u runs=%u solo=%u take=%.1f wait=%.1f joins=%u join=%.1f wmax=%.1f "
               "wk=%d cpus=%d pgap=%.1f\n",
               t, ms(paused), pauses, g.runs, g.solo, ms(g.take_total_us), ms(g.wait_total_us), g.joins,
               ms(g.join_total_us), ms(g.longest_wait_us), g.most_woken, g.cpus, ms(g.longest_poll_gap_us));
  std::fflush(g.file);

  std::fill(std::begin(g.sections), std::end(g.sections), SpeedLogSection{});
  // Cleared together with the sections: a tick that is under way then counts its shares from zero,
  // in step with the new totals.
  std::fill(std::begin(g.tick_snapshot), std::end(g.tick_snapshot), uint64_t{0});
  g.presses_ended = 0;
  g.longest_press_us = 0;
  g.waited_us = 0;
  g.long_ticks = g.waits_logged = g.pool_logged = 0;
  g.longest_show_gap_us = 0;
  g.composed_pixels = 0;
  g.runs = g.solo = g.joins = 0;
  g.most_woken = 0;
  g.take_total_us = g.wait_total_us = g.join_total_us = g.longest_wait_us = 0;
  g.longest_poll_gap_us = 0;
  g.last_sample_at = now_us;
  g.last_sample_cpu = cpu_us;
}

// After a wait the time since the last poll is not counted, but the mark still moves. With polls
// at 100 ms, at 140 after a wait and at 145 without one, the gap is 5 ms and not 45.
void speed_log_poll_mark(uint64_t now_us, int32_t waited) {
  if (!g.enabled) return;
  if (!waited && g.last_poll_at != 0 && g.last_poll_at < now_us)
    g.longest_poll_gap_us = std::max(g.longest_poll_gap_us, now_us - g.last_poll_at);
  g.last_poll_at = now_us;
}

// The time added here is what busy= in the S line leaves out of the interval.
void speed_log_add_wait(uint64_t waited_us) {
  if (g.enabled) g.waited_us += waited_us;
}

void speed_log_add_pixels(uint64_t pixels) {
  if (g.enabled) g.composed_pixels += pixels;
}

void speed_log_pool(uint64_t take_us, uint64_t wait_us, int32_t calls, int32_t woken, int32_t cpus) {
  if (!g.enabled) return;
  // The sign of woken tells three cases apart: negative is a join, 0 a run on the caller alone,
  // above 0 a run with threads woken. A join's take time goes into no total and shows only in its
  // PW line.
  if (woken < 0) {
    g.joins += 1;
    g.join_total_us += wait_us;
  } else {
    if (woken > 0) g.runs += 1;
    else g.solo += 1;
    g.take_total_us += take_us;
    g.wait_total_us += wait_us;
    g.most_woken = std::max(g.most_woken, woken);
  }
  g.longest_wait_us = std::max(g.longest_wait_us, wait_us);
  // A count of 0 or less keeps the last known one. Samples do not clear it, so H lines go on
  // showing it when no run reported in the interval.
  if (cpus > 0) g.cpus = cpus;
  if (wait_us > kLongUs) {
    g.pool_logged += 1;
    if (g.pool_logged <= kLineBudget) {
      std::fprintf(g.file, "PW %.3f %.1f take=%.1f n=%d w=%d of=%s\n", speed_log_seconds(host_clock_us()),
                   ms(wait_us), ms(take_us), calls, std::max(woken, 0), woken >= 0 ? "run" : "join");
      std::fflush(g.file);
    }
  }
}

// Measures from start_us to now and writes a line only above 16 ms. Unlike speed_log_add_wait it
// adds nothing to waited_us, so this time still counts as busy.
void speed_log_wait(uint64_t start_us) {
  if (!g.enabled) return;
  const uint64_t now = host_clock_us();
  const uint64_t d = since(now, start_us);
  if (d <= kLongUs) return;
  g.waits_logged += 1;
  if (g.waits_logged > kLineBudget) return;
  std::fprintf(g.file, "W %.3f %.1f\n", speed_log_seconds(now), ms(d));
  std::fflush(g.file);
}

void speed_log_event(const char* cause) {
  if (!g.enabled) return;
  const uint64_t now = host_clock_us();
  // Events and clip changes each have their own bucket, so a burst of one does not use up the
  // other's lines.
  if (!bucket_allows(&g.event_bucket, now)) return;
  std::fprintf(g.file, "F %.3f %s\n", speed_log_seconds(now), cause != nullptr ? cause : "?");
  std::fflush(g.file);
}

void speed_log_clip(int32_t rects_before, int32_t rects_after, const Rect& given, const Rect& drawn) {
  if (!g.enabled) return;
  const uint64_t now = host_clock_us();
  if (!bucket_allows(&g.clip_bucket, now)) return;
  // long{} makes the coordinates fit %ld whatever the width of long on the platform.
  std::fprintf(g.file, "C %.3f rects=%d>%d given=%ld,%ld,%ld,%ld drawn=%ld,%ld,%ld,%ld\n", speed_log_seconds(now),
               rects_before, rects_after, long{given.x0}, long{given.y0}, long{given.x1}, long{given.y1},
               long{drawn.x0}, long{drawn.y0}, long{drawn.x1}, long{drawn.y1});
  std::fflush(g.file);
}

// Has no budget: while the log is open each call writes and flushes a line.
void speed_log_pop(int32_t n, int32_t pops, const Rect& src, const Rect& dst) {
  if (!g.enabled) return;
  std::fprintf(g.file, "POP %.3f n=%d pops=%d src=%ld,%ld,%ld,%ld dst=%ld,%ld,%ld,%ld\n",
               speed_log_seconds(host_clock_us()), n, pops, long{src.x0}, long{src.y0}, long{src.x1}, long{src.y1},
               long{dst.x0}, long{dst.y0}, long{dst.x1}, long{dst.y1});
  std::fflush(g.file);
}

void speed_log_mark(const char* text) {
  if (!g.enabled || text == nullptr) return;
  std::fprintf(g.file, "M %.3f %s\n", speed_log_seconds(host_clock_us()), text);
  std::fflush(g.file);
}

void speed_log_screen(const char* name) {
  // Names are compared by address and the pointer is kept after the call, so pass string literals
  // or other text that stays in place. The same words at another address would write a second V
  // line.
  if (!g.enabled || name == nullptr || name == g.last_screen) return;
  g.last_screen = name;
  std::fprintf(g.file, "V %.3f %s\n", speed_log_seconds(host_clock_us()), name);
  std::fflush(g.file);
}

void speed_log_x_line(uint64_t count_a, uint64_t count_b, int32_t v0, int32_t v1, int32_t v2, int32_t v3,
                      int32_t v4, int32_t v5, int32_t tag) {
  if (!g.enabled) return;
  // 0 stays 0, 1 and negative tags are written as 1, and tags from 2 up as they are: -3 gives 1
  // and 5 gives 5.
  const int32_t written = tag >= 2 ? tag : tag != 0 ? 1 : 0;
  std::fprintf(g.file, "X %.3f %llu %llu %d %d %d %d %d %d %d\n", speed_log_seconds(host_clock_us()),
               static_cast<unsigned long long>(count_a), static_cast<unsigned long long>(count_b), v0, v1, v2, v3,
               v4, v5, written);
  std::fflush(g.file);
}

// Writes no line; it only stores the state as 0 or 1, and opening a log sets it back to 0.
void speed_log_mark_zoom(int32_t flag) {
  if (g.enabled) g.map_layer_holds = flag != 0 ? 1 : 0;
}
