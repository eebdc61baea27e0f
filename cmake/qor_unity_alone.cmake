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
  # The test support's files that compile the game's record and turn accessors, inline functions of the game's
  # headers: the fuzz targets that link the support take its objects without coverage, and lld keeps an inline
  # function's copy from the first object it takes; a batch of builders that a fuzz target takes for another file's
  # sake would bring these copies and leave the fuzzer blind in them (tests/scripts/fuzz_coverage_test.sh --inline).
  tests/support/game_checked_hook.cpp
  tests/support/game_checker.cpp
  tests/support/game_contact_save.cpp
  tests/support/game_world.cpp
  # and the DOS world map, which reads the game's world through it
  tests/support/dos_test_map_source.cpp
)
