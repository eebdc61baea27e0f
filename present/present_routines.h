// What the lower layers call of the presentation controller: w16's graphics reports, damage
// notes and frames, its tick, the reentry flag as w16 uses it, and the machine's call reports
// for the probes. The controller fills the table once at start-up (present_install_routines);
// until then every slot holds its least working body, which is what a run without any
// presentation needs: reports go nowhere, the flag is always free, call reports go straight
// to the machine's callback.
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "host/host_present.h"

// Only pointers and references cross the table, so the machine, which sees nothing of w16, and the
// host, which sees nothing of the machine, can include it too. The call-report callback's type is
// restated as machine/vm_frame.h has it: a file that sees both would not compile if they parted.
struct DrawRecord;
struct FunctionRecord;
using VmCallHook = int32_t (*)(uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                               uint32_t return_address, uint16_t bp, uint16_t sp);
struct Rect;
struct W16Rect;
struct GameWindowList;

inline int32_t present_unset_reentry_enter(uint32_t, uint32_t) { return 1; }
inline void present_unset_reentry_leave() {}
inline int32_t present_unset_reentry_held() { return 0; }
inline void present_unset_count_region_overflow() {}
inline void present_unset_report_call(VmCallHook callback, uint16_t hook_index, uint8_t event,
                                      const FunctionRecord* record, uint32_t return_address, uint16_t bp,
                                      uint16_t sp) {
  callback(hook_index, event, record, return_address, bp, sp);
}
inline void present_unset_frame_tick() {}
inline void present_unset_emit_draw(const DrawRecord*) {}
inline void present_unset_emit_damage(const W16Rect&) {}
inline void present_unset_emit_bitmap(uint16_t, uint16_t, uint16_t, const W16Rect*) {}
inline void present_unset_emit_palette(uint32_t, uint16_t, uint32_t, uint32_t, uint16_t, uint32_t, uint16_t) {}
inline void present_unset_core_frame(const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect*) {}
inline void present_unset_note_screen_damage(const Rect*, int32_t, int32_t) {}
inline void present_unset_note_palette_damage(const Rect*, const Rect*, int32_t, const Rect*) {}
inline int32_t present_unset_layer_rects(Rect*, int32_t) { return -1; }
inline int32_t present_unset_input_take(InputEvent*, int32_t) { return 0; }
inline int32_t present_unset_route_input(const InputEvent* event, InputEvent* out, int32_t capacity) {
  if (capacity < 1) return 0;
  out[0] = *event;
  return 1;
}
inline int32_t present_unset_route_text(InputEvent*, int32_t) { return 0; }
inline void present_unset_emit_create(uint16_t, uint16_t, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint32_t) {}
inline void present_unset_emit_window(uint16_t, uint16_t, uint16_t) {}
inline void present_unset_emit_move(uint16_t, const W16Rect&, const W16Rect&) {}
inline void present_unset_emit_raise(uint16_t, uint16_t) {}
inline void present_unset_emit_control(uint16_t, uint16_t, uint16_t) {}
inline void present_unset_emit_listbox(uint16_t, uint16_t, int16_t) {}
inline void present_unset_emit_edit(uint16_t, uint16_t) {}
inline void present_unset_emit_menu(uint16_t, uint16_t, uint16_t, uint8_t, int16_t, const W16Rect*) {}
inline void present_unset_emit_cursor(uint16_t, uint16_t) {}
inline void present_unset_emit_sound(uint16_t, uint32_t, uint16_t) {}
inline void present_unset_emit_resize(int32_t, int32_t) {}
inline void present_unset_cursor_changed(const uint8_t*, uint32_t, uint16_t) {}
inline int32_t present_unset_mode_off() { return 0; }
inline int32_t present_unset_side_column(int32_t* width) {
  *width = 0;
  return 0;
}
inline void present_unset_host_init() {}
inline void present_unset_register_host(HostScaledCursorRoutine, HostGlyphRasterizer, void*) {}
inline void present_unset_set_host_frame(uint32_t*, int32_t, int32_t) {}
inline void present_unset_set_size(int32_t, int32_t) {}
inline void present_unset_set_timing(int32_t, uint32_t) {}
inline void present_unset_set_focus(int32_t) {}
inline int32_t present_unset_follows_core_frames() { return 1; }
inline int32_t present_unset_picture(uint8_t**, int32_t*, int32_t*, uint8_t*) { return 0; }
inline int32_t present_unset_presented(const uint32_t** pixels, int32_t* width, int32_t* height) {
  *pixels = nullptr;
  *width = 0;
  *height = 0;
  return 0;
}
inline int32_t present_unset_zero() { return 0; }
inline uint8_t present_unset_screen_kind() { return 0; }
inline int32_t present_unset_popup_to_game(int32_t, int32_t, int32_t*, int32_t*, int32_t) { return 0; }
// Without a controller every client point is the game point itself, on the picture.
inline int32_t present_unset_client_to_game_part(int32_t x, int32_t y, int32_t, int32_t* gx, int32_t* gy,
                                                 int32_t* part) {
  *gx = x;
  *gy = y;
  if (part != nullptr) *part = 0;
  return 1;
}
inline int32_t present_unset_choose_kind(int32_t) { return -1; }
inline void present_unset_get_scaling(int32_t* mode, int32_t* filter, int32_t* aspect_bits) {
  *mode = 0;
  *filter = 0;
  *aspect_bits = 0;
}
inline void present_unset_set_scaling(int32_t, int32_t, uint32_t) {}
inline int32_t present_unset_select_dos_instance(int32_t) { return -1; }
inline void present_unset_nothing() {}
inline void present_unset_factors(int32_t* fx, int32_t* fy) { *fx = *fy = 1; }
inline int32_t present_unset_special_cursor(const uint8_t** image, uint32_t* size) {
  *image = nullptr;
  *size = 0;
  return 0;
}
inline int32_t present_unset_special_cursor_image(PackCursorImage* out) {
  *out = PackCursorImage{};
  return 0;
}
inline int32_t present_unset_point_hits_region(int32_t, int32_t) { return 0; }
inline uint32_t present_unset_generation() { return 0; }
inline int32_t present_unset_startup_start(int32_t) { return 0; }
inline int32_t present_unset_startup_event(const InputEvent*) { return 0; }
inline int32_t present_unset_startup_finish() { return 2; }
inline int32_t present_unset_startup_feed(const InputEvent*, char*) { return -1; }
inline int32_t present_unset_setting(int32_t value) { return value; }
inline void present_unset_flag(int32_t) {}
inline int32_t present_unset_hold(int32_t, int32_t, int32_t*, int32_t*) { return 0; }
inline int32_t present_unset_relayout(int32_t, int32_t) { return 0; }
inline void present_unset_speed_sample(uint64_t, uint64_t, int32_t, int32_t) {}
inline void present_unset_speed_poll_mark(uint64_t, int32_t) {}
inline void present_unset_speed_add_wait(uint64_t) {}
inline void present_unset_speed_show(uint64_t) {}
inline void present_unset_input_dropped(uint8_t, uint64_t) {}
inline void present_unset_input_begin(uint8_t, uint64_t, uint64_t, uint64_t, int64_t, uint64_t) {}

// ---- the native-window mode's defaults: without a controller there is no observer to admit it
inline int32_t present_unset_wl_admit() { return 1; }
inline const char* present_unset_wl_reason(int32_t reason) {
  return reason == 1 ? "not in this build (no observer)" : "";
}
inline int32_t present_unset_wl_list(GameWindowList*) { return -1; }
inline int32_t present_unset_wl_map(const Rect*, Rect*) { return 0; }
inline int32_t present_unset_wl_view_box(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) { return 0; }
inline int32_t present_unset_one() { return 1; }
inline int32_t present_unset_render_panel(int32_t, const Rect*, uint32_t*) { return 0; }
inline int32_t present_unset_rect_in_popup(Rect*) { return 0; }
inline int32_t present_unset_window_flag(uint16_t) { return 0; }
inline int32_t present_unset_wl_point(int32_t, int32_t, int32_t*, int32_t*) { return 0; }
inline int32_t present_unset_wl_scale(int32_t* fit, int32_t* out_w, int32_t* src_w, int32_t* factor_x) {
  *fit = *out_w = *src_w = *factor_x = 0;
  return 0;
}
inline int32_t present_unset_wl_label(int32_t, const char*, int32_t, int32_t, uint8_t*, int32_t, uint32_t,
                                      int32_t* width_out) {
  *width_out = 0;
  return 0;
}
inline void present_unset_force_hit(uint16_t, int16_t, int16_t, int32_t) {}
inline uint16_t present_unset_menu_bar(uint16_t* menu, uint32_t* serial) {
  *menu = 0;
  *serial = 0;
  return 0;
}
inline int32_t present_unset_menu_item(uint16_t, int32_t, uint16_t*, uint16_t*, char*, int32_t) { return 0; }
inline void present_unset_text(const char*) {}
inline int32_t present_unset_scroll_repeat(int32_t, int32_t, int32_t) { return 0; }
inline int32_t present_unset_scroll_info(int32_t, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  *a = *b = *c = *d = 0;
  return 0;
}

struct PresentRoutines {
  // ---- the reentry flag: nonzero while the controller or a presentation reads the game
  // Takes the flag and answers 1, or answers 0 (counting a dropped report) while it is held. The
  // two values name the caller for the controller's diagnostics.
  int32_t (*reentry_enter)(uint32_t kind, uint32_t detail) = present_unset_reentry_enter;
  void (*reentry_leave)() = present_unset_reentry_leave;
  // 1 while the flag is held; w16's regions decide by it whether an overflow is counted or logged.
  int32_t (*reentry_held)() = present_unset_reentry_held;
  // One more region overflow in the controller's read statistics.
  void (*count_region_overflow)() = present_unset_count_region_overflow;

  // ---- the probes
  // A watched function was entered (event 1) or is being left (2): takes the flag, calls the
  // machine's callback with the other values as they are, releases the flag; does nothing while
  // the flag is held. The machine ignores the callback's result.
  void (*report_call)(VmCallHook callback, uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                      uint32_t return_address, uint16_t bp, uint16_t sp) = present_unset_report_call;

  // ---- w16's clock
  // The per-tick hook of GetTickCount, the DOS time service and SetCursor.
  void (*frame_tick)() = present_unset_frame_tick;

  // ---- graphics reports (WindowEvents 21 to 27); none changes w16 state
  // 21: the window of the record's DC is the event's handle (0 without one).
  void (*emit_draw)(const DrawRecord* record) = present_unset_emit_draw;
  // 22: a rectangle of the screen was drawn.
  void (*emit_damage)(const W16Rect& rect) = present_unset_emit_damage;
  // 23 with a CoreBitmapReport kind; a null rectangle means the whole bitmap.
  void (*emit_bitmap)(uint16_t kind, uint16_t bitmap, uint16_t dc, const W16Rect* rect) = present_unset_emit_bitmap;
  // 24 AnimatePalette (start, count, touched), 25 RealizePalette (0, changed, DC, 1, window),
  // 26 SelectPalette (DC, window), 27 CreatePalette (entry count); kind is the event number.
  void (*emit_palette)(uint32_t kind, uint16_t palette, uint32_t value1, uint32_t value2, uint16_t dc, uint32_t flag,
                       uint16_t window) = present_unset_emit_palette;

  // ---- window events (WindowEvents 1 to 20 and 28 to 31); none changes w16 state
  // 1 window created (style, ex-style, parent, id, 0, 0), 2 dialog created.
  void (*emit_create)(uint16_t kind, uint16_t window, uint32_t style, uint32_t ex_style, uint16_t parent, uint16_t id,
                      uint16_t template_id, uint32_t template_name) = present_unset_emit_create;
  // 3 destroyed, 4 shown, 5 hidden, 8 active (new, previous), 9 focus (new, previous), 10 text set,
  // 11 enabled (1) or disabled (0).
  void (*emit_window)(uint16_t kind, uint16_t window, uint16_t value) = present_unset_emit_window;
  // 6: both rectangles; the controller works out moved and sized.
  void (*emit_move)(uint16_t window, const W16Rect& old_rect, const W16Rect& new_rect) = present_unset_emit_move;
  // 7: linked or raised; above is the sibling it now follows, 0 at the top.
  void (*emit_raise)(uint16_t window, uint16_t above) = present_unset_emit_raise;
  // 13 a standard control changed state, 14 a list box changed, 15 an edit control changed.
  void (*emit_control)(uint16_t kind, uint16_t window, uint16_t value) = present_unset_emit_control;
  void (*emit_listbox)(uint16_t window, uint16_t change, int16_t value) = present_unset_emit_listbox;
  void (*emit_edit)(uint16_t window, uint16_t change) = present_unset_emit_edit;
  // 16 to 20: menu and move-or-size tracking; a null rectangle is a zero one.
  void (*emit_menu)(uint16_t kind, uint16_t window, uint16_t menu, uint8_t level, int16_t item,
                    const W16Rect* rect) = present_unset_emit_menu;
  // 28 cursor (new, old), 29 sndPlaySound (far name, flags) and 30 MessageBeep (0, type), 31 the
  // game screen was resized.
  void (*emit_cursor)(uint16_t cursor, uint16_t previous) = present_unset_emit_cursor;
  void (*emit_sound)(uint16_t kind, uint32_t name, uint16_t flags) = present_unset_emit_sound;
  void (*emit_resize)(int32_t width, int32_t height) = present_unset_emit_resize;
  // The game's new cursor, called while w16 holds the reentry flag: a resource cursor's RT_CURSOR
  // bytes with id 0, a stock cursor's IDC_ id without bytes, or neither for an unknown one.
  void (*cursor_changed)(const uint8_t* image, uint32_t size, uint16_t id) = present_unset_cursor_changed;

  // ---- the controller's modes the screen layout follows
  // 1 when the one-to-one setting is on and applies now.
  int32_t (*one_to_one_active)() = present_unset_mode_off;
  // 1 while the native game-window layer mode is on.
  int32_t (*native_windows)() = present_unset_mode_off;
  // 1 with the width of the side column while the Modern window layers lay one out, else 0.
  int32_t (*layers_side_column)(int32_t* width) = present_unset_side_column;

  // ---- core frames, called only while w16 holds the reentry flag
  // The 8-bit screen (pitch = width), its 256 red, green, blue triples and the frame's damage.
  void (*core_frame)(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage) = present_unset_core_frame;
  // The coming frame's drawn rectangles: up to 8 are kept, a negative count keeps none; exact
  // when the list covers all that was drawn.
  void (*note_screen_damage)(const Rect* rects, int32_t count, int32_t exact) = present_unset_note_screen_damage;
  // The popup parts: the layer rectangles, the box drawn inside each and the further rectangle
  // outside all; a count above 12 or a null pointer marks them unusable.
  void (*note_palette_damage)(const Rect* layer_rects, const Rect* layer_boxes, int32_t count,
                              const Rect* outside) = present_unset_note_palette_damage;
  // The window layers' client rectangles and their number, or -1 when the layers do not present
  // the frame or refuse the capacity.
  int32_t (*layer_rects)(Rect* out, int32_t capacity) = present_unset_layer_rects;

  // ---- input for the game, asked by w16's input pump while it holds the reentry flag
  // Moves up to capacity queued presentation events (a replay's or a presentation's own) into
  // out; the number moved.
  int32_t (*input_take)(InputEvent* out, int32_t capacity) = present_unset_input_take;
  // Offers one host event to the presentations; the events (0 to capacity) the game is to get
  // instead: the event itself, nothing, or others such as clicks on the game's own controls.
  int32_t (*route_input)(const InputEvent* event, InputEvent* out, int32_t capacity) = present_unset_route_input;
  // Typed text the presentations hand to the game, as character events; their number.
  int32_t (*route_text)(InputEvent* out, int32_t capacity) = present_unset_route_text;

  // ---- the host window
  // The controller reset when the host window is made.
  void (*host_init)() = present_unset_host_init;
  // Once per process at the host window's creation: the diagnostics variables of the environment
  // read and handed to their owners (speed log, present trace, verify mode).
  void (*open_diagnostics)() = present_unset_host_init;
  // The host's scaled cursor and glyph source, passed on to the Modern pack at window creation.
  void (*register_host_routines)(HostScaledCursorRoutine cursor, HostGlyphRasterizer glyphs,
                                 void* glyph_context) = present_unset_register_host;
  // The client-sized back buffer (null: gone), the size of the monitor under the window, the
  // display-paced timing (mode 1, the refresh period) and the window's focus.
  void (*set_host_frame)(uint32_t* pixels, int32_t width, int32_t height) = present_unset_set_host_frame;
  void (*set_monitor_size)(int32_t width, int32_t height) = present_unset_set_size;
  void (*set_timing)(int32_t mode, uint32_t interval_us) = present_unset_set_timing;
  void (*set_focus)(int32_t flag) = present_unset_set_focus;
  // Why the controller presents now: 1 a core frame, 2 an advance, 3 a relayout (0 none).
  int32_t (*present_reason)() = present_unset_mode_off;
  // 1 when the active presentation shows the game's own frames.
  int32_t (*follows_core_frames)() = present_unset_follows_core_frames;
  // The active presentation's own 8-bit picture and its 768-byte palette: 1 with one.
  int32_t (*picture)(uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) = present_unset_picture;
  // The surface presented now: 1 with its pixels (0x00RRGGBB) and size, 0 without one.
  int32_t (*presented_picture)(const uint32_t** pixels, int32_t* width, int32_t* height) = present_unset_presented;
  // ---- what the host's input translation asks
  // The screen kind stamped into events as their target, and the graphics kind in force.
  uint8_t (*screen_kind)() = present_unset_screen_kind;
  int32_t (*active_kind)() = present_unset_zero;
  // 1 when the active presentation takes host input itself.
  int32_t (*wants_input)() = present_unset_zero;
  // A client point through a magnified popup or tool area: 0 outside them, else the area 1 to 3
  // with the point; which 0 tries them all, 2 and 3 a tool, any other the popup.
  int32_t (*popup_to_game)(int32_t x, int32_t y, int32_t* gx, int32_t* gy, int32_t which) =
      present_unset_popup_to_game;
  // 1 while a magnified window's move or size is being tracked.
  int32_t (*mag_tracking)() = present_unset_zero;
  // A client point to the game point (clamped) and the window-layer part under it (part_wanted
  // -1: any); 1 when it lies on the picture (or on the wanted part).
  int32_t (*client_to_game_part)(int32_t x, int32_t y, int32_t part_wanted, int32_t* gx, int32_t* gy,
                                 int32_t* part) = present_unset_client_to_game_part;

  // ---- what the host's cursors ask
  // The integer factors a presentation's pointer picture is shown at, and those of the view (1 x 1
  // until something is laid out).
  void (*pointer_scale)(int32_t* fx, int32_t* fy) = present_unset_factors;
  void (*view_factors)(int32_t* fx, int32_t* fy) = present_unset_factors;
  // The game's special cursor resource seen last: 1 with its bytes, 0 when none was seen.
  int32_t (*special_cursor)(const uint8_t** image, uint32_t* size) = present_unset_special_cursor;
  // The Modern pack's picture of that cursor while the compositor draws the windows style: 1 with it.
  int32_t (*special_cursor_image)(PackCursorImage* out) = present_unset_special_cursor_image;
  // 1 when a client point lies on a click region of the game's screen.
  int32_t (*point_hits_region)(int32_t x, int32_t y) = present_unset_point_hits_region;
  // Grows with every new layout; the pump refreshes the pointer when it changed.
  uint32_t (*layout_generation)() = present_unset_generation;

  // ---- the host's style step: the Win16 screen shown now, then the choice
  void (*present_w16_screen)() = present_unset_nothing;
  // 1 already in force, 0 accepted, -1 refused; kind -1 asks for the next style.
  int32_t (*choose_kind)(int32_t kind) = present_unset_choose_kind;
  // The graphics kind in force, the pending choice first.
  int32_t (*kind_in_force)() = present_unset_zero;

  // ---- the host interface's settings and the window choice
  // The style at start, switched at once: 0 shown, -1 refused.
  int32_t (*set_initial_kind)(int32_t kind) = present_unset_choose_kind;
  // The display settings as the host hands them on; each answers the value kept.
  int32_t (*set_one_to_one)(int32_t flag) = present_unset_setting;
  int32_t (*set_popup_scale)(int32_t scale) = present_unset_setting;
  int32_t (*set_tool_scale)(int32_t scale) = present_unset_setting;
  int32_t (*set_crt_scanlines)(int32_t flag) = present_unset_setting;
  // The window layers for the game's windows (windowless play) on or off.
  int32_t (*set_native_windows)(int32_t flag) = present_unset_setting;
  // 1 while a w16 window holds the mouse capture.
  int32_t (*core_has_capture)() = present_unset_zero;
  // w16's System 7 window skin on or off.
  void (*set_w16_skin)(int32_t on) = present_unset_flag;
  // The game screen's size within max w x max h: the first taking starts the layout hold, the
  // other is the size now; 1 with a size, 0 without one.
  int32_t (*hold_game)(int32_t max_w, int32_t max_h, int32_t* w, int32_t* h) = present_unset_hold;
  int32_t (*hold_game_end)(int32_t max_w, int32_t max_h, int32_t* w, int32_t* h) = present_unset_hold;
  // 1 when w16's native-window layout must be redone for a width x height screen.
  int32_t (*w16_relayout_needed)(int32_t width, int32_t height) = present_unset_relayout;

  // ---- what the host's commands read and change besides (unset: nothing kept, DOS refused)
  void (*get_scaling)(int32_t* mode, int32_t* filter, int32_t* aspect_bits) = present_unset_get_scaling;
  void (*set_scaling)(int32_t mode, int32_t filter, uint32_t aspect_bits) = present_unset_set_scaling;
  int32_t (*one_to_one)() = present_unset_zero;
  int32_t (*crt_scanlines)() = present_unset_zero;
  // 1 when DOS graphics are registered; the instance choice answers 0 accepted, -1 refused.
  int32_t (*dos_available)() = present_unset_zero;
  int32_t (*select_dos_instance)(int32_t instance) = present_unset_select_dos_instance;

  // ---- a presentation's own saved-game screen in place of a file dialog
  // Starts the screen of the kind in force (mode 0 open, else save): 0 when none starts.
  int32_t (*startup_start)(int32_t mode) = present_unset_startup_start;
  int32_t (*startup_is_native)() = present_unset_zero;
  // An event queued before the screen started: 1 taken, 0 kept for the game.
  int32_t (*startup_prefilter)(const InputEvent* event) = present_unset_startup_event;
  void (*startup_hold_keys)() = present_unset_nothing;
  // One presentation advance; 2 when the screen cannot go on.
  int32_t (*startup_finish)() = present_unset_startup_finish;
  // 1 a name was chosen (13 bytes into name), -1 cancelled or closed, 0 go on.
  int32_t (*startup_feed)(const InputEvent* event, char* name) = present_unset_startup_feed;
  void (*startup_end)() = present_unset_nothing;

  // ---- the speed log's stamps from the host's pump, event ring and pacing (host-clock times)
  // 1 while the log is open: the host reads its clock for the log only then.
  int32_t (*speed_log_on)() = present_unset_zero;
  // The pump's once-a-second sample: the main thread's processor time and the back buffer's size.
  void (*speed_log_sample)(uint64_t now_us, uint64_t cpu_us, int32_t width, int32_t height) =
      present_unset_speed_sample;
  // A look at the input queue; waited marks the end of a wait, which is no gap.
  void (*speed_log_poll_mark)(uint64_t now_us, int32_t waited) = present_unset_speed_poll_mark;
  void (*speed_log_add_wait)(uint64_t waited_us) = present_unset_speed_add_wait;
  // A key (1) or button (2) down the full ring refused, and one the game took with the ring's
  // stamps: when the system got it, when the ring took it, now, its age (-1 unknown) and the pause
  // total when the ring took it.
  void (*speed_log_input_dropped)(uint8_t kind, uint64_t now_us) = present_unset_input_dropped;
  void (*speed_log_input_begin)(uint8_t kind, uint64_t press_us, uint64_t push_us, uint64_t take_us,
                                int64_t queue_delay_us, uint64_t paused_at_push_us) = present_unset_input_begin;
  // Adds now - start to the log's section of the host's copies of rectangles into the window.
  void (*speed_log_show)(uint64_t start_us) = present_unset_speed_show;

  // ---- the host window's title bar
  // 1 while the Modern compositor draws over the windows style.
  int32_t (*modern_draws)() = present_unset_zero;

  // ---- the native-window mode: admission (0 admitted, else the reason) and its text, the game's
  // windows (the reentry flag held) or the 68000 panels as a list (0, or -1 when none can be built)
  int32_t (*wl_admit)() = present_unset_wl_admit;
  const char* (*wl_reason)(int32_t reason) = present_unset_wl_reason;
  int32_t (*wl_windows)(GameWindowList* out) = present_unset_wl_list;
  int32_t (*wl_68k_panels)(GameWindowList* out) = present_unset_wl_list;
  // A game rectangle into host client pixels through the view and the magnifiers, a panel's canvas
  // rectangle through the view unclipped: 1, or 0 and an empty one without a view.
  int32_t (*wl_map_window_rect)(const Rect* game, Rect* client) = present_unset_wl_map;
  int32_t (*wl_map_panel_rect)(const Rect* canvas, Rect* client) = present_unset_wl_map;
  // The presented view's source size and picture place: 1, or 0 without a view.
  int32_t (*wl_view_box)(int32_t* sw, int32_t* sh, int32_t* dx, int32_t* dy, int32_t* dw,
                         int32_t* dh) = present_unset_wl_view_box;
  // 1 while a composed frame waits to be shown.
  int32_t (*frame_pending)() = present_unset_zero;
  // The panels' tool factor (1 to 3) and picture at a client rectangle (1 drawn, 0 not).
  int32_t (*tool_factor)() = present_unset_one;
  int32_t (*render_panel)(int32_t index, const Rect* panel, uint32_t* pixels) = present_unset_render_panel;
  // Holds the magnifier mapping while native windows are placed (1 up, 0 down); 1 with the
  // rectangle moved to its magnifier's output when it lies in one's source.
  void (*popup_hold)(int32_t flag) = present_unset_flag;
  int32_t (*rect_in_scaled_popup)(Rect* r) = present_unset_rect_in_popup;
  void (*set_window_mode_68k)(int32_t flag) = present_unset_flag;
  // w16's native-window flag, and 1 when w16 leaves a window's frame to its OS window.
  void (*w16_set_native_flag)(int32_t on) = present_unset_flag;
  int32_t (*w16_window_frameless)(uint16_t window) = present_unset_window_flag;
  // A game point to the host client point that shows it: 1 found, 2 none maps back, 0 no view.
  int32_t (*wl_client_point)(int32_t x, int32_t y, int32_t* cx, int32_t* cy) = present_unset_wl_point;
  // The presented view's fit flag, picture width, source width and integer factor: 1, 0 without.
  int32_t (*wl_view_scale)(int32_t* fit, int32_t* out_w, int32_t* src_w, int32_t* factor_x) = present_unset_wl_scale;
  // The 68000 edition's caption label (style 1 Amiga, 2 Atari ST) into a glyph mask: 1 drawn.
  int32_t (*wl_render_label)(int32_t caption_style, const char* text, int32_t width, int32_t height, uint8_t* pixels,
                             int32_t capacity, uint32_t colour, int32_t* width_out) = present_unset_wl_label;
  // The next count hit tests within 2 pixels of the game point find the window.
  void (*w16_force_hit)(uint16_t window, int16_t x, int16_t y, int32_t count) = present_unset_force_hit;
  // The scroll code sent at once to the window whose bars w16 tracks: 1 sent.
  int32_t (*w16_scroll_repeat)(int32_t bar, int32_t code, int32_t position) = present_unset_scroll_repeat;
  // The tracked bar's state: 1 present with its range, position and page, 0 (all 0) none.
  int32_t (*w16_scroll_track_info)(int32_t bar, int32_t* min, int32_t* max, int32_t* position,
                                   int32_t* page) = present_unset_scroll_info;
  // The native game menu: w16 told whether the host shows the menu bars; the window with a menu
  // bar, its menu and the menus' change count; an item by position (1 while there is one, the
  // text at most size - 1 characters); the menu opened by mouse on that window (1 posted).
  void (*w16_request_native_menus)(int32_t on) = present_unset_flag;
  uint16_t (*w16_menu_bar_window)(uint16_t* menu, uint32_t* serial) = present_unset_menu_bar;
  int32_t (*w16_menu_item_info)(uint16_t menu, int32_t position, uint16_t* flags, uint16_t* id, char* text,
                                int32_t size) = present_unset_menu_item;
  int32_t (*w16_open_native_menu)() = present_unset_zero;
  // A speed-log mark (only written while the log is open).
  void (*speed_log_mark)(const char* text) = present_unset_text;
};

inline PresentRoutines present_routines;  // the table in force

// Fills present_routines with the controller's own routines.
void present_install_routines();
