// The game as the shell sees it: its kinds, its rooms and its hooks.
#include <cctype>

#include "ads/interstitial.hpp"
#include "wiring/game.hpp"
#include "items/star.hpp"
#include "level/background.hpp"
#include "level/controller.hpp"
#include "level/flag.hpp"
#include "level/level_setup.hpp"
#include "level/terrain.hpp"
#include "menus/placeholder.hpp"
#include "player/hero.hpp"
#include "player/touch_controls.hpp"
#include "state/boot.hpp"
#include "state/rooms.hpp"
#include "state/vesk.hpp"

namespace vesk {

// ---- the context every handler reaches ---------------------------------------------------

VeskHooks& hooks(rt::World& world) { return *static_cast<VeskHooks*>(world.game()); }

const Res& res(rt::World& world) {
    VeskHooks& h = hooks(world);
    if (h.res.manifest != &world.assets() || h.res.kinds != &world.kinds()) h.res.resolve(world.assets(), world.kinds());
    return h.res;
}

void playSound(rt::World& world, rt::SoundId id, bool loop) {
    if (id.valid()) world.audio().play(id, loop);
}

void stopSound(rt::World& world, rt::SoundId id) {
    if (id.valid()) world.audio().stop(id);
}

bool soundPlaying(rt::World& world, rt::SoundId id) { return id.valid() && world.audio().isPlaying(id); }

int levelNumber(const std::string& roomName) {
    int n = 0;
    bool any = false;
    for (char c : roomName) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            n = n * 10 + (c - '0');
            any = true;
            if (n > 1000000) break;
        }
    }
    return any ? n : 0;
}

bool isFrontEndRoom(const std::string& name) {
    return name == "rinit" || name == "rtrevolan" || name == "rmenu" || name == "rmenu1" || name == "rmenu2" ||
           name == "rmenu3" || name == "rmenu4";
}

double fieldOf(const rt::Instance* inst, const std::string& name, double def) {
    if (!inst) return def;
    const rt::FieldAccess* fa = inst->world().kinds().field(inst->kind(), name);
    if (!fa || fa->type != rt::FieldType::Number) return def;
    rt::Value v = fa->get(*inst);
    return std::holds_alternative<double>(v) ? std::get<double>(v) : def;
}

bool setFieldOf(rt::Instance& inst, const std::string& name, double value) {
    const rt::FieldAccess* fa = inst.world().kinds().field(inst.kind(), name);
    if (!fa || fa->type != rt::FieldType::Number) return false;
    return fa->set(inst, rt::Value(value), inst.world()).empty();
}

// ---- hooks -------------------------------------------------------------------------------

void VeskHooks::roomSetup(rt::World& world) {
    const std::string& room = world.roomName();
    if (room == "rinit")
        boot(world);
    else if (isFrontEndRoom(room))
        frontEndReset(world, room);
    else
        levelSetup(world);
}

std::optional<rt::TraceValue> VeskHooks::globalField(const std::string& name) const {
    const GameState& g = state;
    if (name == "music") return rt::TraceValue(static_cast<double>(g.music));
    if (name == "holiday") return rt::TraceValue(g.holiday);
    if (name == "halloclick") return rt::TraceValue(static_cast<double>(g.halloclick));
    if (name == "levelpass") return rt::TraceValue(static_cast<double>(g.levelpass));
    if (name == "lifes") return rt::TraceValue(static_cast<double>(g.lifes));
    if (name == "colpi") return rt::TraceValue(static_cast<double>(g.colpi));
    if (name == "coins") return rt::TraceValue(static_cast<double>(g.coins));
    if (name == "fire") return rt::TraceValue(static_cast<double>(g.fire));
    if (name == "hidden") return rt::TraceValue(static_cast<double>(g.hidden));
    if (name == "levels") return rt::TraceValue(std::vector<double>(g.levels.begin(), g.levels.end()));
    if (name == "levelstars") {
        std::vector<double> all;
        for (const auto& row : g.levelstars) all.insert(all.end(), row.begin(), row.end());
        return rt::TraceValue(all);
    }
    return std::nullopt;
}

void VeskHooks::gameRestarted(rt::World&) { state = GameState{}; }

void VeskHooks::prepareDirectStart(rt::World& world) { frontEndReset(world, "rmenu"); }

// ---- the game ----------------------------------------------------------------------------

namespace {

class VeskGame : public GameSetup {
public:
    void registerKinds(rt::KindRegistry& kinds) override {
        registerTerrainKinds(kinds);
        registerBackgroundKinds(kinds);
        registerHeroKinds(kinds);
        registerTouchKinds(kinds);
        registerControllerKinds(kinds);
        registerFlagKinds(kinds);
        registerStarKinds(kinds);
        registerAdKinds(kinds);
        registerPlaceholderKinds(kinds);
    }

    std::vector<rt::RoomDef> rooms(const rt::KindRegistry& kinds, const rt::Manifest& assets,
                                   const std::string& levelsDir) override {
        return gameRooms(kinds, assets, levelsDir);
    }

    rt::GameHooks& hooks() override { return hooks_; }

    rt::RoomDef mapRoom(rt::RoomDef fromMap) override {
        checkLevelRoom(fromMap);
        return fromMap;
    }

private:
    VeskHooks hooks_;
};

}  // namespace

}  // namespace vesk

std::unique_ptr<vesk::GameSetup> vesk::makeGame() { return std::make_unique<VeskGame>(); }
