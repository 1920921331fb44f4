// Still instances leave the frame without the game seeing it: every level map with its
// replay, and the fixture maps of every kind the game has (blocks, enemies, platforms and
// rocks, the boss, the sea) with their scripts or a walk with jumps, play in two worlds, one
// where what stands still leaves the frame and one where every instance is visited in every
// frame. In every frame both hold the same instances doing the same things (the world's
// hash), play the same sounds and show the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "level_data.hpp"
#include "runtime/snapshot.hpp"

namespace {

namespace fs = std::filesystem;
using vlevels::data;

struct Case {
    std::string map;     // the map file
    std::string script;  // its input; empty: walk right, jumping now and then
    int frames;
};

void PrintTo(const Case& c, std::ostream* os) { *os << std::filesystem::path(c.map).filename().string(); }

std::vector<Case> cases() {
    std::vector<Case> out;
    for (int n = 1; n <= 30; ++n) {
        const fs::path map = fs::path(vlevels::kLevels) / ("rlevel" + std::to_string(n) + ".tmj");
        const fs::path replay = fs::path(vlevels::kLevels) / "replays" / ("rlevel" + std::to_string(n) + ".txt");
        if (!fs::exists(map) || !fs::exists(replay)) continue;
        // Up the pole and the finish walk after the replay's last key.
        const std::vector<rt::ScriptEvent> keys = rt::loadInputScript(replay.string());
        out.push_back({map.string(), replay.string(), static_cast<int>(keys.empty() ? 0 : keys.back().frame) + 900});
    }
    const std::string fixtures = VESK_FIXTURES_DIR "/maps/";
    out.push_back({fixtures + "blocks.tmj", fixtures + "blocks_play.txt", 1500});
    out.push_back({fixtures + "boss.tmj", fixtures + "boss_fight.txt", 2500});
    for (const char* m : {"platforms.tmj", "enemies.tmj", "shell.tmj", "sea.tmj", "fireball.tmj", "pit.tmj"})
        out.push_back({fixtures + m, "", 1500});
    return out;
}

// Right held throughout, a jump of 20 frames every 70, fire (space) tapped every 45.
std::vector<rt::ScriptEvent> walkAndJump(int frames) {
    std::vector<rt::ScriptEvent> s;
    auto key = [&s](long long f, rt::ScriptEvent::Type t, long long k) {
        rt::ScriptEvent e{};
        e.type = t;
        e.frame = f;
        e.id = k;
        s.push_back(e);
    };
    key(0, rt::ScriptEvent::KeyDown, rt::keys::right);
    for (long long f = 30; f < frames; ++f) {
        if (f % 70 == 0) key(f, rt::ScriptEvent::KeyDown, rt::keys::up);
        if (f % 70 == 20) key(f, rt::ScriptEvent::KeyUp, rt::keys::up);
        if (f % 45 == 0) key(f, rt::ScriptEvent::KeyDown, rt::keys::space);
        if (f % 45 == 2) key(f, rt::ScriptEvent::KeyUp, rt::keys::space);
    }
    return s;
}

// One world playing the map, its frame told as a line: the world's hash, the sounds started
// and the pictures that meet the view, in drawing order (a Draw that reaches nothing in view
// shows nothing, whether it runs or not).
struct Player {
    vtools::Session session;
    rt::RecordingRenderer picture;

    Player(const std::vector<rt::RoomDef>& rooms, const std::string& room, bool still) : session(data(), rooms, room) {
        session.world().setStillInstances(still);
    }

    std::string frame(const std::vector<rt::ScriptEvent>& events) {
        for (const rt::ScriptEvent& e : events) session.apply(e);
        rt::World& w = session.world();
        w.frame(picture);
        std::ostringstream out;
        out << w.roomName() << ' ' << rt::Snapshot::hash(w) << " sounds";
        for (const std::string& s : session.audio().startedNamesThisFrame()) out << ' ' << s;
        out << '\n';
        const double vw = picture.viewWidth(), vh = picture.viewHeight();
        for (const auto& c : picture.calls()) {
            if (c.type == rt::RecordingRenderer::DrawCall::Type::Sprite) {
                const rt::SpriteInfo& s = data().assets.info(c.sprite.sprite);
                const double l = c.sprite.x - s.originX * c.sprite.xscale, t = c.sprite.y - s.originY * c.sprite.yscale;
                const double r = l + s.width * c.sprite.xscale, b = t + s.height * c.sprite.yscale;
                if (c.sprite.angle == 0 && (std::max(l, r) <= 0 || std::min(l, r) >= vw || std::max(t, b) <= 0 || std::min(t, b) >= vh))
                    continue;
                out << s.name << ' ' << c.sprite.frame << ' ' << c.sprite.x << ',' << c.sprite.y << ' ' << c.sprite.xscale << ','
                    << c.sprite.yscale << ' ' << c.sprite.angle << " a" << c.sprite.alpha << '\n';
            } else if (c.type == rt::RecordingRenderer::DrawCall::Type::Rect) {
                out << "rect " << c.box.left << ',' << c.box.top << ',' << c.box.right << ',' << c.box.bottom << " a" << c.alpha
                    << '\n';
            } else {
                out << "text " << c.text.text << ' ' << c.text.x << ',' << c.text.y << '\n';
            }
        }
        return out.str();
    }
};

class StillPlay : public ::testing::TestWithParam<Case> {};

TEST_P(StillPlay, PlaysAndDrawsAsWithEveryInstanceInTheFrame) {
    const Case& c = GetParam();
    const std::vector<rt::RoomDef> rooms = vlevels::roomsWith(c.map);
    const std::string room = vlevels::loadMap(c.map).name;
    const std::vector<rt::ScriptEvent> script = c.script.empty() ? walkAndJump(c.frames) : rt::loadInputScript(c.script);
    Player still(rooms, room, true), busy(rooms, room, false);
    std::size_t next = 0;
    bool mostlyStill = false;
    for (int f = 0; f < c.frames; ++f) {
        std::vector<rt::ScriptEvent> events;
        for (; next < script.size() && script[next].frame <= f; ++next)
            if (script[next].frame == f) events.push_back(script[next]);
        const std::string a = still.frame(events), b = busy.frame(events);
        ASSERT_EQ(a, b) << room << ", frame " << f;
        const rt::World& w = still.session.world();
        mostlyStill = mostlyStill || (w.roomName() == room && w.activeCount() * 2 < w.instanceCount());
        ASSERT_EQ(busy.session.world().activeCount(), busy.session.world().instanceCount());
    }
    EXPECT_TRUE(mostlyStill) << room << ": most of the room is never still";
}

INSTANTIATE_TEST_SUITE_P(Maps, StillPlay, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case>& i) {
    std::string name = fs::path(i.param.map).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
