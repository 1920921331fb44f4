// Sprites, sounds and the font the game refers to, resolved once from the manifest when the
// game meets a world, so no handler looks a name up per frame. A name the manifest lacks
// stops the game at start-up with a message naming it.
#pragma once

#include "runtime/assets.hpp"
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
    // blocks and potions
    rt::SpriteId spotion, spotionoff, shidden, spotionred, spotiongreen;
    // rocks and fire bars
    rt::SpriteId ssasso, sprite94, sfirecastle0, sfirecastle1, sfirecastle2;
    // walkers, turtles, shells and what they leave when defeated; the hero's fireball
    rt::SpriteId senemy1, senemy2, senemy1hall, senemy2hall, sturtlel, sturtler, sturtlelhall, sturtlerhall, sturtlesh,
        sshell, sturtleshb, senemy1flat, senemy1hallflat, senemy1out, senemy1hallout, senemy2out, senemy2hallout,
        sturtlelout, sturtlerout, sturtlelhallout, sturtlerhallout, sturtleshout, sfire;
    // menus: the level select, the keyboard's focus
    rt::SpriteId sleveliconoff, sstarlevel, sstarleveloff, sfocus;
    // the pause button's target, larger than its picture (never drawn)
    rt::SpriteId spausetarget;
    // the skies and the mountains (the levels' and the front end's backdrops)
    rt::SpriteId sbg0, sbg1, smoon, smountains;
};

struct Sounds {
    rt::SoundId sndjump, sndhit1, sndfirechar, sndflag, sndvesk, sndsuccess, sndost, sndost2, snd1up, sndcoin, sndbrick;
    rt::SoundId sndpotion;
    rt::SoundId sndfall, sndjumper;  // the crumbling platform, the spring
    rt::SoundId sndhit, sndturtle, sndturtle2, sndshell;  // enemies
    rt::SoundId sndclick2, sndtrevolan;
    rt::SoundId sndfireboss;  // the boss's shot
};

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
