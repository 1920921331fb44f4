#include "state/resources.hpp"

namespace vesk {

void Res::resolve(const rt::Manifest& m, const rt::KindRegistry& k) {
    manifest = &m;
    kinds = &k;
#define VESK_SPRITE(n) spr.n = m.sprite(#n)
    VESK_SPRITE(s_platform);
    VESK_SPRITE(s_ground);
    VESK_SPRITE(sendl);
    VESK_SPRITE(sendr);
    VESK_SPRITE(stendl);
    VESK_SPRITE(stendr);
    VESK_SPRITE(sblock);
    VESK_SPRITE(s_slope0);
    VESK_SPRITE(s_slope1);
    VESK_SPRITE(s_slantl);
    VESK_SPRITE(s_slantr);
    VESK_SPRITE(s_oneway);
    VESK_SPRITE(stube);
    VESK_SPRITE(s_charr);
    VESK_SPRITE(s_charl);
    VESK_SPRITE(s_charjumpr);
    VESK_SPRITE(s_charjumpl);
    VESK_SPRITE(s_charfirer);
    VESK_SPRITE(s_charfirel);
    VESK_SPRITE(s_charfirejumpr);
    VESK_SPRITE(s_charfirejumpl);
    VESK_SPRITE(s_chargrab);
    VESK_SPRITE(s_charfiregrab);
    VESK_SPRITE(s_chardie);
    VESK_SPRITE(slives);
    VESK_SPRITE(sheart);
    VESK_SPRITE(sstars);
    VESK_SPRITE(scoins);
    VESK_SPRITE(s_chardieend);
    VESK_SPRITE(sstar);
    VESK_SPRITE(sflag0);
    VESK_SPRITE(sflag1);
    VESK_SPRITE(sflag2);
    VESK_SPRITE(sleft);
    VESK_SPRITE(sright);
    VESK_SPRITE(sjump);
    VESK_SPRITE(sfiretouch);
    VESK_SPRITE(ssinterst);
#undef VESK_SPRITE
#define VESK_SOUND(n) snd.n = m.sound(#n)
    VESK_SOUND(sndjump);
    VESK_SOUND(sndhit1);
    VESK_SOUND(sndfirechar);
    VESK_SOUND(sndflag);
    VESK_SOUND(sndvesk);
    VESK_SOUND(sndsuccess);
    VESK_SOUND(sndost);
    VESK_SOUND(sndost2);
#undef VESK_SOUND
    font0 = m.font("font0");
#define VESK_KIND(n) kind.n = k.find(#n)
    VESK_KIND(opause);
    VESK_KIND(ofire);
    VESK_KIND(o_platform_ud);
    VESK_KIND(o_platform_lr);
    VESK_KIND(oenemy);
    VESK_KIND(ocoin);
    VESK_KIND(osea);
    VESK_KIND(obossview);
    VESK_KIND(omountains);
    VESK_KIND(orestart);
    VESK_KIND(omenu2);
    VESK_KIND(oblack);
    VESK_KIND(ochain);
    VESK_KIND(oboss);
#undef VESK_KIND
}

}  // namespace vesk
