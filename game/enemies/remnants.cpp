/*
 * Animates what is left of a defeated enemy and picks its picture. The creator calls show right
 * after creating the remnant; the defeat and speed stored there steer the steps that follow, until
 * a tumbling one drops below the room and removes itself.
 */
#include "enemies/remnants.hpp"

#include <algorithm>

#include "state/context.hpp"

namespace vesk {

void Remnant::show(rt::SpriteId look, double lookFrame, Enemy::State how, double leaveSpeed) {
    setSprite(look);
    frame = lookFrame;
    defeat = how;
    vspeed = leaveSpeed;
}

// The angle is tested before the turn, so from 0 at 9 degrees a step it stops at 180 after 20
// steps. A leaving speed of -5 gains 0.4 a step and turns downwards on the 13th.
void Remnant::tumble(double turnStep) {
    if (imageAngle() < kUpsideDown) setImageAngle(imageAngle() + turnStep);
    vspeed += kFall;
    if (y > world().roomHeight()) destroySelf();
}

void BeetleRemnant::step() {
    if (defeat == Enemy::State::Stomped)
        alpha = std::max(0.0, alpha - kFade);  // then it lies there, unseen, until the room ends
    else if (defeat == Enemy::State::KnockedOut)
        tumble(kTurn);
}

void SpikyRemnant::step() {
    tumble(BeetleRemnant::kTurn);
    animSpeed = 0;
}

rt::SpriteId defeatedLook(const Sprites& s, rt::SpriteId look, Enemy::State how) {
    struct Looks {
        rt::SpriteId alive, stomped, knockedOut;
    };
    const Looks looks[] = {
        {s.senemy1, s.senemy1flat, s.senemy1out},
        {s.senemy1hall, s.senemy1hallflat, s.senemy1hallout},
        {s.senemy2, {}, s.senemy2out},
        {s.senemy2hall, {}, s.senemy2hallout},
        {s.sturtlel, {}, s.sturtlelout},
        {s.sturtler, {}, s.sturtlerout},
        {s.sturtlelhall, {}, s.sturtlelhallout},
        {s.sturtlerhall, {}, s.sturtlerhallout},
        {s.sturtlesh, {}, s.sturtleshout},
    };
    // Matches on the current picture, so a beetle showing senemy1hall leaves senemy1hallflat when
    // stomped. An empty entry or an unlisted picture gives back the one passed in.
    for (const Looks& l : looks) {
        if (l.alive != look) continue;
        rt::SpriteId d = how == Enemy::State::Stomped ? l.stomped : l.knockedOut;
        return d.valid() ? d : look;
    }
    return look;
}

void registerRemnantKinds(rt::KindRegistry& kinds) {
    kinds.add<BeetleRemnant>(BeetleRemnant::kKind).sprite("senemy1flat").field("die", &Remnant::defeat);
    kinds.add<SpikyRemnant>(SpikyRemnant::kKind).sprite("senemy2out").field("die", &Remnant::defeat);
    kinds.add<TurtleRemnant>(TurtleRemnant::kKind).sprite("sturtlelout").field("die", &Remnant::defeat);
}

}  // namespace vesk
