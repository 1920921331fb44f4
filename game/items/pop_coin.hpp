// ocoin2, the pop coin: rises out of a bumped block or a burnt enemy, counts itself once it
// has risen 30 pixels, and is gone. The hero need not touch it.
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

class PopCoin : public rt::Instance {
public:
    static constexpr const char* kKind = "ocoin2";
    static constexpr double kRise = 2;     // pixels per frame
    static constexpr double kHeight = 30;  // counted this far above where it appeared

    double stopY = 0;  // published as `finaly`: where its rise stops

    void create() override;
    void step() override;
};

void registerPopCoinKinds(rt::KindRegistry& kinds);

}  // namespace vesk
