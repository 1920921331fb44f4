// Typed contacts: one declaration gives both sides their partners, the handler that runs is
// the first declared whose partner the other is (the kind's own before its family's), and
// a contact that cannot be met as declared stops the registry from sealing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_world.hpp"

namespace {

std::vector<std::string> g_met;

class Ball : public rt::Instance {
public:
    void strike() { g_met.push_back("ball " + std::to_string(serial())); }
};
class Pin : public rt::Instance {
public:
    void fall(Ball& b) { g_met.push_back("pin " + std::to_string(serial()) + " by " + std::to_string(b.serial())); }
};
class Post : public rt::Instance {};  // a ball strikes it; it takes no notice
class Lamp : public rt::Instance {};  // meets nothing

// A family that declares a contact, a member that declares another for the same partner.
class Critter : public rt::Instance {
public:
    void meetBall(Ball&) { g_met.push_back("critter"); }
};
class Mole : public Critter {
public:
    void dig() { g_met.push_back("mole"); }
};
class Newt : public Critter {};

struct Kinds : rttest::TestWorld {
    rt::KindId id(const char* n) const { return kinds.id(n); }
    bool partner(const char* reactor, const char* other) const { return kinds.info(id(reactor)).partners.test(id(other)); }
};

void registerBallGame(rt::KindRegistry& k) {
    k.add<Ball>("oball").sprite("box20c").hits(&Ball::strike);
    k.add<Pin>("opin").sprite("box20c").hitBy<Ball>(&Pin::fall);
    k.add<Post>("opost").sprite("box20c").hitBy<Ball>();
    k.add<Lamp>("olamp").sprite("box20c");
}

TEST(Contacts, OneHitByDeclarationGivesBothSidesTheirPartners) {
    Kinds f;
    registerBallGame(f.kinds);
    f.kinds.seal();
    EXPECT_TRUE(f.partner("oball", "opin"));
    EXPECT_TRUE(f.partner("oball", "opost"));
    EXPECT_FALSE(f.partner("oball", "olamp"));
    EXPECT_TRUE(f.partner("opin", "oball"));
    EXPECT_FALSE(f.partner("opost", "oball")) << "a kind that takes no notice is no reactor";
    EXPECT_TRUE(f.kinds.info(f.id("opost")).partners.none());
}

// Both handlers of a hit run, in creation order of the reactors; the post meets only the ball.
TEST(Contacts, AHitRunsTheHittersAndTheVictimsHandlersInCreationOrder) {
    Kinds f;
    registerBallGame(f.kinds);
    f.build();
    rt::World& w = *f.world;
    const std::string pin = std::to_string(w.create<Pin>(100, 100)->serial());
    const std::string ball = std::to_string(w.create<Ball>(104, 100)->serial());
    w.create<Post>(300, 100);
    const std::string other = std::to_string(w.create<Ball>(304, 100)->serial());
    w.create<Lamp>(100, 100);
    g_met.clear();
    f.frames(1);
    EXPECT_EQ(g_met, (std::vector<std::string>{"pin " + pin + " by " + ball, "ball " + ball, "ball " + other}));
}

TEST(Contacts, TheKindsOwnHandlerComesBeforeItsFamilysAndTheFamilysReachesEveryMember) {
    Kinds f;
    f.kinds.add<Ball>("oball").sprite("box20c");
    f.kinds.add<Critter>("ocritter").touches<Ball>(&Critter::meetBall);
    f.kinds.add<Mole>("omole", "ocritter").sprite("box20c").touches<Ball>(&Mole::dig);
    f.kinds.add<Newt>("onewt", "ocritter").sprite("box20c");
    f.build();
    rt::World& w = *f.world;
    w.create<Mole>(100, 100);
    w.create<Newt>(100, 100);
    w.create<Ball>(100, 100);
    g_met.clear();
    f.frames(1);
    EXPECT_EQ(g_met, (std::vector<std::string>{"mole", "critter"}));
}

TEST(Contacts, AContactThatCannotBeMetAsDeclaredIsAnError) {
    struct Case {
        const char* what;
        void (*registerKinds)(rt::KindRegistry&);
        const char* message;
    };
    const Case cases[] = {
        {"a hitter that says nothing of what it hits",
         [](rt::KindRegistry& k) {
             k.add<Ball>("oball");
             k.add<Pin>("opin").hitBy<Ball>(&Pin::fall);
         },
         "\"opin\" is hit by \"oball\", which says nothing of what it hits"},
        {"a victim that is not of the class the hitter's handler takes",
         [](rt::KindRegistry& k) {
             k.add<Critter>("ocritter");
             k.add<Ball>("oball").hits<Critter>(&Ball::strike);
             k.add<Post>("opost").hitBy<Ball>();
         },
         "\"opost\" is hit by \"oball\", which hits only"},
        {"a partner class that is no kind",
         [](rt::KindRegistry& k) { k.add<Pin>("opin").touches<Ball>(&Pin::fall); },
         "\"opin\" meets"},
    };
    for (const Case& c : cases) {
        rt::KindRegistry k;
        c.registerKinds(k);
        try {
            k.seal();
            ADD_FAILURE() << c.what << ": sealed";
        } catch (const rt::KindError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
