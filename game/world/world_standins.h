// STAND-IN(game): the resource manager's resources by name and by number (GetNamedResource,
// GetResource, ReleaseResource) and the empty trace routine (DebugTraceFunction) until the world
// segment's resource manager arrives: they answer from a table that tests fill, each found
// resource loaded into a new global block. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/vm_memory.h"

// Adds a resource of a four-character type under a name (found with letter case ignored).
void world_standin_add_resource(std::string_view type, std::string_view name, std::string data);
// Adds a resource of a four-character type under a number.
void world_standin_add_resource(std::string_view type, int16_t id, std::string data);
// Empties the table.
void world_standin_clear_resources();
// Resources handed out and not yet released.
uint32_t world_standin_resources_held();

// STAND-IN(game): the data handle of the resource, or 0 when the table has none.
uint32_t GetNamedResource(uint32_t ret, FarPtr type, FarPtr name);
// STAND-IN(game): frees the data block.
uint32_t ReleaseResource(uint32_t ret, uint16_t handle);
// STAND-IN(game): the data handle of the resource with that number, or 0 when the table has none.
uint32_t GetResource(uint32_t ret, FarPtr type, uint16_t id);
// STAND-IN(game): does nothing.
uint32_t DebugTraceFunction(uint32_t ret, FarPtr text);
