// A small demo room that shows the shell working: a runner, ground with a gap, floating
// blocks and coins. It stands in until the game's own rooms are built.
#include <cmath>

#include "app/game_setup.hpp"

namespace vesk {

namespace {

class DemoBlock : public rt::Instance {
public:
    void create() override { solid = true; animSpeed = 0; }
};

class DemoCoin : public rt::Instance {
public:
    void create() override { animSpeed = 0.2; }
};

// A runner with a walk, a variable-height jump and a camera that follows it.
class DemoHero : public rt::Instance {
public:
    static constexpr double kWalk = 3.5;  // pixels per frame
    // With up held and nothing overhead, a jump rises 10 + 9.6 + ... + 0.4 = 130 pixels in 25
    // steps.
    static constexpr double kJump = 10;  // take-off speed
    static constexpr double kGravity = 0.4;
    // Vertical speed in pixels per step; positive is downwards, and 0 while standing.
    double vspd = 0;
    int coins = 0;

    void create() override { animSpeed = 0; }

    void step() override {
        rt::World& w = world();
        const rt::Input& in = w.input();
        rt::KindId block = w.kinds().of<DemoBlock>();
        // Gives -1, 0 or 1; holding both keys cancels out and counts as standing still.
        int d = (in.held(rt::keys::right) ? 1 : 0) - (in.held(rt::keys::left) ? 1 : 0);
        if (d != 0) {
            facing = d;
            animSpeed = 0.2;
        } else {
            animSpeed = 0;
            frame = 0;
        }
        // The sideways step is all or nothing: if the full 3.5 pixels are blocked, x stays as it
        // is.
        if (d != 0 && placeFree(x + d * kWalk, y)) x += d * kWalk;
        bool grounded = overlaps(block, x, y + 1);
        if (in.pressed(rt::keys::up) && grounded) {
            vspd = -kJump;
            w.audio().play(w.assets().sound("sndjump"), false);
        }
        // Letting go of up while rising halves the speed, which makes short jumps: -8 becomes -4.
        // A fall is left alone.
        if (in.released(rt::keys::up) && vspd < 0) vspd /= 2;
        if (vspd != 0) {
            // Only the end of the move is tested. When it would land in a block, moveContact
            // closes the gap, down (270) or up (90), and the speed is dropped.
            if (overlaps(block, x, y + vspd)) {
                moveContact(vspd > 0 ? 270 : 90, std::fabs(vspd), block);
                vspd = 0;
            } else {
                y += vspd;
            }
        }
        // Support is tested afresh because y may have changed since grounded was set. Adding
        // gravity only in the air keeps vspd at 0 on the ground.
        if (!overlaps(block, x, y + 1)) vspd += kGravity;
        if (y > w.roomHeight() + 100) w.restartRoom();
        setSprite(w.assets().sprite(grounded ? (facing > 0 ? "s_charr" : "s_charl")
                                             : (facing > 0 ? "s_charjumpr" : "s_charjumpl")));
        // The camera keeps the runner in the middle, within the room.
        rt::View& v = w.view();
        // The inner max keeps the upper limit from dropping below 0 in a room narrower than the
        // view, as std::clamp needs ordered limits.
        v.x = std::clamp(x - v.w / 2, 0.0, std::max(0.0, w.roomWidth() - v.w));
    }

    void onOverlap(rt::Instance& other) override {
        // The alive test keeps a coin that is already destroyed from being counted again.
        if (!other.is<DemoCoin>() || !other.alive()) return;
        world().sparkBurst(other.x, other.y, 5, rt::colours::yellow);
        world().audio().play(world().assets().sound("sndcoin"), false);
        ++coins;
        other.destroySelf();
    }

    void drawGui() override {
        rt::World& w = world();
        w.setColour(rt::colours::white);
        w.setHAlign(rt::HAlign::Left);
        w.drawText(20, 16, "VESK DEMO#coins " + rt::formatNumber(coins));
    }

private:
    int facing = 1;
};

class DemoHooks : public rt::GameHooks {};

class DemoGame : public GameSetup {
public:
    void registerKinds(rt::KindRegistry& kinds) override {
        kinds.add<DemoBlock>("odemo_block").sprite("s_ground");
        kinds.add<DemoCoin>("odemo_coin").sprite("scoins");
        kinds.add<DemoHero>("odemo_hero").sprite("s_charr").field("vspd", &DemoHero::vspd).field("coins", &DemoHero::coins).partners({"odemo_coin"});
    }

    std::vector<rt::RoomDef> rooms(const rt::KindRegistry&, const rt::Manifest&, const std::string&) override {
        rt::RoomDef r;
        r.name = "rdemo";
        r.width = 3200;
        r.height = 480;
        r.background = rt::Colour::rgb(110, 190, 255);
        auto place = [&r](const char* kind, double px, double py) {
            r.instances.push_back({kind, px, py, {}, "demo room"});
        };
        // 80 columns of 40 pixels fill the 3200 of the room's width. Skipping columns 30 to 32
        // leaves 1200 to 1320 open, 120 pixels, while a full jump carries the runner about 175.
        for (int c = 0; c < 80; ++c) {
            if (c >= 30 && c < 33) continue;  // a gap
            place("odemo_block", c * 40, 400);
            place("odemo_block", c * 40, 440);
        }
        // These rows sit 120 and 100 pixels above the ground row at 400, within the 130 of a full
        // jump.
        for (int c = 12; c < 16; ++c) place("odemo_block", c * 40, 280);
        for (int c = 40; c < 43; ++c) place("odemo_block", c * 40, 300);
        place("odemo_block", 1800, 360);
        for (int c = 0; c < 8; ++c) place("odemo_coin", 500 + c * 40, 240);
        place("odemo_hero", 100, 370);
        return {r};
    }

    rt::GameHooks& hooks() override { return hooks_; }

private:
    DemoHooks hooks_;
};

}  // namespace

// Each call builds a separate game that the caller owns; the reference from hooks() lasts only as
// long as that game.
std::unique_ptr<GameSetup> makeGame() { return std::make_unique<DemoGame>(); }

}  // namespace vesk
