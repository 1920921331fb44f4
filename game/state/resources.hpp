// Sprites, sounds and the font the game refers to, resolved once from the manifest when the
// game meets a world, so no handler looks a name up per frame. A name the manifest lacks
// stops the game at start-up with a message naming it.
#pragma once

#include "runtime/assets.hpp"
#include "runtime/types.hpp"

namespace vesk {

// Every sprite the game's rules name, each once, by group: the members of Sprites, and the
// names Res::resolve looks up in the manifest. (The kinds' own pictures are given where each
// kind is registered.)
#define VESK_SPRITES(X)                                                                                          \
    /* terrain */                                                                                                \
    X(s_platform) X(s_ground) X(sendl) X(sendr) X(stendl) X(stendr) X(sblock) X(s_slope0) X(s_slope1)            \
    X(s_slantl) X(s_slantr) X(s_oneway) X(stube)                                                                 \
    /* hero */                                                                                                   \
    X(s_charr) X(s_charl) X(s_charjumpr) X(s_charjumpl) X(s_charfirer) X(s_charfirel) X(s_charfirejumpr)         \
    X(s_charfirejumpl) X(s_chargrab) X(s_charfiregrab) X(s_chardie)                                              \
    /* HUD */                                                                                                    \
    X(slives) X(sheart) X(sstars) X(scoins) X(s_chardieend)                                                      \
    /* stars, goal flag, touch buttons, the offline advert */                                                    \
    X(sstar) X(sflag0) X(sflag1) X(sflag2) X(sleft) X(sright) X(sjump) X(sfiretouch) X(ssinterst)                \
    /* blocks and potions */                                                                                     \
    X(spotion) X(spotionoff) X(shidden) X(spotionred) X(spotiongreen)                                            \
    /* rocks and fire bars */                                                                                    \
    X(ssasso) X(sprite94) X(sfirecastle0) X(sfirecastle1) X(sfirecastle2)                                        \
    /* walkers, turtles, shells and what they leave when defeated; the hero's fireball */                        \
    X(senemy1) X(senemy2) X(senemy1hall) X(senemy2hall) X(sturtlel) X(sturtler) X(sturtlelhall) X(sturtlerhall)  \
    X(sturtlesh) X(sshell) X(sturtleshb) X(senemy1flat) X(senemy1hallflat) X(senemy1out) X(senemy1hallout)       \
    X(senemy2out) X(senemy2hallout) X(sturtlelout) X(sturtlerout) X(sturtlelhallout) X(sturtlerhallout)          \
    X(sturtleshout) X(sfire)                                                                                     \
    /* menus: the level select, the keyboard's focus */                                                          \
    X(sleveliconoff) X(sstarlevel) X(sstarleveloff) X(sfocus)                                                    \
    /* the pause button's target, larger than its picture (never drawn) */                                       \
    X(spausetarget)                                                                                              \
    /* the skies and the mountains (the levels' and the front end's backdrops) */                                \
    X(sbg0) X(sbg1) X(smoon) X(smountains)

// Every sound the game plays, each once, as the sprites are listed.
#define VESK_SOUNDS(X)                                                                                           \
    X(sndjump) X(sndhit1) X(sndfirechar) X(sndflag) X(sndvesk) X(sndsuccess) X(sndost) X(sndost2) X(snd1up)      \
    X(sndcoin) X(sndbrick) X(sndpotion)                                                                          \
    /* the crumbling platform, the spring */                                                                     \
    X(sndfall) X(sndjumper)                                                                                      \
    /* enemies */                                                                                                \
    X(sndhit) X(sndturtle) X(sndturtle2) X(sndshell)                                                             \
    X(sndclick2) X(sndtrevolan)                                                                                  \
    /* the boss's shot */                                                                                        \
    X(sndfireboss)

#define VESK_SPRITE_MEMBER(name) rt::SpriteId name;
#define VESK_SOUND_MEMBER(name) rt::SoundId name;
struct Sprites {
    VESK_SPRITES(VESK_SPRITE_MEMBER)
};

struct Sounds {
    VESK_SOUNDS(VESK_SOUND_MEMBER)
};
#undef VESK_SPRITE_MEMBER
#undef VESK_SOUND_MEMBER

struct Res {
    const rt::Manifest* manifest = nullptr;
    Sprites spr;
    Sounds snd;
    rt::FontId font0;
    rt::FontId font1, font2;  // the level icons' labels; the level select's titles

    // Throws rt::AssetError naming every sprite, sound or font the manifest lacks.
    void resolve(const rt::Manifest& m);
};

}  // namespace vesk
