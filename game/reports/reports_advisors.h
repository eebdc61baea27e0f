// Code segment 1018, the advisors of the nation's forces, research and trade, and the report
// screens of its people, cities, rivals and dossiers: each a report screen of reports_screen.h that
// returns once the player has dismissed its last page. Nothing is drawn when the screen cannot open.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The nation's units by type, then the casualties of every nation; leaves the tile scale at 1 : 1.
uint32_t ShowMilitaryReport(uint32_t ret, uint16_t nation);
// The casualty page, drawn into the open report port.
uint32_t DrawCasualtyReport(uint32_t ret, uint16_t nation);
uint32_t ShowScienceReport(uint32_t ret, uint16_t nation);
uint32_t ShowTradeReport(uint32_t ret, uint16_t nation);

// Pages of 16 cities with their citizens and five buildings, and the nation's summary.
uint32_t ShowAttitudeAdvisor(uint32_t ret, uint16_t nation);
// Pages of 20 cities with their figures and production.
uint32_t ShowCityStatus(uint32_t ret, uint16_t nation);
// One band per living nation 1-7; a key "1" to "7" or a click on a band's button opens that
// nation's dossier over the report, anything else ends it.
uint32_t ShowIntelligenceAdvisor(uint32_t ret);
// The dossier, drawn into the open report port.
uint32_t DrawQorDossier(uint32_t ret, uint16_t nation);
uint32_t ShowQorDossier(uint32_t ret, uint16_t nation);
// The dossier over an open report screen, whose window and port are current again afterwards.
uint32_t ShowNestedQorDossier(uint32_t ret, uint16_t nation);
