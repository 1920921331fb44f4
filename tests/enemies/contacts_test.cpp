// Who meets whom, as the kinds declare it: the fireball is spent on what says it can be hit
// by one, the shell knocks out what says a shell hits it, and a new enemy joins both by
// declaring so in its own registration.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "enemies/enemy.hpp"
#include "player/fireball.hpp"
#include "runtime/kind.hpp"
#include "wiring/game.hpp"

namespace {

std::set<std::string> partnersOf(const rt::KindRegistry& kinds, const char* kind) {
    std::set<std::string> out;
    const rt::KindSet& p = kinds.info(kinds.id(kind)).partners;
    for (std::size_t k = 0; k < kinds.size(); ++k)
        if (p.test(k)) out.insert(kinds.info(static_cast<rt::KindId>(k)).name);
    return out;
}

class Newcomer : public vesk::Enemy {
public:
    static constexpr const char* kKind = "onewcomer";
};

TEST(Contacts, TheFireballAndTheShellMeetTheKindsThatSayTheyAreHitByThem) {
    rt::KindRegistry kinds;
    vesk::makeGame()->registerKinds(kinds);
    kinds.seal();
    // The walkers, the turtles (the steel one takes no notice), the shell and the fish.
    EXPECT_EQ(partnersOf(kinds, "ofire"),
              (std::set<std::string>{"oenemy1", "oenemy2", "oturtle", "oturtlesh", "oshell", "ofish"}));
    EXPECT_EQ(partnersOf(kinds, "oshell"),
              (std::set<std::string>{"ofire", "oshell", "oenemy1", "oenemy2", "oturtle", "oturtlesh"}));
    EXPECT_EQ(partnersOf(kinds, "oturtlesh"), (std::set<std::string>{"o_char", "ocollisionenemy"}));
    EXPECT_EQ(partnersOf(kinds, "ofish"), (std::set<std::string>{"ofire", "oshell", "o_char"}));
}

// Every contact of the game is typed: no kind names its partners by their map names.
TEST(Contacts, NoKindOfTheGameNamesItsPartnersByName) {
    rt::KindRegistry kinds;
    vesk::makeGame()->registerKinds(kinds);
    kinds.seal();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const rt::KindInfo& info = kinds.info(static_cast<rt::KindId>(k));
        EXPECT_TRUE(info.partnerNames.empty()) << info.name;
        EXPECT_EQ(info.partners.any(), !info.contacts.empty()) << info.name << ": every partner has its handler";
    }
}

TEST(Contacts, ANewEnemyTheFireballBurnsDeclaresItInItsOwnRegistration) {
    rt::KindRegistry kinds;
    vesk::makeGame()->registerKinds(kinds);
    kinds.add<Newcomer>(Newcomer::kKind, vesk::Enemy::kKind).hitBy<vesk::Fireball>(&vesk::Enemy::burn);
    kinds.seal();
    EXPECT_TRUE(partnersOf(kinds, "ofire").count("onewcomer"));
    EXPECT_TRUE(partnersOf(kinds, "onewcomer").count("ofire"));
}

}  // namespace
