// Fields held in C++ as flags, enumerations or states of their own are published and set as
// the numbers that maps, scripts and traces know: a flag as 0 or 1, an enumeration as its
// number, a state through the kind's own pair of conversions (which may give two values the
// same number), also for a member declared by a class above the kind's.
#include <gtest/gtest.h>

#include <variant>
#include <string>
#include <vector>

#include "test_world.hpp"

namespace {

class Lamp : public rt::Instance {
public:
    enum class Glow { Off = 0, Dim = 1, Bright = 2 };
    bool lit = false;
    Glow glow = Glow::Off;
};

// A member of the lamp family with a state whose first and last values are both published as 0.
class Beacon : public Lamp {
public:
    enum class Phase { Dark, Rising, Up, Spent };
    Phase phase = Phase::Dark;
    static double number(Phase p) { return p == Phase::Rising ? 1 : p == Phase::Up ? 2 : 0; }
    static Phase of(double n) { return n == 1 ? Phase::Rising : n == 2 ? Phase::Up : Phase::Dark; }
};

struct Fixture : rttest::TestWorld {
    Fixture() {
        kinds.add<Lamp>("olamp").field("lit", &Lamp::lit).field("glow", &Lamp::glow);
        kinds.add<Beacon>("obeacon", "olamp").field("shine", &Lamp::glow).field("phase", &Beacon::phase, &Beacon::number, &Beacon::of);
    }
    double read(const rt::Instance& i, const char* field) const {
        const rt::FieldAccess* fa = kinds.field(i.kind(), field);
        EXPECT_NE(fa, nullptr) << field;
        return fa ? std::get<double>(fa->get(i)) : -1;
    }
};

TEST(FieldForms, FlagsEnumerationsAndStatesArePublishedAsTheirNumbers) {
    Fixture f;
    f.build();
    Beacon* b = f.world->create<Beacon>(0, 0);
    EXPECT_EQ(f.read(*b, "lit"), 0);
    b->lit = true;
    b->glow = Lamp::Glow::Bright;
    EXPECT_EQ(f.read(*b, "lit"), 1);
    EXPECT_EQ(f.read(*b, "glow"), 2);
    EXPECT_EQ(f.read(*b, "shine"), 2) << "the family's member, published by the member kind";
    const std::vector<std::pair<Beacon::Phase, double>> phases = {
        {Beacon::Phase::Dark, 0}, {Beacon::Phase::Rising, 1}, {Beacon::Phase::Up, 2}, {Beacon::Phase::Spent, 0}};
    for (auto [phase, number] : phases) {
        b->phase = phase;
        EXPECT_EQ(f.read(*b, "phase"), number) << static_cast<int>(phase);
    }
}

TEST(FieldForms, CreationDataSetsThemFromTheirNumbers) {
    struct Case {
        double lit, glow, phase;
        bool litAfter;
        Lamp::Glow glowAfter;
        Beacon::Phase phaseAfter;
    };
    const Case cases[] = {
        {0, 0, 0, false, Lamp::Glow::Off, Beacon::Phase::Dark},
        {1, 1, 1, true, Lamp::Glow::Dim, Beacon::Phase::Rising},
        {2, 2, 2, true, Lamp::Glow::Bright, Beacon::Phase::Up},  // any number but 0 lights it
    };
    for (const Case& c : cases) {
        Fixture f;
        rt::RoomDef r;
        r.name = "rtest";
        r.width = 2000;
        r.height = 480;
        r.instances.push_back({"obeacon", 0, 0, {{"lit", c.lit}, {"shine", c.glow}, {"phase", c.phase}}, "a test"});
        f.build({r});
        const Beacon* b = f.world->first<Beacon>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->lit, c.litAfter) << c.lit;
        EXPECT_EQ(b->glow, c.glowAfter) << c.glow;
        EXPECT_EQ(b->phase, c.phaseAfter) << c.phase;
        // And read back as the same numbers (0 or 1 for the flag).
        EXPECT_EQ(f.read(*b, "lit"), c.litAfter ? 1 : 0);
        EXPECT_EQ(f.read(*b, "shine"), c.glow);
        EXPECT_EQ(f.read(*b, "phase"), c.phase);
    }
}

}  // namespace
