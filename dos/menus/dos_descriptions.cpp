// The dialog descriptions' stacks, the call-site table and the text capture.
#include "dos/menus/dos_descriptions.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/leader/dos_leader.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/play/dos_title.h"
#include "dos/core/dos_instance.h"
#include "present/diag/core_tick_stats.h"
#include "present/core_read.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "game/game_globals.h"

namespace {

// Follows the game's dialogs through probe call events and keeps a stack of menu dialog
// descriptions. Entering a text dialog pushes a frame with its call site and arguments; the next
// menu dialog consumes that frame and takes the captured message when its own text starts with it.
// Once the game polls for keys, dos_descriptions_bind ties the newest description to the menu's
// window, and dos_descriptions_pass builds or redraws the boxes. Both run after every event,
// whichever hook it came from.
constexpr uint32_t kShowTextDialog = 0x122000D2;
constexpr uint32_t kFarCallBytes = 5;
constexpr uint32_t kCityReturn = 0x10306291;
constexpr uint8_t kTagCity = 18;
constexpr uint8_t kTagPlaced = 1;
constexpr uint8_t kTagAdvisor = 17;
constexpr uint8_t kProbeEntry = 1, kProbeExit = 2;
constexpr uint32_t kCaptureTag = 8, kCaptureKeyRead = 25;
constexpr int16_t kPlacedX = 100, kPlacedY = 80;
constexpr int32_t kMaxPicture = 6;

struct CallPlace {
  uint32_t call;  // the call instruction
  uint8_t answer_kind;
  uint8_t tag;
};
constexpr CallPlace kCallPlaces[kDosCallSiteRows] = {
    {0x11F03CFC, 1, 3}, {0x11F03E4A, 1, 4}, {0x11F03B85, 2, 2}, {0x11F0401A, 2, 1},
    {0x10480278, 2, 1}, {0x117029EC, 3, 16}, {0x1170286F, 0, 17},
};

template <class T>
void push_dropping_oldest(T* stack, int32_t* count, const T& item) {
  // A full stack loses its outermost entry so that the innermost dialog is always on top. The
  // leaves of dropped entries then find the stack empty, which is why the leave functions test the
  // count. T must be trivially copyable, and item must not lie in the stack.
  if (*count >= kDosDescriptions) {
    std::memmove(stack, stack + 1, sizeof(T) * (kDosDescriptions - 1));
    *count = kDosDescriptions - 1;
  }
  stack[(*count)++] = item;
}

}  // namespace

void dos_descriptions_reset(DosEngine* engine) {
  DosDescriptionState* s = &engine->descriptions;
  std::memset(s, 0, sizeof *s);
  // A zero would pass the file >= 0 test in dos_menu_dialog_enter.
  s->capture.file = -1;
  // Sites are looked up by return address, the call plus its 5 bytes: 0x11F03CFC gives 0x11F03D01.
  // A row with a negative site matches no frame.
  for (int32_t i = 0; i < kDosCallSiteRows; ++i)
    s->call_sites[i] = DosCallSiteRow{probe_find_callsite(kShowTextDialog, kCallPlaces[i].call + kFarCallBytes),
                                      kCallPlaces[i].answer_kind, kCallPlaces[i].tag};
}

void dos_text_dialog_enter(DosEngine* engine, int16_t site, uint16_t arg2, uint16_t arg3, uint32_t return_address) {
  DosDescriptionState* s = &engine->descriptions;
  push_dropping_oldest(s->frames, &s->frame_count, DosTextDialogFrame{site, 0, arg2, arg3, return_address});
}

void dos_text_dialog_leave(DosEngine* engine) {
  DosDescriptionState* s = &engine->descriptions;
  if (s->frame_count > 0) --s->frame_count;
  DosAdvisorHold& a = s->advisor;
  if (a.state != 3) return;
  // In state 3 the hold outlasts one text dialog: the first leave only sets exit_seen, the second
  // ends the hold and closes its box.
  if (!a.exit_seen) {
    a.exit_seen = 1;
    return;
  }
  ++a.ended;
  a.state = 0;
  dos_preskin_box_close(engine, kDosAdvisorBoxKey);
}

void dos_menu_dialog_enter(DosEngine* engine, uint16_t arg4, uint16_t arg5, const char* text, size_t len,
                           int32_t picture) {
  DosDescriptionState* s = &engine->descriptions;
  DosDialogDescription d;
  std::memset(&d, 0, sizeof d);
  d.arg4 = arg4;
  d.arg5 = arg5;
  d.template_id = -1;
  d.answer_row = 255;
  if (s->frame_count > 0 && !s->frames[s->frame_count - 1].consumed) {
    DosTextDialogFrame& f = s->frames[s->frame_count - 1];
    // A frame serves one menu dialog. A second one inside the same text dialog must not inherit
    // its position, tag or answer kind.
    f.consumed = 1;
    for (const DosCallSiteRow& row : s->call_sites)
      if (row.site >= 0 && row.site == f.site) d.answer_kind = row.answer_kind, d.tag = row.tag;
    if (f.return_address == kCityReturn) d.tag = kTagCity;
    d.x = static_cast<int16_t>(f.arg2);
    d.y = static_cast<int16_t>(f.arg3);
    // One argument other than 0 is enough: (0, 40) is a given position, while (0, 0) is not and
    // becomes (100, 80) for kTagPlaced.
    d.position_given = f.arg2 != 0 || f.arg3 != 0 ? 1 : 0;
    if (!d.position_given && d.tag == kTagPlaced) {
      d.x = kPlacedX;
      d.y = kPlacedY;
      d.position_given = 1;
    }
  }
  const size_t n = std::min(len, static_cast<size_t>(kDosDescriptionText - 1));
  std::memcpy(d.text, text, n);
  const size_t text_len = std::strlen(d.text);
  // The captured message has to match only the start of the dialog's text, so text that goes on
  // after it still matches. An empty capture never does.
  if (s->capture.state == 2 && s->capture.file >= 0 && s->captured_length >= 1 &&
      s->captured_length <= kDosDescriptionText - 1 && text_len >= static_cast<size_t>(s->captured_length) &&
      std::memcmp(d.text, s->captured, static_cast<size_t>(s->captured_length)) == 0) {
    d.capture = s->capture;
    d.captured_length = static_cast<uint16_t>(s->captured_length);
  }
  // Stored one higher so that 0 means no picture: 0 to 6 become 1 to 7, and anything else, such as
  // the -1 of a failed read, leaves 0.
  if (picture >= 0 && picture <= kMaxPicture) d.picture = static_cast<uint8_t>(picture + 1);
  push_dropping_oldest(s->descriptions, &s->count, d);
}

void dos_menu_dialog_leave(DosEngine* engine) {
  constexpr int16_t kLeaderTemplate = 142;
  DosDescriptionState* s = &engine->descriptions;
  if (s->count == 0) return;
  // The popped entry stays readable through d until the next push. Of the boxes, only one with
  // kLeaderTemplate is closed here.
  const DosDialogDescription& d = s->descriptions[--s->count];
  dos_stats_note_exit(engine, d.match_kind, d.key_hash, d.blank_count);
  if (d.window != 0 && d.template_id == kLeaderTemplate) dos_preskin_box_close(engine, d.window);
}

void dos_capture_load(DosEngine* engine, const char* tag, const char* key) {
  DosDescriptionState* s = &engine->descriptions;
  dos_text_capture_begin(&s->capture, tag, key);
  // Length 0 keeps the previous load's message from matching a dialog opened before the next
  // substitution.
  s->captured_length = 0;
}

void dos_capture_substituted(DosEngine* engine, const char params[kDosCaptureParams][kDosCaptureParam],
                             const char* message, size_t len) {
  DosDescriptionState* s = &engine->descriptions;
  const size_t n = std::min(len, static_cast<size_t>(kDosCapturedText));
  // The state is tested before dos_text_capture_substitute gets the capture to work on. State 1
  // stores text and length, state 0 the length alone; any other state leaves both, so a message
  // already held is not replaced.
  if (s->capture.state == 1) {
    std::memcpy(s->captured, message, n);
    s->captured_length = static_cast<int32_t>(n);
  } else if (s->capture.state == 0) {
    s->captured_length = static_cast<int32_t>(n);
  }
  dos_text_capture_substitute(&s->capture, params);
}

void dos_descriptions_call(DosEngine* engine, const CallEvent* ev) {
  const bool entry = ev->phase == kProbeEntry, exit = ev->phase == kProbeExit;
  if (ev->hook == kHookMenuZ && entry) {
    char text[kDosDescriptionText];
    const uint32_t n = core_read_string(core_call_farptr(*ev, 2), text, sizeof text);
    int32_t ok = 0;
    const uint16_t picture = core_read16(gg::g_messagePicture.base(), &ok);
    dos_menu_dialog_enter(engine, core_call_arg16(*ev, 4), core_call_arg16(*ev, 5), text, n,
                          ok ? static_cast<int32_t>(picture) : -1);
  } else if (ev->hook == kHookMenuZ && exit) {
    dos_menu_dialog_leave(engine);
  } else if (ev->hook == kHookShowTextDialog && entry) {
    dos_text_dialog_enter(engine, ev->site, core_call_arg16(*ev, 2), core_call_arg16(*ev, 3), ev->return_address);
  } else if (ev->hook == kHookShowTextDialog && exit) {
    dos_text_dialog_leave(engine);
  } else if (ev->hook == kHookLoadTextResource && entry) {
    char tag[kCaptureTag + 1] = {}, key[kCaptureKeyRead + 1] = {};
    core_read_string(core_call_farptr(*ev, 0), tag, sizeof tag);
    core_read_string(core_call_farptr(*ev, 2), key, sizeof key);
    dos_capture_load(engine, tag, key);
  } else if (ev->hook == kHookSubstituteTextTokens && exit) {
    char params[kDosCaptureParams][kDosCaptureParam] = {};
    core_read_block(gg::g_textSubstParams.base(), params, sizeof params);
    char message[kDosCapturedText + 1];
    const uint32_t n = core_read_string(gg::g_messageText.base(), message, sizeof message);
    dos_capture_substituted(engine, params, message, n);
  }
  dos_descriptions_bind(engine);
  dos_descriptions_pass(engine);
}

void dos_descriptions_bind(DosEngine* engine) {
  constexpr uint8_t kDialogKind = 2, kBoxClass = 3;
  constexpr int16_t kLeaderTemplate = 142;
  DosDescriptionState* s = &engine->descriptions;
  const DosTitleState* t = dos_title_state(engine);
  if (t->key_polls == s->key_polls_seen) return;
  // Noted before the other tests, so a poll without a menu owner is used up and binding waits for
  // the next one.
  s->key_polls_seen = t->key_polls;
  const uint16_t owner = t->menu_owner;
  if (s->count == 0 || !t->in_menu || owner == 0) return;
  DosDialogDescription& d = s->descriptions[s->count - 1];
  // Rows 0 to 126 are kept; negative ones and 127 upwards become 255, which stands for no row.
  const uint8_t row = t->menu_row >= 0 && t->menu_row < 127 ? static_cast<uint8_t>(t->menu_row) : 255;
  if (!d.bound) {
    d.bound = 1;
    const DosScreenStack& stack = engine->screens;
    for (int32_t i = stack.count - 1; i >= 0 && d.template_id < 0; --i) {
      const DosScreenEntry& entry = stack.entries[i];
      if (entry.window == owner && entry.definition && entry.definition->kind == kDialogKind &&
          entry.definition->screen_class == kBoxClass)
        d.template_id = static_cast<int16_t>(entry.definition->template_id);
    }
    if (d.template_id < 0 && dos_leader_replica_window(engine) == owner) d.template_id = kLeaderTemplate;
    // Window 0 marks a description without a box: dos_descriptions_pass skips it, and the owner
    // test further down never matches it. The loop below also sets it when a dos_rdlg_layer_info
    // layer has the window.
    d.window = d.template_id >= 0 ? owner : 0;
    for (int32_t layer = 1; layer <= 2; ++layer) {
      uint16_t window = 0;
      int32_t ready = 0;
      if (dos_rdlg_layer_info(engine, layer, &window, &ready) != 0 && window == owner) d.window = 0;
    }
    // row_seen stays 255 although the row is known, so the next poll with a real row passes the
    // test below and selects it in the box. answer_row keeps this first row; later polls change
    // only row.
    d.row_seen = 255;
    d.row = row;
    d.answer_row = row;
    d.rebuild = 1;
    if (d.tag == kTagAdvisor && d.window != 0) {
      DosAdvisorHold& a = s->advisor;
      a.state = 1;
      a.exit_seen = 0;
      a.window = d.window;
      ++a.shown;
    }
    return;
  }
  if (d.window != owner || row == d.row_seen) return;
  d.row_seen = row;
  d.row = row;
  if (d.rebuild) return;
  // Without a pending rebuild the row is changed in the existing box; if the window has no box, a
  // build is requested instead.
  if (!dos_preskin_select_row(engine, owner, row == 255 ? -1 : row)) d.rebuild = 1;
}

void dos_descriptions_pass(DosEngine* engine) {
  constexpr int32_t kBoxFrames = 2;
  DosDescriptionState* s = &engine->descriptions;
  bool any_box = false;
  for (const DosBoxRecord& b : engine->boxes.records) any_box = any_box || b.in_use;
  if (s->count == 0 && !any_box) {
    if (dos_host_flag() == 0) return;
    for (const DosBoxRecord& b : engine->boxes.records) pres_dos_frame_count(kBoxFrames, b.in_use && b.see_through);
  }
  // The whole stack is checked, since dos_descriptions_mark can flag a dialog lying under another.
  for (int32_t i = 0; i < s->count; ++i)
    if (s->descriptions[i].window != 0 && s->descriptions[i].rebuild) dos_description_build_box(engine, &s->descriptions[i]);
  const int32_t generation = dos_front_screen(engine)->pages[0].generation;
  // See-through boxes are drawn over the DOS screen, so they are rendered again when its page
  // generation differs from the one they hold.
  for (DosBoxRecord& b : engine->boxes.records)
    if (b.in_use && b.see_through && b.front_generation != generation) dos_preskin_box_render(engine, &b, 0);
}

void dos_descriptions_mark(DosEngine* engine, uint16_t window, uint16_t parent) {
  DosDescriptionState* s = &engine->descriptions;
  // The window is looked for in the whole stack before the parent is tried. At most one entry is
  // flagged, and its box is built by the next dos_descriptions_pass.
  for (int32_t i = s->count - 1; i >= 0; --i)
    if (s->descriptions[i].window == window) {
      s->descriptions[i].rebuild = 1;
      return;
    }
  for (int32_t i = s->count - 1; i >= 0; --i)
    if (s->descriptions[i].window == parent) {
      s->descriptions[i].rebuild = 1;
      return;
    }
}

int32_t dos_preskin_answer_row(const DosEngine* engine, uint16_t window) {
  const DosDescriptionState& s = engine->descriptions;
  const DosDialogDescription* d = nullptr;
  for (int32_t i = s.count - 1; i >= 0 && d == nullptr; --i)
    if (s.descriptions[i].window == window) d = &s.descriptions[i];
  // Window 0 is refused because descriptions without a box carry it and the loop would find them.
  if (window == 0 || d == nullptr || !d->bound) return -1;
  const int32_t row = d->answer_row;
  switch (d->answer_kind) {
    // With no row (255), kind 1 gives -1 and kind 2 gives 0. Kind 2 also turns row 1 into 0, while
    // row 5 stays 5.
    case 1: return row <= 127 ? row : -1;
    case 2: return row == 0 || (row >= 2 && row <= 127) ? row : 0;
    case 3: return 0;
    default: return -1;
  }
}
