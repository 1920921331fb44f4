/*
 * Stands in for the splash, menu and level-select screens with one object that picks its behaviour
 * and its text from the room's name. step() turns keys and taps into room changes, and drawGui()
 * shows a title in the middle of the screen. startLevel() opens a page's first level only if its
 * room exists and the game state has it unlocked.
 */
#include "menus/placeholder.hpp"

#include "state/vesk.hpp"

namespace vesk {

namespace {

// The first level of a level-select page, if its room exists.
void startLevel(rt::World& w, int level) {
    std::string room = "rlevel" + std::to_string(level);
    // The room is looked up first, so a level without one never indexes levels. level counts from
    // 1, the array from 0.
    if (w.roomIndex(room) >= 0 && state(w).levels[static_cast<std::size_t>(level - 1)] != 0) w.gotoRoom(room);
}

}  // namespace

void Placeholder::step() {
    rt::World& w = world();
    const rt::Input& in = w.input();
    const std::string& room = w.roomName();
    const bool go = in.pointerReleasedThisFrame() || in.pressed(rt::keys::space) || in.pressed(rt::keys::up);
    if (room == "rtrevolan") {
        timer += 1;
        if (timer >= kSplashFrames || in.pointerReleasedThisFrame()) w.gotoRoom("rmenu");
    } else if (room == "rmenu") {
        if (in.pressed(rt::keys::back))
            w.endGame();
        else if (go)
            w.gotoRoom("rlevel1");
    } else if (room == "rmenu1" || room == "rmenu2" || room == "rmenu3") {
        // The branch admits only names ending in 1, 2 or 3, so the last character gives the page:
        // '2' - '0' is 2, whose first level is (2 - 1) * 10 + 1 = 11.
        const int page = room.back() - '0';
        if (in.pressed(rt::keys::back))
            w.gotoRoom("rmenu");
        else if (in.pressed(rt::keys::right))
            w.gotoRoom("rmenu" + std::to_string(page + 1));
        else if (in.pressed(rt::keys::left) && page > 1)
            w.gotoRoom("rmenu" + std::to_string(page - 1));
        else if (go)
            startLevel(w, (page - 1) * 10 + 1);
    } else if (room == "rmenu4") {
        if (in.pressed(rt::keys::back) || in.pointerReleasedThisFrame()) w.gotoRoom("rmenu");
    }
}

void Placeholder::drawGui() {
    rt::World& w = world();
    const std::string& room = w.roomName();
    std::string text;
    if (room == "rtrevolan")
        text = "VESK";
    else if (room == "rmenu")
        text = "VESK#TAP TO PLAY";
    else if (room == "rmenu4")
        text = "NEW LEVELS#COMING SOON!!";
    else
        text = "WORLD " + std::string(1, room.back()) + "#TAP TO PLAY";
    w.setFont(res(w).font0);
    w.setHAlign(rt::HAlign::Centre);
    w.setVAlign(rt::VAlign::Middle);
    w.setColour(room == "rtrevolan" ? rt::colours::black : rt::colours::white);
    w.drawText(w.guiWidth() / 2, w.guiHeight() / 2, text, 1.5, 1.5);
    // Alignment is set on the world and not passed with the text, so it goes back to left and top
    // for whatever is drawn next.
    w.setHAlign(rt::HAlign::Left);
    w.setVAlign(rt::VAlign::Top);
}

void registerPlaceholderKinds(rt::KindRegistry& kinds) { kinds.add<Placeholder>("oplaceholder").field("timer", &Placeholder::timer); }

}  // namespace vesk
