// What terrain costs a frame: once set up, a level's tiles are still, and their reveal and
// cull still happen where the view passes them.
#include <gtest/gtest.h>

#include "../game/game_world.hpp"
#include "terrain/terrain.hpp"

namespace {

using vtest::GameWorld;
using vtest::RoomBuilder;

TEST(TerrainCost, TilesAreStillWhileTheHeroWalksAndStillRevealAndCull) {
    GameWorld g;
    RoomBuilder b("rlevel3", 8000);
    b.ground(0, 199).level();
    // Above the hero's head: blocks, slopes on them, planks.
    for (int c = 30; c < 190; c += 9) b.tile(c, 6).tile(c + 1, 5, "o_platform_slantr").tile(c + 1, 6).tile(c + 3, 4, "o_platform_oneway");
    g.start(b);
    const std::size_t placed = g.world->instanceCount();
    g.frames(2);
    EXPECT_LT(g.world->activeCount(), 30u) << "of " << placed << " instances";
    // Walk right: tiles come into view hidden and are shown, those far behind are culled.
    g.keyDown(rt::keys::right);
    g.frames(600);
    EXPECT_LT(g.world->activeCount(), 30u);
    EXPECT_GT(g.hero().x, 2000);
    EXPECT_LT(g.world->instanceCount(), placed - 40) << "tiles behind the view were culled";
    const rt::View& v = g.world->view();
    int shown = 0, hidden = 0;
    g.world->inspect([&](const rt::Instance& i) {
        if (!i.is<vesk::Terrain>()) return;
        EXPECT_GE(i.x, v.x - i.spriteWidth() - vesk::Terrain::kCullBehind) << "a tile left behind";
        const bool inView = v.x <= i.x && i.x <= v.x + v.w;
        if (inView) {
            EXPECT_EQ(i.alpha, 1) << "a tile in view at x " << i.x;
            ++shown;
        }
        if (i.x > v.x + v.w && i.alpha == 0) ++hidden;
    });
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20) << "tiles ahead of the view are still hidden";
}

TEST(TerrainCost, NoTerrainPictureIsWiderThanTheCullLooksBehind) {
    GameWorld g;
    for (const char* name : {"s_platform", "stendl", "stendr", "s_ground", "sendl", "sendr", "sblock", "s_slantl",
                             "s_slantr", "s_slope0", "s_slope1", "s_oneway", "sbridge0", "sbridge1", "sbridge2"})
        EXPECT_LE(g.assets.info(g.sprite(name)).width, vesk::Terrain::kWidestPicture) << name;
}

}  // namespace
