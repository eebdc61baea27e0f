// The routine tables of the layers at and below start-up that no one else fills: the file readers',
// the host's file services and the presentation controller's. Installed once by the entry, before
// the start-up sequence (the intake already reads ZIPs through them); the host window fills its own
// when it is created, the w16 platform its own when it starts.
#pragma once

void startup_install_layers();
