// The one place the Modern subsystem fills its routine table.
#include "modern/modern_install.h"

#include "modern/modern_manifest_walk.h"
#include "modern/modern_routines.h"

void modern_install_routines() { modern_routines = ModernRoutines{.pack_manifest_walk = modern_manifest_walk}; }
