// What kinds may keep of each other: a Handle, checked each time it is used. What the world
// hands a kind (Context::first, get, create, the queries) is a Ref, which cannot be kept;
// the host's World hands out pointers, which it may keep.
#include <gtest/gtest.h>

#include <memory>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "test_world.hpp"

namespace {

class Target : public rt::Instance {};
class OtherTarget : public rt::Instance {};

// ---- a Ref cannot be kept -----------------------------------------------------------------

using TargetRef = rt::Ref<Target>;
static_assert(!std::is_copy_constructible_v<TargetRef>, "a Ref cannot be copied into a member or a list");
static_assert(!std::is_move_constructible_v<TargetRef>, "nor moved into one");
static_assert(!std::is_copy_assignable_v<TargetRef> && !std::is_move_assignable_v<TargetRef>,
              "a member Ref can never be given what a later query hands out");
static_assert(!std::is_default_constructible_v<TargetRef>);
static_assert(!std::is_constructible_v<TargetRef, Target*>, "only the world makes a Ref of an instance");
static_assert(!std::is_constructible_v<rt::Ref<rt::Instance>, TargetRef&&>, "nor does a Ref of another class");
// A kind with a Ref member: it can hold nothing but what it was built with, and never learns
// of another instance after that.
struct KeepsARef {
    rt::Ref<rt::Instance> kept = nullptr;
};
static_assert(!std::is_copy_assignable_v<KeepsARef> && !std::is_move_assignable_v<KeepsARef>);
static_assert(!std::is_move_constructible_v<std::optional<TargetRef>>);

// Nor can a kind take the address of an instance it is handed by reference (a handler's
// partner, a walk's instance, *ref) to keep it: Instance's unary & is deleted.
template <class T>
concept Addressable = requires(T& t) { &t; };
static_assert(!Addressable<rt::Instance> && !Addressable<const rt::Instance> && !Addressable<Target>);
static_assert(!Addressable<TargetRef>, "nor point at a Ref");
static_assert(Addressable<rt::Handle>);

// What a kind is handed and what the host is handed.
template <class C>
using FirstOf = decltype(std::declval<C&>().template first<Target>());
static_assert(std::is_same_v<FirstOf<rt::Context>, TargetRef>);
static_assert(std::is_same_v<FirstOf<rt::World>, Target*>);
static_assert(std::is_same_v<decltype(std::declval<rt::Context&>().get<Target>(rt::Handle{})), TargetRef>);
static_assert(std::is_same_v<decltype(std::declval<rt::Context&>().create<Target>(0, 0)), TargetRef>);
static_assert(std::is_same_v<decltype(std::declval<rt::Context&>().instanceAt<Target>(0, 0)), TargetRef>);
static_assert(std::is_same_v<decltype(std::declval<const rt::Instance&>().firstOverlap(0, 0, 0)), rt::Ref<rt::Instance>>);

// ---- a handle kept across frames ----------------------------------------------------------

// Keeps a handle to its target and looks it up through the Context every frame.
class Seeker : public rt::Instance {
public:
    rt::Handle target;
    std::vector<std::string> seen;  // per frame: what the handle found
    void step() override {
        auto t = world().get<Target>(target);
        auto any = world().get(target);
        auto other = world().get<OtherTarget>(target);
        EXPECT_EQ(other, nullptr) << "a handle asked for as another class finds nothing";
        EXPECT_EQ(bool(t), bool(any));
        seen.push_back(t ? "target at " + rt::formatNumber(t->x) : "nothing");
        if (t) {
            EXPECT_EQ(t.handle(), target);
            EXPECT_TRUE(t.is(*any));
        }
    }
};

struct Fixture : rttest::TestWorld {
    Fixture() {
        kinds.add<Target>("otarget").sprite("box20c");
        kinds.add<OtherTarget>("oother").sprite("box20c");
        kinds.add<Seeker>("oseeker");
    }
};

TEST(Handles, AHandleKeptAcrossFramesFindsItsInstanceUntilItIsDestroyedAndNeverItsSlotsNextTenant) {
    Fixture f;
    rt::World& w = f.build();
    Target* target = w.create<Target>(100, 50);
    Seeker* seeker = w.create<Seeker>(0, 0);
    seeker->target = target->handle();
    f.frames(1);
    target->x = 120;
    f.frames(1);
    w.destroy(*target);
    f.frames(1);
    // Instances come and go until one of the same kind moves into the dead target's slot:
    // the old handle still finds nothing.
    Target* tenant = nullptr;
    for (int i = 0; i < 500 && !tenant; ++i) {
        Target* t = w.create<Target>(300, 50);
        if (t->handle().slot == seeker->target.slot) tenant = t;
        else w.destroy(*t);
        f.frames(1);
    }
    ASSERT_NE(tenant, nullptr) << "the slot is reused";
    ASSERT_GE(seeker->seen.size(), 3u);
    EXPECT_EQ(seeker->seen[0], "target at 100");
    EXPECT_EQ(seeker->seen[1], "target at 120");
    for (std::size_t i = 2; i < seeker->seen.size(); ++i) EXPECT_EQ(seeker->seen[i], "nothing") << "frame " << i;
    EXPECT_EQ(w.get(seeker->target), nullptr);
    EXPECT_EQ(w.get(rt::Handle{}), nullptr) << "an empty handle finds nothing";
}

TEST(Handles, ARefOfNothingHasNoHandleAndARefViewsItsInstanceAsTheCallerKnowsIt) {
    Fixture f;
    rt::World& w = f.build();
    rt::Context& kindsView = w;
    Target* target = w.create<Target>(100, 50);
    auto none = kindsView.first<OtherTarget>();
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.handle().empty());
    auto found = kindsView.first(f.kinds.of<Target>());
    ASSERT_TRUE(found);
    EXPECT_TRUE(found.is(*target));
    auto asTarget = found.as<Target>();
    EXPECT_EQ(asTarget, target);
    EXPECT_EQ(asTarget.handle(), target->handle());
}

// ---- walking the overlaps -----------------------------------------------------------------

// Walks what overlaps it, and inside the walk walks again: each walk sees its own list.
class Walker : public rt::Instance {
public:
    std::vector<std::string> log;
    bool createDuring = false;
    void step() override {
        log.clear();
        world().eachOverlap(shape(), world().kinds().of<Target>(), this, [&](rt::Instance& i) {
            log.push_back("outer " + rt::formatNumber(i.x));
            if (createDuring) world().create<Target>(i.x, y);
            world().eachOverlap(i.shape(), rt::kNoKind, i,
                                [&](rt::Instance& j) { log.push_back(" inner " + rt::formatNumber(j.x)); });
        });
    }
};

TEST(Handles, EachOverlapWalksInCreationOrderFindsAllBeforeTheFirstCallAndNests) {
    Fixture f;
    f.kinds.add<Walker>("owalker").sprite("box40");
    rt::World& w = f.build();
    // Made right to left, so creation order is not the order along the room.
    w.create<Target>(30, 20);  // box20c: from (20,10) to (40,30)
    w.create<Target>(15, 20);  // from (5,10) to (25,30)
    w.create<OtherTarget>(500, 20);
    Walker* walker = w.create<Walker>(0, 0);  // box40: from (0,0) to (40,40)
    f.frames(1);
    EXPECT_EQ(walker->log, (std::vector<std::string>{"outer 30", " inner 15", " inner 0", "outer 15", " inner 30",
                                                     " inner 0"}));
    // An instance made during the walk is not visited by it.
    walker->createDuring = true;
    f.frames(1);
    ASSERT_GE(walker->log.size(), 2u);
    EXPECT_EQ(walker->log[0], "outer 30");
    std::size_t outers = 0;
    for (const std::string& l : walker->log) outers += l.rfind("outer", 0) == 0;
    EXPECT_EQ(outers, 2u) << "the walk keeps the list it found first";
}

}  // namespace
