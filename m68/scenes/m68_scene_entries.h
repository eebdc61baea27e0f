// The built scene modules' entries as the core's scene table takes them (edition first, the
// module's state in the core's states[scene]): the table in m68_scene_rows.cpp, and the save and load
// menus' saved-game slots that m68_install.cpp puts into the routine table.
#pragma once
#include "m68/core/m68_core.h"

// Scenes 1 and 2: the intro and the title picture.
int32_t m68_intro_row_init(M68Edition* edition, const EditionSource* source);
// The edition is the sole argument because the state to release is found through it, in
// states[scene]. The later scenes' release entries have this same signature, and C++ does not
// convert between function pointers of different parameter lists, so an extra argument for one
// scene would no longer fit a table field shared with the others.
void m68_intro_row_release(M68Edition* edition);
void m68_intro_row_reset(M68Edition* edition);
// The time is passed in as 64 bits. Keep that width wherever the value is stored or subtracted: a
// 32-bit copy would wrap after 4294967295 and make a later moment look earlier.
int32_t m68_intro_row_update(M68Edition* edition, uint64_t ticks);
M68Canvas* m68_intro_row_canvas(M68Edition* edition);
// A question of its own, since update has its own result to return. The intro and the Birth images
// are the two scenes that declare such an entry.
int32_t m68_intro_row_finished(M68Edition* edition);
// Scenes 1 and 2 share one set of entries, so the title picture has no init, release or canvas of
// its own here. Nothing is returned, so the caller cannot learn from this call whether a picture
// was drawn.
void m68_intro_row_draw_title(M68Edition* edition);

// Scene 3: the Birth images.
int32_t m68_birth_row_init(M68Edition* edition, const EditionSource* source);
void m68_birth_row_release(M68Edition* edition);
void m68_birth_row_reset(M68Edition* edition);
int32_t m68_birth_row_update(M68Edition* edition, uint64_t ticks);
M68Canvas* m68_birth_row_canvas(M68Edition* edition);
// The event is const but the backdrop is not: the entry may read the call's record, while the type
// leaves it free to draw into the backdrop it is given.
void m68_birth_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_birth_row_finished(M68Edition* edition);

// Scene 4: the setup screens.
int32_t m68_setup_row_init(M68Edition* edition, const EditionSource* source);
// This scene declares neither reset nor update. It is drawn on request from a setup block, so
// there is no per-frame entry here through which it could move on between two draws.
void m68_setup_row_release(M68Edition* edition);
M68Canvas* m68_setup_row_canvas(M68Edition* edition);
// The result is a number, not the picture, which is fetched separately through the canvas entry.
// The block is const, so a choice made on the screen cannot go back to the caller through it.
int32_t m68_setup_row_draw(M68Edition* edition, const M68SetupBlock* block);
// The pointer is not const, so whatever a caller changes through it changes the list itself and
// not a copy.
M68MenuList* m68_setup_row_menu_list(M68Edition* edition);

// Scene 5: the main map.
int32_t m68_map_row_init(M68Edition* edition, const EditionSource* source);
void m68_map_row_release(M68Edition* edition);
void m68_map_row_reset(M68Edition* edition);
int32_t m68_map_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_map_row_canvas(M68Edition* edition);
void m68_map_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_map_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_map_row_hides_pointer(M68Edition* edition);
void m68_map_row_forget_view(M68Edition* edition);
int32_t m68_map_row_menu_shown(M68Edition* edition);
// Wanting an event and handling it are two entries. This one has no out buffer, so it can only
// answer yes or no; events to be passed on can come from the input entry alone.
int32_t m68_map_row_wants_input(M68Edition* edition, const InputEvent* event);
// The answer to one event goes into a caller's array, so one event may become several. A pointer
// carries no length, which is why capacity comes with it: it counts InputEvent elements, not
// bytes, and nothing may be written past it.
int32_t m68_map_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
// Takes no incoming event, so the scene can put events into out at a moment when the player has
// done nothing. The bound on out is the same as for the input entry.
int32_t m68_map_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);
// Two answers are needed besides the return value, a 16-bit window and a 32-bit serial, so both
// come back through pointers. The caller must supply storage for each, of exactly these widths: a
// 16-bit variable passed as the serial by a cast would have its neighbour overwritten.
int32_t m68_map_row_press_target(M68Edition* edition, const InputEvent* event, uint16_t* window, uint32_t* serial);
// Has the same parameters as the input entry, so swapping the two in a table row compiles without
// complaint. Check the field's position when a row is edited.
int32_t m68_map_row_route_press(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
void m68_map_row_press_clear(M68Edition* edition, const InputEvent* event);

// Scene 6: the briefing sheet, into the core's briefing canvas.
int32_t m68_briefing_row_draw(M68Edition* edition, const M68SetupBlock* block);

// Scene 7: the city screen (m68_city.h).
int32_t m68_city_row_init(M68Edition* edition, const EditionSource* source);
void m68_city_row_release(M68Edition* edition);
void m68_city_row_reset(M68Edition* edition);
int32_t m68_city_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_city_row_canvas(M68Edition* edition);
void m68_city_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_city_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
// Not every scene that takes input declares this entry: the common dialogs, production, advisors,
// spaceship and diplomacy rows have none.
int32_t m68_city_row_hides_pointer(M68Edition* edition);
int32_t m68_city_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_city_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_city_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 8: the common dialogs (m68/dialogs/m68_common.h).
int32_t m68_dialogs_row_init(M68Edition* edition, const EditionSource* source);
void m68_dialogs_row_release(M68Edition* edition);
void m68_dialogs_row_reset(M68Edition* edition);
int32_t m68_dialogs_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_dialogs_row_canvas(M68Edition* edition);
void m68_dialogs_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_dialogs_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_dialogs_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_dialogs_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_dialogs_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 9: the production menu (m68_production.h).
int32_t m68_production_row_init(M68Edition* edition, const EditionSource* source);
void m68_production_row_release(M68Edition* edition);
void m68_production_row_reset(M68Edition* edition);
int32_t m68_production_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_production_row_canvas(M68Edition* edition);
void m68_production_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_production_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_production_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_production_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_production_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 10: the aerial city view (m68_aerial.h).
int32_t m68_aerial_row_init(M68Edition* edition, const EditionSource* source);
void m68_aerial_row_release(M68Edition* edition);
void m68_aerial_row_reset(M68Edition* edition);
int32_t m68_aerial_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_aerial_row_canvas(M68Edition* edition);
void m68_aerial_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_aerial_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_aerial_row_hides_pointer(M68Edition* edition);
int32_t m68_aerial_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_aerial_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_aerial_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 11: the Qorlexicon (m68/dialogs/m68_lexicon.h).
int32_t m68_lexicon_row_init(M68Edition* edition, const EditionSource* source);
void m68_lexicon_row_release(M68Edition* edition);
void m68_lexicon_row_reset(M68Edition* edition);
int32_t m68_lexicon_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_lexicon_row_canvas(M68Edition* edition);
void m68_lexicon_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_lexicon_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_lexicon_row_hides_pointer(M68Edition* edition);
int32_t m68_lexicon_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_lexicon_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_lexicon_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 12: the advisors' reports (m68/dialogs/m68_advisors.h).
int32_t m68_advisors_row_init(M68Edition* edition, const EditionSource* source);
void m68_advisors_row_release(M68Edition* edition);
void m68_advisors_row_reset(M68Edition* edition);
int32_t m68_advisors_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_advisors_row_canvas(M68Edition* edition);
void m68_advisors_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_advisors_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_advisors_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_advisors_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_advisors_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 13: the spaceship screen (m68/dialogs/m68_spaceship.h).
int32_t m68_spaceship_row_init(M68Edition* edition, const EditionSource* source);
void m68_spaceship_row_release(M68Edition* edition);
void m68_spaceship_row_reset(M68Edition* edition);
int32_t m68_spaceship_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_spaceship_row_canvas(M68Edition* edition);
void m68_spaceship_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_spaceship_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_spaceship_row_wants_input(M68Edition* edition, const InputEvent* event);
// Unlike the other scenes with an input entry, the spaceship screen has no idle entry, so here
// events go out only in answer to one that came in.
int32_t m68_spaceship_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);

// Scene 14: the palace screen (m68_palace.h).
int32_t m68_palace_row_init(M68Edition* edition, const EditionSource* source);
void m68_palace_row_release(M68Edition* edition);
void m68_palace_row_reset(M68Edition* edition);
int32_t m68_palace_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_palace_row_canvas(M68Edition* edition);
void m68_palace_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_palace_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_palace_row_hides_pointer(M68Edition* edition);
int32_t m68_palace_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_palace_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_palace_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 15: the diplomatic audiences (m68/dialogs/m68_diplomacy.h); update answers whether
// m68_diplomacy_canvas gave a canvas this frame, canvas hands it on.
int32_t m68_diplomacy_row_init(M68Edition* edition, const EditionSource* source);
void m68_diplomacy_row_release(M68Edition* edition);
void m68_diplomacy_row_reset(M68Edition* edition);
int32_t m68_diplomacy_row_update(M68Edition* edition, uint64_t t);
// Must follow update in the same frame, because it hands on the canvas that update obtained. A
// nonzero answer from update is what says there is one to hand on.
M68Canvas* m68_diplomacy_row_canvas(M68Edition* edition);
void m68_diplomacy_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_diplomacy_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_diplomacy_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_diplomacy_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_diplomacy_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 16: the endings and the newspaper (m68_endings.h).
int32_t m68_endings_row_init(M68Edition* edition, const EditionSource* source);
void m68_endings_row_release(M68Edition* edition);
void m68_endings_row_reset(M68Edition* edition);
int32_t m68_endings_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_endings_row_canvas(M68Edition* edition);
void m68_endings_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_endings_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_endings_row_hides_pointer(M68Edition* edition);
// An extra question that only the endings declare; the answer is for the edition as a whole, as no
// window or event is passed.
int32_t m68_endings_row_card_shown(M68Edition* edition);
int32_t m68_endings_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_endings_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_endings_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 17: the World reports (m68/dialogs/m68_world.h).
int32_t m68_world_row_init(M68Edition* edition, const EditionSource* source);
void m68_world_row_release(M68Edition* edition);
void m68_world_row_reset(M68Edition* edition);
int32_t m68_world_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_world_row_canvas(M68Edition* edition);
void m68_world_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_world_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_world_row_hides_pointer(M68Edition* edition);
int32_t m68_world_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_world_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_world_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);

// Scene 18: the remaining dialogs (m68/dialogs/m68_remaining.h).
int32_t m68_remaining_row_init(M68Edition* edition, const EditionSource* source);
void m68_remaining_row_release(M68Edition* edition);
void m68_remaining_row_reset(M68Edition* edition);
int32_t m68_remaining_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_remaining_row_canvas(M68Edition* edition);
void m68_remaining_row_on_message(M68Edition* edition, const WindowEvent* event);
void m68_remaining_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_remaining_row_hides_pointer(M68Edition* edition);
int32_t m68_remaining_row_box_open(M68Edition* edition);
// Brings in three values of the frame that the common update signature, with its edition and time,
// has no room for. Nothing is returned, and chosen is a writable canvas, so the scene can draw
// into it directly.
void m68_remaining_row_frame_fields(M68Edition* edition, uint16_t shown_window, M68Canvas* chosen, int32_t map_menus);
int32_t m68_remaining_row_list_open(M68Edition* edition);
int32_t m68_remaining_row_wants_input(M68Edition* edition, const InputEvent* event);
int32_t m68_remaining_row_input(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_remaining_row_idle_input(M68Edition* edition, InputEvent* out, int32_t capacity);
// This and the two entries after it have the same signatures as the map's press entries. Those two
// scenes are the ones that declare them, so a change to the types must be made in both groups.
int32_t m68_remaining_row_press_target(M68Edition* edition, const InputEvent* event, uint16_t* window, uint32_t* serial);
int32_t m68_remaining_row_route_press(M68Edition* edition, const InputEvent* event, InputEvent* out, int32_t capacity);
void m68_remaining_row_press_clear(M68Edition* edition, const InputEvent* event);

// Scene 19: the save and load menus, and the routine table's saved-game slots by edition number.
int32_t m68_saves_row_init(M68Edition* edition, const EditionSource* source);
// The scene owns two heap-sized buffers, 262144 bytes for a file and 107194 for its decoded form,
// besides its canvas; this is the entry through which they can be given back.
void m68_saves_row_release(M68Edition* edition);
void m68_saves_row_reset(M68Edition* edition);
// Behind it, m68_saves_update answers 1 while a menu is up and 0 otherwise.
int32_t m68_saves_row_update(M68Edition* edition, uint64_t t);
M68Canvas* m68_saves_row_canvas(M68Edition* edition);
// The game's call sets the mode here, 1 for load or 2 for save, before the screen is started; with
// mode 0 there is no menu to show. The scene declares no message or input entries, since its input
// comes through the slots by edition number.
void m68_saves_row_on_call(M68Edition* edition, const CallEvent* event, M68Canvas* backdrop);
// These five slots are also declared in m68_saves.h. Repeating a declaration is legal while both
// agree, but changing the parameters in one header alone would declare a second overload, and the
// mismatch might not surface until linking.
int32_t m68_saves_state_of(int32_t edition);
// A result of 0 is not an error: it means the host's own dialog is to be used instead.
int32_t m68_saves_start_of(int32_t edition);
// No size is passed with name, so the caller must provide 13 bytes: 8 for the name, 1 for the dot,
// 3 for the extension and 1 for the closing zero. Compare the result with 1 and not merely with
// zero, since a cancelled menu gives -1, which also counts as true.
int32_t m68_saves_event_of(int32_t edition, const InputEvent* event, char* name);
int32_t m68_saves_wants_key_of(int32_t edition, const InputEvent* event);
void m68_saves_finish_of(int32_t edition);
