// The Birth story's DOS variant: the story lines dim and give way in the strip at y 160, the
// pictures come in through page 2 (on 256 colours with 8-step fades and their BIRTH_CYCLE cycles),
// and once the world is ready the closing part prepares the play screen. On 16 colours nothing
// fades or cycles: each picture stands at once.
#include "dos/play/dos_birth.h"
#include "dos/play/dos_birth_parts.h"

#include <algorithm>
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_descriptor.h"

const DosTableDescriptor kDosBirthStateTable = {
    1, 0, 2, 0, 0x2B01, 0x3B62, 4, 2, 0, 0, 0, 0, "BIRTH_STATE", "O7:17DD, O7:1925, O7:1AA3, O7:1A11"};
const DosTableDescriptor kDosBirthBuildingText = {
    1, 0, 3, 0, 0x2B01, 0x3B28, 1, 1, 64, 0, 0, 0, "BIRTH_BUILDING", "O7:1843"};

namespace {

constexpr int32_t kBirthProblem = 22;
constexpr int32_t kBirthFirstPicture = 12;
constexpr int32_t kBirthFirstPalette = 116;
constexpr int32_t kBirthMapPicture = 89;
constexpr int32_t kBirthTexturePicture = 102;
constexpr int32_t kBirthPlayPalettePicture = 101;
constexpr int32_t kBirthCycleTable = 2;
constexpr int32_t kBirthScheduleTable = 3;
constexpr int32_t kBirthSchedulerTicks = 8;

// Steps of the DOS variant.
enum : uint16_t {
  kBirthStart = 0,
  kBirthWaitDue = 1,
  kBirthBlink = 2,
  kBirthNextLine = 3,
  kBirthDim = 4,
  kBirthTextOrPicture = 5,
  kBirthShowPicture = 6,
  kBirthCycles = 7,
  kBirthStoryEnd = 8,
  kBirthSetup = 9,
  kBirthOver = 10,
};

DosBirthData g_birth_builtin{};

struct BirthRun {
  DosSequencePlayer* p;
  DosEngine* e;
  DosScreen* s;
  DosBirthData* d;
  DosBirthArea a;
};

int32_t birth_frame(const BirthRun& r) { return static_cast<int32_t>(r.p->frame); }

void birth_aim(DosScreen* s, int32_t page) { s->port->surface = &s->pages[page]; }

void birth_set_kind(BirthRun& r, int32_t kind, int32_t value, int32_t length) {
  dos_birth_set_kind(r.p, &r.a, kind, value, length);
}

// The frames left of the fade just started.
int32_t birth_fade_length(const BirthRun& r) {
  return r.p->due_frame >= 0 ? r.p->due_frame - static_cast<int32_t>(r.p->frame) : 0;
}

uint32_t birth_text(const BirthRun& r, char out[256]) { return dos_birth_current_text(r.p, r.a, out); }

void birth_draw_text(BirthRun& r, uint16_t colour) {
  char text[256];
  birth_text(r, text);
  dos_draw_text_centred(r.e, r.s->port, text, 160, 160, colour);
}

void birth_stop_cycles(BirthRun& r, DosPlaceMark place) {
  if (!r.s->vga) return;
  for (int32_t n = 1; n <= r.a.cycle_count; ++n) dos_seq_cycle_stop(r.p, n, place);
}

void birth_fade_black(BirthRun& r, uint32_t steps, DosPlaceMark place) {
  static const DosPalette black{};
  dos_seq_fade(r.p, &black, steps, place);
}

void birth_prepare(BirthRun& r) {
  r.a.state = 0;
  r.a.next_picture = 1;
  r.a.cycle_pos = 0;
  r.a.cycle_count = 0;
  const DosProgramImage* image = dos_data_status() == kDosUsable ? dos_data_set() : nullptr;
  const uint8_t* table = nullptr;
  uint32_t size = 0;
  const char* why = nullptr;
  if (image != nullptr && dos_descriptor_check(&kDosBirthStateTable, image, &table, &size, &why)) {
    if (size >= 8) {
      r.a.state = static_cast<int16_t>(table[0] | table[1] << 8);
      r.a.next_picture = static_cast<int16_t>(table[2] | table[3] << 8);
      r.a.cycle_pos = static_cast<uint16_t>(table[4] | table[5] << 8);
      r.a.cycle_count = static_cast<int16_t>(table[6] | table[7] << 8);
    }
  } else {
    dos_data_count(kDosCountTable);
  }
  r.a.elapsed = r.a.lines_shown = 0;
  r.a.next_line = -1;
  r.a.due = 0;
  r.a.text_source = -1;
  r.a.line_status = 0;
  r.a.mark = birth_frame(r);
  r.a.waiting = 1;
  r.a.building_shown = r.a.picture = r.a.post = 0;
  r.a.story_end_frame = r.a.setup_frame = -1;
  r.a.picture_shown = 0;
  birth_set_kind(r, kDosBirthPre, 0, 0);
  birth_aim(r.s, 1);
  if (r.d->map_backdrop) dos_page_load_picture(r.e, r.s, 1, dos_data_picture(kBirthMapPicture), 1, 1);
  dos_seq_report(r.p, "prepare", "O7:0012", r.d->map_backdrop);
}

int32_t birth_post_clear(BirthRun& r) {
  dos_fill_rect(r.e, r.s->port, 0, 0, 320, 200, 0);
  dos_page_load_picture(r.e, r.s, 0, dos_data_picture(kBirthPlayPalettePicture), 0, 1);
  dos_seq_report(r.p, "post_clear", "R:01A8:085B", 0);
  dos_seq_cycle_setup(r.p, 1, 15, 96, 103, "R:1DC4:05ED");
  dos_seq_cycle_setup(r.p, 2, 15, 104, 111, "R:1DC4:0605");
  dos_seq_cycle_setup(r.p, 3, 15, 112, 127, "R:1DC4:061D");
  dos_seq_report(r.p, "pointer", "R:01A8:0875", 0);
  r.p->step_number = kBirthOver;
  r.a.setup_frame = birth_frame(r);
  birth_set_kind(r, kDosBirthSetup, 0, 0);
  dos_seq_report(r.p, "setup", "R:01A8:087C", 0);
  return 0;
}

int32_t birth_post(BirthRun& r) {
  DosScreen* s = r.s;
  r.a.post = 1;
  s->port->font = 1;
  dos_blit(r.e, s->port, 0, 0, 320, 200, &s->ports[2], 0, 0);
  dos_seq_report(r.p, "post", "O7:05C6", 0);
  birth_aim(s, 0);
  dos_screen_show_page(s, 0);
  dos_page_load_picture(r.e, s, 1, dos_data_picture(kBirthTexturePicture), 1, 0);
  dos_blit(r.e, &s->ports[1], 160, 50, 160, 150, &s->ports[2], 160, 50);
  s->textured = 1;
  if (!s->vga) return birth_post_clear(r);
  r.a.text_source = -2;
  r.p->step_number = kBirthSetup;
  birth_fade_black(r, 5, "R:01A8:0840");
  birth_set_kind(r, kDosBirthPostFade, 0, birth_fade_length(r));
  return 1;
}

int32_t birth_due_time(BirthRun& r) {
  char text[256];
  if (birth_text(r, text) > 19) r.a.due += 1;
  const int32_t scheduled =
      static_cast<int16_t>(dos_data_table_word(kBirthScheduleTable, static_cast<uint32_t>(r.a.lines_shown)));
  const int32_t stay = static_cast<int16_t>(r.a.due * 45 + r.a.elapsed);
  r.a.due = std::max(scheduled, stay);
  dos_seq_report(r.p, "due", "O7:1B5D", r.a.due);
  dos_screen_show_page(r.s, 0);
  birth_aim(r.s, 1);
  if (r.a.state != 2) r.a.waiting = 1;
  return 0;
}

int32_t birth_story_end(BirthRun& r) {
  r.a.next_line = -1;
  dos_seq_tune(r.p, 1, "O7:1B8C");
  birth_stop_cycles(r, "O7:1BA5");
  r.a.state = 2;
  r.a.story_end_frame = birth_frame(r);
  dos_seq_report(r.p, "story_end", "O7:1BB8", r.a.line_status);
  dos_screen_show_page(r.s, 0);
  birth_aim(r.s, 1);
  r.a.waiting = 0;
  return 0;
}

int32_t birth_next_line(BirthRun& r) {
  int32_t value = 0;
  if (r.a.next_line < 0 || static_cast<uint32_t>(r.a.next_line) >= dos_data_text_lines(kDosBirthStoryFile)) {
    r.a.line_status = -1;
  } else {
    r.a.text_source = r.a.next_line;
    r.a.next_line += 1;
    r.a.line_status = 1;
    value = r.a.next_line;
  }
  dos_seq_report(r.p, "line", "O7:18FF", value);
  if (r.a.line_status == -1) {
    r.a.mark = birth_frame(r);
    r.p->step_number = kBirthStoryEnd;
    dos_seq_wait(r.p, 180, "O7:1B74");
    return 1;
  }
  if (dos_seq_has_steps(r.p) && r.d->world_ready) {
    dos_seq_report(r.p, "skip", "O7:1912", 0);
    return birth_story_end(r);
  }
  if (r.a.next_picture > 1) {
    dos_blit(r.e, &r.s->ports[2], 0, 160, 320, 8, r.s->port, 0, 160);
    dos_seq_report(r.p, "strip", "O7:194A", 0);
    if (r.a.kind == kDosBirthText) birth_set_kind(r, kDosBirthClear, r.a.kind_value, 0);
  }
  r.a.mark = birth_frame(r);
  r.p->step_number = kBirthDim;
  dos_seq_wait(r.p, 10, "O7:1956");
  return 1;
}

void birth_building(BirthRun& r) {
  static const DosBirthBuildingPlaces kPlaces = {"O7:17F4", "O7:1816", "O7:1847"};
  dos_birth_building_stage(r.p, &r.a, kPlaces, 0);
}

// 1 when it set a wait.
int32_t birth_tick(BirthRun& r) {
  r.a.building_shown = 0;
  birth_aim(r.s, 0);
  if (r.a.state < 2 || dos_seq_has_steps(r.p)) {
    if (r.a.state == 0) {
      r.a.next_line = 0;
      r.a.due = 0;
      r.a.state = 1;
      r.a.elapsed = 0;
      r.a.text_source = -1;
      r.s->port->font = 7;
      r.a.lines_shown = 0;
      dos_seq_report(r.p, "open", "O7:1861", 0);
    }
    if (r.a.lines_shown != 0) r.a.elapsed = static_cast<int16_t>(dos_seq_elapsed(r.p));
    if (r.a.elapsed >= r.a.due) {
      dos_seq_report(r.p, "event", "O7:18C4", r.a.lines_shown);
      if (r.a.state == 2 || r.a.lines_shown >= 40) return birth_next_line(r);
      birth_draw_text(r, 3);
      dos_seq_report(r.p, "dim", "O7:18DF", 3);
      r.a.mark = birth_frame(r);
      r.p->step_number = kBirthNextLine;
      dos_seq_wait(r.p, 5, "O7:18EB");
      return 1;
    }
    r.a.waiting = 1;
  } else {
    birth_building(r);
  }
  birth_aim(r.s, 1);
  return 0;
}

int32_t birth_scheduler(BirthRun& r) {
  for (int32_t i = 0; i < kBirthSchedulerTicks && r.a.waiting == 0; ++i) {
    if (r.d->world_ready) {
      dos_seq_report(r.p, "birth_end", "O7:05A4", r.a.state);
      return birth_post(r);
    }
    if (r.a.building_shown && !dos_seq_has_steps(r.p)) {
      r.p->step_number = kBirthBlink;
      const int32_t d = static_cast<int16_t>(birth_frame(r) - r.a.mark);
      int32_t j = 1;
      while (j < 120 && (d + j) / 60 == d / 60) ++j;
      dos_seq_wait_frame_key(r.p, r.p->frame + static_cast<uint32_t>(j), "O7:17E4");
      dos_seq_mark_key_wait(r.p);
      return 1;
    }
    if (birth_tick(r)) return 1;
  }
  if (r.a.waiting == 0) {
    dos_data_count(kBirthProblem);
    return 0;
  }
  r.p->step_number = kBirthWaitDue;
  if (r.a.lines_shown == 0 && r.a.elapsed < r.a.due) {
    dos_seq_hold(r.p, "O7:18B0");
    return 1;
  }
  dos_seq_wait_due(r.p, r.a.lines_shown != 0 ? r.a.due : 0, "O7:18B0");
  return 1;
}

int32_t birth_show_picture(BirthRun& r) {
  DosScreen* s = r.s;
  dos_blit(r.e, &s->ports[2], 0, 0, 320, 200, s->port, 0, 0);
  r.a.picture_shown = 1;
  dos_seq_report(r.p, "show_picture", "O7:1A59", r.a.picture);
  const int32_t n = r.a.picture;
  if (!s->vga) {
    birth_set_kind(r, kDosBirthPic, n, 0);
    return 0;
  }
  DosPalette target{};
  const DosPicture* palette = n >= 0 && n <= 8 ? dos_data_picture(kBirthFirstPalette + n) : nullptr;
  if (n < 0 || n > 8) dos_data_count(kDosCountFile);
  if (palette != nullptr) dos_palette_from_picture(r.e, &target, palette);
  r.a.text_source = -2;
  r.p->step_number = kBirthCycles;
  dos_seq_fade(r.p, &target, 8, "O7:1A93");
  birth_set_kind(r, kDosBirthFadeIn, n, birth_fade_length(r));
  return 1;
}

void birth_picture_cycles(BirthRun& r) {
  birth_set_kind(r, kDosBirthPic, r.a.picture, 0);
  r.a.cycle_count = 0;
  uint32_t size = 0;
  const uint8_t* table = dos_data_table(kBirthCycleTable, &size);
  for (;;) {
    if (table == nullptr || r.a.cycle_pos < 0 || static_cast<uint32_t>(r.a.cycle_pos) + 2 >= size) {
      dos_data_count(kDosCountTable);
      break;
    }
    const uint8_t* row = table + r.a.cycle_pos;
    if (row[0] == 0) break;
    r.a.cycle_pos += 3;
    int32_t speed = 0;
    if (row[2] != 0) speed = 300 / row[2];
    else dos_data_count(kDosCountTable);
    r.a.cycle_count += 1;
    dos_seq_cycle_setup(r.p, r.a.cycle_count, speed, row[0], row[1], "O7:1AF0");
  }
  r.a.cycle_pos += 1;
  for (int32_t n = 1; n <= r.a.cycle_count; ++n) dos_seq_cycle_start(r.p, n, "O7:1B16");
}

int32_t birth_text_or_picture(BirthRun& r) {
  DosScreen* s = r.s;
  birth_draw_text(r, 11);
  dos_seq_report(r.p, "text", "O7:198C", 11);
  r.a.due = 0;
  char text[256];
  if (birth_text(r, text) > 3) {
    if (r.a.lines_shown == 0) {
      r.a.mark = birth_frame(r);
      dos_seq_tune(r.p, 1, "O7:19BB");
      dos_seq_tune(r.p, 4, "O7:19C7");
    }
    r.a.lines_shown += 1;
    r.a.due += 2;
    dos_seq_report(r.p, "text_line", "O7:19D4", r.a.lines_shown);
    return birth_due_time(r);
  }
  const int32_t p = r.a.next_picture;
  r.a.picture = p;
  r.a.next_picture = p + 1;
  dos_seq_report(r.p, "picture", "O7:19DB", p);
  birth_stop_cycles(r, "O7:1A06");
  if (p >= 0 && p <= 8)
    dos_page_load_picture(r.e, s, 2, dos_data_picture(kBirthFirstPicture + p), 1, 0);
  else
    dos_data_count(kDosCountFile);
  if (!s->vga) {
    r.a.text_source = -3;
    const int32_t waited = birth_show_picture(r);
    if (!waited) birth_due_time(r);
    return waited;
  }
  r.a.text_source = -2;
  r.p->step_number = kBirthShowPicture;
  birth_fade_black(r, 8, "O7:1A39");
  if (p >= 2) birth_set_kind(r, kDosBirthFadeOut, p, birth_fade_length(r));
  return 1;
}

int32_t birth_dim_line(BirthRun& r) {
  birth_draw_text(r, 3);
  dos_seq_report(r.p, "text", "O7:196B", 3);
  char text[256];
  if (birth_text(r, text) > 3) birth_set_kind(r, kDosBirthText, r.a.lines_shown + 1, 0);
  r.a.mark = birth_frame(r);
  r.p->step_number = kBirthTextOrPicture;
  dos_seq_wait(r.p, 5, "O7:1977");
  return 1;
}

int32_t birth_run(BirthRun& r) {
  switch (r.p->step_number) {
    case kBirthStart:
      if (r.p->id == 3) {
        r.a.story_end_frame = r.a.setup_frame = -1;
        r.a.waiting = 0;
        birth_aim(r.s, 1);
        dos_seq_report(r.p, "birth_end", "O7:05A4", 0);
        return birth_post(r);
      }
      birth_prepare(r);
      return birth_tick(r) ? 1 : birth_scheduler(r);
    case kBirthWaitDue:
    case kBirthBlink: return birth_tick(r) ? 1 : birth_scheduler(r);
    case kBirthNextLine: return birth_next_line(r) ? 1 : birth_scheduler(r);
    case kBirthDim: return birth_dim_line(r);
    case kBirthTextOrPicture: return birth_text_or_picture(r) ? 1 : birth_scheduler(r);
    case kBirthShowPicture:
      if (birth_show_picture(r)) return 1;
      birth_due_time(r);
      return birth_scheduler(r);
    case kBirthCycles:
      birth_picture_cycles(r);
      birth_due_time(r);
      return birth_scheduler(r);
    case kBirthStoryEnd:
      birth_story_end(r);
      return birth_scheduler(r);
    case kBirthSetup: return birth_post_clear(r);
    default: dos_data_count(kBirthProblem); return 0;
  }
}

void birth_set_area(DosSequencePlayer* p, const DosBirthArea& a) { std::memcpy(p->step_variables, &a, sizeof a); }

}  // namespace

void dos_birth_set_kind(const DosSequencePlayer* p, DosBirthArea* a, int32_t kind, int32_t value, int32_t length) {
  a->kind = kind;
  a->kind_value = value;
  a->kind_frame = p->frame;
  a->kind_length = length;
}

uint32_t dos_birth_current_text(const DosSequencePlayer* p, const DosBirthArea& a, char out[256]) {
  uint32_t n = 0;
  if (a.text_source >= 0) {
    uint32_t length = 0;
    const uint8_t* line = dos_data_text_line(kDosBirthStoryFile, static_cast<uint32_t>(a.text_source), &length);
    if (line != nullptr)
      while (n < length && n < 255 && line[n] != 0) {
        out[n] = static_cast<char>(line[n]);
        ++n;
      }
  } else if (a.text_source == -2 && p->fade_buffer != nullptr) {
    const uint8_t* bytes = p->fade_buffer->target.rgb;
    while (n < 255 && bytes[n] != 0) {
      out[n] = static_cast<char>(bytes[n]);
      ++n;
    }
  } else if (a.text_source == -3) {
    out[0] = out[1] = static_cast<char>(0xFF);
    n = 2;
  }
  out[n] = 0;
  return n;
}

void dos_birth_building_stage(DosSequencePlayer* p, DosBirthArea* a, const DosBirthBuildingPlaces& places,
                              int32_t centred_box) {
  DosScreen* s = p->screen;
  if (a->kind != kDosBirthBuilding) dos_birth_set_kind(p, a, kDosBirthBuilding, 0, 0);
  if (a->state < 5) {
    a->state += 1;
    dos_seq_report(p, "state", places.state, a->state);
    if (a->state == 5) {
      dos_fill_rect(p->engine, s->port, 40, 160, 240, 8, 0);
      dos_seq_report(p, "building_clear", places.clear, 0);
    }
  }
  if (a->state >= 5) {
    const DosProgramImage* image = dos_data_status() == kDosUsable ? dos_data_set() : nullptr;
    const uint8_t* text = nullptr;
    uint32_t size = 0;
    const char* why = nullptr;
    const bool resolved = image != nullptr && dos_descriptor_check(&kDosBirthBuildingText, image, &text, &size, &why);
    if (!resolved) dos_data_count(kDosCountTable);
    const int32_t d = static_cast<int16_t>(static_cast<int32_t>(p->frame) - a->mark);
    a->elapsed = d / 60;
    const uint16_t colour = a->elapsed % 2 != 0 ? 15 : 3;
    if (resolved) {
      char line[65];
      uint32_t n = 0;
      while (n < size && n < 64 && text[n] != 0) {
        line[n] = static_cast<char>(text[n]);
        ++n;
      }
      line[n] = 0;
      if (centred_box)
        dos_draw_text_centred_box(p->engine, s->port, line, 320, 320, colour);
      else
        dos_draw_text_centred(p->engine, s->port, line, 160, 160, colour);
    }
    a->building_shown = 1;
    dos_seq_report(p, "building", places.building, colour);
  }
  a->waiting = 0;
}

DosBirthArea dos_birth_area(const DosSequencePlayer* p) {
  static_assert(sizeof(DosBirthArea) <= kDosSeqStepVariables);
  DosBirthArea a;
  std::memcpy(&a, p->step_variables, sizeof a);
  return a;
}

void dos_birth_player_init(DosEngine* e, DosSequencePlayer* p, DosScreen* screen, DosFadeBuffer* shared,
                           DosBirthData* data) {
  const DosStepRoutine routine = screen != nullptr && dos_screen_form(screen)->doubled ? dos_birth_step_pc98 : dos_birth_step;
  dos_seq_init(e, p, routine, screen, shared, data != nullptr ? data : &g_birth_builtin);
}

void dos_birth_start(DosSequencePlayer* p, uint64_t time) { dos_seq_start(p, 2, time); }
void dos_birth_start_second(DosSequencePlayer* p, uint64_t time) { dos_seq_start(p, 3, time); }

int32_t dos_birth_is_player(const DosSequencePlayer* p) {
  return p != nullptr && (p->routine == dos_birth_step || p->routine == dos_birth_step_pc98) ? 1 : 0;
}

int32_t dos_birth_finished(const DosSequencePlayer* p) {
  return dos_birth_is_player(p) && p->state == kDosSeqEnded && p->step_number == kBirthOver ? 1 : 0;
}

int32_t dos_birth_in_post(const DosSequencePlayer* p) {
  return dos_birth_is_player(p) && p->state != kDosSeqIdle && dos_birth_area(p).post ? 1 : 0;
}

int32_t dos_birth_picture_phase(const DosSequencePlayer* p) {
  return dos_birth_is_player(p) && p->state != kDosSeqIdle && p->id == 2 && dos_birth_area(p).picture_shown ? 1
                                                                                                             : 0;
}

int32_t dos_birth_state_of(const DosSequencePlayer* main, const DosSequencePlayer* second, DosBirthState* out) {
  *out = DosBirthState{};
  if (!dos_birth_is_player(main) || main->state == kDosSeqIdle || main->id != 2) return 0;
  out->frame = main->frame;
  out->start_time = main->start_time;
  if (main->state == kDosSeqStopped || (dos_birth_is_player(second) && second->state != kDosSeqIdle)) {
    out->kind = kDosBirthAbandoned;
    return out->kind;
  }
  const DosBirthArea a = dos_birth_area(main);
  out->kind = a.kind >= 1 && a.kind <= 10 ? a.kind : 0;
  out->value = a.kind_value;
  out->kind_frame = a.kind_frame;
  out->kind_length = a.kind_length;
  return out->kind;
}

void dos_birth_state_record(const DosBirthState& s, uint8_t out[kDosBirthStateBytes]) {
  std::memset(out, 0, kDosBirthStateBytes);
  std::memcpy(out, &s.kind, 4);
  std::memcpy(out + 4, &s.value, 4);
  std::memcpy(out + 8, &s.kind_frame, 4);
  std::memcpy(out + 12, &s.kind_length, 4);
  std::memcpy(out + 16, &s.frame, 4);
  std::memcpy(out + 20, &s.start_time, 8);
}

const char* dos_birth_kind_name(int32_t kind) {
  static const char* const kNames[] = {"none", "pre",      "fade_out",  "fade_in", "pic",      "text",
                                       "clear", "building", "post_fade", "setup",   "abandoned"};
  return static_cast<uint32_t>(kind) <= 10 ? kNames[kind] : "?";
}

int32_t dos_birth_step(DosSequencePlayer* p, int32_t) {
  if (p->screen == nullptr) {
    dos_data_count(kBirthProblem);
    return 0;
  }
  BirthRun r{p, p->engine, p->screen, static_cast<DosBirthData*>(p->data), dos_birth_area(p)};
  if (r.d == nullptr) r.d = &g_birth_builtin;
  const int32_t result = birth_run(r);
  birth_set_area(p, r.a);
  return result;
}
