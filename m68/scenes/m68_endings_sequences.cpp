// The endings scene's three timed screens: the spaceship arrival (approach, fade, the text over
// the second picture with its blinking point), the destruction's lines and the conquest cabinet
// with its per-leader steps. Each runs on ticks of its own from the per-frame step.
#include <cstdio>
#include <cstring>

#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_endings.h"

namespace {

// The approach moves one pixel every 8 ticks, so its 2560 ticks are 320 positions.
constexpr uint64_t kEsApproachTicks = 2560, kEsLineTicks = 160, kEsDestroyedLine = 200;
constexpr uint32_t kEsFadeOutPerLevel = 2, kEsFadeInPerLevel = 4;

// The palette's top level sets how long a fade lasts: at 7, fading out takes 14 ticks and fading
// in 28.
int32_t es_top_level(const M68EndingsModule* m, const M68Canvas& c) {
  return m68_palette_top_level(m->edition, c.palette);
}

// A canvas's palette replaced by a fade of another's.
void es_fade(M68EndingsModule* m, M68Canvas* c, const uint8_t* palette, uint64_t ticks, bool out) {
  uint8_t faded[768];
  const uint32_t t = static_cast<uint32_t>(ticks);
  if (out) m68_fade_out(m->edition, palette, t, kEsFadeOutPerLevel, faded);
  else m68_fade_in(m->edition, palette, t, kEsFadeInPerLevel, faded);
  m68_canvas_set_palette(c, faded);
}

void es_shadowed(M68EndingsModule* m, M68Canvas* c, const char* text, int32_t y, int32_t shadow, int32_t main) {
  m68_endings_centred(m, c, 6, text, y + 1, shadow);
  m68_endings_centred(m, c, 6, text, y, main);
}

// The length test keeps an empty line from being read before its start.
bool es_ends_bang(const char* line) {
  const size_t n = std::strlen(line);
  return n > 0 && line[n - 1] == '!';
}

}  // namespace

void m68_endings_arrival_begin(M68EndingsModule* m) {
  M68EndingsScene& sc = m->scene;
  m68_endings_blit(m, &sc.back, "planet1.pix", 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0, 0);
  // If the picture is missing the palette stays as it was; the blit above has then already cleared
  // ok.
  if (const M68Picture* p = m68_source_picture(sc.art.source, "planet1.pix")) m68_canvas_set_palette(&sc.back, p->palette);
  // The move up goes through the work canvas, which every frame redraws from the back one.
  m68_canvas_restore(&sc.work, &sc.back);
  // Rows 24 to 199 move up to the top. Source and target rows overlap, which is why the source is
  // the copy in the work canvas.
  m68_canvas_copy(&sc.back, &sc.work, 0, 24, kM68ScreenWidth, 176, 0, 0);
  // The 24 rows left free at the bottom are filled with rows 32 to 55 of the moved picture, so
  // this must follow the move.
  m68_canvas_copy(&sc.back, &sc.back, 0, 32, kM68ScreenWidth, 24, 0, 176);
  m68_canvas_restore(&sc.work, &sc.back);
}

// This only prepares the canvas; m68_endings_arrival_step goes on waiting until second_ready is
// set.
void m68_endings_arrival_spacest(M68EndingsModule* m) {
  M68EndingsScene& sc = m->scene;
  m68_endings_blit(m, &sc.second, "spacest.pix", 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0, 0);
  if (const M68Picture* p = m68_source_picture(sc.art.source, "spacest.pix")) m68_canvas_set_palette(&sc.second, p->palette);
}

void m68_endings_palace_picture(M68EndingsModule* m) {
  M68PalaceLayout layout{};
  // The palace's screen is copied only after its layout has been read and checked; on a failure
  // the second canvas stays unchanged.
  if (m68_palace_read_layout(&layout) == 0 || m68_palace_check_layout(&m->scene.palace, &layout, 1) == 0) {
    m->state.ok = 0;
    return;
  }
  m68_canvas_restore(&m->scene.second, &m->scene.palace.screen);
}

// Position, fade and line are all worked out from the time since arrival_start, so late or missed
// frames skip ahead instead of slowing the sequence.
void m68_endings_arrival_step(M68EndingsModule* m, uint64_t now) {
  M68EndingsState& st = m->state;
  // Without lines there is nothing to time, and line_count - 1 further down would be -1.
  if (st.text_loaded == 0 || st.line_count == 0) return;
  const uint64_t t = m68_ticks_since(m->edition, now, st.arrival_start);
  if (t < kEsApproachTicks) {
    const int32_t position = static_cast<int32_t>(t / 8);
    // The position changes only every 8 ticks, so frames in between need no redraw.
    if (st.phase == 0 && position == st.ship_x) return;
    st.ship_x = position;
    st.phase = 0;
    m68_endings_arrival_draw(m);
    return;
  }
  const bool own = st.arriving == st.human;
  // Only the player's own arrival fades out; for another nation level 0 makes the fade zero ticks
  // long and the second picture follows at once.
  const int32_t level = own ? es_top_level(m, m->scene.back) : 0;
  if (t - kEsApproachTicks < static_cast<uint64_t>(2 * level)) {
    st.phase = 0;
    st.ship_x = 319;
    // The fade has to come after the drawing, which uses the shown canvas itself and would undo
    // the faded palette.
    m68_endings_arrival_draw(m);
    es_fade(m, &m->scene.shown, m->scene.back.palette, t - kEsApproachTicks, true);
    return;
  }
  if (st.second_ready == 0) return;
  // The end of the fade as a time, at 20000 units a tick: 2560 ticks are 51200000, two ticks per
  // level 40000. Level 7 gives 51480000 after the start.
  const uint64_t text_start = st.arrival_start + 51200000u + 40000u * static_cast<uint64_t>(level);
  // The text's clock starts at the later of the fade's end and the moment the second picture was
  // ready, so no line is lost to a late picture.
  const uint64_t u = m68_ticks_since(m->edition, now, st.second_ready_time > text_start ? st.second_ready_time : text_start);
  const uint64_t v = u / kEsLineTicks;
  const int32_t h = v < 24 ? static_cast<int32_t>(v) + 15 : 24;
  st.all_shown = h >= st.line_count ? 1 : 0;
  const int32_t line = h < st.line_count ? h : st.line_count - 1;
  const int32_t blink = h < st.line_count && u % kEsLineTicks < 80 ? 1 : 0;
  if (st.phase == 1 && line == st.line && blink == st.blink) return;
  st.phase = 1;
  st.line = line;
  st.blink = blink;
  m68_endings_arrival_draw(m);
}

void m68_endings_arrival_draw(M68EndingsModule* m) {
  M68EndingsScene& sc = m->scene;
  M68EndingsState& st = m->state;
  if (st.phase == 1) {
    m68_canvas_restore(&sc.work, &sc.second);
    if (st.line >= 0 && st.line < st.line_count) es_shadowed(m, &sc.work, st.lines[st.line], 4, 28, 31);
    m68_fill(&sc.work, 280, 32, 1, 1, st.blink == 1 ? 31 : 0);
    m68_endings_publish(m);
    return;
  }
  const int32_t x = st.ship_x < 319 ? st.ship_x : 319;
  m68_canvas_restore(&sc.work, &sc.back);
  // The planet turns through 23 frames, six to a row in 50 pixel cells with a border of one: x =
  // 30 gives frame 8, column 2 of row 1, taken from 101, 51.
  const int32_t f = (x + 1) % 23;
  m68_endings_blit(m, &sc.work, "planet2.pix", 50 * (f % 6) + 1, 50 * (f / 6) + 1, 49, 49, 135, 51, 2);
  // The shown canvas serves as a scratch copy of the whole picture while the work canvas is
  // blackened and built up again; the publishing at the end comes after its last use.
  m68_canvas_restore(&sc.shown, &sc.work);
  m68_fill(&sc.work, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0);
  if (st.ship_x > 0) {
    // The picture slides in from the right: at x = 100 its left 100 columns stand at 220 to 319.
    const int16_t w = static_cast<int16_t>(x), dx = static_cast<int16_t>(320 - x);
    // The three bands together cover source rows 0 to 175, each moved down by 12, which leaves 12
    // black rows above and below.
    m68_canvas_copy(&sc.work, &sc.shown, 0, 0, w, 20, dx, 12);
    m68_canvas_copy(&sc.work, &sc.shown, 0, 44, w, 132, dx, 56);
    m68_canvas_copy(&sc.work, &sc.shown, 0, 20, w, 24, dx, 32);
  }
  if (x / 22 < st.line_count) es_shadowed(m, &sc.work, st.lines[x / 22], 39, 26, 31);
  m68_endings_publish(m);
}

void m68_endings_destroyed_step(M68EndingsModule* m, uint64_t now) {
  M68EndingsState& st = m->state;
  if (st.destruction_loaded == 0 || st.line_count == 0 || st.all_lines_shown != 0) return;
  const uint64_t t = m68_ticks_since(m->edition, now, st.destruction_start);
  if (t < st.next_line_tick) return;
  const uint64_t hold = m->edition->traits->destroyed_last_hold;
  // After a late frame several lines may be due; the loop passes them all and only the one it
  // stops at is drawn.
  while (t >= st.next_line_tick) {
    // Reached when the last line's hold has run out. The screen ends here only if the game has
    // already left its own; otherwise the last line stays up.
    if (st.line == st.line_count - 1) {
      st.all_lines_shown = 1;
      if (st.game_left != 0) m68_endings_end(m);
      return;
    }
    ++st.line;
    // A quick line adds no time, so the loop goes on in the same call; with hurry set it runs
    // straight to the last line.
    const bool quick = st.hurry != 0 || es_ends_bang(st.lines[st.line]);
    if (st.line == st.line_count - 1) {
      if (!quick) st.next_line_tick += kEsDestroyedLine;
      // The last line gets the edition's extra hold. Leaving the loop here makes sure it is drawn
      // once, even when its time is already over.
      st.next_line_tick += hold;
      break;
    }
    if (!quick) st.next_line_tick += kEsDestroyedLine;
  }
  m68_endings_destroyed_draw(m);
}

void m68_endings_destroyed_draw(M68EndingsModule* m) {
  M68EndingsScene& sc = m->scene;
  M68EndingsState& st = m->state;
  m68_canvas_restore(&sc.work, &sc.back);
  if (st.line >= 0 && st.line < st.line_count) {
    const uint8_t* shades = m->edition->traits->destroyed_shades;
    // The row 8 copy comes last, so the light one above and the dark one below show only as edges.
    m68_endings_centred(m, &sc.work, 6, st.lines[st.line], 7, 15);
    m68_endings_centred(m, &sc.work, 6, st.lines[st.line], 9, shades[0]);
    m68_endings_centred(m, &sc.work, 6, st.lines[st.line], 8, shades[1]);
  }
  m68_endings_publish(m);
}

void m68_endings_cabinet_draw(M68EndingsModule* m) {
  M68EndingsScene& sc = m->scene;
  M68EndingsState& st = m->state;
  m68_fill(&sc.work, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0);
  m68_endings_blit(m, &sc.work, "slam1.pix", 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0, 0);
  // The portrait cells used below lie in the lower left of slam1.pix, seven cells of 28 pixels
  // wide; this picture covers them on the screen.
  m68_endings_blit(m, &sc.work, "slam2.bbm", 0, 0, 197, 69, 0, 133, 2);
  if (const M68Picture* pal = m68_source_picture(sc.art.source, "slam1.pal")) m68_canvas_set_palette(&sc.work, pal->palette);
  for (int32_t i = 0; i < kM68EndingsRecords; ++i) {
    const int32_t leader = st.slots[i];
    // -1 marks an empty place. The current leader's place stays empty until phase 2, while the
    // large portrait is still up.
    if (leader < 0 || (i == st.cabinet_slot && st.phase < 2)) continue;
    // Both the cells and the places run seven to a row, the second row of places being higher up:
    // leader 9 is cut from 57, 167 and place 9 lies at 100, 7.
    m68_endings_blit(m, &sc.work, "slam1.pix", 28 * (leader % 7) + 1, 34 * (leader / 7) + 133, 27, 33,
                     46 * (i % 7) + 8, 49 - 42 * (i / 7), 0);
  }
  if (st.leader >= 0 && st.phase < 2) {
    char name[24];
    std::snprintf(name, sizeof name, "king%02d.pix", static_cast<int>(st.leader));
    if (const M68Picture* p = m68_source_picture(sc.art.source, name); p == nullptr || p->width < 320 || p->height < 200)
      st.ok = 0;
    m68_endings_blit(m, &sc.work, name, 181, 67, 139, 133, 90, 0, 2);
    uint32_t size = 0;
    const uint8_t* block = m68_source_program_block(sc.art.source, 63, &size);
    // Leader 13 reads its last word at 1038 + 52 = 1090, so the block must hold 1092 bytes.
    if (block == nullptr || size < 1092) {
      st.ok = 0;
      return;
    }
    const int32_t l = st.leader;
    const int32_t fx = m68_be16(block, 980 + 4 * l) - m68_be16(block, 982 + 4 * l) - 90;
    const int32_t fy = m68_be16(block, 1036 + 4 * l) - m68_be16(block, 1038 + 4 * l) - 66;
    // The face is laid over the portrait from the same file: row 51 holds the first frame, row 151
    // the other.
    m68_endings_blit(m, &sc.work, name, 1, st.face_frame == 0 ? 51 : 151, 59, 49, fx, fy, 2);
  }
  es_shadowed(m, &sc.work, st.caption[0], 151, 7, 1);
  es_shadowed(m, &sc.work, st.caption[1], 167, 7, 1);
  m68_endings_publish(m);
}

void m68_endings_cabinet_set(M68EndingsModule* m, int32_t face_frame, int32_t joined) {
  M68EndingsState& st = m->state;
  for (int32_t& s : st.slots) s = -1;
  // The places are rebuilt from the records up to and including the current one, so no earlier
  // picture has to be kept. A record's slot indexes the array directly and must be 0 to 13.
  for (int32_t r = 0; r <= st.animated && r < st.recorded; ++r) st.slots[st.records[r].slot] = st.records[r].leader;
  const M68ConquestRecord* rec = st.animated < st.recorded ? &st.records[st.animated] : nullptr;
  st.leader = rec != nullptr ? rec->leader : -1;
  st.cabinet_slot = rec != nullptr ? rec->slot : -1;
  st.face_frame = face_frame;
  st.phase = joined != 0 ? 2 : 0;
  for (int32_t k = 0; k < 2; ++k) {
    // The captions stay empty while the leader only appears; they come with the second face frame
    // and remain once he has joined.
    if ((face_frame != 0 || joined != 0) && rec != nullptr) std::memcpy(st.caption[k], rec->text[k], kM68EndingsText);
    else st.caption[k][0] = '\0';
  }
  m68_endings_cabinet_draw(m);
}

// A chain of steps per record: wait (0), fade out (1), fade in (2), hold until the text is due
// (3), hold the text (4), dissolve into the joined picture (5), then the next record.
void m68_endings_conquest_step(M68EndingsModule* m, uint64_t now) {
  M68EndingsScene& sc = m->scene;
  M68EndingsState& st = m->state;
  // A late frame may finish several steps in one call, so each pass measures t again from the
  // moved step_start; the limit of 8 bounds the work per frame.
  for (int32_t guard = 0; guard < 8 && st.final_drawn == 0 && st.ok != 0; ++guard) {
    const int32_t r = st.animated;
    const uint64_t t = m68_ticks_since(m->edition, now, st.step_start);
    switch (st.sequence_step) {
      case 0:
        if (r >= st.recorded) {
          // All records are done but the game has not asked for its closing texts yet, so the
          // picture stays as it is.
          if (st.final_requested == 0) return;
          st.leader = -1;
          st.phase = 2;
          std::memcpy(st.caption, st.final_texts, sizeof st.caption);
          for (int32_t& s : st.slots) s = -1;
          for (int32_t i = 0; i < st.recorded; ++i) st.slots[st.records[i].slot] = st.records[i].leader;
          m68_endings_cabinet_draw(m);
          st.final_drawn = 1;
          return;
        }
        if (st.records[r].stage == 0) return;
        // Setting the cabinet publishes the new picture at once. The old one is therefore saved
        // first, the new one kept in second, and the old one put back for the fade to start from.
        m68_canvas_restore(&sc.back, &sc.shown);
        m68_endings_cabinet_set(m, 0, 0);
        m68_canvas_restore(&sc.second, &sc.shown);
        m68_canvas_restore(&sc.shown, &sc.back);
        // The wait for the game has no fixed length, so the clock starts afresh here; the later
        // steps add their exact length instead, and lateness does not build up.
        st.step_start = now;
        st.sequence_step = 1;
        break;
      case 1: {
        const uint64_t f1 = 2u * static_cast<uint64_t>(es_top_level(m, sc.back));
        if (t < f1) {
          es_fade(m, &sc.shown, sc.back.palette, t, true);
          return;
        }
        m68_canvas_restore(&sc.shown, &sc.second);
        st.step_start += f1 * 20000u;
        st.sequence_step = 2;
        break;
      }
      case 2: {
        const uint64_t f2 = 4u * static_cast<uint64_t>(es_top_level(m, sc.second));
        // The fade is applied before the test, so the call that ends the step still sets the final
        // palette.
        es_fade(m, &sc.shown, sc.second.palette, t, false);
        if (t < f2) return;
        st.step_start += f2 * 20000u;
        st.sequence_step = 3;
        break;
      }
      case 3: {
        // The hold lasts at least 240 ticks and beyond that until the record reaches stage 2, when
        // its texts are used.
        if (t < 240 || st.records[r].stage < 2) return;
        m68_endings_cabinet_set(m, 1, 0);
        const uint64_t later = st.step_start + 4800000u;
        // The text's 60 ticks count from the later of the hold's end (240 ticks are 4800000) and
        // the time the stage was reached.
        st.step_start = later > st.records[r].stage_time ? later : st.records[r].stage_time;
        st.sequence_step = 4;
        break;
      }
      case 4:
        if (t < 60) return;
        // The same exchange as before the fade: the old picture is put back in shown and the
        // dissolve works towards second.
        m68_canvas_restore(&sc.back, &sc.shown);
        m68_endings_cabinet_set(m, 1, 1);
        m68_canvas_restore(&sc.second, &sc.shown);
        m68_canvas_restore(&sc.shown, &sc.back);
        st.step_start += 1200000u;
        m68_dissolve_start(m->edition, &st.dissolve, st.step_start);
        st.sequence_step = 5;
        break;
      case 5:
        if (m68_dissolve_step(m->edition, &st.dissolve, &sc.shown, &sc.second, now) == 0) return;
        // The finished picture is copied whole, so the next record starts from exactly the joined
        // cabinet.
        m68_canvas_restore(&sc.shown, &sc.second);
        ++st.animated;
        st.sequence_step = 0;
        break;
      default: return;
    }
  }
}
