// The presentation controller's one record, the table of styles and the choice of style: the
// registry of the presentations that can run, the windows presentation's record, the graphics
// kinds and their names, choosing, refusing and stepping to the next style with the texts the
// user sees, and the DOS engine instance in use. Main thread only.
#pragma once
#include <cstdint>

#include "present/pres_crt.h"
#include "present/pres_magnifier.h"
#include "present/pres_ops.h"
#include "present/pres_scaler.h"
#include "present/pres_view.h"

// What the controller calls of the host above the host's own services: filled by the host
// interface when the host window is made; until then each does nothing.
// interface when the host window is made; until then each does nothing. The pointer and the
// presents go to host/host_present.h.
inline void pres_host_unset_input_state_reset() {}
struct PresHostSlots {
  void (*input_state_reset)() = pres_host_unset_input_state_reset;
};

inline constexpr int32_t kPresFramePartsMax = 8;
inline constexpr int32_t kPresPopupPartsMax = 12;
inline constexpr int32_t kPresZoomRectsMax = 16;
inline constexpr int32_t kPresSkipMax = 16;

struct PresController {
  // ---- the table of styles and the choice
  const PresentationOps* registry[kPresRegistrySize];
  int32_t active_kind;
  int32_t pending_kind;          // -1 none
  int32_t pending_modern;        // -1 none, 0 off, 1 on
  int32_t pending_dos_instance;  // -1 none, 0 VGA, 1 EGA, 2 PC-98
  int32_t switched_from;         // -1 none
  int32_t own_clock;
  uint32_t refusals;
  int32_t dos_files_located;
  const char* dos_locate_hint;  // null: the built-in hint

  // ---- the windows presentation's picture
  Surface windows_surface;
  int32_t windows_surface_made;

  // ---- display settings; kept across the reset
  int32_t scale_mode;     // 1 fit, 0 integer
  int32_t filter;         // 1 sharp, 0 nearest
  uint32_t aspect_bits;   // bit 0: 4:3 for 320 x 200 title screens; bit 1: 4:3 in gameplay
  int32_t one_to_one;
  int32_t crt_scanlines;
  int32_t popup_scale;    // 1..3
  int32_t tool_scale;     // 1..3
  int32_t layout_unit_w, layout_unit_h;
  int32_t window_mode_68k;
  // cleared by the reset
  int32_t held;
  int32_t held_w, held_h;
  int32_t monitor_w, monitor_h;

  // ---- the host frame and the copies composition writes into
  uint32_t* host_pixels;
  int32_t host_w, host_h;
  uint32_t* host_copy;
  int64_t host_copy_count;
  uint32_t* scanline_frame;
  int64_t scanline_count;
  CrtScanlines scanline_profile;

  // ---- the layout
  int32_t layout_ready;
  ViewMapping view;
  PresScaler scaler;
  int32_t laid_w, laid_h;
  uint32_t laid_aspect;
  int32_t laid_layers;
  int32_t laid_one_to_one;
  int32_t laid_full_scene;
  int32_t laid_window_68k;
  int32_t laid_popup_factor;
  int32_t relayout_pending;
  int32_t layout_suspended;
  uint64_t suspend_since_us;  // host clock + 1 when the suspension began, 0 when not
  uint32_t layout_generation;

  // ---- frame inputs from w16
  Rect reported_parts[kPresFramePartsMax];
  int32_t reported_count;
  int32_t reported;
  int32_t exact;
  Rect popup_rects[kPresPopupPartsMax];
  Rect popup_boxes[kPresPopupPartsMax];
  Rect popup_further;
  int32_t popup_count;  // -1 none
  int32_t popup_hold;   // native windows hold the magnifier mapping while above 0
  int32_t game_cursor_set;  // the game has set a cursor through w16
  PresScaler panel_scalers[2];

  // ---- core frames
  uint32_t core_frames;  // frames with a non-empty damage; only grows
  Rect core_change;      // what really changed in this frame (while the shadow is kept)
  uint8_t* core_shadow;  // the last frame, kept while compose passes or a hold are in force
  int32_t shadow_w, shadow_h;
  Rect parked_dirty;     // the windows picture's dirty area set aside during a frame
  int32_t parked;
  Rect frame_damage;     // this frame's damage clipped to the windows picture
  Rect prior_dirty;      // windows dirty area no consumer took yet
  Rect overlay_rect;     // what the window layers must redraw over the presented frame
  Rect zoom_rect;        // the zoom layer's largest rectangle at the last compose
  int32_t zoom_rect_known;
  Rect zoom_rects[kPresZoomRectsMax];
  int32_t zoom_rect_count;
  int32_t overlay_list_allowed;  // the overlay list may be built for this frame

  // ---- show and present
  int32_t present_reason;  // 0 none, 1 core frame, 2 advance, 3 relayout
  int32_t more_rects_follow;
  int32_t pointer_from_presentation;
  int32_t pointer_from_pack;
  const uint8_t* game_cursor_image;
  uint32_t game_cursor_size;
  uint16_t game_cursor_id;
  const uint8_t* special_cursor;
  uint32_t special_cursor_size;
  uint32_t last_counted_frame;  // the speed log's last counted present

  // ---- the advance
  uint32_t frame_interval_us;
  int32_t present_due;
  uint64_t last_present_us;  // all ones forces the next present
  uint64_t present_backoff_us;
  uint64_t sleep_mark;
  uint64_t last_frame_us[kPresRegistrySize];
  int32_t recent_input;
  uint64_t last_input_us;  // never 0 once set
  int32_t input_pass_pending;
  uint32_t input_frame;
  uint64_t last_advance_us;
  int32_t chrome_repaint;
  int32_t has_focus;
  int32_t images_changed;
  int32_t advance_depth;
  int32_t timed_frame_loop;

  // ---- the frame loop
  Rect skips[kPresSkipMax];  // surface areas a pass left to the zoom layer
  int32_t skip_count;
  Rect due_rect;             // a redraw composed apart from the caller's rectangle
  int32_t rect_compose;      // the caller shows a due rectangle on its own
};

extern PresController pres_ctl;
extern PresHostSlots pres_host_slots;

// The windows presentation's record (always available).
extern const PresentationOps pres_windows_ops;

// Fills the registry and registers the listeners; 0, or -1 when a listener was refused.
int32_t pres_register_all();
// The registry entry; null outside 0..4 or when not registered.
const PresentationOps* pres_ops(int32_t kind);
// 1 when a registered record has the trait (one that draws the Birth sequence, one that shows the
// DOS instances): what the services of those looks ask instead of the look's kind.
int32_t pres_registered_with(uint8_t PresentationOps::*trait);
// The record a style installs, registered or not (a look that cannot run still owns its input
// target and its saved-game screen); null outside 0..4 or when the style installed none.
const PresentationOps* pres_installed_ops(int32_t kind);
// What the active look is, for questions about its properties (its input target and saved-game
// screen, whether it shows the game's windows, its scene in play): the registry entry of the active
// kind, else the record that kind installed, else null, so a kind without a record is never taken
// for the Windows look.
const PresentationOps* pres_record_in_force();
// 1 while the record in force shows the game's own windows.
int32_t pres_shows_game_windows();
// 1 while the record in force has the window mode of the scene in play.
int32_t pres_scene_in_window();
// The record in force's play_scene (0 without one).
int32_t pres_play_scene();
// "windows", "dos", "amiga", "atarist", "snes", "modern", else "?".
const char* pres_kind_name(int32_t kind);
int32_t pres_active_kind();
int32_t pres_pending_kind();
// Whose routines run for the active look (its surface, pointer, screen kind): the registry entry
// of the active kind, or the windows record, so a caller always has routines to call and never
// calls those of a look that was not registered (not available, never reset).
const PresentationOps* pres_effective_ops();
// 1 already in force, 0 accepted (switched at the next advance), -1 refused; -1 asks for the next.
int32_t pres_choose_kind(int32_t kind);
// The style at start, switched at once: 0, or -1 with the reason.
int32_t pres_set_initial_kind(int32_t kind, const char** reason);
// Why a kind cannot be chosen (code page 1252).
const char* pres_unavailable_reason(int32_t kind);
int32_t pres_select_dos_instance(int32_t instance);
int32_t pres_dos_shown_instance();
int32_t pres_dos_instance_enabled(int32_t instance);
int32_t pres_set_dos_located(int32_t flag);
void pres_set_dos_locate_hint(const char* hint);
uint8_t pres_screen_kind();
int32_t pres_follows_core_frames();
int32_t pres_picture(uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette);
int32_t pres_bs_running();
int32_t pres_birth_unavailable(int32_t wanted, const char** reason);
// The windows picture, made 640 x 480 on first use.
Surface* pres_windows_frame();
Surface* pres_windows_frame_ref();
// Converts a core frame into the windows picture; 1 when it was resized to the frame.
int32_t pres_windows_blit(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette, Rect* damage);
void pres_windows_free();
// The record back to its state before the first reset, settings included (tests).
void pres_controller_clear();
