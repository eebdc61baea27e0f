# The library files of the folders and the whole program's test files that compile alone, outside the unity
# batches (cmake/qor.cmake, qor_unity): each has a name at file scope (an anonymous namespace's constant or
# helper, a static) that a neighbour in its batch defines too, or a using-directive that makes a neighbour's name
# ambiguous. Give the file's names a prefix of its own (or qualify the ambiguous reference) and take its line out: it
# then joins its batch. A new file that clashes with a neighbour fails to compile in
# build/<preset>/unity/<target>/batch_<n>.cpp, and is mended the same way.
set(QOR_UNITY_ALONE
  dos/core/input/dos_input_rules.cpp
  dos/draw/dos_lines.cpp
  dos/leader/dos_leader_rects.cpp
  formats/dos/dos_pc98.cpp
  formats/png_write_deflate.cpp
  game/ai/ai_spaceship.cpp
  game/cities/cities_production.cpp
  game/cities/cities_research.cpp
  game/cities/cities_score.cpp
  game/cities/cities_screen.cpp
  game/gr/gr_artwork.cpp
  game/gr/gr_colours.cpp
  game/gr/gr_packed_dib.cpp
  game/gr/gr_palette.cpp
  game/gr/gr_pictures.cpp
  game/gr/gr_screen_text.cpp
  game/map/map_name_dialog.cpp
  game/map/map_small_map.cpp
  game/map/map_text_input.cpp
  game/map/map_tiles.cpp
  game/map/map_window.cpp
  game/reports/reports_fame.cpp
  game/reports/reports_lexicon.cpp
  game/reports/reports_lexicon_pages.cpp
  game/reports/reports_notes.cpp
  game/reports/reports_replay.cpp
  game/reports/reports_screen.cpp
  game/reports/reports_world.cpp
  game/scenes/scenes_city_view.cpp
  game/scenes/scenes_endings.cpp
  game/scenes/scenes_intro.cpp
  game/scenes/scenes_newspaper.cpp
  game/scenes/scenes_palace.cpp
  game/shell/shell_about.cpp
  game/shell/shell_frames.cpp
  game/shell/shell_gr_dialogs.cpp
  game/shell/shell_list_dialog.cpp
  game/shell/shell_movie.cpp
  game/shell/shell_setup.cpp
  game/units/units_active_loop.cpp
  game/units/units_air_way_back.cpp
  game/units/units_combat.cpp
  game/units/units_huts.cpp
  game/units/units_lifecycle.cpp
  game/units/units_orders_menu.cpp
  game/units/units_panels.cpp
  game/units/units_stack_dialog.cpp
  game/units/units_turn.cpp
  game/units/units_unit_panel.cpp
  game/units/units_utilities.cpp
  game/world/world_customize.cpp
  game/world/world_generate.cpp
  game/world/world_nations.cpp
  game/world/world_new_game.cpp
  game/world/world_setup.cpp
  host/native/nw_menu.cpp
  host/native/nw_scroll.cpp
  host/native/nw_table.cpp
  m68/scenes/m68_map_frame.cpp
  m68/scenes/m68_map_input.cpp
  machine/runtime/rt_stream.cpp
  modern/compose/compose_track.cpp
  options/mod_list.cpp
  present/pres_view.cpp
  startup/startup_mods.cpp
  startup/startup_sources.cpp
  w16/gdi/w16_screen.cpp
  w16/user/w16_edit.cpp
  w16/user/w16_native_menu.cpp
  w16/user/w16_paint.cpp
  w16/user/w16_window.cpp
  w16/user/w16_winstate.cpp
  zoom/world/zoom_world_squares.cpp
  # The whole program's test files: the same mend (a pair of the game's headers that define one name twice, both
  # included by a test file, keeps it alone too).
  tests/whole/whole_dos_mux_test.cpp
  tests/whole/whole_dos_road_test.cpp
  tests/whole/whole_m68_aerial_test.cpp
  tests/whole/whole_sound_test.cpp
  tests/whole/whole_mirror_test.cpp
)
