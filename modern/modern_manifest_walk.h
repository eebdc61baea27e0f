// The file names a Modern pack's manifest.json mentions, as the intake needs them to identify and
// copy a pack. The names are checked here, so no caller ever joins a name that leaves the pack's
// folder.
#pragma once
#include <cstdint>

#include "modern/modern_routines.h"

// Every distinct relative file path the manifest names (members "file", "tint", "atlas", "cells",
// "font_file" and "sheet", and the strings of arrays named "files"), in the order the manifest
// first names each; "\" is read as "/", and paths that are absolute or hold an empty, "." or ".."
// segment, a control character or ":" are passed over. The number of paths, or -1 when the bytes
// are not JSON. routine may be null.
int32_t modern_manifest_walk(const uint8_t* bytes, uint64_t length, PackManifestRoutine routine, void* context);
