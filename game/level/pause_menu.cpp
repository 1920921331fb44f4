#include "level/pause_menu.hpp"

#include "ads/interstitial.hpp"
#include "level/controller.hpp"
#include "level/goal_flag.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {

// On the view's vertical centre line, `below` from the view's centre.
template <class T>
rt::Ref<T> centred(rt::Context& w, double below) {
    const rt::View& v = w.view();
    return w.create<T>(v.x + v.w / 2, v.y + v.h / 2 + below);
}

// Death menu offsets from the view's centre.
constexpr double kDeathRestartAt = 100, kDeathMenuAt = 170, kDeathMenuAloneAt = 110;

}  // namespace

void PauseButton::create() {
    depth = kDimmingDepth;
    // A thumb's target: the view's 60 x 60 corner around the picture, up to the top and right
    // edges, so that a finger on the black bar beside it (which counts at the edge) presses it.
    setMask(res(world()).spr.spausetarget);
    keepToCorner();
}

void PauseButton::keepToCorner() {
    const rt::View& v = world().view();
    x = v.x + v.w - kFromRight;
    y = v.y + kFromTop;
}

void PauseButton::step() { keepToCorner(); }

void PauseButton::onInput() {
    // At the moment a press on the button would pause, before this frame's hazards.
    rt::Context& w = world();
    const rt::Input& in = w.input();
    if (in.lostFocus()) {
        pauseLevel(false);
    } else if (in.pressed(rt::keys::back)) {
        // The back key pauses, and on the pause menu it continues.
        if (!w.paused())
            pauseLevel(true);
        else if (auto c = w.first<ContinueButton>())
            c->pressByKey();
    }
}

bool PauseButton::pauseLevel(bool click) {
    rt::Context& w = world();
    auto banner = w.first<GoalBanner>();
    auto controller = w.first<LevelController>();
    if ((banner && banner->rising) || (controller && controller->death != LevelController::DeathStage::Playing) || w.paused()) return false;
    if (click) playClick(w);
    // The hero, the enemies and every other kind that freezes stop where they are.
    w.pause();
    centred<ContinueButton>(w, kContinueAt);
    centred<RestartButton>(w, kRestartAt);
    centred<LevelSelectButton>(w, kLevelsAt);
    centred<MainMenuButton>(w, kMenuAt);
    return true;
}

void PauseButton::draw() {
    rt::Context& w = world();
    w.drawSelf(*this);
    if (w.paused()) drawDimming(w);  // over the level and this button, under the menu
}

void ContinueButton::create() { depth = kMenuDepth; }

void ContinueButton::onPointerReleased() {
    rt::Context& w = world();
    playClick(w);
    // The hero falls from rest and runs at the faster speed; the enemies take back their
    // speeds; everything else that froze goes on.
    w.resume();
    w.each<RestartButton>([](RestartButton& b) { b.destroySelf(); });
    w.each<LevelSelectButton>([](LevelSelectButton& b) { b.destroySelf(); });
    w.each<MainMenuButton>([](MainMenuButton& b) { b.destroySelf(); });
    destroySelf();
}

void RestartButton::create() { depth = kMenuDepth; }

void RestartButton::onPointerReleased() {
    rt::Context& w = world();
    GameState& g = state(w);
    playClick(w);
    // The next attempt starts without the fire power, with full hearts and one life less;
    // the coins and the hidden block stay as they are.
    g.firePower = false;
    g.hearts = GameState::kHearts;
    g.lives -= 1;
    if (auto ads = w.first<AdvertLoader>()) ads->requestAgain();
    if (g.lives < 0)
        w.gotoRoom("rmenu");
    else
        w.restartRoom();
}

void LevelSelectButton::create() { depth = kMenuDepth; }

void LevelSelectButton::onPointerReleased() {
    playClick(world());
    world().gotoRoom("rmenu1");
}

void MainMenuButton::create() { depth = kMenuDepth; }

void MainMenuButton::onPointerReleased() {
    playClick(world());
    world().gotoRoom("rmenu");
}

void Dimming::create() { depth = kDimmingDepth; }

void Dimming::draw() { drawDimming(world()); }

void createDeathMenu(rt::Context& w) {
    if (state(w).lives > 0) {
        centred<RestartButton>(w, kDeathRestartAt);
        centred<MainMenuButton>(w, kDeathMenuAt);
    } else {
        centred<MainMenuButton>(w, kDeathMenuAloneAt);
    }
    w.create<Dimming>(0, 0);
}

void registerPauseKinds(rt::KindRegistry& kinds) {
    kinds.add<PauseButton>(PauseButton::kKind, MenuButton::kKind)
        .sprite("spause")
        .phase(rt::Phase::BeforeDraw)
        .readsInput()
        .computed("pause", [](const PauseButton& p) { return p.world().paused() ? 1.0 : 0.0; });
    kinds.add<ContinueButton>(ContinueButton::kKind, MenuButton::kKind).sprite("scontinue");
    kinds.add<RestartButton>(RestartButton::kKind, MenuButton::kKind).sprite("srestart");
    kinds.add<LevelSelectButton>(LevelSelectButton::kKind, MenuButton::kKind).sprite("slevels2");
    kinds.add<MainMenuButton>(MainMenuButton::kKind, MenuButton::kKind).sprite("smenu2");
    kinds.add<Dimming>(Dimming::kKind);
}

}  // namespace vesk
