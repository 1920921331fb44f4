// ostar: one of the level's three stars. A star saved in an earlier completion shows at
// half opacity and can be taken again; taking one marks it in the controller's stars.
#pragma once

#include "items/pickup.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class Star : public Pickup {
public:
    static constexpr const char* kKind = "ostar";

    double number = 0;
    bool lookChosen = false;  // published as `start`: its first Step has chosen its look
    double angle = 0;

    void create() override;
    void step() override;
    void collect(Hero& hero) override;
};

void registerStarKinds(rt::KindRegistry& kinds);

}  // namespace vesk
