# The files that compile alone, outside the unity batches (cmake/qor.cmake, qor_unity): each has a name at file
# scope (an anonymous namespace's constant or helper, a static) that a neighbour in its batch defines too, or a using-directive that makes a neighbour's name
# ambiguous. Give the file's names a prefix of its own (or qualify the ambiguous reference) and take its line out: it
# then joins its batch. A new file that clashes with a neighbour fails to compile in
# build/<preset>/unity/<target>/batch_<n>.cpp, and is mended the same way.
set(QOR_UNITY_ALONE
  # The whole program's test files (a pair of the game's headers that define one name twice, both included by a test
  # file, keeps it alone too).
  tests/whole/whole_dos_mux_test.cpp
  tests/whole/whole_dos_road_test.cpp
  tests/whole/whole_m68_aerial_test.cpp
  tests/whole/whole_sound_test.cpp
  tests/whole/whole_mirror_test.cpp
  # Benchmarks (bench/CMakeLists.txt): alone, a program of its own.
  bench/bench_game_moves.cpp
  bench/bench_gr_dither.cpp
  bench/bench_leader_portrait.cpp
  bench/bench_map_window.cpp
  bench/bench_movie_tick.cpp
  bench/bench_pictures.cpp
  bench/bench_replay.cpp
  bench/bench_resources.cpp
  bench/bench_saved_game.cpp
  bench/bench_shell_pump.cpp
  bench/bench_small_map.cpp
  bench/bench_spaceship_stars.cpp
  bench/bench_text_box.cpp
  bench/bench_dos_drivers.cpp
  bench/bench_m68_frame.cpp
)
