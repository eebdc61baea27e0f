// What start-up calls of the layers above it. The executable's own source fills the table before
// the entry runs (a static initialiser); until then its slot does nothing, which is all the
// start-up tests and a program without those layers need.
#pragma once

inline void startup_unset_install_upper_layers() {}

struct StartupRoutines {
  // Fills the routine tables of the layers above start-up (the Options routines, the game's);
  // called once by the entry before the start-up sequence.
  void (*install_upper_layers)() = startup_unset_install_upper_layers;
};
inline StartupRoutines startup_routines;  // the table in force
