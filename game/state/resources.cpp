/*
 * Fills the sprite, sound and font ids from the manifest by name. Missing names are gathered
 * first, so one error lists them all.
 */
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
// The member's own spelling is the lookup name: spr.sfire comes from "sfire".
#define VESK_RESOLVE_SPRITE(n) spr.n = need(m.sprite(#n), #n);
#define VESK_RESOLVE_SOUND(n) snd.n = need(m.sound(#n), #n);
    VESK_SPRITES(VESK_RESOLVE_SPRITE)
    VESK_SOUNDS(VESK_RESOLVE_SOUND)
#undef VESK_RESOLVE_SPRITE
#undef VESK_RESOLVE_SOUND
    font0 = need(m.font("font0"), "font0");
    font1 = need(m.font("font1"), "font1");
    font2 = need(m.font("font2"), "font2");
    if (!missing.empty()) {
        std::string list;
        for (const std::string& n : missing) list += (list.empty() ? "" : ", ") + n;
        throw rt::AssetError("the manifest lacks what the game draws and plays: " + list);
    }
    // Set last, so after a throw Game::res still sees a different manifest and resolves again.
    manifest = &m;
}

}  // namespace vesk
