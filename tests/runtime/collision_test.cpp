// Masks and queries: half-open boxes, rotated boxes, points, free tests and move to contact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "collision.hpp"
#include "test_world.hpp"

namespace {

class Block : public rt::Instance {};
class SolidBlock : public Block {
public:
    void create() override { solid = true; }
};
class Ball : public rt::Instance {};
class Bar : public rt::Instance {};

struct Fixture : rttest::TestWorld {
    Fixture() {
        kinds.add<Block>("oblock").sprite("box40");
        kinds.add<SolidBlock>("osolid", "oblock").sprite("box40");
        kinds.add<Ball>("oball").sprite("box20c");
        kinds.add<Bar>("obar").sprite("bar");
        build();
    }
    rt::KindId id(const char* n) const { return kinds.id(n); }
};

TEST(Collision, HalfOpenBoxesTouchWithoutOverlapping) {
    Fixture f;
    rt::World& w = *f.world;
    auto* a = w.create<Block>(0, 0);
    w.create<Block>(40, 0);  // side by side
    struct Case {
        double x, y;
        bool overlaps;
    } cases[] = {
        {0, 0, true},       // own place: the neighbour is not counted, but a itself never is
        {0.5, 0, true},     // half a pixel into the neighbour
        {1, 0, true},       // one pixel into the neighbour
        {-40, 0, false},    // touching from the left, nothing there
        {0, 40, false},     // below: touching the bottom edge
        {40, -40, false},   // diagonal corner contact
        {40, -39.5, true},  // just inside from above
    };
    for (const auto& c : cases) {
        bool got = a->overlaps(f.id("oblock"), c.x, c.y);
        if (c.x == 0 && c.y == 0) {
            EXPECT_FALSE(got) << "tiles side by side must not overlap";
        } else {
            EXPECT_EQ(got, c.overlaps) << "at " << c.x << "," << c.y;
        }
    }
}

TEST(Collision, QueriesFindFamiliesAndIgnoreTheCaller) {
    Fixture f;
    rt::World& w = *f.world;
    auto* ball = w.create<Ball>(100, 100);
    auto* solid = w.create<SolidBlock>(105, 95);
    EXPECT_TRUE(ball->overlaps(f.id("oblock"), 100, 100)) << "a descendant counts for its family";
    EXPECT_EQ(ball->firstOverlap(f.id("osolid"), 100, 100), solid);
    EXPECT_FALSE(ball->overlaps(f.id("oball"), 100, 100)) << "the caller never counts itself";
    EXPECT_EQ(w.instanceAt(f.id("oblock"), 105, 95), solid) << "top-left pixel is inside";
    EXPECT_EQ(w.instanceAt(f.id("oblock"), 145, 95), nullptr) << "right edge is outside";
    EXPECT_EQ(w.instanceAt(f.id("oblock"), 144.99, 134.99), solid);
}

TEST(Collision, FreeTestCountsOnlySolidInstances) {
    Fixture f;
    rt::World& w = *f.world;
    auto* ball = w.create<Ball>(0, 0);
    w.create<Block>(200, 0);  // not solid
    w.create<SolidBlock>(400, 0);
    EXPECT_TRUE(ball->placeFree(210, 10));
    EXPECT_FALSE(ball->placeFree(410, 10));
    EXPECT_TRUE(ball->placeFree(389.99 - 0.01, 10)) << "ball's right edge at 399.98 stays left of 400";
    EXPECT_FALSE(ball->placeFree(390.5, 10));
}

TEST(Collision, RotatedMasksTurnWithTheInstance) {
    Fixture f;
    rt::World& w = *f.world;
    // A 100x10 bar turning about its left end at (500, 200).
    auto* bar = w.create<Bar>(500, 200);
    auto* ball = w.create<Ball>(0, 0);
    rt::KindId barKind = f.id("obar");
    struct Case {
        double angle, bx, by;
        bool hit;
    } cases[] = {
        {0, 580, 200, true},      // along the unrotated bar
        {0, 500, 120, false},     // above it
        {90, 500, 120, true},     // turned up (counter-clockwise, y down): the bar points up
        {90, 580, 200, false},
        {270, 500, 280, true},    // pointing down
        {45, 560, 140, true},     // on the diagonal up-right
        {45, 580, 200, false},    // below the diagonal: inside the bounding box but not the bar
        {-45, 560, 260, true},    // negative angles wrap
    };
    for (const auto& c : cases) {
        bar->setImageAngle(c.angle);
        EXPECT_EQ(ball->overlaps(barKind, c.bx, c.by), c.hit) << "angle " << c.angle << " at " << c.bx << "," << c.by;
    }
    bar->setImageAngle(90);
    EXPECT_EQ(w.instanceAt(barKind, 502, 150), bar);
    EXPECT_EQ(w.instanceAt(barKind, 520, 150), nullptr);
}

TEST(Collision, RotatedShapesUseSeparatingAxes) {
    // Two diamonds whose bounding boxes overlap but whose shapes do not.
    rt::Shape a = rt::placeMask(0, 0, 10, 10, 5, 5, 0, 0, 1, 1, 45);
    rt::Shape b = rt::placeMask(0, 0, 10, 10, 5, 5, 13, 13, 1, 1, 45);
    EXPECT_TRUE(a.aabb.overlaps(b.aabb));
    EXPECT_FALSE(rt::shapesOverlap(a, b));
    rt::Shape c = rt::placeMask(0, 0, 10, 10, 5, 5, 9, 0, 1, 1, 45);
    EXPECT_TRUE(rt::shapesOverlap(a, c));
    // Mirrored scale flips the box about the origin.
    rt::Shape m = rt::placeMask(0, 0, 30, 10, 0, 0, 100, 0, -1, 1, 0);
    EXPECT_DOUBLE_EQ(m.aabb.left, 70);
    EXPECT_DOUBLE_EQ(m.aabb.right, 100);
}

TEST(Collision, MoveToContactStopsBeforeOverlapping) {
    Fixture f;
    rt::World& w = *f.world;
    w.create<SolidBlock>(0, 300);
    auto* ball = w.create<Ball>(20, 250.5);  // bottom at 260.5, 39.5 above the block
    ball->moveContact(270, 100);
    EXPECT_DOUBLE_EQ(ball->y + 10, 300) << "lands exactly on the top";
    EXPECT_FALSE(ball->overlaps(rt::kNoKind, ball->x, ball->y));
    // A distance shorter than the gap moves the whole distance.
    ball->y = 200;
    ball->moveContact(270, 3.5);
    EXPECT_DOUBLE_EQ(ball->y, 203.5);
    // Moving up from contact with nothing above goes the full way.
    ball->moveContact(90, 20);
    EXPECT_DOUBLE_EQ(ball->y, 183.5);
    // Filtered to a kind: other kinds do not stop it.
    w.create<Ball>(20, 150);
    ball->moveContact(90, 60, f.id("oblock"));
    EXPECT_DOUBLE_EQ(ball->y, 123.5);
}

TEST(Collision, BroadPhaseFollowsInstancesMovedDuringAFrame) {
    Fixture f;
    rt::World& w = *f.world;
    auto* mover = w.create<Block>(0, 0);
    auto* probe = w.create<Ball>(1500, 20);
    EXPECT_FALSE(probe->overlaps(f.id("oblock"), 1500, 20));
    mover->x = 1480;  // jumps far across many cells
    EXPECT_TRUE(probe->overlaps(f.id("oblock"), 1500, 20));
    mover->setScale(0.25, 0.25);  // now 10x10 at its top-left
    EXPECT_FALSE(probe->overlaps(f.id("oblock"), 1500, 20));
    mover->setSprite(f.sprite("box20c"));  // centre origin, 20x20 scaled to 5x5
    EXPECT_EQ(w.instanceAt(f.id("oblock"), 1479, 0), mover);
    // Far outside the room: filed in the edge cells, still found.
    mover->setScale(1, 1);
    mover->x = -5000;
    EXPECT_EQ(w.instanceAt(f.id("oblock"), -5000, 0), mover);
}

TEST(Collision, CrowdedCellsKeepEveryInstanceAsTheyComeAndGo) {
    Fixture f;
    rt::World& w = *f.world;
    // Ten balls on one spot: more than a cell holds inline.
    std::vector<Ball*> balls;
    for (int i = 0; i < 10; ++i) balls.push_back(w.create<Ball>(100, 100));
    auto* probe = w.create<Block>(0, 300);
    std::vector<rt::Instance*> found;
    w.allOverlaps(probe->shapeAt(90, 90), f.id("oball"), probe, found);
    EXPECT_EQ(found.size(), 10u);
    // Move every other ball away, destroy two of the rest, and bring one back.
    for (int i = 0; i < 10; i += 2) balls[static_cast<std::size_t>(i)]->x = 1000;
    w.destroy(*balls[1]);
    w.destroy(*balls[9]);
    balls[4]->x = 100;
    w.allOverlaps(probe->shapeAt(90, 90), f.id("oball"), probe, found);
    std::vector<rt::Instance*> expect = {balls[3], balls[4], balls[5], balls[7]};
    EXPECT_EQ(found, expect) << "in creation order";
    w.allOverlaps(probe->shapeAt(990, 90), f.id("oball"), probe, found);
    EXPECT_EQ(found.size(), 4u);
}

// A crowd of three kinds in a few cells, moved, destroyed and made again in every order:
// each query by kind, by family and of every kind finds just what a scan of every instance
// finds, in creation order.
TEST(Collision, CrowdsOfManyKindsAnswerEachQueryAsAScanWould) {
    Fixture f;
    rt::World& w = *f.world;
    std::vector<rt::Instance*> all;
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto place = [&](rt::Instance& i) {
        i.x = 80 + next(100);
        i.y = 80 + next(60);
    };
    auto make = [&] {
        rt::Instance* i = nullptr;
        switch (next(3)) {
            case 0: i = w.create<Ball>(0, 0); break;
            case 1: i = w.create<Block>(0, 0); break;
            default: i = w.create<SolidBlock>(0, 0); break;
        }
        place(*i);
        all.push_back(i);
    };
    for (int i = 0; i < 200; ++i) make();
    auto* probe = w.create<Bar>(0, 400);
    for (int round = 0; round < 12; ++round) {
        // Take out some from the front, some from the back and some in between; move some.
        for (int k = 0; k < 8; ++k) {
            std::size_t at = k < 3 ? 0 : k < 6 ? all.size() - 1 : next(static_cast<std::uint32_t>(all.size()));
            w.destroy(*all[at]);
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
        }
        for (int k = 0; k < 20; ++k) place(*all[next(static_cast<std::uint32_t>(all.size()))]);
        for (int k = 0; k < 8; ++k) make();
        for (double px : {60.0, 110.0, 150.0})
            for (const char* kind : {"oball", "oblock", "osolid", ""}) {
                const rt::KindId id = *kind ? f.id(kind) : rt::kNoKind;
                const rt::Shape s = probe->shapeAt(px, 100);
                std::vector<rt::Instance*> expect;
                for (rt::Instance* i : all)
                    if ((id == rt::kNoKind || i->is(id)) && s.aabb.overlaps(i->bounds())) expect.push_back(i);
                std::vector<rt::Instance*> found;
                w.allOverlaps(s, id, probe, found);
                EXPECT_EQ(found, expect) << "round " << round << ", " << kind << " at " << px;
                EXPECT_EQ(probe->firstOverlap(id, px, 100), expect.empty() ? nullptr : expect.front());
                if (id == rt::kNoKind) {
                    EXPECT_EQ(probe->placeFree(px, 100),
                              std::none_of(expect.begin(), expect.end(), [](rt::Instance* i) { return i->solid; }));
                }
            }
    }
}

}  // namespace
