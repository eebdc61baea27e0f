// The custom-world screen and its help page: the states the title module moves, the intro, the
// question boxes over CUSTOM.PIC, the help page over the saved screen, and the update that follows
// the game's dialog, its help note and its answers.
#include "dos/leader/dos_custom.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_leader.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"

namespace {

// Runs a question screen as a state machine: an intro sequence paints the picture, then a box is
// added for each question, and a help page can cover it all for a while. dos_custom_start begins
// the intro and dos_custom_frame advances it until the first box is due. dos_custom_message merely
// records the help note's handle; dos_custom_end acts on it at the next update, after checking
// that the title record still holds the same dialog. The routines share e->custom, and page 1 must
// keep the bare picture, because redrawn boxes are erased from it.
constexpr int32_t kCustomQuestionTable = 26, kCustomTopicTable = 30, kCustomPrefixTable = 34;
constexpr int32_t kCustomPicture = 39, kCustomHelpFile = 154;
constexpr int32_t kCustomSeqProblem = 22;
constexpr uint16_t kCustomHelpTemplate = 135;
constexpr int32_t kCustomScreens[2] = {6, 20};
// Keeps the product in custom_report inside 64 bits: 2^40 times 1193182 is about 2^60.2.
constexpr uint64_t kCustomElapsedCap = uint64_t{1} << 40;
constexpr uint64_t kCustomPitHz = 1193182;
const char* const kCustomBoxMarks[kDosCustomRows] = {"R:01A8:064F", "R:01A8:06AC", "R:01A8:0709", "R:01A8:0766"};

enum : uint16_t { kCustomStepTitle = 0, kCustomStepPicture = 1 };

void custom_replicas(DosEngine* e, int32_t flag) {
  for (int32_t id : kCustomScreens) dos_set_replica_active(e, id, flag);
}

// The module's own reports: kind 3, the frames since the intro's start as their count.
void custom_report(DosEngine* e, const char* name, DosPlaceMark mark, uint64_t time, int32_t number) {
  const DosCustomState& s = e->custom;
  if (s.observer == nullptr) return;
  const DosSequencePlayer& p = s.player;
  uint32_t frames = 0;
  // An idle player has no start to count from, and a time at or before the start would wrap the
  // unsigned subtraction; both report 0 frames.
  if (p.state != kDosSeqIdle && time > p.start_time) {
    const uint64_t elapsed = std::min(time - p.start_time, kCustomElapsedCap);
    // Elapsed microseconds become timer ticks, then whole frames: with 17045 ticks per refresh,
    // 1000000 gives 1193182 / 17045, so 70.
    frames = static_cast<uint32_t>(elapsed * kCustomPitHz / (uint64_t{dos_refresh_ticks(e)} * 1000000u));
  }
  const DosStepReport report{name, mark, 3, frames, time, number};
  s.observer(s.observer_data, &report);
}

// The highlight a box can show for the question's answer: none past its items.
int32_t custom_target(const DosCustomRow& row, int16_t value) {
  // A value of 2 in a box with two items gives -1, as does an unreadable answer, which is already
  // -1.
  return value >= 0 && value < row.box.item_count ? value : -1;
}

// Does not touch the player, so callers finish or abandon it first. Rows and answers stay behind
// until dos_custom_start clears them.
void custom_close(DosEngine* e) {
  DosCustomState& s = e->custom;
  s.state = kDosCustomClosed;
  s.row = -1;
  s.dialog = 0;
  s.help_dialog = 0;
  s.help_tried = 0;
  custom_replicas(e, 0);
}

void custom_finish_player(DosEngine* e, uint64_t time) {
  if (dos_seq_running(&e->custom.player)) dos_seq_finish(&e->custom.player, time);
}

// Shared by the intro's normal end and by a help note that cuts it short, so box 0 stands before
// any help page is saved over it.
void custom_to_choosing(DosEngine* e, uint64_t time) {
  DosCustomState& s = e->custom;
  s.state = kDosCustomChoosing;
  s.row = 0;
  dos_custom_box(e, 0, time);
}

// Step 9 of the update: every standing box shows the game's current answer.
void custom_follow_answers(DosEngine* e, uint64_t time) {
  DosCustomState& s = e->custom;
  DosPort* port = dos_front_screen(e)->port;
  for (int32_t i = 0; i < kDosCustomRows; ++i) {
    DosCustomRow& row = s.rows[i];
    const int32_t target = custom_target(row, s.values[i]);
    // Boxes already showing the right answer are passed over, so an update without a change
    // neither dirties the screen nor reports.
    if (!row.drawn || row.box.selected == target) continue;
    dos_menu_select(e, port, &row.box, target);
    dos_mark_screen_dirty(e);
    // Packs question and answer into one number: question 2 with answer 1 gives 9. Answers stop at
    // 2, which leaves 3 free for "none", here 11.
    custom_report(e, "custom_sel", "R:1D05:0238", time, 4 * i + (s.values[i] < 0 ? 3 : s.values[i]));
  }
}

}  // namespace

void dos_custom_reset(DosEngine* e) {
  DosCustomState& s = e->custom;
  // The observer lives inside the record about to be zeroed, so it is carried across by hand.
  const DosStepObserver observer = s.observer;
  void* data = s.observer_data;
  std::memset(&s, 0, sizeof s);
  s.observer = observer;
  s.observer_data = data;
  s.row = -1;
  // The player is part of the same record, so it can be initialised only after the memset, and its
  // observer is set after that.
  dos_seq_init(e, &s.player, dos_custom_intro_step, dos_front_screen(e), nullptr, e);
  dos_seq_set_observer(&s.player, observer, data);
  custom_replicas(e, 0);
}

// The observer is held twice, here for the module's own reports and in the player for those of the
// intro.
void dos_custom_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->custom.observer = observer;
  e->custom.observer_data = data;
  dos_seq_set_observer(&e->custom.player, observer, data);
}

void dos_custom_open(DosEngine* e) {
  DosCustomState& s = e->custom;
  // Only a closed screen can be opened; a run in progress keeps its question and dialog.
  if (s.state != kDosCustomClosed) return;
  s.state = kDosCustomOpened;
  s.row = -1;
  s.dialog = 0;
  custom_replicas(e, 1);
}

void dos_custom_start(DosEngine* e, const DosTitleState* title, uint64_t time) {
  DosCustomState& s = e->custom;
  // Without a handle nothing changes, so a screen that was merely opened stays in that state.
  if (title->custom_dialog == 0) return;
  // A start in the middle of another run is counted as a sequence problem, and the old intro is
  // abandoned before the player is used again.
  if (s.state != kDosCustomClosed && s.state != kDosCustomOpened) {
    dos_data_count(kCustomSeqProblem);
    dos_seq_abandon(&s.player, time);
  }
  // Boxes of an earlier run must not count as drawn, or dos_custom_box would erase their old
  // rectangles and custom_follow_answers would repaint them over the intro's result.
  for (DosCustomRow& row : s.rows) row.drawn = 0;
  for (int16_t& v : s.values) v = -1;
  s.read_failed = 0;
  s.row = 0;
  s.dialog = title->custom_dialog;
  s.help_dialog = 0;
  s.help_tried = 0;
  s.state = kDosCustomIntro;
  // Comes after read_failed is cleared, so each run can count its own failure, and before the
  // intro, so box 0 already has an answer to highlight.
  dos_custom_read_params(e);
  custom_replicas(e, 1);
  dos_seq_start(&s.player, 3, time);
}

void dos_custom_frame(DosEngine* e, uint64_t time) {
  DosCustomState& s = e->custom;
  if (s.state != kDosCustomIntro) return;
  dos_seq_advance(&s.player, time);
  // The call that finishes the intro also draws box 0, so no frame passes between them.
  if (!dos_seq_running(&s.player)) custom_to_choosing(e, time);
}

void dos_custom_end(DosEngine* e, const DosTitleState* title, uint64_t time, int32_t reread) {
  DosCustomState& s = e->custom;
  if (s.state == kDosCustomClosed) return;
  // Leaving title state 4 closes the screen at once from any open state, with no end report and no
  // restoring of the page.
  if (title->state != 4) {
    custom_finish_player(e, time);
    custom_close(e);
    return;
  }
  // In the opened state s.dialog is still 0, so a handle in the title record would look like a
  // changed dialog and end the screen before dos_custom_start has run.
  if (s.state == kDosCustomEnded || s.state == kDosCustomOpened) return;
  // A different handle, 0 included, means the dialog this run belongs to is gone. A help page is
  // taken off first, so the questions are what remains on the page; s.row is kept for the report.
  if (title->custom_dialog != s.dialog) {
    custom_finish_player(e, time);
    if (s.state == kDosCustomHelp) {
      dos_custom_restore_page(e);
      dos_mark_screen_dirty(e);
    }
    s.state = kDosCustomEnded;
    s.help_dialog = 0;
    s.help_tried = 0;
    custom_report(e, "custom_end", "R:01A8:078E", time, s.row);
    return;
  }
  // Runs before the intro check, so answers stay current while the intro plays.
  if (reread) dos_custom_read_params(e);
  if (s.state == kDosCustomIntro) {
    if (s.help_dialog == 0) return;
    // A help note during the intro: the intro ends, box 0 and the help page come in this update.
    custom_finish_player(e, time);
    custom_to_choosing(e, time);
  }
  if (s.state == kDosCustomChoosing) {
    if (s.help_dialog == 0) {
      // Forgetting the handle once the note closes lets a later note with the same handle be tried
      // again.
      s.help_tried = 0;
    } else if (s.help_dialog != s.help_tried) {
      // Set before the attempt, so a topic that cannot be shown is tried and reported once per
      // note, not on every update.
      s.help_tried = s.help_dialog;
      if (dos_custom_help(e, time)) {
        s.state = kDosCustomHelp;
        return;
      }
    }
  } else if (s.state == kDosCustomHelp) {
    if (s.help_dialog != 0) return;
    s.help_tried = 0;
    // The saved page must be back before the box is redrawn, or the copy would wipe out the new
    // box.
    dos_custom_restore_page(e);
    dos_mark_screen_dirty(e);
    custom_report(e, "help_end", "O4:009B", time, s.row);
    s.state = kDosCustomChoosing;
    // Help on question 3 returns to question 2: box 2 is redrawn, and the next dos_custom_next
    // draws box 3 again. Row 4 is left alone and redraws nothing.
    if (s.row == 3) s.row = 2;
    if (s.row >= 0 && s.row <= 2) dos_custom_box(e, s.row, time);
  }
  // Also reached in the update that closes the help page or cuts the intro short without a page,
  // so answers changed meanwhile are caught up here.
  if (s.state == kDosCustomChoosing) custom_follow_answers(e, time);
}

void dos_custom_message(DosEngine* e, const WindowEvent* event) {
  DosCustomState& s = e->custom;
  // Handle 0 stands for "no help note" in help_dialog, so an event carrying it must not be
  // compared with that field.
  if (s.state == kDosCustomClosed || event->handle == 0) return;
  if (event->kind == kWinEvDialogCreated) {
    if (event->create.template_id == kCustomHelpTemplate && s.state != kDosCustomEnded &&
        s.state != kDosCustomOpened)
      s.help_dialog = event->handle;
  } else if (event->kind == kWinEvCreated || event->kind == kWinEvDestroyed) {
    // A plain creation under the noted handle clears it as well, since the number then belongs to
    // another window.
    if (event->handle == s.help_dialog) s.help_dialog = 0;
  }
}

int32_t dos_custom_next(DosEngine* e, uint64_t time) {
  DosCustomState& s = e->custom;
  if (s.state != kDosCustomChoosing || s.row < 0 || s.row > 3) return 0;
  // Reported before the step, so the number is the question being left.
  custom_report(e, "custom_next", "R:0238:0008", time, s.row);
  // After question 3 the row becomes 4: the call still returns 1 but draws no box, and further
  // calls return 0.
  s.row = static_cast<int8_t>(s.row + 1);
  if (s.row <= 3) dos_custom_box(e, s.row, time);
  return 1;
}

void dos_custom_abandon(DosEngine* e, uint64_t time) {
  DosCustomState& s = e->custom;
  if (s.state == kDosCustomClosed) return;
  // The intro is abandoned here, whereas dos_custom_end lets it finish.
  dos_seq_abandon(&s.player, time);
  custom_close(e);
}

// ---- questions

int32_t dos_custom_state(const DosEngine* e) { return e->custom.state; }
int32_t dos_custom_busy(const DosEngine* e) {
  return dos_seq_running(&e->custom.player) || e->custom.state == kDosCustomHelp ? 1 : 0;
}
int32_t dos_custom_row(const DosEngine* e) { return e->custom.state != kDosCustomClosed ? e->custom.row : -1; }

namespace {
// The drawn test matters because a question whose text could not be loaded has no usable menu.
// Under the help page or at row 4 there is no standing row either.
const DosCustomRow* custom_standing_row(const DosEngine* e) {
  const DosCustomState& s = e->custom;
  if (s.state != kDosCustomChoosing || s.row < 0 || s.row > 3 || !s.rows[s.row].drawn) return nullptr;
  return &s.rows[s.row];
}
}  // namespace

DosMenu* dos_custom_row_record(DosEngine* e) {
  return custom_standing_row(e) != nullptr ? &e->custom.rows[e->custom.row].box : nullptr;
}
const uint8_t* dos_custom_row_choices(const DosEngine* e, int32_t* count) {
  const DosCustomRow* row = custom_standing_row(e);
  if (count != nullptr) *count = row != nullptr ? row->choice_count : 0;
  return row != nullptr ? row->choices : nullptr;
}
// The input context's item map is the row's choice numbers.
const int8_t* dos_custom_row_text(const DosEngine* e, int32_t* length) {
  return reinterpret_cast<const int8_t*>(dos_custom_row_choices(e, length));
}
// The screen keeps no chosen value of its own: the game's answer comes back as the highlight.
int32_t dos_custom_value(const DosEngine*) { return 0; }
uint16_t dos_custom_help_window(const DosEngine* e) {
  const uint8_t state = e->custom.state;
  // A note that arrives during the intro is withheld until the questions stand.
  return state == kDosCustomChoosing || state == kDosCustomHelp ? e->custom.help_dialog : 0;
}
uint16_t dos_custom_control(const DosEngine* e, uint16_t id) {
  const DosCustomState& s = e->custom;
  if (s.state == kDosCustomClosed || s.dialog == 0) return 0;
  // Searches direct children only and passes over any whose information cannot be read.
  for (uint16_t child = core_first_child(s.dialog); child != 0; child = core_next_sibling(child)) {
    W16WindowInfo info;
    if (core_window_info(child, &info) && info.id == id) return child;
  }
  return 0;
}

// ---- the screen's routines

void dos_custom_read_params(DosEngine* e) {
  DosCustomState& s = e->custom;
  // Reads into a local array first, so a failure on a later word cannot leave a mix of old and new
  // answers.
  int16_t read[kDosCustomRows];
  for (int32_t i = 0; i < kDosCustomRows; ++i) {
    int32_t ok = 1;
    const uint16_t v = core_read16(gg::g_worldParams.base() + 2 * static_cast<uint32_t>(i), &ok);
    if (!ok) {
      // Counted once per run: a later successful read does not clear read_failed, so an
      // intermittent failure is not counted again.
      if (!s.read_failed) dos_data_count(kCustomSeqProblem);
      s.read_failed = 1;
      for (int16_t& x : s.values) x = -1;
      return;
    }
    // Words above 2 become -1: 3 and 0xFFFF both mean no highlight.
    read[i] = v <= 2 ? static_cast<int16_t>(v) : -1;
  }
  std::memcpy(s.values, read, sizeof read);
}

// Returns 1 to be called again after the fade and 0 once the picture is up. On a VGA screen there
// is no fade, so both steps run in one call.
int32_t dos_custom_intro_step(DosSequencePlayer* p, int32_t) {
  DosEngine* e = p->engine;
  DosScreen* screen = dos_front_screen(e);
  if (p->step_number == kCustomStepTitle) {
    dos_seq_report(p, "custom", "R:01A8:0591", 0);
    p->step_number = kCustomStepPicture;
    if (!screen->vga) {
      // Static, so the palette outlives this call while the fade works from its address.
      static const DosPalette kBlack{};
      dos_seq_fade(p, &kBlack, 5, "R:01A8:05B6");
      dos_seq_skippable(p);
      return 1;
    }
  }
  DosPort* port = screen->port;
  dos_fill_rect(e, port, 0, 0, 320, 200, 0);
  const DosPicture* picture = dos_data_picture(kCustomPicture);
  // A missing picture is counted but does not stop the sequence; the questions still follow over
  // whatever page 1 holds.
  if (picture == nullptr)
    dos_data_count(kDosCountFile);
  else
    dos_page_load_picture(e, screen, 1, picture, 1, 1);
  dos_blit(e, &screen->ports[1], 0, 0, 320, 200, port, 0, 0);
  dos_mark_screen_dirty(e);
  dos_seq_report(p, "custom_pic", "R:01A8:0611", 0);
  dos_seq_report(p, "pointer", "R:01A8:0619", 0);
  return 0;
}

// Question 1 with "Land\n_Small\n Large\n" gives three lines at text offsets 0, 5 and 12 and the
// choices 4 and 5. The line pointers aim into row->text, so copying a row by value would leave
// them pointing at the old one.
void dos_custom_split(DosCustomRow* row, int32_t question, const uint8_t* text, uint32_t length) {
  row->line_count = 0;
  row->choice_count = 0;
  uint32_t used = 0, start = 0;
  // Only a line feed completes a line, so text after the last one is dropped.
  for (uint32_t i = 0; i < length && text[i] != 0 && row->line_count < kDosCustomLines; ++i) {
    if (text[i] != '\n') continue;
    const uint32_t n = i - start;
    // The extra byte is the line's NUL. A line that does not fit ends the split, and the earlier
    // lines stay usable.
    if (used + n + 1 > static_cast<uint32_t>(kDosCustomTextBytes)) break;
    char* line = row->text + used;
    std::memcpy(line, text + start, n);
    line[n] = 0;
    row->lines[row->line_count++] = line;
    used += n + 1;
    start = i + 1;
  }
  for (int32_t k = 0; k < row->line_count; ++k) {
    const char c = row->lines[k][0];
    // A leading blank or underscore marks an answer line; other lines are the question's own text
    // and get no number.
    if ((c == ' ' || c == '_') && row->choice_count < kDosCustomChoices) {
      row->choices[row->choice_count] = static_cast<uint8_t>(4 * question + row->choice_count);
      ++row->choice_count;
    }
  }
}

// The row must be 0 to 3, since it indexes the records, the tables and the report marks.
void dos_custom_box(DosEngine* e, int32_t r, uint64_t time) {
  DosCustomState& s = e->custom;
  DosCustomRow& row = s.rows[r];
  DosScreen* screen = dos_front_screen(e);
  DosPort* port = screen->port;
  if (row.drawn) {
    // The box edges are inclusive, so they are clamped to 319 and 199: left 200 and right 330 copy
    // 120 columns.
    const int32_t right = std::min<int32_t>(row.box.right, 319), bottom = std::min<int32_t>(row.box.bottom, 199);
    if (right >= row.box.left && bottom >= row.box.top)
      dos_blit(e, &screen->ports[1], row.box.left, row.box.top, right - row.box.left + 1, bottom - row.box.top + 1,
               port, row.box.left, row.box.top);
  }
  row.line_count = 0;
  row.choice_count = 0;
  uint32_t length = 0;
  const uint8_t* text = dos_data_table_copy(kCustomQuestionTable + r, 0, &length);
  // The old box is already erased here, so the row is marked as not drawn and the input questions
  // stop offering it.
  if (text == nullptr) {
    dos_data_count(kDosCountFile);
    row.drawn = 0;
    return;
  }
  dos_custom_split(&row, r, text, length);
  row.box.fixed_rows = 0;
  row.box.disabled_mask = 0;
  // Boxes are placed 50 rows apart, at y 1, 51, 101 and 151. The layout needs the split lines, and
  // the highlight comes last, over the drawn box.
  dos_menu_layout(e, &row.box, screen, port, row.lines, row.line_count, 200, 50 * r + 1);
  dos_menu_draw(e, screen, port, &row.box, row.lines);
  dos_menu_select(e, port, &row.box, custom_target(row, s.values[r]));
  row.drawn = 1;
  dos_mark_screen_dirty(e);
  custom_report(e, "custom_box", kCustomBoxMarks[r], time, r);
}

int32_t dos_custom_help_key(const uint8_t* prefix, uint32_t prefix_length, const uint8_t* name, uint32_t name_length,
                            char out[kDosCustomKeyBytes]) {
  out[0] = 0;
  // The sum includes the NUL: a prefix of 5 fits a name of 18, since 5 + 18 + 1 = 24, but not one
  // of 19.
  if (prefix_length + name_length + 1 > static_cast<uint32_t>(kDosCustomKeyBytes)) return 0;
  uint32_t n = 0;
  for (uint32_t i = 0; i < prefix_length; ++i) out[n++] = static_cast<char>(prefix[i]);
  for (uint32_t i = 0; i < name_length; ++i) {
    const uint8_t c = name[i];
    // Only a to z change, so digits, signs and bytes above 127 pass through as they are.
    out[n++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  out[n] = 0;
  return 1;
}

int32_t dos_custom_help(DosEngine* e, uint64_t time) {
  DosCustomState& s = e->custom;
  // Past the last question, at row 4, the topic of question 3 is used.
  const int32_t t = s.row >= 0 && s.row <= 3 ? s.row : 3;
  s.help_text[0] = 0;
  uint32_t prefix_length = 0, name_length = 0;
  const uint8_t* prefix = dos_data_table_copy(kCustomPrefixTable, 0, &prefix_length);
  const uint8_t* name = prefix != nullptr ? dos_data_table_copy(kCustomTopicTable + t, 0, &name_length) : nullptr;
  const uint8_t* topic = nullptr;
  uint32_t size = 0;
  // Every failure leaves before the page is saved or filled, so the questions stay on screen and
  // the caller stays in the choosing state.
  if (name == nullptr || !dos_custom_help_key(prefix, prefix_length, name, name_length, s.help_key) ||
      dos_data_text_topic(kCustomHelpFile, s.help_key, &topic, &size) < 0 || topic == nullptr || size == 0) {
    custom_report(e, "help_none", "O4:0045", time, t);
    return 0;
  }
  // Longer topics are cut to 2047 bytes to leave room for the NUL.
  const uint32_t n = std::min<uint32_t>(size, kDosCustomHelpBytes - 1);
  std::memcpy(s.help_text, topic, n);
  s.help_text[n] = 0;
  dos_custom_save_page(e);
  DosPort* port = dos_front_screen(e)->port;
  dos_fill_rect(e, port, 0, 0, 320, 200, 2);
  dos_draw_text_centred(e, port, s.help_key, 160, 192, 0);
  dos_draw_wrapped_text(e, port, s.help_text, 32, 32, 32, 15);
  dos_mark_screen_dirty(e);
  custom_report(e, "help", "O4:0000", time, t);
  return 1;
}

void dos_custom_save_page(DosEngine* e) {
  DosCustomState& s = e->custom;
  const DosSurface& page = dos_front_screen(e)->pages[0];
  // Whole rows including any pitch padding are copied, limited by the buffer; restoring relies on
  // the page keeping the same pitch.
  const int32_t bytes = std::min(page.pitch * page.height, kDosCustomPageBytes);
  std::memcpy(s.saved_page, page.pixels, static_cast<size_t>(bytes));
  s.saved_bytes = bytes;
}

void dos_custom_restore_page(DosEngine* e) {
  DosCustomState& s = e->custom;
  DosSurface& page = dos_front_screen(e)->pages[0];
  // Takes the smaller of the two sizes, so a page that has shrunk since the save is not overrun;
  // with nothing saved the page is left alone.
  const int32_t bytes = std::min(s.saved_bytes, page.pitch * page.height);
  if (bytes <= 0) return;
  std::memcpy(page.pixels, s.saved_page, static_cast<size_t>(bytes));
  dos_surface_dirty(&page, 0, 0, page.width, page.height);
}
