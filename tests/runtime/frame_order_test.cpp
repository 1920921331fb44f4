// The frame's named phases, the camera, the level-wide pause and the freezes, and a kind
// that the code refers to but nobody registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_world.hpp"

namespace {

// The four logging kinds append here, so the list holds the order in which their steps ran. It
// outlives a test, so a test must clear it just before the frames it measures.
std::vector<std::string> g_log;

// Moves by its speed; the camera follows it.
class Mover : public rt::Instance {
public:
    // Has to equal the name given to add<Mover>; the last test registers the class as "omover2"
    // and gets a KindError.
    static constexpr const char* kKind = "omover";
};

// Records where the view stands when it draws, at whatever depth it has.
class ViewSpy : public rt::Instance {
public:
    std::vector<double> seen;
    void draw() override { seen.push_back(world().view().x); }
};

// Logs its Step with the mover's position at that moment.
class PhaseLogger : public rt::Instance {
public:
    std::string name;
    void step() override {
        auto m = world().first<Mover>();
        g_log.push_back(name + " " + rt::formatNumber(m ? m->x.value() : -1));
    }
};
class Early : public PhaseLogger {
public:
    Early() { name = "before-step"; }
};
class Late : public PhaseLogger {
public:
    Late() { name = "after-motion"; }
};
class Last : public PhaseLogger {
public:
    Last() { name = "before-draw"; }
};
class Plain : public PhaseLogger {
public:
    Plain() { name = "step"; }
};

// Steps in the BeforeDraw phase, and reads the keys right after the pointer handlers; a tap
// on it logs too.
class KeyReader : public rt::Instance {
public:
    void step() override { g_log.push_back("before-draw"); }
    void onInput() override {
        if (world().input().pressed(rt::keys::back)) g_log.push_back("back key");
    }
    void onPointerPressed() override { g_log.push_back("tap"); }
};

// Keeps its speed in a freeze and takes it back when the pause ends.
class Freezer : public rt::Instance {
public:
    // A second freeze with no unfreeze between them would store the zeroed speed here and lose the
    // real one.
    double kept = 0;
    std::vector<std::string> told;
    void freeze(rt::Freeze why) override {
        told.push_back(why == rt::Freeze::Pause ? "pause" : "death");
        kept = hspeed;
        hspeed = 0;
    }
    void unfreeze() override {
        told.push_back("resume");
        hspeed = kept;
    }
};

class Unregistered : public rt::Instance {
public:
    static constexpr const char* kKind = "onobody";
};
class RefersToUnregistered : public rt::Instance {
public:
    // Creating in step() makes the error come out of frames(), not out of the test's setup.
    void step() override { world().create<Unregistered>(0, 0); }
};

// The default width leaves the view plenty of room: its left edge could go to 4000 - 854 = 3146,
// while the forward test needs only 673.
rt::RoomDef room(int width = 4000) {
    rt::RoomDef r;
    r.name = "rtest";
    r.width = width;
    r.height = 480;
    return r;
}

TEST(Camera, FollowsForwardNeverBackAndEveryDrawSeesWhereItEnded) {
    // The spies draw in front of, level with and behind everything else.
    for (int depth : {-1000000, 0, 1000000}) {
        rttest::TestWorld t;
        t.kinds.add<Mover>("omover").sprite("box20c");
        t.kinds.add<ViewSpy>("ospy");
        rt::World& w = t.build({room()});
        Mover* m = w.create<Mover>(100, 200);
        ViewSpy* spy = w.create<ViewSpy>(0, 0);
        spy->depth = depth;
        w.camera().follow(t.kinds.of<Mover>());
        m->hspeed = 10;
        // 100 + 100 * 10 = 1100, and 427 is half of the 854 wide view, so the left edge lands on
        // 673.
        t.frames(100);  // x 1100: the view keeps the mover at its centre
        EXPECT_DOUBLE_EQ(w.view().x, 1100 - 427) << "depth " << depth;
        m->hspeed = -10;
        // Centred on x 600 the view would fall back to 173; it has to stay at 673.
        t.frames(50);  // back to x 600: the view stays
        EXPECT_DOUBLE_EQ(w.view().x, 1100 - 427) << "depth " << depth;
        EXPECT_DOUBLE_EQ(w.camera().leftEdge(), 1100 - 427);
        // One draw for each of the 100 + 50 frames.
        ASSERT_EQ(spy->seen.size(), 150u);
        for (std::size_t i = 1; i < spy->seen.size(); ++i) ASSERT_GE(spy->seen[i], spy->seen[i - 1]) << "frame " << i;
        EXPECT_DOUBLE_EQ(spy->seen.back(), w.view().x) << "the draw saw the camera after it moved";
    }
}

TEST(Camera, HeldStaysStopAtClampsAndTheRoomEndLimits) {
    rttest::TestWorld t;
    t.kinds.add<Mover>("omover").sprite("box20c");
    rt::World& w = t.build({room(2000)});
    Mover* m = w.create<Mover>(100, 200);
    w.camera().follow(t.kinds.of<Mover>());
    w.camera().stopAt(300);
    m->hspeed = 20;
    // The mover reaches 100 + 40 * 20 = 900, where a centred view would start at 473; the stop
    // keeps it at 300.
    t.frames(40);
    EXPECT_DOUBLE_EQ(w.view().x, 300);
    w.camera().clearStop();
    w.camera().hold(true);
    // With the stop gone and the mover at 1000, only the hold keeps the view from going to 573.
    t.frames(5);
    EXPECT_DOUBLE_EQ(w.view().x, 300);
    w.camera().hold(false);
    // The mover ends at 2200, outside the room, and a centred view would start at 1773; the room
    // allows 1146.
    t.frames(60);
    EXPECT_DOUBLE_EQ(w.view().x, 2000 - 854) << "the view ends at the room's right end";
}

TEST(Phases, EachKindStepsInItsPhaseWhateverItsCreationOrder) {
    rttest::TestWorld t;
    t.kinds.add<Last>("olast").phase(rt::Phase::BeforeDraw);
    t.kinds.add<Late>("olate").phase(rt::Phase::AfterMotion);
    t.kinds.add<Plain>("oplain");
    t.kinds.add<Early>("oearly").phase(rt::Phase::BeforeStep);
    t.kinds.add<Mover>("omover").sprite("box20c");
    rt::World& w = t.build({room()});
    // Created from the latest phase to the earliest, so creation order alone would give the
    // reverse of the expected log.
    w.create<Last>(0, 0);
    w.create<Late>(0, 0);
    w.create<Plain>(0, 0);
    w.create<Early>(0, 0);
    w.create<Mover>(100, 0)->hspeed = 5;
    g_log.clear();
    t.frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"before-step 100", "step 100", "after-motion 105", "before-draw 105"}));
}

TEST(Phases, AKindThatReadsInputDoesSoRightAfterThePointerHandlersBeforeAnyStep) {
    rttest::TestWorld t;
    t.kinds.add<Early>("oearly").phase(rt::Phase::BeforeStep);
    t.kinds.add<Plain>("oplain");
    t.kinds.add<KeyReader>("oreader").sprite("box40").phase(rt::Phase::BeforeDraw).readsInput();
    t.kinds.add<Mover>("omover");
    rt::World& w = t.build({room()});
    w.create<Plain>(0, 0);
    w.create<Early>(0, 0);
    w.create<KeyReader>(100, 100);  // created last, it still reads the keys first
    g_log.clear();
    w.input().keyDown(rt::keys::back);
    w.input().mouseDown(110, 110);
    t.frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"tap", "back key", "before-step -1", "step -1", "before-draw"}));
    g_log.clear();
    t.frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"before-step -1", "step -1", "before-draw"})) << "pressed for one frame";
}

TEST(Pause, FreezesTheKindsThatAskInCreationOrderAndEveryRoomStartsUnpaused) {
    rttest::TestWorld t;
    t.kinds.add<Freezer>("ofreezer").freezes();
    t.kinds.add<Mover>("omover").sprite("box20c");
    // The second room is there for gotoNextRoom below.
    rt::World& w = t.build({room(), room()});
    Freezer* a = w.create<Freezer>(0, 0);
    Mover* other = w.create<Mover>(0, 100);
    a->hspeed = 3;
    other->hspeed = 2;
    w.pause();
    w.pause();  // a second pause changes nothing
    EXPECT_TRUE(w.paused());
    t.frames(10);
    EXPECT_EQ(a->x, 0) << "frozen";
    EXPECT_EQ(other->x, 20) << "a kind that does not freeze moves on";
    w.resume();
    EXPECT_FALSE(w.paused());
    // The speed of 3 taken back in unfreeze moves it from 0 to 3 in a single frame.
    t.frames(1);
    EXPECT_EQ(a->x, 3);
    EXPECT_EQ(a->told, (std::vector<std::string>{"pause", "resume"}));
    w.pause();
    w.gotoNextRoom();
    t.frames(1);
    EXPECT_FALSE(w.paused()) << "a new room visit starts unpaused";
    // The checks after the room change use a new instance and leave the first room's pointers
    // alone.
    Freezer* b = w.create<Freezer>(0, 0);
    // A death freeze reaches the instance through the same freeze() call but leaves the world
    // unpaused, so resume() has nothing to end and sends no "resume".
    w.freezeForDeath();
    w.resume();  // not paused: the death freeze is not undone
    EXPECT_EQ(b->told, (std::vector<std::string>{"death"}));
}

TEST(Kinds, CodeReferringToAnUnregisteredKindStopsWithItsName) {
    rttest::TestWorld t;
    t.kinds.add<RefersToUnregistered>("oreferrer");
    rt::World& w = t.build({room()});
    w.create<RefersToUnregistered>(0, 0);
    // Caught by hand because the message is checked too, not just the type.
    try {
        t.frames(1);
        FAIL() << "no error";
    } catch (const rt::KindError& e) {
        EXPECT_NE(std::string(e.what()).find("\"onobody\", which is not registered"), std::string::npos) << e.what();
    }
    // A registry of its own, so the world above plays no part in this check.
    rt::KindRegistry other;
    EXPECT_THROW(other.add<Mover>("omover2"), rt::KindError) << "a class registered under another name";
}

}  // namespace
