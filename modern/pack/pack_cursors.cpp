// Cursors are looked up by name ("IDC/n" for the window manager's, "qor.exe/CURSOR/n" or
// "qor.exe/GROUP_CURSOR/n" for the game's), first entry in manifest order; the controller
// polls for the next frame change of an animated one.
#include "modern/pack/pack_cursors.h"

#include <cstdio>
#include <cstring>

#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_routines.h"
#include "modern/pack/pack_reader.h"

namespace {

// kind, id and set say which cursor was asked for; entry, image and next_change are what the last
// pack_cursor_current made of it, with -1 for none. Forgetting resets the second group and leaves
// the first.
struct CursorState {
  int32_t kind;
  uint16_t id;
  bool set;
  int32_t entry, image;
  int64_t next_change;
  HostScaledCursorRoutine host_setter;
};
CursorState cursor{0, 0, false, -1, -1, -1, nullptr};

// Kind 1 with id 5 looks for "IDC/5"; other kinds look for "qor.exe/CURSOR/5" or
// "qor.exe/GROUP_CURSOR/5". Returns -1 when no entry matches.
int32_t cursor_entry(const PackState* pack, int32_t kind, uint16_t id) {
  char first[64], second[64];
  if (kind == 1) {
    std::snprintf(first, sizeof first, "IDC/%u", static_cast<unsigned>(id));
    // An empty second name means there is no alternative, and the loop tests for that before
    // comparing.
    second[0] = 0;
  } else {
    std::snprintf(first, sizeof first, "qor.exe/CURSOR/%u", static_cast<unsigned>(id));
    std::snprintf(second, sizeof second, "qor.exe/GROUP_CURSOR/%u", static_cast<unsigned>(id));
  }
  for (int32_t i = 0; i < pack->cursor_count; ++i) {
    const char* name = pack->cursors[i].name;
    if (std::strcmp(name, first) == 0 || (second[0] != 0 && std::strcmp(name, second) == 0)) return i;
  }
  return -1;
}

// The entry's picture at the clock; the image index through *image (-1 when it fails).
int32_t cursor_image(const PackState* pack, int32_t entry, int64_t clock, PackCursorImage* out, int32_t* image) {
  const PackNamedImage& e = pack->cursors[entry];
  *image = pack_frame_image(&e.look.frames, e.look.file, clock, 0);
  PackImage decoded{};
  if (*image < 0 || pack_image(*image, &decoded) != 0 || decoded.width <= 0 || decoded.height <= 0) {
    *image = -1;
    return 0;
  }
  // The record borrows the decoded image's pixels without copying them, so the receiver must
  // neither write to them nor free them.
  out->pixels = const_cast<uint32_t*>(decoded.pixels);
  out->width = decoded.width;
  out->height = decoded.height;
  out->hot_x = e.hotspot_x;
  out->hot_y = e.hotspot_y;
  // Without a scale of its own the image is taken to span 32 units across, so a picture 64 wide
  // gets scale 2.
  out->scale = e.look.scale_x > 0 ? e.look.scale_x : decoded.width / 32.0;
  if (!(out->scale > 0)) out->scale = 1;
  return 1;
}

// Gives null while compose is off, which makes both lookups below report no picture even with a
// pack loaded.
const PackState* cursor_pack() {
  const PackState* pack = pack_get();
  return pack != nullptr && compose_is_on() != 0 ? pack : nullptr;
}

}  // namespace

void pack_set_cursor_state(int32_t kind, uint16_t id) {
  cursor.kind = kind;
  cursor.id = id;
  cursor.set = true;
}

// Answers for the cursor named in the arguments and leaves the shared state alone, so the polling
// of the current cursor is not disturbed.
int32_t pack_cursor_for(int32_t kind, uint16_t id, PackCursorImage* out) {
  *out = PackCursorImage{};
  const PackState* pack = cursor_pack();
  if (pack == nullptr) return 0;
  const int32_t entry = cursor_entry(pack, kind, id);
  int32_t image = -1;
  if (entry < 0 || cursor_image(pack, entry, compose_anim_time_ms(), out, &image) == 0) {
    *out = PackCursorImage{};
    return 0;
  }
  return 1;
}

int32_t pack_cursor_current(PackCursorImage* out) {
  *out = PackCursorImage{};
  const PackState* pack = cursor_pack();
  if (pack == nullptr || !cursor.set) return 0;
  const int64_t clock = compose_anim_time_ms();
  cursor.entry = cursor_entry(pack, cursor.kind, cursor.id);
  // Cleared before the early returns, so that after a failed lookup pack_cursor_due does not go by
  // an older picture's change time.
  cursor.image = -1;
  cursor.next_change = -1;
  if (cursor.entry < 0) return 0;
  if (cursor_image(pack, cursor.entry, clock, out, &cursor.image) == 0) {
    *out = PackCursorImage{};
    return 0;
  }
  const PackFrames& frames = pack->cursors[cursor.entry].look.frames;
  // Uses the same clock value that chose the frame. A still cursor gets -1 and is not reported as
  // due.
  cursor.next_change = frames.count > 1 ? compose_anim_next_change_ref(&frames, clock) : -1;
  return 1;
}

int32_t pack_cursor_due(uint64_t clock_us) {
  if (cursor.entry < 0 || cursor.image < 0 || cursor.next_change < 0) return 0;
  // The clock comes in microseconds and next_change is in milliseconds: with next_change 1500,
  // 1499999 is not yet due and 1500000 is.
  return static_cast<int64_t>(clock_us / 1000) >= cursor.next_change ? 1 : 0;
}

HostScaledCursorRoutine pack_cursor_host_setter() { return cursor.host_setter; }
void pack_set_cursor_host_setter(HostScaledCursorRoutine routine) { cursor.host_setter = routine; }

// The requested kind and id survive, so the next pack_cursor_current finds the entry again from
// them.
void pack_cursor_forget() {
  cursor.entry = -1;
  cursor.image = -1;
  cursor.next_change = -1;
}

double pack_nine_slice(double a, double b, double c, double d, double e, double f) {
  const double g = b * c, at = a * c;
  // An element of no length in image pixels has nothing to map (and the slice arithmetic divides by it).
  if (!(g > 0)) return 0;
  // The insets count only when neither is negative, at least one is set and some middle is left
  // between them; otherwise the image is stretched evenly.
  if (d >= 0 && e >= 0 && d + e < f && d + e != 0) {
    const double l = d + e;
    // The element is too short for both end pieces, so they are squeezed in proportion and the
    // middle drops out. With insets 4 and 4, image length 32 and g 4, at 1 maps to 2 and at 3 maps
    // to 30.
    if (g <= l) return at < d * g / l ? at * l / g : f - (g - at) * l / g;
    // The end pieces map one to one in image pixels, the far one counted back from the image's
    // end.
    if (at < d) return at;
    if (g - at <= e) return f - (g - at);
    // The middle stretches over what is left: with insets 4 and 4, image length 32 and g 100, at
    // 50 maps to 4 + 46 / 92 * 24 = 16.
    return d + (at - d) / (g - d - e) * (f - d - e);
  }
  return at / g * f;
}

void pack_cursors_install() {
  ModernRoutines& r = modern_routines;
  r.pack_cursor_image = pack_cursor_current;
  r.pack_host_cursor_routine = pack_cursor_host_setter;
  r.pack_set_cursor_state = pack_set_cursor_state;
  r.pack_set_cursor_host_setter = pack_set_cursor_host_setter;
  r.pack_cursor_image_of = pack_cursor_for;
  r.pack_pointer_anim_due = pack_cursor_due;
}
