// The program's Windows entry. It hands over at once: the start-up sequence reads the command line
// again from the process, split the way the shell splits it, so the entry's own arguments go unused.
#include "startup/startup_entry.h"
#include "startup/startup_layers.h"
#include "startup/startup_routines.h"

// Last: its macros (far, near) would rewrite the 16-bit machine's names in the headers above.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Every table before the sequence: it already reads ZIPs and asks the Options routines for the mods.
  startup_install_layers();
  startup_routines.install_upper_layers();
  startup_main();
}
