// Still instances: what nothing moves, animates or steps every frame costs a frame nothing,
// and leaving it out changes nothing the game can see. Each scene runs twice, in a world
// where the still instances are left out and in one where every kind has a Step of its own
// (so nothing is ever still), and both must agree in every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "runtime/snapshot.hpp"
#include "test_world.hpp"

namespace {

// Terrain-like: hidden outside the view at creation, shown when the view reaches its x,
// destroyed far behind the view's left side. Its Step reads only its x and the view.
class Tile : public rt::Instance {
public:
    static constexpr double kBehind = 300;
    void create() override {
        const rt::View& v = world().view();
        if (x < v.x || x > v.x + v.w) alpha = 0;
        animSpeed = 0;
    }
    void step() override {
        const rt::View& v = world().view();
        if (x < v.x - spriteWidth() - kBehind) {
            destroySelf();
            return;
        }
        if (alpha == 0 && v.x <= x && x <= v.x + v.w) alpha = 1;
    }
};
class BusyTile : public Tile {  // the same rule, without the promise
public:
    void step() override { Tile::step(); }
};

// Hops three times, a frame apart, once the view's right side has reached it.
class Popper : public rt::Instance {
public:
    int hops = 0;
    void create() override { animSpeed = 0; }
    void step() override {
        const rt::View& v = world().view();
        if (x <= v.x + v.w && hops < 3) {
            ++hops;
            y = y - 10;
        }
    }
};
class BusyPopper : public Popper {
public:
    void step() override { Popper::step(); }
};

class Prop : public rt::Instance {
public:
    void create() override { animSpeed = 0; }
};
class BusyProp : public Prop {
public:
    void step() override {}
};

// Draws its picture a tile above itself.
class Slab : public rt::Instance {
public:
    void create() override { animSpeed = 0; }
    void draw() override { world().drawSprite(sprite(), frame, x, y - 40, 1, 1, 0, blend, alpha); }
};
class BusySlab : public Slab {
public:
    void step() override {}
};

// Counts its contacts in its image index: a still reactor, met by what walks past and by the
// still props it stands on.
class Sensor : public rt::Instance {
public:
    void create() override { animSpeed = 0; }
    void onOverlap(rt::Instance& other) override { frame = frame + (other.is(world().kinds().id("oprop")) ? 1 : 100); }
};
class BusySensor : public Sensor {
public:
    void step() override {}
};

// Walks to and fro and, on a timetable, changes still things through every way the world
// hands them out.
class Meddler : public rt::Instance {
public:
    int t = 0;
    rt::Handle held;
    void create() override { hspeed = 3; }
    void step() override {
        rt::Context& w = world();
        ++t;
        if (x > 2400 || x < 100) hspeed = -hspeed;
        const rt::KindId prop = w.kinds().id("oprop"), tile = w.kinds().id("otile");
        switch (t % 48) {
            case 3:
                if (auto p = w.instanceAt(prop, x, 300)) p->hspeed = 1;
                break;
            case 9:
                if (auto p = w.instanceAt(prop, x + 1, 300)) p->hspeed = 0;
                if (auto p = w.instanceAt(prop, x - 60, 300)) p->hspeed = 0;
                break;
            case 12:
                if (auto p = w.instanceAt(prop, x + 90, 300)) held = p->handle();
                break;
            case 15:
                if (auto p = w.get(held)) p->depth = p->depth == 0 ? -5 : 0;
                break;
            case 20:
                if (auto p = w.get(held)) p->x = p->x + 40;
                break;
            case 25:
                w.each(prop, [&](rt::Instance& i) {
                    if (i.x > x && i.x < x + 100) i.alpha = 0.5;
                });
                break;
            case 30:  // hides the tile under it; the tile's rule shows it again while in view
                if (auto g = w.instanceAt(tile, x + 5, 421)) g->alpha = 0;
                break;
            case 33:  // a four-frame picture set going
                if (auto p = w.instanceAt(prop, x, 300)) p->animSpeed = 0.5;
                break;
            case 40:
                if (auto p = w.instanceAt(prop, x, 300)) p->setSprite(w.assets().sprite("box20c"));
                break;
            case 44: {
                rt::Shape s;
                s.aabb = rt::Box{x - 100, 250, x + 100, 350};
                w.eachOverlap(s, prop, this, [](rt::Instance& i) { i.gravity = i.gravity == 0 ? 0.01 : 0; });
                break;
            }
            default:
                break;
        }
    }
};

// After motion: stops what it finds moving under it, and moves the tile under it a little.
class LateMeddler : public rt::Instance {
public:
    int t = 0;
    void create() override { hspeed = -2; }
    void step() override {
        rt::Context& w = world();
        ++t;
        if (x > 2400 || x < 100) hspeed = -hspeed;
        if (t % 17 == 0)
            if (auto p = w.instanceAt(w.kinds().id("oprop"), x, 300)) {
                p->hspeed = 0;
                p->vspeed = 0;
            }
        if (t % 29 == 0)
            if (auto g = w.instanceAt(w.kinds().id("otile"), x, 421)) g->y = g->y + 1;
    }
};

struct Scene : rttest::TestWorld {
    rt::RecordingRenderer rec;
    explicit Scene(bool busy) {
        using Line = rt::ViewLine;
        if (busy) {
            kinds.add<BusyTile>("otile").sprite("box40");
            kinds.add<BusyProp>("oprop").sprite("box40");
            kinds.add<BusySlab>("oslab").sprite("box40");
            kinds.add<BusyPopper>("opopper").sprite("box40");
            kinds.add<BusySensor>("osensor").sprite("box20c").partners({"omeddler", "olate", "oprop"});
        } else {
            kinds.add<Tile>("otile").sprite("box40").stepsWhereTheViewPasses(
                {{Line::LeftSide, 0, 0}, {Line::RightSide, 0, 0}, {Line::LeftSide, -Tile::kBehind, 40}});
            kinds.add<Prop>("oprop").sprite("box40");
            kinds.add<Slab>("oslab").sprite("box40").drawsWithin(40);
            kinds.add<Popper>("opopper").sprite("box40").stepsWhereTheViewPasses({{Line::RightSide, 0, 0}});
            kinds.add<Sensor>("osensor").sprite("box20c").partners({"omeddler", "olate", "oprop"});
        }
        kinds.add<Meddler>("omeddler").sprite("box20c");
        kinds.add<LateMeddler>("olate").sprite("box20c").phase(rt::Phase::AfterMotion);
        rt::RoomDef r;
        r.name = "rstill";
        r.width = 4000;
        r.height = 480;
        // One meddler steps before everything else, one after.
        r.instances.push_back({"omeddler", 600, 300, {}, "meddler"});
        for (int c = 0; c < 100; ++c) r.instances.push_back({"otile", c * 40.0, 400, {}, "tile"});
        for (int c = 0; c < 20; ++c) r.instances.push_back({"opopper", 900 + c * 97.0, 150, {}, "popper"});
        // Sensors where the meddlers walk, some on props, some clear of them.
        for (int c = 0; c < 40; ++c) r.instances.push_back({"osensor", 130 + c * 59.0, c % 2 ? 300.0 : 330.0, {}, "sensor"});
        for (int k = 0; k < 120; ++k) {
            std::vector<std::pair<std::string, rt::Value>> data;
            data.emplace_back("depth", rt::Value(static_cast<double>(k % 3 == 0 ? 5 : k % 3 == 1 ? 0 : -3)));
            r.instances.push_back({k % 5 == 0 ? "oslab" : "oprop", 20.0 + k * 31, 280, data, "prop"});
        }
        r.instances.push_back({"omeddler", 400, 300, {}, "meddler"});
        r.instances.push_back({"olate", 1900, 300, {}, "late"});
        build({r});
    }

    // Where the view goes: right, back left, a jump, right again, a wider view.
    void placeView(int f) { placeView(world->view(), f); }
    static void placeView(rt::View& v, int f) {
        if (f < 100) v.x += 5;
        else if (f < 150) v.x -= 7;
        else if (f == 150) v.x = 1500;
        else if (f < 260) v.x += 3;
        else if (f == 260) v.w = 1000;
        else v.x -= 2;
    }

    // What the frame showed: the pictures that meet the view (a Draw outside it shows
    // nothing), in drawing order.
    std::string picture() const {
        std::ostringstream out;
        for (const auto& c : rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite)) {
            const rt::SpriteInfo& s = assets.info(c.sprite.sprite);
            const double left = c.sprite.x - s.originX, top = c.sprite.y - s.originY;
            if (left + s.width <= 0 || left >= rec.viewWidth() || top + s.height <= 0 || top >= rec.viewHeight()) continue;
            out << s.name << ' ' << c.sprite.frame << ' ' << c.sprite.x << ',' << c.sprite.y << " a" << c.sprite.alpha << '\n';
        }
        return out.str();
    }
    std::string state() const {
        std::ostringstream out;
        world->inspect([&](const rt::Instance& i) {
            out << kinds.info(i.kind()).name << ' ' << i.x << ',' << i.y << " prev " << i.xprevious << ','
                << i.yprevious << " a" << i.alpha << " d" << i.depth << " f" << i.frame << '\n';
        });
        return out.str();
    }
};

TEST(Still, LeavingStillInstancesOutChangesNothingInAnyFrame) {
    Scene still(false), busy(true);
    const std::size_t placed = still.world->instanceCount();
    for (int f = 0; f < 400; ++f) {
        still.placeView(f);
        busy.placeView(f);
        still.world->frame(still.rec);
        busy.world->frame(busy.rec);
        ASSERT_EQ(still.state(), busy.state()) << "frame " << f;
        ASSERT_EQ(still.picture(), busy.picture()) << "frame " << f;
    }
    std::size_t moving = 0;
    still.world->inspect([&](const rt::Instance& i) {
        moving += i.hspeed != 0 || i.vspeed != 0 || i.gravity != 0 || i.animSpeed != 0 ? 1 : 0;
    });
    EXPECT_LE(still.world->activeCount(), moving + 4) << "only what moves or was changed lately is visited";
    EXPECT_EQ(busy.world->activeCount(), busy.world->instanceCount());
    EXPECT_LT(still.world->instanceCount(), placed) << "tiles far behind the view were culled";
}

// A snapshot taken while most of the room is still, with tiles hidden, shown and culled,
// props changed and woken: restored into the same world or into another, the world goes on
// drawing and stepping frame for frame as the original did, with the same instances still.
TEST(Still, ARestoredWorldDrawsAndStepsAsTheOriginal) {
    // Frames from..to of the scene's view path, on any world of the scene's kinds, each as
    // the instances' state, how many the frame visits and the picture.
    auto play = [](Scene& scene, rt::World& world, int from, int to) {
        std::vector<std::string> frames;
        for (int f = from; f < to; ++f) {
            Scene::placeView(world.view(), f);
            world.frame(scene.rec);
            std::ostringstream out;
            out << "active " << world.activeCount() << " of " << world.instanceCount() << '\n';
            world.inspect([&](const rt::Instance& i) {
                out << scene.kinds.info(i.kind()).name << ' ' << i.x << ',' << i.y << " prev " << i.xprevious << ','
                    << i.yprevious << " a" << i.alpha << " d" << i.depth << " f" << i.frame << '\n';
            });
            frames.push_back(out.str() + scene.picture());
        }
        return frames;
    };
    auto expectSame = [](const std::vector<std::string>& a, const std::vector<std::string>& b, int from) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << from + static_cast<int>(i);
    };
    for (int at : {5, 140, 270}) {  // in frame 5 the view's right side reaches a hidden tile
        SCOPED_TRACE("taken before frame " + std::to_string(at));
        Scene original(false);
        play(original, *original.world, 0, at);
        const std::size_t active = original.world->activeCount();
        ASSERT_LT(active, original.world->instanceCount() / 4) << "most of the room is still";
        rt::Snapshot s = rt::Snapshot::take(*original.world);
        EXPECT_EQ(original.world->activeCount(), active) << "taking it wakes nothing";
        const std::vector<std::string> straight = play(original, *original.world, at, 400);

        s.restore(*original.world);
        EXPECT_EQ(original.world->activeCount(), active) << "what was still is still again";
        expectSame(straight, play(original, *original.world, at, 400), at);

        // Another world of the same kinds and rooms, a frame ahead: its view stands where the
        // restored world's first frame puts it, so the frame must know where the view was.
        rt::World other(original.kinds, original.assets, rt::Services{}, 7);
        other.setRooms(original.world->rooms());
        other.start();
        play(original, other, 0, at + 1);
        s.restore(other);
        EXPECT_EQ(other.activeCount(), active);
        expectSame(straight, play(original, other, at, 400), at);
    }
}

// A family's promise about its Step holds for the members that keep that Step, not for
// one that brings its own.
class Watched : public rt::Instance {
public:
    int steps = 0;
    void step() override { ++steps; }
};
class WatchedMember : public Watched {};
class OwnStepMember : public Watched {
public:
    void step() override { steps += 10; }
};

TEST(Still, AMemberWithAStepOfItsOwnIsSteppedEveryFrame) {
    rttest::TestWorld t;
    t.kinds.addFamily<Watched>("owatched").stepsWhereTheViewPasses({{rt::ViewLine::RightSide, 0, 0}});
    t.kinds.add<WatchedMember>("omember", "owatched");
    t.kinds.add<OwnStepMember>("oown", "owatched");
    rt::RoomDef r;
    r.name = "rwatch";
    r.width = 3000;
    r.instances.push_back({"omember", 1500, 100, {}, "a"});
    r.instances.push_back({"oown", 1500, 200, {}, "b"});
    rt::World& w = t.build({r});
    t.frames(5);
    EXPECT_EQ(w.activeCount(), 1u) << "the member that keeps the family's Step is still";
    int memberSteps = 0, ownSteps = 0;
    w.inspect([&](const rt::Instance& i) {
        if (i.kind() == t.kinds.id("omember")) memberSteps = static_cast<const Watched&>(i).steps;
        if (i.kind() == t.kinds.id("oown")) ownSteps = static_cast<const Watched&>(i).steps;
    });
    EXPECT_EQ(memberSteps, 1) << "stepped in its first frame only";
    EXPECT_EQ(ownSteps, 50);
    w.view().x = 700;  // the view's right side passes x 1500
    t.frames(1);
    w.inspect([&](const rt::Instance& i) {
        if (i.kind() == t.kinds.id("omember")) memberSteps = static_cast<const Watched&>(i).steps;
    });
    EXPECT_EQ(memberSteps, 2);
}

TEST(Still, AnInstanceTheHostHoldsStaysInTheFrame) {
    rttest::TestWorld t;
    t.kinds.add<Prop>("oprop").sprite("box40");
    rt::RoomDef r;
    r.name = "rhold";
    for (int k = 0; k < 10; ++k) r.instances.push_back({"oprop", k * 50.0, 100, {}, "p"});
    rt::World& w = t.build({r});
    t.frames(2);
    EXPECT_EQ(w.activeCount(), 0u);
    rt::Instance* p = w.first<Prop>();
    EXPECT_EQ(w.activeCount(), 1u);
    t.frames(3);
    p->hspeed = 2;  // long after it was handed out
    t.frames(1);
    EXPECT_EQ(p->x, 2);
}

}  // namespace
