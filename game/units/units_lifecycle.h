// Code segment 11C0, the units' segment: units stored in cities, a unit's sight and contacts, its
// creation and deletion, the defender of a stack, the walk over a stack with its twelve unit
// callbacks and the sums built on it, the zone of control, and the replay log's AddReplayEvent.
// Game-function convention (see game/map/map_screen_buffer.h); a callback is one 32-bit far code
// address, called through the call-through table (class 9).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Bytes of g_replayLog that hold records; an event that would reach this length is dropped.
inline constexpr int16_t kReplayLogBytes = 4096;
// A stack walk calls its callback for this many units at most.
inline constexpr uint16_t kStackWalkLimit = 10;

uint32_t RestoreCityStoredUnits(uint32_t ret, uint16_t city);
uint32_t StoreCityFortifiedUnits(uint32_t ret, uint16_t city);
uint32_t UpdateUnitSightAndContacts(uint32_t ret, uint16_t x, uint16_t y, uint16_t nation, uint16_t unit,
                                    uint16_t redraw);
// The new unit's slot (0 to 126), or -1 when the nation's table is full.
uint32_t CreateUnit(uint32_t ret, uint16_t nation, uint16_t type, uint16_t x, uint16_t y);
uint32_t DeleteUnit(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t FindBestDefenderOnSquare(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t FindBestDefenderInStack(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t RateDefenderCallback(uint32_t ret, uint16_t nation, uint16_t unit);
// Modes: 0 cost, 1 defence, 2 units, 3 attack, 4 units of role 2 in lower slots than the start.
uint32_t SumStackStat(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t mode);
uint32_t AccumulateStackStatCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t CountStackUnitsOfType(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t type);
uint32_t CountUnitOfTypeCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t CountStackUnitsWithRole(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t role);
uint32_t CountUnitWithRoleCallback(uint32_t ret, uint16_t nation, uint16_t unit);
// The places of the stack's transports less its land units (negative when they outnumber them).
uint32_t GetStackFreeCargoSpace(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t AccumulateCargoSpaceCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t ForEachUnitInStack(uint32_t ret, uint16_t nation, uint16_t unit, FarPtr callback);
uint32_t WakeSentryUnlessCarriedCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t ActivateCargoUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t WakeShipCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t WakeUnitClearOrders(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t DeleteLandUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t DeleteNonLandUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit);
uint32_t DeleteAirUnitCallback(uint32_t ret, uint16_t nation, uint16_t unit);
// 0 on a city square, else CheckAdjacentForeignUnits.
uint32_t IsSquareInForeignZOC(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// 1 when another nation's units stand next to (x, y) on the same kind of square (land or sea);
// shows the human player what it finds.
uint32_t CheckAdjacentForeignUnits(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// 1 when another nation's units stand on any adjacent square.
uint32_t IsAdjacentToForeignUnit(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);

// Fills the unit-callback slots of game/game_routines.h, through which the call-through table's
// class-9 rows reach the callbacks above, and the stack dialog's subclass procedure's slot.
void units_install_callbacks();

// Appends kind x 16 + turn bits 8-11, turn bits 0-7 and the low bytes of the first count
// arguments (at most four) to the replay log.
uint32_t AddReplayEvent(uint32_t ret, uint16_t kind, uint16_t count, uint16_t a1, uint16_t a2, uint16_t a3,
                        uint16_t a4);
