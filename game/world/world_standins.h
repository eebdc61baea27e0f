// STAND-IN(game): the resource manager's named resources (GetNamedResource, ReleaseResource)
// until the world segment's resource manager arrives: they answer from a table that tests fill,
// each found resource loaded into a new global block. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/vm_memory.h"

// Adds a resource of a four-character type under a name (found with letter case ignored).
void world_standin_add_resource(std::string_view type, std::string_view name, std::string data);
// Empties the table.
void world_standin_clear_resources();
// Resources handed out and not yet released.
uint32_t world_standin_resources_held();

// STAND-IN(game): the data handle of the resource, or 0 when the table has none.
uint32_t GetNamedResource(uint32_t ret, FarPtr type, FarPtr name);
// STAND-IN(game): frees the data block.
uint32_t ReleaseResource(uint32_t ret, uint16_t handle);
