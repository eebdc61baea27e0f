// The table of operating-system routines in force, starting as the platform's own.
#include "startup/startup_system.h"

StartupSystemOps& startup_system() {
  static StartupSystemOps ops = startup_system_default();
  return ops;
}
