// What start-up asks of the presentation controller when it saves the host's state: the
// scaling, the graphics kind in force and the DOS engine instance in use.
#pragma once
#include <cstdint>

// The current scale mode (0 integer, 1 fit), filter (0 nearest, 1 sharp) and aspect bits.
void pres_get_scaling(int32_t* mode, int32_t* filter, int32_t* aspect);
// 0 windows, 1 dos, 2 amiga, 3 atarist, 4 snes, 5 modern, 6 custom: the pending choice, else the
// active one; 5 when the windows kind is active while the Modern compositor is on and ready.
int32_t pres_kind_in_force();
// The DOS engine instance in use: 0 VGA, 1 EGA, 2 PC-98.
int32_t pres_dos_instance();
