// The game as the host program sees it: every kind registered, the room order, and the
// hooks through which the runtime tells the game that a room is entered or set up.
#include "wiring/game.hpp"

#include "ads/interstitial.hpp"
#include "enemies/boss.hpp"
#include "enemies/enemy.hpp"
#include "enemies/fish.hpp"
#include "enemies/turtles.hpp"
#include "items/debris.hpp"
#include "items/items.hpp"
#include "items/pop_coin.hpp"
#include "items/star.hpp"
#include "level/arena.hpp"
#include "level/controller.hpp"
#include "level/goal_flag.hpp"
#include "level/level_setup.hpp"
#include "level/menu_button.hpp"
#include "level/pause_menu.hpp"
#include "level/scenery.hpp"
#include "level/screen_overlay.hpp"
#include "level/sky.hpp"
#include "menus/front_end.hpp"
#include "platforms/platforms.hpp"
#include "player/hero.hpp"
#include "player/touch_controls.hpp"
#include "runtime/tiled.hpp"
#include "state/boot.hpp"
#include "state/context.hpp"
#include "terrain/terrain.hpp"
#include "wiring/rooms.hpp"

namespace vesk {

namespace {

class VeskHooks : public Game {
public:
    void roomEntered(rt::Context& world) override { enter(world); }

    // Picks the set-up by the role in the current facts, not by the room's name, so the facts must
    // already be those of this room when the call comes.
    void roomSetup(rt::Context& world) override {
        switch (facts().role) {
            case RoomRole::Boot:
                boot(world);
                // The advert loaders live for the whole run; a restart from boot makes them anew.
                ensureAdLoaders(world);
                break;
            case RoomRole::Level:
                levelSetup(world);
                break;
            // Splash, Menu, LevelSelect and Closing share this path; a role added to RoomRole
            // lands here too unless it gets a case of its own.
            default:
                frontEndSetup(world);
                break;
        }
    }

    // The strings are the names a trace asks by and differ from the members they read: "colpi"
    // gives hearts, "levelpass" gives completionsSinceAdvert. A name not listed gives nullopt.
    std::optional<rt::TraceValue> globalField(const std::string& name) const override {
        const GameState& g = state;
        if (name == "music") return rt::TraceValue(static_cast<double>(g.music));
        if (name == "holiday") return rt::TraceValue(g.holiday);
        if (name == "halloclick") return rt::TraceValue(static_cast<double>(g.themeHintDismissed));
        if (name == "levelpass") return rt::TraceValue(static_cast<double>(g.completionsSinceAdvert));
        if (name == "lifes") return rt::TraceValue(static_cast<double>(g.lives));
        if (name == "colpi") return rt::TraceValue(static_cast<double>(g.hearts));
        if (name == "coins") return rt::TraceValue(static_cast<double>(g.coins));
        if (name == "fire") return rt::TraceValue(static_cast<double>(g.firePower));
        if (name == "hidden") return rt::TraceValue(static_cast<double>(g.hiddenBlockFound));
        if (name == "levels") return rt::TraceValue(std::vector<double>(g.levels.begin(), g.levels.end()));
        if (name == "levelstars") {
            std::vector<double> all;
            // Rows are joined end to end in order, so {1, 0} and {0, 1} come out as 1, 0, 0, 1 and
            // the row bounds are lost.
            for (const auto& row : g.levelstars) all.insert(all.end(), row.begin(), row.end());
            return rt::TraceValue(all);
        }
        return std::nullopt;
    }

    // Assigns over the existing object, so references to state itself stay valid; effects is not
    // touched here.
    void gameRestarted(rt::Context&) override { state = GameState{}; }

    void prepareDirectStart(rt::Context& world) override { menuReset(world); }

    // Worked out from the frame number without changing anything, so asking twice in one frame
    // gives the same offset. A hero hit at frame 100 swings with size 6 * 7 / 14 = 3 pixels at
    // frame 107 and is over at 114.
    rt::DrawOffset viewShake(const rt::Context& world) const override { return effects.shake(world.frameCount()); }
    void drawOver(rt::Context& world) override { drawScreenOverlay(world); }
};

class VeskGame : public GameSetup {
public:
    // Has to run before rooms, which gets the registry as const and can add no kind to it.
    void registerKinds(rt::KindRegistry& kinds) override {
        declareRoomProperties(kinds);
        registerTerrainKinds(kinds);
        registerSkyKinds(kinds);
        registerSceneryKinds(kinds);
        registerArenaKinds(kinds);
        registerHeroKinds(kinds);
        registerTouchKinds(kinds);
        registerControllerKinds(kinds);
        registerMenuButtonKinds(kinds);
        registerPauseKinds(kinds);
        registerFlagKinds(kinds);
        registerEnemyKinds(kinds);
        registerWalkerKinds(kinds);
        registerTurtleKinds(kinds);
        registerBossKinds(kinds);
        registerFishKinds(kinds);
        registerStarKinds(kinds);
        registerPopCoinKinds(kinds);
        registerDebrisKinds(kinds);
        registerItemKinds(kinds);
        registerPlatformKinds(kinds);
        registerAdKinds(kinds);
        registerMenuKinds(kinds);
    }

    std::vector<rt::RoomDef> rooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                   const std::string& levelsDir) override {
        return gameRooms(kinds, assets, levelsDir);
    }

    rt::GameHooks& hooks() override { return hooks_; }

    // roomFacts matches the front-end names before it looks at any property, so a level map named
    // "rmenu" would be taken for the menu; hence the refusal by name.
    rt::RoomDef mapRoom(rt::RoomDef fromMap) override {
        for (const rt::RoomDef& fe : frontEndRooms())
            if (fe.name == fromMap.name)
                throw rt::MapError(fromMap.source + ": the map names its room \"" + fromMap.name +
                                   "\", a room of the front end; a level map cannot take its place");
        checkLevelRoom(fromMap);
        checkPlatformPaths(fromMap);
        return fromMap;
    }

    void checkRooms(const std::vector<rt::RoomDef>& rooms) override {
        // The empty list turns off the test that the next room exists, as just the role is wanted
        // here; a property of the wrong type still throws.
        for (const rt::RoomDef& r : rooms)
            if (roomFacts(r, {}).isLevel()) {
                checkLevelRoom(r, rooms);
                checkPlatformPaths(r);
            }
    }

private:
    // Held by value, so the reference hooks() hands out is good for as long as this object lives,
    // and the game state goes with it.
    VeskHooks hooks_;
};

}  // namespace

}  // namespace vesk

std::unique_ptr<vesk::GameSetup> vesk::makeGame() { return std::make_unique<VeskGame>(); }
