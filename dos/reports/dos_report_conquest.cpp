// The conqueror ending: each conquered leader in turn, the trophies, the two lines, the dissolve
// and the closing texts, played as steps on the module's own sequence player over the front
// screen while the game runs its ending.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/reports/dos_graph.h"
#include "dos/reports/dos_report.h"
#include "formats/dos/dosfmt_picture.h"
#include "game/game_globals.h"
#include "present/probe_tables.h"

namespace {

constexpr uint32_t kConqStart = 0x1180154B;
// The game draws all four lines through one hooked routine, so only the return address tells which
// buffer a line belongs to.
constexpr uint32_t kConqLeaderText1 = 0x11801E31, kConqLeaderText2 = 0x11801E86, kConqFinalText1 = 0x118016D9,
                   kConqFinalText2 = 0x11801722;
constexpr uint32_t kConqTextReady = 0x11801EBB, kConqDissolveReady = 0x11801FA5, kConqFinal = 0x11801764;
// These are table numbers for the module's table readers. The two face tables hold two words per
// leader, so leader 3 uses rows 6 and 7.
constexpr int32_t kConqTableFaceX = 79, kConqTableFaceY = 80, kConqTableLeader = 83;
// The numbers are not the running order. A doubled screen runs 0, 6, 1, 7, 2, 3, 4, 5; the others
// run 0 to 5 and never enter the two fade steps.
enum : uint16_t {
  kConqStepLeader = 0,
  kConqStepHead = 1,
  kConqStepTrophy = 2,
  kConqStepText = 3,
  kConqStepDissolve = 4,
  kConqStepShown = 5,
  kConqStepFadeOut = 6,
  kConqStepFadeIn = 7,
};

// The face tables hold signed words.
int32_t conq_word(DosEngine* e, int32_t table, uint32_t row) {
  return static_cast<int16_t>(e->report.readers.table_word(table, row));
}

// Takes the text from the call's first far argument. The string reader fills up to 160 bytes but
// the state keeps 96, so a longer line is cut at 95 characters and closed with a zero.
void conq_text(DosEngine* e, const CallEvent* ev, char out[kDosConquestText]) {
  char text[160];
  dos_report_string(e, dos_report_arg_far(e, ev, 0), text);
  std::memcpy(out, text, kDosConquestText - 1);
  out[kDosConquestText - 1] = 0;
}

// Stops the player before the state its steps read is zeroed. If the report did not open, active
// stays 0 and every later probe of the ending is ignored.
void conq_start(DosEngine* e, const CallEvent* ev) {
  DosReportModule& m = e->report;
  dos_seq_abandon(&m.player, ev->virtual_us);
  dos_report_open_plain(e);
  dos_report_conquest_clear(e);
  if (!m.state.shown) return;
  DosConquestState& c = m.conquest;
  c.active = 1;
  c.leader = -1;
  if (dos_double_front(e)) m.state.fade = 0;
  dos_conquest_trophies_clear(&c.trophies);
}

// Ends the previous leader's steps before changing the fields they read, and drops the old lines
// and ready flags. The trophies are left alone because they add up over the whole ending. Every
// early return leaves leader at -1 and starts no new sequence.
void conq_leader(DosEngine* e, const CallEvent* ev) {
  DosReportModule& m = e->report;
  DosConquestState& c = m.conquest;
  dos_seq_finish(&m.player, ev->virtual_us);
  c.text_ready = c.dissolve_ready = 0;
  std::memset(c.leader_text, 0, sizeof c.leader_text);
  c.leader = -1;
  const uint16_t n = dos_report_arg(e, ev, 0);
  if (n > 7) return;
  int16_t id = 0;
  // The leader ids are words, so nation 3 is read at the base plus 6. An id outside 0-15 is
  // rejected before it can index the leader table.
  if (!dos_core_read_word(m.readers.read, gg::g_playerQorId.base() + 2u * n, &id) || id < 0 || id > 15) return;
  const int32_t leader = m.readers.table_byte(kConqTableLeader, static_cast<uint32_t>(id));
  c.leader = static_cast<int16_t>(leader);
  const DosScreen* front = dos_front_screen(e);
  if (dos_double_front(e)) {
    c.nation = static_cast<int16_t>(n);
    uint32_t size = 0;
    const uint8_t* data = dos_pc98_file("SLAM2.SPC", &size);
    // A missing or unsound sheet does not stop the sequence: the text step then passes a null
    // sheet instead.
    c.sheet_parsed = data != nullptr && dos_pc98_sheet_parse(data, size, &c.sheet) == kDosSheetSound ? 1 : 0;
  } else {
    int32_t portrait = 0, palette = 0;
    if (!dos_leader_picture_ids(static_cast<uint32_t>(leader), &portrait, &palette)) {
      c.leader = -1;
      return;
    }
    // The sixteen-colour edition has portraits of its own for leaders 0 and 3, and its own trophy
    // sheet; the 256-colour screen keeps the series' portraits.
    const DosColourForm* colours = dos_screen_colours(front);
    if (leader == 0 || leader == 3) {
      // A zero entry means that the colour form has no portrait of its own, and the one found
      // above stays.
      const int32_t own = colours->own_portraits[leader == 0 ? 0 : 1];
      if (own != 0) portrait = own;
    }
    // The places in this array are fixed: portrait, palette, 99, trophy sheet, 144. A set that
    // fails the check below skips this leader's sequence.
    const int32_t numbers[5] = {portrait, palette, 99, colours->trophy_sheet, 144};
    for (int32_t i = 0; i < 5; ++i) c.pictures.pictures[i] = m.readers.picture(numbers[i]);
    if (!dos_conquest_pictures_ok(&c.pictures)) {
      c.leader = -1;
      return;
    }
    const uint32_t row = 2u * static_cast<uint32_t>(leader);
    dos_leader_face_offset(conq_word(e, kConqTableFaceX, row), conq_word(e, kConqTableFaceX, row + 1),
                           conq_word(e, kConqTableFaceY, row), conq_word(e, kConqTableFaceY, row + 1),
                           &c.face_x, &c.face_y);
  }
  dos_seq_start(&m.player, 3, ev->virtual_us);
}

void conq_final(DosEngine* e, const CallEvent* ev) {
  DosReportModule& m = e->report;
  DosConquestState& c = m.conquest;
  // The last leader's steps are ended first, so they cannot draw over the closing texts. Both
  // texts were captured by earlier calls.
  dos_seq_finish(&m.player, ev->virtual_us);
  DosScreen* front = dos_front_screen(e);
  if (dos_double_front(e))
    dos_conquest_text_pc98(e, front, c.final_text[0], c.final_text[1], 1);
  else
    dos_conquest_final_text(e, front, c.final_text[0], c.final_text[1]);
  dos_mark_screen_dirty(e);
  dos_report_step(e, "conq_final", "O9:0E5B", c.trophies.count);
}

// A wait the player may cut short with a key.
void conq_wait(DosSequencePlayer* p, int32_t frames, DosPlaceMark mark) {
  dos_seq_wait(p, frames, mark);
  dos_seq_skippable(p);
}
void conq_fade(DosSequencePlayer* p, const DosPalette* target, uint32_t steps, DosPlaceMark mark) {
  dos_seq_fade(p, target, steps, mark);
  dos_seq_skippable(p);
}

// The 16-colour fade of the PC-98 screen, from the work palette (down: toward black) or from black.
void conq_pc98_fade(DosConquestState& c, const uint8_t target[48], int32_t down) {
  // The target stays in the state after the fade is set up, because the head step falls back on it
  // when its picture does not load.
  std::memcpy(c.target, target, sizeof c.target);
  dos_copy_palette16(c.work, c.accumulators, c.target, down);
  c.fade_down = static_cast<uint8_t>(down);
  c.fade_count = 0;
}

// One step of the 16-colour fade; false after the sixteenth.
bool conq_pc98_fade_step(DosSequencePlayer* p, DosConquestState& c) {
  // Calls with a count of 0 to 15 each change the palette and wait one frame. The next call
  // returns false without a wait, so the step routine goes straight on.
  if (c.fade_count >= 16) return false;
  dos_pc98_palette_step(c.work, c.accumulators, c.target, c.fade_down);
  dos_pc98_palette_from16b(p->engine, &p->screen->palette, c.work);
  c.fade_count = static_cast<uint8_t>(c.fade_count + 1);
  conq_wait(p, 1, c.fade_down ? "OVL11 1198" : "OVL11 11FF");
  return true;
}

}  // namespace

// Returns 1 while the player has something to wait for and 0 when the sequence is over; a continue
// runs the next step within the same call. The step number is set before a wait is returned, so
// the following call resumes at the step after it.
int32_t dos_report_conquest_step(DosSequencePlayer* p, int32_t) {
  DosEngine* e = p->engine;
  DosConquestState& c = e->report.conquest;
  DosScreen* front = p->screen;
  const bool doubled = dos_screen_form(front)->doubled != 0;
  const bool sixteen = dos_screen_colours(front)->sixteen != 0;
  for (;;) {
    switch (p->step_number) {
      case kConqStepLeader:
        if (doubled) {
          dos_seq_report(p, "conq_leader", "OVL11 1160", c.leader);
          // The fade starts from the colours on the screen at this moment, converted to sixteen
          // PC-98 levels.
          uint8_t levels[48];
          dos_palette_to_pc98(&front->palette, levels);
          conq_pc98_fade(c, levels, 1);
          p->step_number = kConqStepFadeOut;
          continue;
        }
        dos_conquest_background(e, front, &c.pictures);
        dos_seq_report(p, "conq_leader", "O9:0F79", c.leader);
        p->step_number = kConqStepHead;
        // The fades act on the 256-colour palette only; the sixteen colours just wait.
        if (sixteen)
          conq_wait(p, 0, "O9:1069");
        else
          conq_fade(p, &e->report.black, 5, "O9:1079");
        return 1;
      case kConqStepFadeOut:
      case kConqStepFadeIn:
        if (conq_pc98_fade_step(p, c)) return 1;
        // Both fades share this case, and only the step number tells them apart: after the fade
        // out comes the head, after the fade in the trophy.
        p->step_number = p->step_number == kConqStepFadeOut ? kConqStepHead : kConqStepTrophy;
        continue;
      case kConqStepHead:
        if (doubled) {
          // The picture is loaded once for the whole ending and its palette is kept for the later
          // leaders. After a failure the flag stays 0, so the next leader tries again.
          if (!c.slam_loaded) {
            if (dos_conquest_load_slam_pc98(e, front, dos_pc98_picture("SLAM1.PIC"), c.slam_palette))
              c.slam_loaded = 1;
            else
              // Without the picture the leader fades back in to the palette it faded out from.
              std::memcpy(c.slam_palette, c.target, sizeof c.slam_palette);
          }
          // The page is changed between the two fades, after the palette has gone down and before
          // it comes up again.
          dos_conquest_show_page2(e, front);
          dos_mark_screen_dirty(e);
          dos_seq_report(p, "conq_head", "OVL11 11F0", 0);
          conq_pc98_fade(c, c.slam_palette, 0);
          p->step_number = kConqStepFadeIn;
          continue;
        }
        {
          // The head is drawn with the trophies of the earlier leaders; this leader's own is added
          // in the next step.
          const int32_t drawn = dos_conquest_head(e, front, &c.pictures, &c.trophies, c.face_x, c.face_y);
          dos_mark_screen_dirty(e);
          dos_seq_report(p, "conq_head", "O9:11B3", drawn);
        }
        p->step_number = kConqStepTrophy;
        if (sixteen) {
          conq_wait(p, 0, "O9:11F1");
        } else {
          DosPalette palette{};
          dos_conquest_palette(e, &palette, &c.pictures);
          conq_fade(p, &palette, 8, "O9:124C");
        }
        return 1;
      case kConqStepTrophy: {
        // The trophy is added on both kinds of screen, since the final report gives the count, but
        // only the undoubled screen draws the trophy page.
        const int32_t slot = dos_conquest_add_trophy(&c.trophies, static_cast<uint8_t>(c.leader));
        if (!doubled) dos_conquest_trophy_page(e, front, &c.pictures, &c.trophies);
        dos_seq_report(p, "conq_trophy", "O9:1299", slot);
        p->step_number = kConqStepText;
        continue;
      }
      case kConqStepText:
        // The game may still be busy with its own text. The hold leaves the step number as it is,
        // so this test runs again when the probe has set the flag and sent a key. If the flag is
        // already set, there is no hold.
        if (!c.text_ready) {
          dos_seq_hold(p, "O9:1367");
          return 1;
        }
        if (doubled) {
          dos_conquest_text_pc98(e, front, c.leader_text[0], c.leader_text[1], 0);
          dos_conquest_head_pc98(e, front, c.sheet_parsed ? &c.sheet : nullptr, c.leader, c.nation);
        } else {
          dos_conquest_text(e, front, c.leader_text[0], c.leader_text[1]);
          // The face goes two units above the head step's position: a face_y of 40 draws it at 38.
          dos_conquest_face(e, front, &c.pictures, c.face_x, c.face_y - 2);
        }
        dos_mark_screen_dirty(e);
        dos_seq_report(p, "conq_text", "O9:13F3", 0);
        p->step_number = kConqStepDissolve;
        continue;
      case kConqStepDissolve:
        if (!c.dissolve_ready) {
          dos_seq_hold(p, "O9:14E9");
          return 1;
        }
        // The next step is set before the branch, so a doubled screen goes on at once without a
        // dissolve and the others reach the same step after it.
        p->step_number = kConqStepShown;
        if (doubled) continue;
        dos_seq_report(p, "conq_dissolve", "O9:1518", 30);
        dos_seq_dissolve(p, 1, 30, "O9:1518");
        dos_seq_skippable(p);
        return 1;
      // Puts the complete page in place, also when a key has cut the dissolve short, and ends the
      // sequence.
      case kConqStepShown:
        if (doubled)
          dos_conquest_show_page2(e, front);
        else
          dos_conquest_show_back(e, front);
        dos_mark_screen_dirty(e);
        dos_seq_report(p, "conq_shown", "O9:1538", 0);
        return 0;
      default: return 0;
    }
  }
}

void dos_report_conquest_call(DosEngine* e, const CallEvent* ev) {
  DosReportModule& m = e->report;
  if (m.state.kind == nullptr || m.state.kind->screen != 114 || ev->phase != 1) return;
  // The start is tested before the active flag because it is the call that sets the flag.
  if (ev->hook == kHookGR_DialogOpen && ev->return_address == kConqStart) {
    conq_start(e, ev);
    return;
  }
  DosConquestState& c = m.conquest;
  if (!c.active) return;
  switch (ev->hook) {
    case kHookDrawCenteredShadowedScreenText:
      if (ev->return_address == kConqLeaderText1) conq_text(e, ev, c.leader_text[0]);
      if (ev->return_address == kConqLeaderText2) conq_text(e, ev, c.leader_text[1]);
      if (ev->return_address == kConqFinalText1) conq_text(e, ev, c.final_text[0]);
      if (ev->return_address == kConqFinalText2) conq_text(e, ev, c.final_text[1]);
      return;
    case kHookShowConqueredQorLeader: conq_leader(e, ev); return;
    case kHookCopyPortToWindow:
      // The flag must be set before the key is sent. The key may run the waiting step, which would
      // hold again if it still read 0.
      if (ev->return_address == kConqTextReady || ev->return_address == kConqDissolveReady) {
        (ev->return_address == kConqTextReady ? c.text_ready : c.dissolve_ready) = 1;
        dos_seq_key(&m.player, ev->virtual_us);
      } else if (ev->return_address == kConqFinal) {
        conq_final(e, ev);
      }
      return;
    default: return;
  }
}

// This also forgets the trophies, the loaded picture and the bitmap bits. The player is a separate
// member and is not reset here, so running steps must be stopped first.
void dos_report_conquest_clear(DosEngine* e) { std::memset(&e->report.conquest, 0, sizeof e->report.conquest); }

// Fills the black palette that the leader step fades to, and hands the player its front screen;
// the step routine draws on that screen.
void dos_report_conquest_init(DosEngine* e) {
  DosReportModule& m = e->report;
  dos_report_conquest_clear(e);
  dos_palette_fill(e, &m.black, 0, 0, 0);
  dos_seq_init(e, &m.player, dos_report_conquest_step, dos_front_screen(e), nullptr, e);
  dos_seq_set_observer(&m.player, m.observer, m.observer_data);
}

// The 8192 bytes hold 65536 bits, one for every 16-bit handle, so no range check is needed. Handle
// 291 is bit 3 of byte 36. Clearing the bit on deletion keeps a reused handle from being refused
// by mistake.
void dos_report_conquest_bitmap(DosEngine* e, uint16_t handle, int32_t action) {
  DosConquestState& c = e->report.conquest;
  if (!c.active) return;
  const uint8_t bit = static_cast<uint8_t>(1u << (handle & 7));
  if (action == 1) c.bitmaps[handle >> 3] |= bit;
  if (action == 3) c.bitmaps[handle >> 3] &= static_cast<uint8_t>(~bit);
}

// Only handles marked while the ending is active are refused; once the state is cleared the answer
// is 0 for every handle.
int32_t dos_report_conquest_refuses(const DosEngine* e, uint16_t handle) {
  const DosConquestState& c = e->report.conquest;
  return c.active && (c.bitmaps[handle >> 3] >> (handle & 7) & 1) ? 1 : 0;
}
