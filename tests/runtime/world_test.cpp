// The frame and the lifecycle: creation and destruction during a frame, handler inheritance,
// creation data order, overlap pairs, automatic motion, rooms and persistent instances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_world.hpp"

namespace {

// Runs rt::World with small instance classes whose handlers write to one shared log, so a test can
// check the order of calls as well as the state they leave. A Fixture empties the log and
// registers the kinds; the test then builds a world from room definitions, or with none and
// creates instances by hand. frames() moves the world on, and the results are read back through
// typed queries, handles and fields. The log is global and set-up writes to it too, so several
// tests clear it again just before the frame they examine.
std::vector<std::string> g_log;  // what the handlers did, in order

class Family : public rt::Instance {
public:
    // Starts at 1, create() makes it 5 and creation data may replace that, so the value read tells
    // which stage wrote last.
    double hp = 1;
    void create() override {
        hp = 5;
        g_log.push_back("family create");
    }
    void step() override { g_log.push_back("family step " + rt::formatNumber(hp)); }
    void destroy() override { g_log.push_back("destroy"); }
};

// Overrides create only: step comes from the family.
class Member : public Family {
public:
    // Overriding hides the family's create, so the explicit call is what sets hp to 5. Without it
    // the logged value would be 1.
    void create() override {
        Family::create();
        g_log.push_back("member create hp " + rt::formatNumber(hp));
    }
};

// Creates a child in its step and destroys itself, then keeps running its handler.
class Spawner : public rt::Instance {
public:
    int steps = 0;
    void step() override {
        ++steps;
        if (steps == 1) {
            world().create<Member>(0, 0);
            // destroy() runs inside this call, so "spawner destroy" is logged before the next
            // line. The object must stay readable until step() returns, because alive() is still
            // asked of it.
            destroySelf();
            g_log.push_back(std::string("after destroy alive=") + (alive() ? "1" : "0"));
        }
    }
    void destroy() override { g_log.push_back("spawner destroy"); }
};

class Toucher : public rt::Instance {
public:
    int touches = 0;
    bool dieOnTouch = false;
    // The names come from the kind registry, so a SubCoin logs as osubcoin although it inherits
    // this handler. Counting and logging come before destroySelf(), so the touch that kills is
    // recorded too.
    void onOverlap(rt::Instance& other) override {
        ++touches;
        g_log.push_back("touch " + world().kinds().info(kind()).name + "->" + world().kinds().info(other.kind()).name);
        if (dieOnTouch) destroySelf();
    }
};
class Hero : public Toucher {};
class Coin : public Toucher {};
class SubCoin : public Coin {};

class Faller : public rt::Instance {};

class Keeper : public rt::Instance {
public:
    double lives = 3;
};

struct Fixture : rttest::TestWorld {
    Fixture() {
        g_log.clear();
        // hp is registered on the family alone, yet creation data for omember can set it: fields
        // are found through the parent kind.
        kinds.add<Family>("ofamily").field("hp", &Family::hp);
        kinds.add<Member>("omember", "ofamily");
        kinds.add<Spawner>("ospawner");
        // ohero and ocoin name each other as partners. osubcoin names none and takes its partner
        // from ocoin, while ofaller has none at all and so never reacts.
        kinds.add<Hero>("ohero").sprite("box20c").partners({"ocoin"});
        kinds.add<Coin>("ocoin").sprite("box20c").partners({"ohero"});
        kinds.add<SubCoin>("osubcoin", "ocoin").sprite("box20c");
        kinds.add<Faller>("ofaller").sprite("box20c");
        kinds.add<Keeper>("okeeper").persistent().field("lives", &Keeper::lives);
    }
};

TEST(Lifecycle, FamilyHandlersAreInheritedAndCreationDataFollowsCreate) {
    Fixture f;
    rt::RoomDef r;
    r.name = "rtest";
    // In order: kind, x, y, field values, and the text that errors quote as the place.
    r.instances.push_back({"omember", 10, 20, {{"hp", 9.0}}, "test: object 1"});
    f.build({r});
    auto* m = f.world->first<Member>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->hp, 9) << "creation data runs after Create and replaces its value";
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "family create");
    // Create logged 5, not 9, so the creation data had not yet been applied at that point.
    EXPECT_EQ(g_log[1], "member create hp 5");
    g_log.clear();
    f.frames(1);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "family step 9") << "the member runs its family's step";
    EXPECT_TRUE(m->is(f.kinds.id("ofamily")));
    EXPECT_EQ(f.world->first<Family>(), m) << "reading through the family finds the member";
}

// The room's set-up runs once every placed instance has run Create and its creation data.
class SetupHooks : public rt::GameHooksOf<SetupHooks> {
public:
    std::vector<std::string> seen;
    void roomSetup(rt::Context& w) override {
        // The omember is placed first, so first<Family>() finds it. Had its creation data not run
        // yet, the text would say hp 5 instead of 7.
        seen.push_back(w.roomName() + ": " + std::to_string(w.count<Family>()) + " placed, hp " +
                       rt::formatNumber(w.first<Family>() ? w.first<Family>()->hp : -1));
        g_log.push_back("setup");
    }
};

TEST(Lifecycle, RoomSetupRunsAfterEveryPlacedInstanceAndItsCreationData) {
    Fixture f;
    rt::RoomDef r;
    r.name = "rtest";
    r.instances.push_back({"omember", 0, 0, {{"hp", 7.0}}, "a"});
    r.instances.push_back({"ofamily", 0, 0, {}, "b"});
    SetupHooks hooks;
    f.kinds.seal();
    f.world = std::make_unique<rt::World>(f.kinds, f.assets, rt::Services{}, 1);
    // The hooks must be set before start(), which enters the first room and runs its set-up. That
    // is why the world is put together by hand here.
    f.world->setGame(&hooks);
    f.world->setRooms({r});
    f.world->start();
    EXPECT_EQ(hooks.seen, std::vector<std::string>{"rtest: 2 placed, hp 7"});
    EXPECT_EQ(g_log.back(), "setup");
    // This only asks for the restart; the frame that follows carries it out.
    f.world->restartRoom();
    f.frames(1);
    EXPECT_EQ(hooks.seen.size(), 2u) << "a restart runs the set-up again";
}

TEST(Lifecycle, CreationAndDestructionDuringAFrame) {
    Fixture f;
    f.build();
    rt::World& w = *f.world;
    auto* s = w.create<Spawner>(0, 0);
    // Taken while the spawner lives. After the frame, the handle is used in place of s to ask
    // about it.
    rt::Handle h = s->handle();
    g_log.clear();
    f.frames(1);
    // Destroy ran at once, the handler ran to its end, and the child did not step this frame.
    std::vector<std::string> expect = {"family create", "member create hp 5", "spawner destroy",
                                       "after destroy alive=0"};
    EXPECT_EQ(g_log, expect);
    EXPECT_EQ(w.get(h), nullptr) << "the handle of a destroyed instance is dead";
    EXPECT_EQ(w.count<Spawner>(), 0u);
    EXPECT_EQ(w.count<Member>(), 1u);
    g_log.clear();
    f.frames(1);
    EXPECT_EQ(g_log, std::vector<std::string>{"family step 5"}) << "the child steps from the next frame on";
    // A slot is reused, but the old handle stays dead.
    w.create<Faller>(0, 0);
    EXPECT_EQ(w.get(h), nullptr);
}

TEST(Lifecycle, DestroyedInstancesLeaveQueriesAtOnce) {
    Fixture f;
    f.build();
    rt::World& w = *f.world;
    auto* a = w.create<Faller>(100, 100);
    auto* b = w.create<Faller>(105, 100);
    EXPECT_TRUE(a->overlaps(f.kinds.id("ofaller"), 100, 100));
    w.destroy(*b);
    // a is itself an ofaller at this spot, so false also shows that an instance does not overlap
    // itself.
    EXPECT_FALSE(a->overlaps(f.kinds.id("ofaller"), 100, 100));
    // The point was b's position but also lies within a's box, so a is the answer once b is gone.
    EXPECT_EQ(w.instanceAt(f.kinds.id("ofaller"), 105, 100), a);
    EXPECT_EQ(w.first<Faller>(), a);
    w.destroy(*b);  // twice is harmless
    EXPECT_EQ(w.count<Faller>(), 1u);
}

TEST(Frame, OverlapHandlersRunForBothPartnersEvenWhenOneDestroysItself) {
    Fixture f;
    f.build();
    rt::World& w = *f.world;
    auto* hero = w.create<Hero>(100, 100);
    auto* coin = w.create<SubCoin>(110, 100);  // a descendant of the partner kind
    coin->dieOnTouch = true;
    w.create<Faller>(105, 100);  // overlaps both, but no one reacts to it
    g_log.clear();
    f.frames(1);
    EXPECT_EQ(hero->touches, 1);
    // ohero lists only ocoin, so this contact is matched by descent. The hero was created first
    // and its handler runs first.
    std::vector<std::string> expect = {"touch ohero->osubcoin", "touch osubcoin->ohero"};
    EXPECT_EQ(g_log, expect);
    EXPECT_EQ(w.count<Coin>(), 0u);

    // The coin destroys itself first; the hero's handler still sees the contact.
    g_log.clear();
    // Created before the hero, the reverse of the first half, so the handler that destroys its own
    // instance comes first.
    auto* coin2 = w.create<Coin>(100, 100);
    auto* hero2 = w.create<Hero>(100, 100);
    coin2->dieOnTouch = true;
    rt::Handle coinHandle = coin2->handle();
    // Moves the first hero away, leaving hero2 as the only partner coin2 can meet.
    hero->x = 1000;
    f.frames(1);
    EXPECT_EQ(hero2->touches, 1);
    EXPECT_EQ(w.get(coinHandle), nullptr);
}

TEST(Frame, AutomaticMotionAddsGravityBeforeMoving) {
    Fixture f;
    f.build();
    rt::World& w = *f.world;
    auto* b = w.create<Faller>(0, 0);
    b->vspeed = -4;
    b->hspeed = 7;
    b->gravity = 0.2;
    std::vector<double> ys;
    for (int i = 0; i < 3; ++i) {
        f.frames(1);
        ys.push_back(b->y);
    }
    // Speeds become -3.8, -3.6, -3.4, which add up to -3.8, -7.4, -10.8. Moving before adding
    // gravity would give -4, -7.8, -11.4.
    EXPECT_NEAR(ys[0], -3.8, 1e-9);
    EXPECT_NEAR(ys[1], -7.4, 1e-9);
    EXPECT_NEAR(ys[2], -10.8, 1e-9);
    EXPECT_DOUBLE_EQ(b->x, 21);
    b->setMotion(270, 3);
    // 270 degrees points down, where y grows. In doubles 3 * cos(270°) is about -5.5e-16, which
    // this check would not accept as 0, so setMotion must give an exact zero.
    EXPECT_DOUBLE_EQ(b->hspeed, 0);
    EXPECT_DOUBLE_EQ(b->vspeed, 3);
    EXPECT_DOUBLE_EQ(b->direction(), 270);
}

TEST(Frame, AnimationAdvancesAndWraps) {
    Fixture f;
    f.build();
    auto* b = f.world->create<Faller>(0, 0);  // box20c has 4 frames
    b->animSpeed = 0.5;
    f.frames(9);
    // Nine steps of 0.5 make 4.5, and wrapping at 4 leaves 0.5.
    EXPECT_DOUBLE_EQ(b->frame, 0.5);
}

TEST(Rooms, ChangesTakeEffectAtTheEndOfTheFrameAndKeepPersistentInstances) {
    Fixture f;
    rt::RoomDef a, b;
    a.name = "ra";
    a.instances.push_back({"okeeper", 0, 0, {}, "a"});
    a.instances.push_back({"ofaller", 0, 0, {}, "a"});
    b.name = "rb";
    b.width = 5000;
    b.instances.push_back({"ofaller", 50, 0, {}, "b"});
    f.build({a, b});
    rt::World& w = *f.world;
    auto* keeper = w.first<Keeper>();
    // Differs from the initial 3, so a keeper made anew can be told from one that survived.
    keeper->lives = 1;
    w.gotoNextRoom();
    EXPECT_EQ(w.roomName(), "ra") << "nothing changes before the frame ends";
    f.frames(1);
    EXPECT_EQ(w.roomName(), "rb");
    EXPECT_EQ(w.roomWidth(), 5000);
    // Each room places one faller; a count of 2 would mean that the one from "ra" had been carried
    // over.
    EXPECT_EQ(w.count<Faller>(), 1u);
    EXPECT_EQ(w.first<Faller>()->x, 50);
    ASSERT_EQ(w.first<Keeper>(), keeper) << "a persistent instance lives across rooms";
    EXPECT_EQ(keeper->lives, 1);

    w.first<Faller>()->x = 900;
    w.restartRoom();
    f.frames(1);
    EXPECT_EQ(w.first<Faller>()->x, 50) << "a restart re-creates the placed instances";

    w.restartGame();
    f.frames(1);
    EXPECT_EQ(w.roomName(), "ra");
    // The room places a keeper again, so if the old one had survived there would be two.
    ASSERT_EQ(w.count<Keeper>(), 1u) << "a restart from boot removes persistent instances too";
    EXPECT_EQ(w.first<Keeper>()->lives, 3) << "and creates them anew";

    w.gotoNextRoom();
    f.frames(1);
    w.gotoNextRoom();  // past the last room: the game ends
    f.frames(1);
    EXPECT_TRUE(w.ended());
    // An unknown name is refused by the call itself, not at the end of a frame.
    EXPECT_THROW(w.gotoRoom("rnowhere"), rt::KindError);
}

// A room whose files have not arrived: the change waits, the old room runs nothing meanwhile,
// and once the gate opens the room is entered and plays on from its first frame.
TEST(Rooms, AGatedRoomChangeWaitsWithTheOldRoomStillAndEntersOnceReady) {
    Fixture f;
    rt::RoomDef a, b;
    a.name = "ra";
    a.instances.push_back({"ofaller", 0, 0, {}, "a"});
    b.name = "rb";
    b.instances.push_back({"ofaller", 50, 0, {}, "b"});
    f.build({a, b});
    rt::World& w = *f.world;
    bool ready = false;
    std::vector<std::string> asked;
    // Captures by reference, so changing ready later changes the gate's answer, and asked records
    // every question in order.
    w.setRoomGate([&](const rt::RoomDef& r) {
        asked.push_back(r.name);
        return ready;
    });
    // Makes the faller move 2 each frame, so its y betrays any frame that runs while the room
    // waits.
    w.first<Faller>()->vspeed = 2;
    f.frames(1);
    EXPECT_FALSE(w.waitingForRoom()) << "no change asked for: the gate is not asked";
    EXPECT_TRUE(asked.empty());

    w.gotoNextRoom();
    f.frames(1);  // the old room's last frame runs; its change waits
    ASSERT_TRUE(w.waitingForRoom());
    ASSERT_NE(w.heldRoom(), nullptr);
    EXPECT_EQ(w.heldRoom()->name, "rb");
    EXPECT_EQ(w.roomName(), "ra");
    // Two frames have run, so y is 4; five more would make it 14.
    const double y = w.first<Faller>()->y;
    const std::uint64_t frames = w.frameCount();
    f.frames(5);
    EXPECT_EQ(w.roomName(), "ra");
    EXPECT_EQ(w.first<Faller>()->y, y) << "nothing runs while the room waits";
    EXPECT_EQ(w.frameCount(), frames);
    EXPECT_FALSE(w.enterHeldRoom());
    // Seven questions: one when the change fell due, five from the waiting frames, one from
    // enterHeldRoom().
    EXPECT_EQ(asked, std::vector<std::string>(7, "rb")) << "asked when due, by each frame and by enterHeldRoom";

    ready = true;
    EXPECT_TRUE(w.enterHeldRoom());
    EXPECT_FALSE(w.waitingForRoom());
    EXPECT_EQ(w.heldRoom(), nullptr);
    EXPECT_EQ(w.roomName(), "rb");
    EXPECT_EQ(w.first<Faller>()->x, 50);
    EXPECT_EQ(w.frameCount(), frames) << "entered before its first frame";
    f.frames(1);
    EXPECT_EQ(w.frameCount(), frames + 1);

    // A restart from boot waits for the first room the same way; a frame() enters it itself.
    ready = false;
    w.restartGame();
    f.frames(2);
    EXPECT_EQ(w.roomName(), "rb");
    EXPECT_EQ(w.heldRoom()->name, "ra");
    ready = true;
    f.frames(1);
    EXPECT_EQ(w.roomName(), "ra");
    // Of the last three frames, the first still ran in "rb" and reached frames + 2, the second
    // only waited, and the third entered "ra" and ran there.
    EXPECT_EQ(w.frameCount(), frames + 3) << "the frame that entered it ran in it";
    EXPECT_TRUE(w.enterHeldRoom()) << "nothing waits";
}

TEST(Rooms, UnknownKindsAndFieldsInCreationDataNameThePlace) {
    for (auto [kind, field, text] : {std::tuple{"onothing", "hp", "unknown kind"},
                                      std::tuple{"omember", "nofield", "has no field"},
                                      std::tuple{"omember", "hp", "not a number"}}) {
        Fixture f;
        rt::RoomDef r;
        r.name = "rtest";
        // Only the third row passes a string. The others carry a valid number, so their error can
        // come only from the unknown name.
        rt::Value v = std::string(text) == "not a number" ? rt::Value(std::string("lots")) : rt::Value(1.0);
        r.instances.push_back({kind, 0, 0, {{field, v}}, "levels/x.tmj: object 7"});
        try {
            f.build({r});
            // Reached only when build() throws nothing, so a silently accepted row fails too.
            ADD_FAILURE() << "no error for " << kind << "." << field;
        } catch (const rt::KindError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("levels/x.tmj: object 7"), std::string::npos) << msg;
            EXPECT_NE(msg.find(text), std::string::npos) << msg;
        }
    }
}

}  // namespace
