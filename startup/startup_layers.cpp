// Fills the lower layers' routine tables for the real program; tests fill them with their own
// recorders instead, which is why the libraries never install themselves.
#include "startup/startup_layers.h"

#include "formats/formats_routines.h"
#include "host/host_files.h"
#include "present/present_routines.h"

void startup_install_layers() {
  formats_install_routines();
  host_files_install_routines();
  // Before the host window: its creation already calls the controller through this table.
  present_install_routines();
}
