#include "level/controller.hpp"

#include "ads/interstitial.hpp"
#include "level/hud.hpp"
#include "player/hero.hpp"
#include "state/vesk.hpp"

namespace vesk {

void Controller::create() {
    rt::World& w = world();
    const Res& r = res(w);
    GameState& g = state(w);
    depth = kDrawFirst;
    const int level = levelNumber(w.roomName());
    // 1. to 3.
    xview = 0;
    for (int n = 0; n < 3; ++n) stars[n] = level >= 1 && level <= kLevelCount ? g.levelstars[level - 1][n] : 0;
    boss = 0;
    restart = 0;
    // 4. The pause button.
    if (r.kind.opause != rt::kNoKind) w.create(r.kind.opause, 0, 0);
    // 5. and 6. Adverts.
    if (w.connectivity().online()) w.ads().loadInterstitial();
    if (Interst* ads = w.first<Interst>(); ads && ads->times >= 2) {
        showOrSubstitute(w);
        ads->times = 0;
    }
    // 7. The mountain backdrop, except over a sea and in the boss levels.
    bool sea = r.kind.osea != rt::kNoKind && w.count(r.kind.osea) > 0;
    bool bossLevel = level == 10 || level == 20 || level == 30;
    if (!sea && !bossLevel && r.kind.omountains != rt::kNoKind) w.create(r.kind.omountains, 0, w.roomHeight());
}

void Controller::step() {
    rt::World& w = world();
    const Res& r = res(w);
    Hero* hero = w.first<Hero>();
    if (restart == 0) {
        // The end of the boss stage: the gate has opened.
        if (boss == 2) {
            if (hero) {
                hero->spd = 4;
                hero->grav = Hero::kGravity;
            }
            if (r.kind.obossview != rt::kNoKind) w.each(r.kind.obossview, [](rt::Instance& i) { i.destroySelf(); });
            boss = 0;
        }
        if (state(w).colpi == 0) freezeForDeath();
    } else if (restart == 1) {
        if (!hero || hero->y > w.roomHeight() + kMenuBelow) showDeathMenu();
    }
}

void Controller::freezeForDeath() {
    rt::World& w = world();
    const Res& r = res(w);
    if (Hero* hero = w.first<Hero>()) {
        hero->spd = 0;
        if (hero->y < w.roomHeight()) hero->vspeed = kDeathHop;
        hero->gravity = kDeathGravity;
        hero->alpha = 1;
        hero->restart = 1;
    }
    // Everything falls through everything now.
    for (rt::KindId k = 0; k < w.kinds().size(); ++k)
        if (w.kinds().info(k).parent == rt::kNoKind) w.each(k, [](rt::Instance& i) { i.solid = false; });
    if (r.kind.oenemy != rt::kNoKind) {
        w.each(r.kind.oenemy, [](rt::Instance& e) {
            setFieldOf(e, "pause", 1);
            e.animSpeed = 0;
            setFieldOf(e, "hspd", e.hspeed);
            setFieldOf(e, "vspd", e.vspeed);
            e.gravity = 0;
            e.hspeed = 0;
            e.vspeed = 0;
        });
    }
    for (rt::KindId k : {r.kind.ocoin, r.kind.o_platform_lr, r.kind.o_platform_ud})
        if (k != rt::kNoKind) w.each(k, [](rt::Instance& i) { setFieldOf(i, "pause", 1); });
    restart = 1;
}

void Controller::showDeathMenu() {
    rt::World& w = world();
    const Res& r = res(w);
    const rt::View& v = w.view();
    double cx = xview + v.w * 0.5;
    double cy = v.y + v.h / 2;
    if (state(w).lifes > 0) {
        if (r.kind.orestart != rt::kNoKind) w.create(r.kind.orestart, cx, cy + 100);
        if (r.kind.omenu2 != rt::kNoKind) w.create(r.kind.omenu2, cx, cy + 170);
    } else {
        if (r.kind.omenu2 != rt::kNoKind) w.create(r.kind.omenu2, cx, cy + 110);
    }
    if (r.kind.oblack != rt::kNoKind) w.create(r.kind.oblack, 0, 0);
    if (Interst* ads = w.first<Interst>()) {
        ads->times += 1;
        if (ads->times >= 2) {
            showOrSubstitute(w);
            ads->times = 0;
        }
    }
    restart = 2;
}

void Controller::draw() {
    if (boss == 1) return;
    rt::World& w = world();
    rt::View& v = w.view();
    if (v.x > xview)
        xview = v.x;
    else
        v.x = xview;
    if (Hero* hero = w.first<Hero>(); hero && hero->x > v.x + v.w / 2) v.x = hero->x - v.w / 2;
    const Res& r = res(w);
    if (r.kind.obossview != rt::kNoKind)
        if (rt::Instance* marker = w.first(r.kind.obossview); marker && v.x >= marker->x) v.x = marker->x;
    // The camera stops at the room's right end: the finish walk leaves the screen there.
    if (w.roomWidth() > v.w && v.x > w.roomWidth() - v.w) v.x = w.roomWidth() - v.w;
}

void Controller::drawGui() { drawHud(*this); }

void registerControllerKinds(rt::KindRegistry& kinds) {
    kinds.add<Controller>("controller")
        .field("xview", &Controller::xview)
        .field("stars", &Controller::stars)
        .field("boss", &Controller::boss)
        .field("restart", &Controller::restart);
}

}  // namespace vesk
