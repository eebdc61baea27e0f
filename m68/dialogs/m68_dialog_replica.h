// Scene 18, the dialog replica ("remaining dialogs"): every game dialog, message box, choice list,
// note and menu that no other scene takes, redrawn in the edition's look over a picture of what
// lay behind it. The scene follows the game through its calls and window events into
// M68ReplicaTrack, chooses each frame which box the active game window needs, and draws it with
// the box toolkit below. One source for both editions; each edition's core keeps its
// M68ReplicaModule in states[kM68SceneDialogReplica], allocated once with its state and tracking
// record; the canvases that are not needed at once are made on first use.
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_map_art.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "w16/user/w16_observer_queries.h"
#include "zoom/zoom_routines.h"

struct EditionSource;

inline constexpr int32_t kM68ReplicaSlots = 32;
inline constexpr int32_t kM68ReplicaLevels = 8;
inline constexpr int32_t kM68ReplicaHits = 200;
inline constexpr int32_t kM68ReplicaItems = 24;
inline constexpr int32_t kM68WrapLines = 128;
inline constexpr int32_t kM68WrapLineSize = 192;

// Boxes.
inline constexpr int32_t kM68BoxNone = 0, kM68BoxChoices = 1, kM68BoxDialog = 2, kM68BoxWorld = 3,
                         kM68BoxResearch = 4, kM68BoxStack = 5, kM68BoxMenus = 6;
// Hit kinds.
inline constexpr int32_t kM68HitChoice = 1, kM68HitButton = 2, kM68HitEdit = 3, kM68HitListRow = 4,
                         kM68HitBack = 5, kM68HitMore = 6, kM68HitWorld = 7, kM68HitUnit = 8, kM68HitWhole = 9,
                         kM68HitMenuItem = 10, kM68HitMenuTitle = 11, kM68HitHelp = 12;
// Note kinds.
inline constexpr int32_t kM68NoteAdvice = 1, kM68NoteError = 2, kM68NoteHelp = 3;

struct M68ReplicaState {
  M68Canvas canvas;         // what the scene shows
  M68Canvas backdrop;       // frozen picture behind the box, in sp256.pal's palette
  M68Canvas fade_from;      // the backdrop when a research dialog opened
  M68Canvas menu_backdrop;  // under the drop-down menus
  M68Canvas list_backdrops[kM68ReplicaLevels];
  M68Canvas entry_backdrop;
  M68Canvas spare_canvas;
  M68Canvas dialog_backdrops[kM68ReplicaLevels];
  M68Canvas window_backdrops[kM68ReplicaSlots];
  int32_t cache_kept;
  // Written by the core every frame before the update.
  int16_t shown_window;
  M68Canvas* chosen_canvas;
  int32_t map_menus;
  const EditionSource* source;
  M68MapArt art;
};

struct M68ReplicaWindow {
  uint16_t window;
  uint16_t template_id;
  char title[256];
  char text[8192];
  char topic[128];
  int32_t page;
  int32_t list_item;
  int32_t world_row;
  int32_t text_state;  // 0 none, 1 from TextBoxSetup, 2 from help.txt
  int32_t action_page;
  int32_t own_backdrop;
  int32_t note_kind;
  int32_t topic_lines;
  int32_t shown_page;
  int32_t edit_seen;
};

struct M68ReplicaMenu {
  int32_t parsed, live, item_count, selected, game_selection, picture_kind, as_list, no_escape, placed;
  int32_t x, y;
  int32_t keep_clear;
  uint16_t window;
  uint32_t disabled_mask;
  int32_t key_polls;
  char title[2048];
  char items[kM68ReplicaItems][256];
};

struct M68ReplicaNote {
  char title[256];
  char topic[128];
  char name[64];
  int32_t kind;
};

struct M68ReplicaHit {
  int32_t kind, value, x, y, w, h, disabled;
  uint16_t control;
  int16_t left, top, right, bottom;
};

struct M68ReplicaAction {
  int32_t item, code, phase, last, stamp;
  int16_t window, edit;
  uint64_t due, deadline;
};

// What the text entry last drew, to keep its picture while none of it changed.
struct M68ReplicaEntryCache {
  int32_t phase;  // the caret shown
  W16EditInfo edit;
  W16Rect rect;   // the dialog's window rectangle
  int32_t screen_w, screen_h;
};

// An action lives 8 s; one made from Enter, Space or F1 on a list, or from a press, starts 400 ms later.
inline constexpr uint64_t kM68ActionLifeUs = 8000000;
inline constexpr uint64_t kM68ActionDelayUs = 400000;

struct M68ReplicaTrack {
  M68ReplicaState* current;
  M68ReplicaMenu menus[kM68ReplicaLevels];
  M68ReplicaWindow windows[kM68ReplicaSlots];
  int32_t menu_depth, box, shown, menu_shown, hit_count, choice;
  int32_t press_hit, buttons, press_box, press_menu_depth;
  int32_t dialog_depth, text_dialog_depth;
  int32_t text_dialog_x[kM68ReplicaLevels], text_dialog_y[kM68ReplicaLevels];
  uint32_t text_dialog_site[kM68ReplicaLevels];
  int32_t note_depth;
  int32_t note_dialog_level[kM68ReplicaLevels];
  M68ReplicaNote notes[kM68ReplicaLevels];
  int16_t note_window[kM68ReplicaLevels];
  int32_t leader_depth, audience_leader_depth;
  int32_t entry_depth, entry_backdrop_ok, entry_cache_valid, entry_blink, char_first, char_count;
  int16_t char_x[256];
  int16_t press_window, window, edit, list_box;
  int32_t list_count, list_selection, list_rows;
  int32_t stack_arg0, stack_arg1, stack_result;
  int32_t world_depth;
  int32_t research_depth, research_arg, research_wait, research_target, research_second;
  uint32_t world_choices;
  int32_t draw_count;
  M68ReplicaAction action;
  uint8_t key_eaten[256], key_passed[256];
  int16_t key_window[256], key_edit[256];
  uint8_t key_box[256];
  int32_t menu_events, menu_stamp;
  int32_t key_menu_stamp[256];
  int32_t drag_flags;
  int16_t drag_window[2];
  int32_t drag_stamp[2];
  M68ReplicaHit hits[kM68ReplicaHits];
  W16EditInfo edit_info;
  M68ReplicaEntryCache entry_cache;
  int32_t fade_running;
  int16_t fade_window;
  uint64_t fade_start;
};

struct M68ReplicaModule {
  M68ReplicaState state;
  M68ReplicaTrack track;
};

// The box layout of the toolkit.
struct M68BoxLayout {
  int32_t x, y, width, height, text_y, page_lines, paged, page_row_y, edit_row_y, button_y, bottom_row_y;
  int32_t button_x[6], button_row[6];
};

// Wrapped text: 128 lines of at most 191 characters.
struct M68WrapLines {
  char line[kM68WrapLines][kM68WrapLineSize];
};

// The screen's entries (m68/core/m68_core.h), an M68ReplicaModule their context.
// Entry points (the module holds the state and the tracking record of one edition).
int32_t m68_replica_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_replica_release(void* context);
void m68_replica_reset(void* context);
int32_t m68_replica_update(void* context, uint64_t now);
M68Canvas* m68_replica_canvas(void* context);
int32_t m68_replica_box_open(const void* context);
int32_t m68_replica_hides_pointer(const void* context);
void m68_replica_on_message(void* context, const WindowEvent* event);
void m68_replica_on_call(void* context, const CallEvent* event, M68Canvas* shown);
// The core's fields, written every frame before the update.
void m68_replica_frame_fields(void* context, uint16_t shown_window, M68Canvas* chosen, int32_t map_menus);

// Helpers the drawers share.
M68ReplicaWindow* m68_replica_find_window(M68ReplicaModule* module, uint16_t window);
// The texts equal with ASCII letters compared without case.
bool m68_replica_same_text(const char* a, const char* b);
// A game string read byte by byte (the offset wrapping) into size bytes: 1 on its NUL; 0 with out
// empty on a failed read or no NUL within them.
int32_t m68_replica_read_string(FarPtr at, char* out, int32_t size);
// The layout's box moved to (x, y), its rows with it.
void m68_replica_move_layout(M68BoxLayout* layout, int32_t x, int32_t y);
int32_t m68_replica_capture_into(M68ReplicaState* state, M68Canvas* target, M68Canvas* source);
void m68_replica_draw_text(M68Canvas* canvas, const M68Font* font, const char* text, int32_t x, int32_t y,
                           int32_t colour);
int32_t m68_replica_wrap_text(const M68Edition* edition, const M68Font* font, const char* text, M68WrapLines* lines,
                              int32_t width);
int32_t m68_replica_item_label(char* out, int32_t size, const CoreMenuItem* item);
int32_t m68_replica_draw_box(M68ReplicaModule* module, uint16_t window);

// The box toolkit.
M68ReplicaHit* m68_replica_add_hit(M68ReplicaModule* module, int32_t kind, int32_t value, uint16_t control, int32_t x,
                                   int32_t y, int32_t w, int32_t h, int32_t disabled);
uint16_t m68_replica_find_child_id(uint16_t window, uint16_t id);
void m68_replica_convert_text(char* out, int32_t size, const char* text);
void m68_replica_tiled_box(M68ReplicaModule* module, int32_t x, int32_t y, int32_t w, int32_t h);
M68ReplicaHit* m68_replica_draw_button(M68ReplicaModule* module, const char* label, int32_t kind, int32_t value,
                                       uint16_t control, int32_t x, int32_t y, int32_t w, int32_t disabled);
// "Back" (kind 5) or "More" (kind 6) at (x, y).
void m68_replica_draw_page_button(M68ReplicaModule* module, int32_t kind, int32_t value, int32_t x, int32_t y);
int32_t m68_replica_box_layout(M68BoxLayout* layout, int32_t width, int32_t lines, int32_t line_height,
                               int32_t has_title, int32_t edit_row, const int32_t* button_widths, int32_t button_count,
                               int32_t bottom_row);
int32_t m68_replica_draw_message_box(M68ReplicaModule* module, const W16MsgBoxInfo* info, M68ReplicaWindow* slot);
// A stack row's two lines: the type's name of program block 113 ("Unit" past type 27) with " (V)" for a
// veteran, and the home city's name ("NONE" without one), each cut to 91 pixels.
void m68_replica_stack_lines(const M68ReplicaModule* module, const WorldSnapshot* world, const uint8_t* unit,
                             char* line1, char* line2);
int32_t m68_replica_draw_unit_stack(M68ReplicaModule* module, M68ReplicaWindow* slot);
int32_t m68_replica_draw_menus(M68ReplicaModule* module, const W16MenuState* menus);

// Notes.
int32_t m68_replica_topic_text(const M68ReplicaState* state, const char* file, const char* topic, char* out);
int32_t m68_replica_topic_line_count(const M68ReplicaState* state, const char* file, const char* topic);
// The same over a whole text file's bytes, and the reflow against a topic's text.
int32_t m68_replica_topic_text_of(const uint8_t* bytes, uint32_t size, const char* topic, char* out);
int32_t m68_replica_topic_line_count_of(const uint8_t* bytes, uint32_t size, const char* topic);
int32_t m68_replica_reflow_with(const char* topic, const char* game_text, char* out);
int32_t m68_replica_note_reflow(const M68ReplicaState* state, const M68ReplicaWindow* slot, const char* game_text,
                                char* out);
int32_t m68_replica_draw_note(M68ReplicaModule* module, M68ReplicaWindow* slot, const char* game_text,
                              const char* title);

// The drawers of the dialog replica, the choice lists and the small boxes; 1 when the canvas shows the box.
int32_t m68_replica_draw_choices(M68ReplicaModule* m);
int32_t m68_replica_draw_dialog(M68ReplicaModule* m, M68ReplicaWindow* slot);
int32_t m68_replica_draw_world_custom(M68ReplicaModule* m, M68ReplicaWindow* slot);
int32_t m68_replica_draw_research(M68ReplicaModule* m, M68ReplicaWindow* slot);
int32_t m68_replica_draw_text_entry(M68ReplicaModule* m, M68ReplicaWindow* slot);
int32_t m68_replica_draw_choice_box(M68ReplicaModule* m, M68ReplicaMenu* menu, const M68Font* font);
// The edit text of edit_info at (x, y) within width pixels, its selection and caret (blink: the
// block caret of the text entries, 80 ms on and off); writes char_first, char_count and char_x.
void m68_replica_draw_edit_field(M68ReplicaModule* m, const M68Font* font, int32_t x, int32_t y, int32_t width,
                                 int32_t blink);
// The text entry's frame and prompt at (80, 80).
void m68_replica_entry_frame(M68ReplicaModule* m, const M68Font* font, const char* prompt);
// A framed button of w with its centred label and a hit (x, y, w + 3, 14).
void m68_replica_labelled_button(M68ReplicaModule* m, const char* label, int32_t kind, int32_t value, uint16_t control,
                                 int32_t x, int32_t y, int32_t w);
int32_t m68_replica_draw_advance_icon(M68ReplicaModule* m, int32_t advance, int32_t cx, int32_t cy);
// The advisor picture of a MenuZ box of picture kind 3-6, its column in column; null when none.
const M68Picture* m68_replica_box_picture(M68ReplicaModule* m, int32_t* column, int32_t kind);
int32_t m68_replica_capture_for_box(M68ReplicaModule* m, const M68ReplicaMenu* menu, int32_t x, int32_t y, int32_t w,
                                    int32_t h);

// Press actions and look-ups.
void m68_replica_press_hit(M68ReplicaModule* m, int32_t index);
void m68_replica_note_advance(M68ReplicaModule* m, M68ReplicaWindow* slot);
// An action of item, code and phase for the followed window, due after delay_us, dropped 8 s on;
// the action of item and code, due now or (delayed) 400 ms from now; a click of control now.
void m68_replica_make_action(M68ReplicaModule* m, int32_t item, int32_t code, int32_t phase, uint64_t delay_us);
void m68_replica_schedule(M68ReplicaModule* m, int32_t item, int32_t code, int32_t delayed);
void m68_replica_click_now(M68ReplicaModule* m, uint16_t control);
uint16_t m68_replica_find_button(M68ReplicaModule* m, uint16_t window);
uint16_t m68_replica_find_help_button(uint16_t window);
// A click at (x, y) of window's client area when that point is visible: 3 events, else 0.
int32_t m68_replica_click_in_window(uint16_t window, int32_t x, int32_t y, InputEvent* out, int32_t capacity);
int32_t m68_replica_hit_at(const M68ReplicaModule* m, int32_t x, int32_t y);

// Input: the events claimed, an event's answer (0 eats it), what is written while the game idles,
// the menu drags shared with the map scene, and whether a note is shown.
int32_t m68_replica_wants_input(const void* context, const InputEvent* event);
int32_t m68_replica_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_replica_poll_input(void* context, InputEvent* out, int32_t capacity);
int32_t m68_replica_press_target(const void* context, const InputEvent* event, uint16_t* window, int32_t* stamp);
void m68_replica_press_clear(void* context, const InputEvent* event);
int32_t m68_replica_route_press(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_replica_list_open(const void* context);

// The edition's module, null before its row was initialised.
M68ReplicaModule* m68_replica_module(M68Edition* edition);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68DialogReplicaScreen;
