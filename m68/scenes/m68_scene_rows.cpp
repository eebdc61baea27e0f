// The scene modules the core drives, one row per scene number. A row not yet built is a least
// body: it initialises, is never shown, has no canvas and takes no input.
// STAND-IN(m68): each scene's own module replaces its row.
#include "m68/scenes/m68_scene_entries.h"

const M68SceneTable kM68Scenes = {{
    {},                                  // 0 the game's own screen
    {.name = "intro",
     .init = m68_intro_row_init,
     .release = m68_intro_row_release,
     .reset = m68_intro_row_reset,
     .update = m68_intro_row_update,
     .canvas = m68_intro_row_canvas,
     .finished = m68_intro_row_finished,
     .draw_title = m68_intro_row_draw_title},  // 1 and 2
    {.name = "title menu"},              // 2: the intro's row draws it
    {.name = "Birth images and palettes",
     .init = m68_birth_row_init,
     .release = m68_birth_row_release,
     .reset = m68_birth_row_reset,
     .update = m68_birth_row_update,
     .canvas = m68_birth_row_canvas,
     .on_call = m68_birth_row_on_call,
     .finished = m68_birth_row_finished},
    {.name = "setup",
     .init = m68_setup_row_init,
     .release = m68_setup_row_release,
     .canvas = m68_setup_row_canvas,
     .draw = m68_setup_row_draw,
     .menu_list = m68_setup_row_menu_list},
    {.name = "main map",
     .init = m68_map_row_init,
     .release = m68_map_row_release,
     .reset = m68_map_row_reset,
     .update = m68_map_row_update,
     .canvas = m68_map_row_canvas,
     .on_message = m68_map_row_on_message,
     .on_call = m68_map_row_on_call,
     .hides_pointer = m68_map_row_hides_pointer,
     .forget_view = m68_map_row_forget_view,
     .menu_shown = m68_map_row_menu_shown,
     .wants_input = m68_map_row_wants_input,
     .input = m68_map_row_input,
     .idle_input = m68_map_row_idle_input,
     .press_target = m68_map_row_press_target,
     .route_press = m68_map_row_route_press,
     .press_clear = m68_map_row_press_clear},
    {.name = "briefing canvas", .draw = m68_briefing_row_draw},  // 6: the core's canvas
    {.name = "city screen",
     .init = m68_city_row_init,
     .release = m68_city_row_release,
     .reset = m68_city_row_reset,
     .update = m68_city_row_update,
     .canvas = m68_city_row_canvas,
     .on_message = m68_city_row_on_message,
     .on_call = m68_city_row_on_call,
     .hides_pointer = m68_city_row_hides_pointer,
     .wants_input = m68_city_row_wants_input,
     .input = m68_city_row_input,
     .idle_input = m68_city_row_idle_input},
    {.name = "common dialogs"},          // m68/dialogs
    {.name = "production menu"},
    {.name = "aerial city view"},
    {.name = "Qorlexicon"},              // m68/dialogs
    {.name = "advisor reports",
     .init = m68_advisors_row_init,
     .release = m68_advisors_row_release,
     .reset = m68_advisors_row_reset,
     .update = m68_advisors_row_update,
     .canvas = m68_advisors_row_canvas,
     .on_message = m68_advisors_row_on_message,
     .on_call = m68_advisors_row_on_call,
     .wants_input = m68_advisors_row_wants_input,
     .input = m68_advisors_row_input,
     .idle_input = m68_advisors_row_idle_input},
    {.name = "spaceship screen"},        // m68/dialogs
    {.name = "palace screen"},
    {.name = "diplomatic audiences"},    // m68/dialogs
    {.name = "endings and newspaper"},   // m68/dialogs
    {.name = "World reports"},           // m68/dialogs
    {.name = "remaining dialogs"},       // m68/dialogs
    {.name = "save and load menus",
     .init = m68_saves_row_init,
     .release = m68_saves_row_release,
     .reset = m68_saves_row_reset,
     .update = m68_saves_row_update,
     .canvas = m68_saves_row_canvas,
     .on_call = m68_saves_row_on_call},
    {},                                  // 20 a game window over a frozen picture
}};
