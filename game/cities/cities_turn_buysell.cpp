// Buying and selling on the city screen: runs of ProcessCity's statements (segment 1030) that the
// screen's input loop reaches.
#include "game/cities/cities_turn_frame.h"

namespace city_turn_frame {

void offer_purchase(const CityTurn&) {}

void offer_sale(const CityTurn&, uint16_t) {}

}  // namespace city_turn_frame
