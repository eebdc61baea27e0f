// Code segment 1168: what the nations know and hold about each other (the diplomacy words), the
// meetings of two nations and the computer's decision for war, government changes, and each
// nation's government and diplomacy step of the turn. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Bits of a nation's diplomacy word toward another.
inline constexpr uint16_t kDiploContact = 0x0001, kDiploPeace = 0x0002, kDiploChanging = 0x0004,
                          kDiploGrievance = 0x0008, kDiploMetThisPeriod = 0x0010, kDiploHostilities = 0x0020,
                          kDiploEmbassy = 0x0040, kDiploNuclearAllowed = 0x0080, kDiploPlannedCancel = 0x0100,
                          kDiploCancelled = 0x0200;

uint32_t ProcessQorGovernmentAndDiplomacy(uint32_t ret, uint16_t nation);
// The human chooses from the governments its advances allow; a computer nation takes government.
uint32_t SetGovernment(uint32_t ret, uint16_t nation, uint16_t government);
uint32_t HandleQorContact(uint32_t ret, uint16_t nation, uint16_t other_nation, uint16_t x, uint16_t y);
uint32_t SetMutualDiplomacyFlag(uint32_t ret, uint16_t a, uint16_t b, uint16_t flag);
uint32_t ClearMutualDiplomacyFlag(uint32_t ret, uint16_t a, uint16_t b, uint16_t flag);
uint32_t AiWantsWarWith(uint32_t ret, uint16_t a, uint16_t c);
// AX 1 when each side got the highest-numbered advance it lacked, else 0 and nothing changed.
uint32_t ExchangeAdvances(uint32_t ret, uint16_t a, uint16_t b);
// The smallest distance from the square to a palace city of the nation, at most 16.
uint32_t GetDistanceToCapital(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// The third word is the other nation, which the lookup does not need.
uint32_t GetQorContinentAttack(uint32_t ret, uint16_t nation, uint16_t body, uint16_t other);
uint32_t GetQorContinentDefense(uint32_t ret, uint16_t nation, uint16_t body);
uint32_t GetQorNuclearUnitCount(uint32_t ret, uint16_t nation);
