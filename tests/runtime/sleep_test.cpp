// Sleeping instances: a kind whose Step is a clock is not stepped far from the view, and its
// missed Steps are caught up whenever anything looks at it. Each scene runs in a world where
// the clock kind keeps its promise and in one where its twin makes none (so it is stepped in
// every frame), and both must agree in every frame: the state, the picture and the hash.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "runtime/snapshot.hpp"
#include "test_world.hpp"

namespace {

// Swings its scale as its phase grows, holds while frozen, counts the runners it meets.
class Pulse : public rt::Instance {
public:
    static constexpr double kStep = 0.07;
    double phase = 0;
    bool held = false;
    int met = 0;
    void create() override { animSpeed = 0; }
    void step() override {
        if (held) return;
        const double s = 1 + 0.5 * std::fabs(std::sin(phase));
        setScale(s, s);
        phase += kStep;
    }
    void catchUp(std::uint64_t steps) override {
        if (held || steps == 0) return;
        for (; steps > 1; --steps) phase += kStep;
        step();
    }
    void freeze(rt::Freeze) override { held = true; }
    void unfreeze() override { held = false; }
    void onOverlap(rt::Instance&) override { ++met; }
};
class BusyPulse : public Pulse {  // the same Step, without the promise
public:
    void step() override { Pulse::step(); }
};

// Runs to and fro far from the view, asking what stands where it goes: what it finds, and
// how large, is part of its state.
class Runner : public rt::Instance {
public:
    int t = 0;
    double seen = 0;
    void create() override { hspeed = 4; }
    void step() override {
        rt::Context& w = world();
        const rt::KindId pulse = w.kinds().id("opulse");
        ++t;
        if (x > 5200 || x < 2000) hspeed = -hspeed;
        if (t % 7 == 0)
            if (auto p = w.instanceAt(pulse, x + 14, y)) seen += p->xscale();
        if (t % 11 == 0) {
            rt::Shape s;
            s.aabb = rt::Box{x - 60, y - 30, x + 60, y + 30};
            w.eachOverlap(s, pulse, this, [&](rt::Instance& i) { seen += i.yscale() * 0.001; });
        }
    }
};

// Before the Step phase: looks at every pulse now and then, and pauses the room for a while;
// keeps the last pulse it was handed for the late watcher to read after this frame's Steps.
class Watcher : public rt::Instance {
public:
    int t = 0;
    double sum = 0;
    rt::Instance* early = nullptr;  // good for this frame only
    void step() override {
        rt::Context& w = world();
        ++t;
        // A pointer kept within the frame, taken (by the one way round, which the game never
        // takes) from what a kind is handed.
        auto p = w.instanceAt(w.kinds().id("opulse"), 30.0 + 150 * 24 + t % 40, 310);
        early = p ? std::addressof(*p) : nullptr;
        if (t % 40 == 0) w.each(w.kinds().id("opulse"), [&](rt::Instance& i) { sum += i.xscale(); });
        if (t == 150) w.pause();
        if (t == 175) w.resume();
    }
};

// After motion: reads the first pulse, which sleeps far from the view.
class LateWatcher : public rt::Instance {
public:
    int t = 0;
    double last = 0, early = 0;
    void step() override {
        ++t;
        if (auto w = world().first<Watcher>(); w && w->early) early += w->early->xscale();
        if (t % 13 == 0)
            if (auto p = world().first(world().kinds().id("opulse"))) last = p->xscale();
    }
};

struct Scene : rttest::TestWorld {
    rt::RecordingRenderer rec;
    explicit Scene(bool busy) {
        if (busy)
            kinds.add<BusyPulse>("opulse").sprite("box20c").freezes().field("phase", &Pulse::phase).partners({"orunner"});
        else
            kinds.add<Pulse>("opulse")
                .sprite("box20c")
                .freezes()
                .field("phase", &Pulse::phase)
                .partners({"orunner"})
                .stepsLikeAClock(1.5);
        kinds.add<Runner>("orunner").sprite("box20c");
        kinds.add<Watcher>("owatcher").phase(rt::Phase::BeforeStep);
        kinds.add<LateWatcher>("olate").phase(rt::Phase::AfterMotion);
        rt::RoomDef r;
        r.name = "rpulse";
        r.width = 6000;
        r.height = 480;
        r.instances.push_back({"owatcher", 0, 0, {}, "watcher"});
        for (int k = 0; k < 240; ++k) {
            std::vector<std::pair<std::string, rt::Value>> data;
            data.emplace_back("phase", rt::Value(k * 0.3));
            r.instances.push_back({"opulse", 30.0 + k * 24, k % 2 ? 300.0 : 320.0, data, "pulse"});
        }
        r.instances.push_back({"orunner", 2600, 310, {}, "runner"});
        r.instances.push_back({"olate", 0, 0, {}, "late"});
        build({r});
    }
    // The view stands, creeps right, jumps far, comes back.
    static void placeView(rt::View& v, int f) {
        if (f >= 200 && f < 260) v.x += 6;
        else if (f == 300) v.x = 3900;
        else if (f > 300 && f < 340) v.x -= 9;
        else if (f == 380) v.x = 0;
    }
    void placeView(int f) { placeView(world->view(), f); }
    std::string state(rt::World& w) const {
        std::ostringstream out;
        out.precision(17);
        w.inspect([&](const rt::Instance& i) {
            out << kinds.info(i.kind()).name << ' ' << i.x << ',' << i.y << " s" << i.xscale() << ',' << i.yscale();
            if (i.kind() == kinds.id("opulse")) {
                const auto& p = static_cast<const Pulse&>(i);
                out << " p" << p.phase << " h" << p.held << " m" << p.met << " b" << i.bounds().left << ',' << i.bounds().right;
            }
            if (i.kind() == kinds.id("orunner")) out << " seen " << static_cast<const Runner&>(i).seen;
            if (i.kind() == kinds.id("owatcher")) out << " sum " << static_cast<const Watcher&>(i).sum;
            if (i.kind() == kinds.id("olate"))
                out << " last " << static_cast<const LateWatcher&>(i).last << " early " << static_cast<const LateWatcher&>(i).early;
            out << '\n';
        });
        return out.str();
    }
    std::string picture() const {
        std::ostringstream out;
        out.precision(17);
        for (const auto& c : rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite))
            out << c.sprite.x << ',' << c.sprite.y << " s" << c.sprite.xscale << '\n';
        return out.str();
    }
};

TEST(Sleep, ACaughtUpClockIsWhatEveryFramesStepsLeave) {
    Scene sleepy(false), busy(true);
    rt::Snapshot::hash(*sleepy.world);  // a hash (it catches up) between frames changes nothing
    std::size_t fewest = sleepy.world->instanceCount();
    for (int f = 0; f < 420; ++f) {
        sleepy.placeView(f);
        busy.placeView(f);
        sleepy.world->frame(sleepy.rec);
        busy.world->frame(busy.rec);
        fewest = std::min(fewest, sleepy.world->activeCount());
        ASSERT_EQ(sleepy.picture(), busy.picture()) << "frame " << f;
        // Looked at now and then, and not at all for a while, so that Steps are owed long.
        if (f >= 60 && f < 140) continue;
        if (f % 3 == 0) {
            ASSERT_EQ(sleepy.state(*sleepy.world), busy.state(*busy.world)) << "frame " << f;
        }
        if (f % 5 == 0) {
            ASSERT_EQ(rt::Snapshot::hash(*sleepy.world), rt::Snapshot::hash(*busy.world)) << "frame " << f;
        }
    }
    EXPECT_LT(fewest, 80u) << "most pulses slept";
    EXPECT_EQ(busy.world->activeCount(), busy.world->instanceCount());
    const auto& runner = *busy.world->first<Runner>();
    EXPECT_GT(runner.seen, 1) << "the runner found pulses, at their scale";
}

// A snapshot taken while most pulses sleep, owing Steps, restores to the same play.
TEST(Sleep, ASnapshotTakenWhileAsleepRestoresTheSamePlay) {
    auto play = [](Scene& scene, int from, int to) {
        std::vector<std::string> frames;
        for (int f = from; f < to; ++f) {
            scene.placeView(f);
            scene.world->frame(scene.rec);
            frames.push_back(scene.picture() + std::to_string(rt::Snapshot::hash(*scene.world)));
        }
        frames.push_back(scene.state(*scene.world));
        return frames;
    };
    Scene scene(false);
    for (int f = 0; f < 120; ++f) {
        scene.placeView(f);
        scene.world->frame(scene.rec);
    }
    const std::size_t active = scene.world->activeCount();
    ASSERT_LT(active, 80u);
    rt::Snapshot s = rt::Snapshot::take(*scene.world);
    EXPECT_EQ(scene.world->activeCount(), active) << "taking it wakes nothing";
    const std::vector<std::string> straight = play(scene, 120, 420);
    s.restore(*scene.world);
    EXPECT_EQ(scene.world->activeCount(), active) << "what slept sleeps again";
    const std::vector<std::string> again = play(scene, 120, 420);
    ASSERT_EQ(straight.size(), again.size());
    for (std::size_t i = 0; i < straight.size(); ++i) ASSERT_EQ(straight[i], again[i]) << "frame " << 120 + i;
}

// A kind that promises a clock but moves in its Step is caught out when it is caught up.
class Drifter : public Pulse {
public:
    int t = 0;
    void step() override {
        Pulse::step();
        if (++t == 90) x = x + 1;
    }
    void catchUp(std::uint64_t steps) override { rt::Instance::catchUp(steps); }  // one Step at a time
};

TEST(Sleep, AClockThatMovesIsAnError) {
    rttest::TestWorld t;
    t.kinds.add<Drifter>("odrifter").sprite("box20c").stepsLikeAClock(1.5);
    rt::RoomDef r;
    r.name = "rdrift";
    r.width = 4000;
    r.instances.push_back({"odrifter", 3000, 100, {}, "d"});
    rt::World& w = t.build({r});
    t.frames(120);
    EXPECT_EQ(w.activeCount(), 0u) << "it sleeps";
    EXPECT_THROW(w.inspect([](const rt::Instance&) {}), std::logic_error);
}

}  // namespace
