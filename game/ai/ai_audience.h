// Code segment 1160, the audience: a computer nation's leader meets the human, weighs the human's
// threat and its own strength, proposes, demands or offers, talks and hears the human's proposals,
// and closes the audience. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// mode 0 at a meeting of units, 1 at a diplomat's visit; (x, y) the square of the meeting.
uint32_t HoldDiplomaticAudience(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t mode);

// The audience's values as it keeps them in its frame, read by the tests at a call it makes.
namespace ai_audience_frame {
inline constexpr uint16_t kPrevContact = 2, kThreat = 4, kStrength = 6, kConfident = 8, kRunaway = 10, kDemand = 12,
                          kProposalLevel = 14, kAttitude = 16, kHostile = 18, kCancelling = 20, kAllianceTarget = 22,
                          kWantedAdvance = 24, kOfferedAdvance = 26, kHumanAdvances = 28, kNationAdvances = 30,
                          kOptionA = 290, kOptionB = 546;  // two 256-byte option texts
inline constexpr uint16_t kOptionBytes = 256;
}  // namespace ai_audience_frame
