// Sprites, sounds, the font and the kinds the game refers to, resolved once from the
// manifest and the kind table when the game meets a world, so no handler looks a name up
// per frame.
#pragma once

#include "runtime/assets.hpp"
#include "runtime/kind.hpp"
#include "runtime/types.hpp"

namespace vesk {

struct Sprites {
    // terrain
    rt::SpriteId s_platform, s_ground, sendl, sendr, stendl, stendr, sblock, s_slope0, s_slope1, s_slantl, s_slantr,
        s_oneway, stube;
    // hero
    rt::SpriteId s_charr, s_charl, s_charjumpr, s_charjumpl, s_charfirer, s_charfirel, s_charfirejumpr,
        s_charfirejumpl, s_chargrab, s_charfiregrab, s_chardie;
    // HUD
    rt::SpriteId slives, sheart, sstars, scoins, s_chardieend;
    // stars, goal flag, touch buttons, the offline advert
    rt::SpriteId sstar, sflag0, sflag1, sflag2, sleft, sright, sjump, sfiretouch, ssinterst;
};

struct Sounds {
    rt::SoundId sndjump, sndhit1, sndfirechar, sndflag, sndvesk, sndsuccess, sndost, sndost2;
};

// Kinds that other parts of the game add; kNoKind until they are registered.
struct OptionalKinds {
    rt::KindId opause = rt::kNoKind, ofire = rt::kNoKind, o_platform_ud = rt::kNoKind, o_platform_lr = rt::kNoKind,
               oenemy = rt::kNoKind, ocoin = rt::kNoKind, osea = rt::kNoKind, obossview = rt::kNoKind,
               omountains = rt::kNoKind, orestart = rt::kNoKind, omenu2 = rt::kNoKind, oblack = rt::kNoKind,
               ochain = rt::kNoKind, oboss = rt::kNoKind;
};

struct Res {
    const rt::Manifest* manifest = nullptr;
    const rt::KindRegistry* kinds = nullptr;
    Sprites spr;
    Sounds snd;
    rt::FontId font0;
    OptionalKinds kind;

    void resolve(const rt::Manifest& m, const rt::KindRegistry& k);
};

}  // namespace vesk
