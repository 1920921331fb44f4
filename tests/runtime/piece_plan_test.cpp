// The pieces a browser page downloads the game in: which files have come, which rooms are
// ready, and a plan file that is wrong named with what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/assets.hpp"
#include "runtime/piece_plan.hpp"

namespace {

// Pieces are known by their place in this list, from 0. The last one serves no kind and gives no
// size, and both are accepted.
const char* kPlan = R"({"pieces": [
  {"name": "start", "for": ["splash", "menu", "level"], "files": ["/a/splash.png"], "bytes": 10},
  {"name": "menus", "for": ["menu", "level"], "files": ["/a/ui.png", "/a/click.ogg"], "bytes": 20},
  {"name": "boss", "for": ["boss"], "files": ["/a/boss.ogg"], "bytes": 30},
  {"name": "rest", "for": [], "files": ["/a/icon.png"]}
]})";

TEST(PiecePlan, RoomsAreReadyOnceEveryPieceForTheirKindsHasCome) {
    rt::PiecePlan plan = rt::PiecePlan::parse(kPlan, "pieces.json");
    ASSERT_EQ(plan.pieces().size(), 4u);
    EXPECT_EQ(plan.pieces()[1].bytes, 20u);
    struct Case {
        std::vector<std::string> kinds;
        // Indexes into the list of pieces, in ascending order.
        std::vector<int> needed;
    };
    // A kind may need several pieces, and kinds may share them: "level" needs 0 and 1, and adding
    // "boss" gives 0, 1 and 2, with no piece named twice.
    const std::vector<Case> cases = {
        {{"splash"}, {0}},
        {{"menu"}, {0, 1}},
        {{"level"}, {0, 1}},
        {{"level", "boss"}, {0, 1, 2}},
        {{"nothing"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(plan.neededBy(c.kinds), c.needed) << c.kinds.front();

    EXPECT_FALSE(plan.readyFor({"splash"}));
    // A kind that no piece lists needs nothing, so it is ready before anything has come.
    EXPECT_TRUE(plan.readyFor({"nothing"}));
    // From here the order matters: each arrival is remembered by the plan, and the checks after it
    // build on those before.
    EXPECT_TRUE(plan.arrived(0));
    EXPECT_TRUE(plan.readyFor({"splash"}));
    EXPECT_FALSE(plan.readyFor({"menu"}));
    // Piece 0 alone has come, and this file belongs to piece 1.
    EXPECT_FALSE(plan.hasArrived("/a/ui.png"));
    EXPECT_TRUE(plan.hasArrived("/a/splash.png"));
    EXPECT_TRUE(plan.hasArrived("/elsewhere/font.otf")) << "a file in no piece is always there";
    EXPECT_TRUE(plan.arrived(1));
    EXPECT_TRUE(plan.readyFor({"level"}));
    EXPECT_FALSE(plan.readyFor({"level", "boss"})) << "the boss piece has not come";
    EXPECT_TRUE(plan.arrived(3));
    EXPECT_FALSE(plan.readyFor({"level", "boss"})) << "pieces come in any order; each counts for itself";
    // There are four pieces, so 4 is one past the last. An index outside the list is answered with
    // false, not an exception.
    EXPECT_FALSE(plan.arrived(4));
    EXPECT_FALSE(plan.arrived(-1));
}

TEST(PiecePlan, AWrongPlanIsNamedWithWhatIsWrong) {
    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    // A piece is called by its name in the message where it has one, and by its index where the
    // name itself is missing.
    const std::vector<Case> cases = {
        {"not JSON", "{pieces", "is not JSON"},
        {"no list", R"({"parts": []})", "has no list of pieces"},
        {"nameless", R"({"pieces": [{"files": []}]})", "piece 0 has no name"},
        {"files not a list", R"({"pieces": [{"name": "a", "files": "x.png"}]})", "piece a: \"files\" is not a list"},
        {"a number for a kind", R"({"pieces": [{"name": "a", "for": [3]}]})", "piece a: \"for\" holds a non-text entry"},
        {"negative size", R"({"pieces": [{"name": "a", "bytes": -4}]})", "piece a: \"bytes\" is not a size"},
        {"a file twice", R"({"pieces": [{"name": "a", "files": ["x"]}, {"name": "b", "files": ["x"]}]})", "x is in two pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            rt::PiecePlan::parse(c.text, "web/pieces.json");
            ADD_FAILURE() << "accepted";
        } catch (const rt::AssetError& e) {
            const std::string what = e.what();
            // The message must give both the plan's file name and the fault, since either alone
            // would not lead to the mistake.
            EXPECT_NE(what.find("web/pieces.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    // A file that cannot be read gives the same exception type as one that cannot be parsed, so
    // callers need a single handler.
    EXPECT_THROW(rt::PiecePlan::load("/nonexistent/pieces.json"), rt::AssetError);
}

}  // namespace
