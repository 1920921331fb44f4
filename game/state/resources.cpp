#include "state/resources.hpp"

#include <string>
#include <vector>

namespace vesk {

void Res::resolve(const rt::Manifest& m) {
    std::vector<std::string> missing;
    auto need = [&missing](auto id, const char* name) {
        if (!id.valid()) missing.emplace_back(name);
        return id;
    };
#define VESK_SPRITE(n) spr.n = need(m.sprite(#n), #n)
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
    VESK_SPRITE(spotion);
    VESK_SPRITE(spotionoff);
    VESK_SPRITE(shidden);
    VESK_SPRITE(spotionred);
    VESK_SPRITE(spotiongreen);
    VESK_SPRITE(ssasso);
    VESK_SPRITE(sprite94);
    VESK_SPRITE(sfirecastle0);
    VESK_SPRITE(sfirecastle1);
    VESK_SPRITE(sfirecastle2);
    VESK_SPRITE(senemy1);
    VESK_SPRITE(senemy2);
    VESK_SPRITE(senemy1hall);
    VESK_SPRITE(senemy2hall);
    VESK_SPRITE(sturtlel);
    VESK_SPRITE(sturtler);
    VESK_SPRITE(sturtlelhall);
    VESK_SPRITE(sturtlerhall);
    VESK_SPRITE(sturtlesh);
    VESK_SPRITE(sshell);
    VESK_SPRITE(sturtleshb);
    VESK_SPRITE(senemy1flat);
    VESK_SPRITE(senemy1hallflat);
    VESK_SPRITE(senemy1out);
    VESK_SPRITE(senemy1hallout);
    VESK_SPRITE(senemy2out);
    VESK_SPRITE(senemy2hallout);
    VESK_SPRITE(sturtlelout);
    VESK_SPRITE(sturtlerout);
    VESK_SPRITE(sturtlelhallout);
    VESK_SPRITE(sturtlerhallout);
    VESK_SPRITE(sturtleshout);
    VESK_SPRITE(sfire);
    VESK_SPRITE(sleveliconoff);
    VESK_SPRITE(sstarlevel);
    VESK_SPRITE(sstarleveloff);
    VESK_SPRITE(sfocus);
    VESK_SPRITE(spausetarget);
    VESK_SPRITE(sbg0);
    VESK_SPRITE(sbg1);
    VESK_SPRITE(smoon);
    VESK_SPRITE(smountains);
#undef VESK_SPRITE
#define VESK_SOUND(n) snd.n = need(m.sound(#n), #n)
    VESK_SOUND(sndjump);
    VESK_SOUND(sndhit1);
    VESK_SOUND(sndfirechar);
    VESK_SOUND(sndflag);
    VESK_SOUND(sndvesk);
    VESK_SOUND(sndsuccess);
    VESK_SOUND(sndost);
    VESK_SOUND(sndost2);
    VESK_SOUND(snd1up);
    VESK_SOUND(sndcoin);
    VESK_SOUND(sndbrick);
    VESK_SOUND(sndpotion);
    VESK_SOUND(sndfall);
    VESK_SOUND(sndjumper);
    VESK_SOUND(sndhit);
    VESK_SOUND(sndturtle);
    VESK_SOUND(sndturtle2);
    VESK_SOUND(sndshell);
    VESK_SOUND(sndclick2);
    VESK_SOUND(sndtrevolan);
    VESK_SOUND(sndfireboss);
#undef VESK_SOUND
    font0 = need(m.font("font0"), "font0");
    font1 = need(m.font("font1"), "font1");
    font2 = need(m.font("font2"), "font2");
    if (!missing.empty()) {
        std::string list;
        for (const std::string& n : missing) list += (list.empty() ? "" : ", ") + n;
        throw rt::AssetError("the manifest lacks what the game draws and plays: " + list);
    }
    manifest = &m;
}

}  // namespace vesk
