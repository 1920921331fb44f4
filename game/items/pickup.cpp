#include "items/pickup.hpp"

#include "player/hero.hpp"

namespace vesk {

void Pickup::onOverlap(rt::Instance& other) {
    if (other.is<Hero>()) collect(static_cast<Hero&>(other));
}

}  // namespace vesk
