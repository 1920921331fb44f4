/*
 * Gives the splash, menu, level-select and closing rooms a simple screen: step() turns keys and
 * taps into the next room, and drawGui() centres a title for the role. Both read the room's facts
 * afresh on each call, and only the splash uses timer. The order of the tests in step() decides
 * which input wins when several arrive together, with the back key first wherever it is tested.
 */
#include "menus/stand_in_screen.hpp"

#include "state/context.hpp"

namespace vesk {

namespace {

constexpr int kLevelsPerPage = 10;

// The first level of a level-select page, if its room exists and it is unlocked.
void startLevel(rt::Context& w, int level) {
    std::string room = "rlevel" + std::to_string(level);
    // The room is looked up before the array is read, and level must be at least 1, since level -
    // 1 is the index.
    if (w.roomIndex(room) >= 0 && state(w).levels[static_cast<std::size_t>(level - 1)] != 0) w.gotoRoom(room);
}

}  // namespace

void StandInScreen::step() {
    rt::Context& w = world();
    const rt::Input& in = w.input();
    const RoomFacts& f = facts(w);
    const bool go = in.pointerReleasedThisFrame() || in.pressed(rt::keys::space) || in.pressed(rt::keys::up);
    switch (f.role) {
        case RoomRole::Splash:
            // Counts up from 0, so without a tap the menu opens in step 300.
            timer += 1;
            if (timer >= kSplashFrames || in.pointerReleasedThisFrame()) w.gotoRoom("rmenu");
            break;
        case RoomRole::Menu:
            if (in.pressed(rt::keys::back))
                w.endGame();
            else if (go)
                w.gotoRoom("rlevel1");
            break;
        // World 2 starts at level (2 - 1) * 10 + 1 = 11. Right from world 3 asks for rmenu4, while
        // left needs a world above 1.
        case RoomRole::LevelSelect:
            if (in.pressed(rt::keys::back))
                w.gotoRoom("rmenu");
            else if (in.pressed(rt::keys::right))
                w.gotoRoom("rmenu" + std::to_string(f.world + 1));
            else if (in.pressed(rt::keys::left) && f.world > 1)
                w.gotoRoom("rmenu" + std::to_string(f.world - 1));
            else if (go)
                startLevel(w, (f.world - 1) * kLevelsPerPage + 1);
            break;
        case RoomRole::Closing:
            if (in.pressed(rt::keys::back) || in.pointerReleasedThisFrame()) w.gotoRoom("rmenu");
            break;
        case RoomRole::Boot:
        case RoomRole::Level:
            break;
    }
}

void StandInScreen::drawGui() {
    rt::Context& w = world();
    const RoomFacts& f = facts(w);
    std::string text;
    switch (f.role) {
        case RoomRole::Splash: text = "VESK"; break;
        case RoomRole::Menu: text = "VESK#TAP TO PLAY"; break;
        case RoomRole::Closing: text = "NEW LEVELS#COMING SOON!!"; break;
        default: text = "WORLD " + std::to_string(f.world) + "#TAP TO PLAY"; break;
    }
    // Font, alignment and colour travel with this one call, so no drawing state has to be put back
    // afterwards.
    rt::TextStyle style;
    style.font = res(w).font0;
    style.halign = rt::HAlign::Centre;
    style.valign = rt::VAlign::Middle;
    style.colour = f.role == RoomRole::Splash ? rt::colours::black : rt::colours::white;
    style.xscale = style.yscale = 1.5;
    w.drawText(w.guiWidth() / 2, w.guiHeight() / 2, text, style);
}

void registerStandInKinds(rt::KindRegistry& kinds) {
    kinds.add<StandInScreen>(StandInScreen::kKind).field("timer", &StandInScreen::timer);
}

}  // namespace vesk
