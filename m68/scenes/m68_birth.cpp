// The Birth images: the game's movie script read once at its start and checked against the
// Birth's shape and story.txt's groups, then each frame the movie's position (or the DOS engine's
// Birth step while the driver replays the Birth) drawn as picture, fade level and story line.
#include "m68/scenes/m68_birth.h"

#include <cstdio>
#include <cstring>

#include "dos/dos_routines.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_phase.h"
#include "m68/core/m68_source.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

constexpr int32_t kFont = 7;
constexpr uint8_t kLineColour = 11;
constexpr int16_t kLineY = 160;
constexpr int32_t kGroupLineMax = 3;  // a line this short opens the next picture's group
// The last field read from the player is the 4-byte position at offset 22, so an offset up to
// 0xFFE6 keeps its final byte, 25, at or below 0xFFFF, inside the segment.
constexpr uint32_t kPlayerOffsetMax = 0xFFE6;
constexpr uint32_t kScriptAt = 16, kCountAt = 20, kPositionAt = 22;
constexpr int32_t kEndMax = 1000000, kPositionsPerStepMax = 32767;
constexpr const char* kStory = "story.txt";

// A wrapper rather than a copied pointer, so the entry in dos_routines is looked up at each call,
// not when the feeds are set up.
int32_t read_dos_state(uint8_t* out32) { return dos_routines.mux_birth_state(out32); }

// Builds the value low byte first; a short read returns false and leaves *value untouched.
bool read32(FarPtr at, uint32_t* value) {
  uint8_t b[4];
  if (m68_game_reads.read_block(at, b, 4) < 4) return false;
  *value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return true;
}

// Four values per fade, as m68_birth_draw uses them: first position, end position, number of
// steps, positions per step. Fade-in entries are indexed by n but fade-out entries by n - 1, so
// the two tables are offset by one.
const int32_t* fade_in(const M68BirthScene* s, int32_t n) { return s->timing + kBsFadeInAt + 4 * n; }
const int32_t* fade_out(const M68BirthScene* s, int32_t n) { return s->timing + kBsFadeOutAt + 4 * (n - 1); }

// The last picture swapped in at or before p, 0 before the first.
int32_t picture_at(const M68BirthScene* s, int32_t p) {
  int32_t n = 0;
  for (int32_t i = 1; i <= kM68BirthPictures; ++i)
    if (s->timing[kBsSwapAt + i] <= p) n = i;
  return n;
}

// Stores pointers into the source's text instead of copies, so the source has to outlive the
// scene. A header line counts by its length alone: its content isn't looked at, and an empty line
// opens a group too.
bool read_story(M68BirthScene* s) {
  int32_t groups = 0, lines = 0;
  const uint8_t* line = nullptr;
  uint32_t length = 0;
  for (int32_t n = 0; m68_source_text_line(s->source, kStory, n, &line, &length) != 0; ++n) {
    if (n + 1 >= kM68BirthTextLines) return false;
    if (length <= kGroupLineMax) {
      if (++groups > kM68BirthPictures) return false;
      continue;
    }
    if (groups == 0 || lines == kM68BirthLines) return false;
    ++lines;
    s->lines[lines] = reinterpret_cast<const char*>(line);
    s->line_lengths[lines] = static_cast<int32_t>(length);
    s->line_groups[lines] = groups;
  }
  return groups == kM68BirthPictures && lines == kM68BirthLines;
}

bool find_pictures(M68BirthScene* s) {
  for (int32_t n = 1; n <= kM68BirthPictures; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "birth%d.pix", static_cast<int>(n));
    s->pictures[n] = m68_source_picture(s->source, name);
    std::snprintf(name, sizeof name, "birth%d.pal", static_cast<int>(n));
    s->palettes[n] = m68_source_picture(s->source, name);
    const M68Picture* p = s->pictures[n];
    // The least size that m68_birth_draw's 319 x 199 blit needs.
    if (p == nullptr || s->palettes[n] == nullptr || p->width < 319 || p->height < 199) return false;
  }
  return true;
}

}  // namespace

M68BirthFeeds m68_birth_feeds_default() { return M68BirthFeeds{pres_bs_running, read_dos_state}; }
M68BirthFeeds m68_birth_feeds = m68_birth_feeds_default();

int32_t m68_birth_init(M68Edition* e, void* context, const EditionSource* source) {
  M68BirthScene* s = static_cast<M68BirthScene*>(context);
  if (s == nullptr) return 0;
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->source = source;
  // The canvas is created last in this chain, so a missing font, picture or story returns before
  // there is a canvas to free.
  if (source == nullptr || m68_source_font(source, kFont) == nullptr || !find_pictures(s) || !read_story(s) ||
      m68_canvas_create(e, &s->canvas, 320, 200) == 0) {
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    return 0;
  }
  m68_birth_reset(s);
  return 1;
}

// Frees the canvas alone; the pictures, palettes and lines are the source's. With source back at
// null, m68_birth_on_call ignores further calls.
void m68_birth_release(void* context) {
  M68BirthScene* s = static_cast<M68BirthScene*>(context);
  if (s == nullptr) return;
  m68_canvas_free(&s->canvas);
  std::memset(static_cast<void*>(s), 0, sizeof *s);
}

void m68_birth_reset(void* context) {
  M68BirthScene* s = static_cast<M68BirthScene*>(context);
  if (s == nullptr) return;
  std::memset(s->timing, 0, sizeof s->timing);
  s->finished = 1;
  s->drawn = s->started = s->script_valid = s->skipped = 0;
  s->player = 0;
  s->position = s->drawn_position = -1;
  static const uint8_t kBlack[768] = {};
  m68_canvas_set_palette(&s->canvas, kBlack);
  m68_canvas_fill(&s->canvas, 0, 0, 320, 200, 0);
}

void m68_birth_on_call(void* context, const CallEvent* event, M68Canvas*) {
  M68BirthScene* s = static_cast<M68BirthScene*>(context);
  if (s == nullptr || event == nullptr || s->source == nullptr || event->phase != 1) return;
  if (m68_call_is(event, kHookSeekSequence, kM68RetRunIntroAndTitleMenu01AA)) {
    // Clears the skip, timing and drawn state of an earlier movie before the new script is read. A
    // refused script leaves started at 1 but finished at 1 too, and m68_birth_update then returns
    // 0.
    m68_birth_reset(s);
    s->started = 1;
    s->script_valid = m68_birth_read_script(s, event);
    s->finished = s->script_valid != 0 ? 0 : 1;
  } else if (s->started != 0 && m68_call_is(event, kHookSetGameCursor, kM68RetBirthMovieCallback094E)) {
    // From here m68_birth_update returns before it reads a position, so the picture last drawn
    // stays on the canvas.
    s->skipped = 1;
  } else if (m68_call_is(event, kHookDestroySequencePlayer, kM68RetRunIntroAndTitleMenu01E8)) {
    s->finished = 1;
    s->started = s->script_valid = 0;
    s->player = 0;
  }
}

// Copies the item records out of the game's memory, checks their ranges, lets bs_check_script fill
// the timing table and compares that with story.txt. Timing may already be overwritten when it
// returns 0, so it counts only while script_valid is 1.
int32_t m68_birth_read_script(M68BirthScene* s, const CallEvent* event) {
  const FarPtr player = m68_game_reads.call_arg32(*event, 0);
  s->player = player;
  if (vm_off(player) > kPlayerOffsetMax) return 0;
  uint32_t script = 0;
  int32_t ok = 1;
  const uint16_t count = m68_game_reads.read16(player + kCountAt, &ok);
  if (!read32(player + kScriptAt, &script) || ok == 0 || count < 1 || count > kM68BirthMaxItems) return 0;
  const uint32_t bytes = static_cast<uint32_t>(kBsItemRecordBytes) * count;
  // The records must not run past the end of the script's segment; ending exactly at 0x10000 is
  // still accepted.
  if (vm_off(script) + bytes > 0x10000) return 0;
  static uint8_t records[kBsItemRecordBytes * kM68BirthMaxItems];
  if (m68_game_reads.read_block(script, records, bytes) < bytes) return 0;
  BirthScriptItem items[kM68BirthMaxItems];
  for (uint16_t i = 0; i < count; ++i) {
    const BirthScriptItem& it = items[i] = bs_item_from_record(records + kBsItemRecordBytes * i);
    if (it.start_frame < 0 || it.end_frame < it.start_frame || it.end_frame > kEndMax) return 0;
    // param1 is the fade's step count and a divisor, so zero and negative values are turned away
    // before the division. A fade from 100 to 160 in 15 steps gives 4 positions per step.
    if ((it.kind == kBsFadeIn || it.kind == kBsFadeOut) &&
        (it.param1 <= 0 || (it.end_frame - it.start_frame) / it.param1 > kPositionsPerStepMax)) {
      return 0;
    }
  }
  const char* message = nullptr;
  if (bs_check_script(items, count, s->timing, &message) != 0) return 0;
  // Each caption must start while the picture of its own story.txt group is up; otherwise lines
  // would appear under the wrong picture.
  for (int32_t k = 1; k <= kM68BirthLines; ++k) {
    const int32_t start = s->timing[kBsCaptionStartAt + k];
    if (start < s->timing[kBsSwapAt + 1] || picture_at(s, start) != s->line_groups[k]) return 0;
  }
  const auto seek = static_cast<int32_t>(m68_game_reads.call_arg32(*event, 2));
  if (seek > s->timing[kBsLastFrameAt]) return 0;
  // The game's frame number is one ahead of the script position, here as in m68_birth_update: a
  // seek to 1 is position 0.
  s->position = seek - 1;
  return 1;
}

int32_t m68_birth_update(void* context, uint64_t) {
  M68BirthScene* s = static_cast<M68BirthScene*>(context);
  if (s == nullptr || s->started == 0 || s->script_valid == 0) return 0;
  // After a skip the result is 1 only if something had been drawn.
  if (s->skipped != 0) return s->drawn;
  if (m68_birth_feeds.driver_running() != 0) {
    uint8_t record[32] = {};
    m68_birth_feeds.dos_state(record);
    s->position = bs_scene_item(s->timing, bs_dos_state_from_record(record), s->position);
  } else {
    uint32_t value = 0;
    // An unreadable or negative position ends the following for good: with script_valid at 0,
    // nothing more is read until the next movie start.
    if (!read32(s->player + kPositionAt, &value) || static_cast<int32_t>(value) < 0) {
      s->finished = 1;
      s->script_valid = 0;
      return 0;
    }
    s->position = static_cast<int32_t>(value) - 1;
  }
  s->finished = s->position >= s->timing[kBsLastFrameAt] ? 1 : 0;
  // The drawn flag forces the first draw even when the position equals the -1 that reset left in
  // drawn_position.
  if (s->drawn == 0 || s->position != s->drawn_position) m68_birth_draw(s, s->position);
  return 1;
}

void m68_birth_draw(M68BirthScene* s, int32_t p) {
  if (s == nullptr || s->canvas.pixels == nullptr) return;
  const int32_t n = picture_at(s, p);
  int32_t k = 0;
  // A caption shows from its start up to, but not including, its end; if two overlap, the
  // higher-numbered one wins.
  for (int32_t i = 1; i <= kM68BirthLines; ++i)
    if (s->timing[kBsCaptionStartAt + i] <= p && s->timing[kBsCaptionEndAt + i] > p) k = i;
  m68_canvas_fill(&s->canvas, 0, 0, 320, 200, 0);
  uint8_t palette[768] = {};
  if (n != 0) {
    // The fade's level a of b: the fade-in's steps so far, full between the fades, then the
    // fade-out's steps still to go.
    const int32_t* in = fade_in(s, n);
    const int32_t* out = fade_out(s, n);
    int32_t a = 1, b = 1;
    // With a fade-in from 100 to 160 in 15 steps of 4 positions, position 130 gives a = 30 / 4 = 7
    // of b = 15.
    if (p < in[1]) {
      a = (p - in[0]) / in[3];
      b = in[2];
    } else if (p >= out[0]) {
      b = out[2];
      const int32_t gone = (p - out[0]) / out[3];
      a = gone >= b ? 0 : b - gone;
    }
    // Steps are whole positions, so a fade-in whose length doesn't divide evenly can count past
    // its last step: from 100 to 165 with 15 steps of 4, position 164 gives 16, held here to 15.
    const int32_t m = a < b ? a : b;
    const uint8_t* colours = s->palettes[n]->palette;
    // Fades 32 colours in 16 levels per component, as 255 / 17 = 15. At 7 of 15 a component of 170
    // is level 10, becomes 70 / 15 = 4 and is stored as 68. The story line's colour 11 lies in
    // this range, so the text fades with its picture.
    for (int32_t i = 0; i < 96; ++i) palette[i] = static_cast<uint8_t>((colours[i] / 17 * m / b) * 17);
    m68_canvas_blit_picture(&s->canvas, s->pictures[n], 0, 0, 319, 199, 0, 0, 0);
    if (k != 0) {
      const M68Font* font = m68_source_font(s->source, kFont);
      const int32_t width = m68_text_width(s->canvas.edition, font, s->lines[k], s->line_lengths[k]);
      m68_canvas_draw_text(&s->canvas, font, static_cast<int16_t>(160 - width / 2), kLineY, s->lines[k],
                           s->line_lengths[k], kLineColour, 0, 0);
    }
  }
  // Set even when no picture is up; the palette is then still all zero and the canvas black.
  m68_canvas_set_palette(&s->canvas, palette);
  s->drawn_position = p;
  s->drawn = 1;
}

// ---- the Birth images' screen, scene 3
M68Canvas* m68_birth_canvas(void* context) {
  M68BirthScene* m = static_cast<M68BirthScene*>(context);
  return m != nullptr ? &m->canvas : nullptr;
}

int32_t m68_birth_finished(const void* context) {
  const M68BirthScene* s = static_cast<const M68BirthScene*>(context);
  return s != nullptr ? s->finished : 1;
}

// Brought up by the game's RunIntroAndTitleMenu, BirthMovieCallback.
constexpr M68Screen kM68BirthScreen = {
    .name = "Birth images and palettes",
    .state_size = sizeof(M68BirthScene),
    .init = m68_birth_init,
    .release = m68_birth_release,
    .reset = m68_birth_reset,
    .update = m68_birth_update,
    .canvas = m68_birth_canvas,
    .on_call = m68_birth_on_call,
    .finished = m68_birth_finished,
};
