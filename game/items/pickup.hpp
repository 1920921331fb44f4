// The base of what the hero picks up: a pickup reacts to the hero's touch by being
// collected, and each kind says what collecting it does.
#pragma once

#include "runtime/instance.hpp"

namespace vesk {

class Hero;

class Pickup : public rt::Instance {
public:
    void onOverlap(rt::Instance& other) override;
    // The hero touches the pickup (every frame of contact until the pickup is gone).
    virtual void collect(Hero& hero) = 0;
};

}  // namespace vesk
