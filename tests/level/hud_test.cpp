// The HUD: outlined text, hearts, stars, coins, the level number and the death message.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game/game_world.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;
using Call = rt::RecordingRenderer::DrawCall;

GameWorld& level(GameWorld& g, const std::string& name = "rlevel7") {
    RoomBuilder b(name);
    b.ground(0, 30).level();
    g.start(b);
    return g;
}

// The matches keep the order in which they were drawn, which the callers rely on when they pick
// one by its index. The counts they expect are those of a single frame.
std::vector<rt::TextDraw> textsOf(const GameWorld& g, const std::string& text) {
    std::vector<rt::TextDraw> out;
    for (const Call& c : g.renderer.calls())
        if (c.type == Call::Type::Text && c.text.text == text) out.push_back(c.text);
    return out;
}

std::vector<rt::SpriteDraw> spritesOf(const GameWorld& g, const char* name) {
    std::vector<rt::SpriteDraw> out;
    for (const Call& c : g.renderer.calls())
        if (c.type == Call::Type::Sprite && c.sprite.sprite == g.sprite(name)) out.push_back(c.sprite);
    return out;
}

TEST(TextStroke, EightOutlinesAndTheCentreInTheCurrentColourThenTheFill) {
    GameWorld g;
    level(g);
    g.state().lives = 4;
    g.frames(1);
    std::vector<rt::TextDraw> t = textsOf(g, "x 4");
    ASSERT_EQ(t.size(), 10u);
    // The lives text stands 780 left of the view's right edge: 854 - 780 = 74.
    const double x = 854 - 780, y = 5;
    // The draws are compared by index, so the order of this table matters too. The last entry is
    // the centre, drawn in the outline's colour before the fill goes over it.
    const double offsets[9][2] = {{2, 2}, {-2, -2}, {0, 2}, {2, 0}, {0, -2}, {-2, 0}, {-2, 2}, {2, -2}, {0, 0}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(t[i].colour, rt::colours::black) << i;
        EXPECT_DOUBLE_EQ(t[i].x, x + offsets[i][0]) << i;
        EXPECT_DOUBLE_EQ(t[i].y, y + offsets[i][1]) << i;
        EXPECT_EQ(t[i].xscale, 0.7);  // the offsets are not scaled
    }
    // The fill is the tenth and last draw. Drawn any earlier, it would be covered by the black
    // copies.
    EXPECT_EQ(t[9].colour, rt::colours::white);
    EXPECT_DOUBLE_EQ(t[9].x, x);
    EXPECT_EQ(t[9].font, g.assets.font("font0"));
}

TEST(Hud, HeartsDimFromTheRight) {
    struct Case {
        int hearts;
        double alphas[3];  // hearts at w - 790, w - 765, w - 740
    };
    for (Case c : {Case{3, {1, 1, 1}}, Case{2, {1, 1, 0.2}}, Case{1, {1, 0.2, 0.2}}, Case{0, {0.2, 0.2, 0.2}}}) {
        GameWorld g;
        level(g);
        g.state().hearts = c.hearts;
        g.hero().dying = 1;  // keeps the controller from the death freeze at colpi 0
        // The stage is set along with the hero's flag, so the controller takes the death as
        // already running and does not begin one when the hearts are 0.
        g.controller().death = vesk::LevelController::DeathStage::Falling;
        g.frames(1);
        std::vector<rt::SpriteDraw> hearts = spritesOf(g, "sheart");
        ASSERT_EQ(hearts.size(), 3u);
        // Sorted by x, since the test is about which place is dimmed and not about the order of
        // drawing. All three hearts are drawn whatever the count; a lost one has alpha 0.2.
        std::sort(hearts.begin(), hearts.end(), [](auto& a, auto& b) { return a.x < b.x; });
        for (int i = 0; i < 3; ++i) {
            // The hearts stand 25 apart, at 64, 89 and 114.
            EXPECT_DOUBLE_EQ(hearts[i].x, 854 - 790 + 25 * i);
            EXPECT_DOUBLE_EQ(hearts[i].y, 26);
            EXPECT_DOUBLE_EQ(hearts[i].alpha, c.alphas[i]) << "colpi " << c.hearts << " heart " << i;
        }
    }
}

TEST(Hud, TakenStarsAreLitOnTheirOwnSpacing) {
    GameWorld g;
    level(g);
    g.controller().stars[0] = 1;
    g.controller().stars[2] = 1;
    g.frames(1);
    std::vector<rt::SpriteDraw> stars = spritesOf(g, "sstars");
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_DOUBLE_EQ(stars[0].x, 854 - 710);
    EXPECT_DOUBLE_EQ(stars[0].alpha, 1);
    // The three positions come to 144, 174 and 204, so the stars are 30 apart where the hearts are
    // 25. A star not taken is drawn at alpha 0.3.
    EXPECT_DOUBLE_EQ(stars[1].x, 854 - 705 + 25);
    EXPECT_DOUBLE_EQ(stars[1].alpha, 0.3);
    EXPECT_DOUBLE_EQ(stars[2].x, 854 - 710 + 60);
    EXPECT_DOUBLE_EQ(stars[2].alpha, 1);
}

TEST(Hud, CoinsAndTheLevelNumberFromTheRoomName) {
    for (auto [room, text] : {std::pair<const char*, const char*>{"rlevel7", "LEVEL 7"}, {"rlevel30", "LEVEL 30"}}) {
        GameWorld g;
        level(g, room);
        g.state().coins = 42;
        g.frames(1);
        // The HUD's small label (the title card over the level's first frames says it large).
        std::vector<rt::TextDraw> label = textsOf(g, text);
        // The title card draws the same words at another scale. Without this filter its draws
        // would be counted along with the label's ten.
        std::erase_if(label, [](const rt::TextDraw& d) { return d.xscale != 0.7; });
        EXPECT_EQ(label.size(), 10u) << room;
        std::vector<rt::TextDraw> coins = textsOf(g, "x 42");
        ASSERT_EQ(coins.size(), 10u);
        // Index 9 is the white fill, which stands at the text's own position: 854 - 560 = 294. The
        // coin picture is 40 to the left of it, at 254.
        EXPECT_DOUBLE_EQ(coins[9].x, 854 - 560);
        EXPECT_DOUBLE_EQ(coins[9].y, 20);
        EXPECT_EQ(coins[9].xscale, 1);
        EXPECT_EQ(spritesOf(g, "scoins").at(0).x, 854 - 600);
    }
}

TEST(Hud, TheDeathMessageComesWithTheDeathMenu) {
    for (auto [lifes, message] : {std::pair<int, const char*>{2, "YOU LOST ONE LIFE!"}, {0, "NO MORE LIVES!"}}) {
        GameWorld g;
        level(g);
        g.frames(1);
        // While the level is being played the message must not be drawn at all.
        EXPECT_TRUE(textsOf(g, message).empty());
        g.state().lives = lifes;
        g.state().hearts = 0;
        g.framesUntil([&] { return g.controller().death == vesk::LevelController::DeathStage::MenuShown; });
        // One more frame, so that the recorded draws are from a frame that began with the menu
        // already up.
        g.frames(1);
        std::vector<rt::TextDraw> t = textsOf(g, message);
        ASSERT_EQ(t.size(), 10u) << message;
        EXPECT_EQ(t[9].halign, rt::HAlign::Centre);
        // The text is centred on the middle of the view, 854 / 2 = 427, so both messages need the
        // same x despite their different lengths.
        EXPECT_DOUBLE_EQ(t[9].x, 427);
        EXPECT_DOUBLE_EQ(t[9].y, 80);
        std::vector<rt::SpriteDraw> pic = spritesOf(g, "s_chardieend");
        ASSERT_EQ(pic.size(), 1u);
        EXPECT_DOUBLE_EQ(pic[0].x, 427);
        EXPECT_DOUBLE_EQ(pic[0].y, 200);
    }
}

}  // namespace
