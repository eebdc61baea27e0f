// What the Modern subsystem has built so far, put into the routine table the lower layers call.
#pragma once

// Fills modern_routines with the Modern subsystem's own bodies (slots not built keep their defaults).
void modern_install_routines();
