// The program's Windows entry. It hands over at once: the start-up sequence reads the command line
// again from the process, split the way the shell splits it, so the entry's own arguments go unused.
#include <windows.h>

#include "startup/startup_entry.h"
#include "startup/startup_routines.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The upper layers go in first: the start-up sequence already asks the Options routines for the mods.
  startup_routines.install_upper_layers();
  startup_main();
}
