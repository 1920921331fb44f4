// The web build downloads the game in pieces (web/pieces.json) and a room waits for the
// pieces of its kinds (vesk::roomKinds). Every front-end room, and every level played with its
// replay, must draw only pictures and play only effects from those pieces: one drawn or
// played from a later piece would be missing when a player on a slow network gets there.
// (Music is the exception the plan allows: asked for before it has come, it starts when it
// comes.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_world.hpp"
#include "runtime/simulator.hpp"
#include "state/room_facts.hpp"

namespace {

namespace fs = std::filesystem;

struct Plan {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> kinds;
    std::map<std::string, int> pieceOf;  // manifest file name ("sprites/ui.png") -> piece
};

Plan readPlan() {
    std::ifstream in(fs::path(VESK_SOURCE_DIR) / "web" / "pieces.json");
    const nlohmann::json j = nlohmann::json::parse(in);
    Plan p;
    for (const auto& piece : j.at("pieces")) {
        p.names.push_back(piece.at("name"));
        p.kinds.push_back(piece.value("for", std::vector<std::string>{}));
        for (const std::string& f : piece.value("files", std::vector<std::string>{}))
            p.pieceOf[f] = static_cast<int>(p.names.size()) - 1;
    }
    return p;
}

// The file as the manifest names it, relative to the assets folder.
std::string relative(const std::string& file) {
    const std::string dir = std::string(VESK_ASSETS_DIR) + "/";
    return file.rfind(dir, 0) == 0 ? file.substr(dir.size()) : file;
}

class PieceCheck {
public:
    explicit PieceCheck(vtest::GameWorld& g) : g_(g), plan_(readPlan()) {}

    // Runs a frame, checking what it drew against the room it ran in and what it played
    // against that room or the one it led into.
    void frame(const std::vector<rt::ScriptEvent>& script = {}, long long roomFrame = 0) {
        for (const rt::ScriptEvent& e : script)
            if (e.frame == roomFrame) rt::applyScriptEvent(*g_.world, e);
        const std::string before = g_.world->roomName();
        const std::size_t logged = g_.audio.log().size();
        g_.frames(1);
        const std::string after = g_.world->roomName();
        for (const auto& call : g_.renderer.calls()) {
            if (call.type != rt::RecordingRenderer::DrawCall::Type::Sprite || !call.sprite.sprite.valid()) continue;
            const rt::SpriteInfo& info = g_.assets.info(call.sprite.sprite);
            check(info.sheet, {before}, "draws " + info.name + " from");
        }
        for (std::size_t i = logged; i < g_.audio.log().size(); ++i) {
            const auto& e = g_.audio.log()[i];
            if (e.type != rt::RecordingAudio::Event::Type::Play || e.loop || !e.id.valid()) continue;
            check(g_.assets.info(e.id).file, {before, after}, "plays");
        }
    }

    const std::set<std::string>& faults() const { return faults_; }
    std::size_t checked() const { return checked_; }

private:
    std::vector<std::string> kindsOf(const std::string& room) const {
        for (const rt::RoomDef& r : g_.world->rooms())
            if (r.name == room) return vesk::roomKinds(vesk::roomFacts(r, g_.world->rooms()));
        return {};
    }

    void check(const std::string& file, const std::vector<std::string>& rooms, const std::string& verb) {
        if (file.empty()) return;  // a sound the art does not have yet
        ++checked_;
        const std::string name = relative(file);
        auto it = plan_.pieceOf.find(name);
        std::string piece = it == plan_.pieceOf.end() ? plan_.names.back() : plan_.names[static_cast<std::size_t>(it->second)];
        const std::vector<std::string>& pieceKinds =
            plan_.kinds[it == plan_.pieceOf.end() ? plan_.kinds.size() - 1 : static_cast<std::size_t>(it->second)];
        for (const std::string& room : rooms)
            for (const std::string& k : kindsOf(room))
                if (std::find(pieceKinds.begin(), pieceKinds.end(), k) != pieceKinds.end()) return;
        faults_.insert(rooms.front() + " " + verb + " " + name + ", which comes in the piece \"" + piece +
                       "\" that it does not wait for");
    }

    vtest::GameWorld& g_;
    Plan plan_;
    std::set<std::string> faults_;
    std::size_t checked_ = 0;
};

std::vector<rt::RoomDef> allRooms(vtest::GameWorld& g) {
    return vesk::hostRooms(g.kinds, g.assets, (fs::path(VESK_SOURCE_DIR) / "levels").string()).rooms;
}

rt::World& boot(vtest::GameWorld& g) {
    vesk::HostServices s;
    s.audio = &g.audio;
    s.ini = g.ini;
    s.ads = g.adService;
    s.connectivity = &g.net;
    s.url = &g.urls;
    s.device = &g.device;
    vesk::HostConfig config;
    config.adUnit = "test-unit";
    g.host = std::make_unique<vesk::Host>(g.kinds, g.assets, s, config, std::move(g.ownGame));
    g.game = &g.host->game();
    g.world = &g.host->start(allRooms(g));
    return *g.world;
}

TEST(DownloadPieces, EveryRoomKindHasItsPiecesAndTheLastPieceIsForNoRoom) {
    const Plan plan = readPlan();
    ASSERT_GE(plan.names.size(), 2u);
    EXPECT_TRUE(plan.kinds.back().empty()) << "the last piece takes what no piece names: no room may wait for it";
    for (const char* kind : {"splash", "menu", "level", "boss"}) {
        bool named = false;
        for (const auto& k : plan.kinds) named = named || std::find(k.begin(), k.end(), kind) != k.end();
        EXPECT_TRUE(named) << "no piece is for " << kind << " rooms";
    }
    // Every room of the game has kinds the plan knows.
    vtest::GameWorld g;
    rt::World& w = boot(g);
    for (const rt::RoomDef& r : w.rooms()) {
        const std::vector<std::string> kinds = vesk::roomKinds(vesk::roomFacts(r, w.rooms()));
        ASSERT_FALSE(kinds.empty()) << r.name;
    }
}

TEST(DownloadPieces, TheFrontEndDrawsAndPlaysOnlyFromThePiecesItWaitsFor) {
    vtest::GameWorld g;
    rt::World& w = boot(g);
    PieceCheck check(g);
    // From boot through the splash (it moves on by itself) and the main menu's parade, its
    // interstitial on the back key, then each page of the front end.
    for (int i = 0; i < 900; ++i) check.frame();
    EXPECT_EQ(w.roomName(), "rmenu");
    g.tap(rt::keys::back);
    for (int i = 0; i < 300; ++i) check.frame();
    for (const char* room : {"rmenu", "rmenu1", "rmenu2", "rmenu3", vesk::kClosingRoom}) {
        g.enter(room);
        for (int i = 0; i < 400 && w.roomName() == room; ++i) check.frame();
    }
    EXPECT_GT(check.checked(), 1000u);
    EXPECT_EQ(check.faults(), std::set<std::string>{});
}

TEST(DownloadPieces, EveryLevelPlayedWithItsReplayDrawsAndPlaysOnlyFromItsPieces) {
    const fs::path replays = fs::path(VESK_SOURCE_DIR) / "levels" / "replays";
    int played = 0;
    for (int n = 1; n <= 99; ++n) {
        const std::string room = "rlevel" + std::to_string(n);
        if (!fs::exists(replays / (room + ".txt")) || !fs::exists(fs::path(VESK_SOURCE_DIR) / "levels" / (room + ".tmj")))
            continue;
        SCOPED_TRACE(room);
        vtest::GameWorld g;
        rt::World& w = boot(g);
        g.enter(room);
        const std::vector<rt::ScriptEvent> script = rt::loadInputScript((replays / (room + ".txt")).string());
        long long last = 0;
        for (const auto& e : script) last = std::max(last, e.frame);
        PieceCheck check(g);
        for (long long f = 0; f <= last + 3000 && w.roomName() == room; ++f) check.frame(script, f);
        EXPECT_NE(w.roomName(), room) << "the replay did not finish the level";
        EXPECT_EQ(check.faults(), std::set<std::string>{});
        ++played;
    }
    EXPECT_GE(played, 10);
}

}  // namespace
