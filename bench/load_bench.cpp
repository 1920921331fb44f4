// The cost of loading a level: reading its map, entering its room (every placed instance
// created, then the level's set-up: touch controls, autotiling, slope feet) and its first
// frame, in which the tiles settle into the still index. Level 2 as first built (the test
// fixture, 4,800 pixels long: the rebuilt level is three times as long, and a hundred of it
// would pass the limit on a room's width) laid out 1, 10 and 100 times along its length, as
// it is (with its slopes) and with plain tiles in the slopes' places. The time per instance
// should be the same at every size, with slopes or without.
#include <benchmark/benchmark.h>

#include <fstream>
#include <set>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../tests/game/game_world.hpp"
#include "runtime/tiled.hpp"

namespace {

using nlohmann::json;

// Level 2 repeated `copies` times along its length: its terrain, tubes and everything else
// that a level may hold many of; the controller, the hero, the stars and the goal once (the
// goal at the far end).
std::string tiledLevel2(int copies, bool slopes) {
    std::ifstream in(VESK_SOURCE_DIR "/tests/fixtures/maps/first_levels/rlevel2.tmj");
    std::stringstream text;
    text << in.rdbuf();
    json map = json::parse(text.str());
    const int w = map["width"].get<int>(), h = map["height"].get<int>();
    const double length = w * map["tilewidth"].get<double>();
    map["width"] = w * copies;
    std::set<int> slopeGids;
    for (const json& t : map["tilesets"][0]["tiles"])
        if (t["type"].get<std::string>().find("slant") != std::string::npos) slopeGids.insert(t["id"].get<int>() + 1);
    for (json& layer : map["layers"]) {
        if (layer["type"] == "tilelayer") {
            const json data = layer["data"];
            json out = json::array();
            for (int r = 0; r < h; ++r)
                for (int k = 0; k < copies; ++k)
                    for (int c = 0; c < w; ++c) {
                        int gid = data[static_cast<std::size_t>(r * w + c)].get<int>();
                        out.push_back(!slopes && slopeGids.count(gid) ? 1 : gid);
                    }
            layer["data"] = out;
            layer["width"] = w * copies;
        } else if (layer["type"] == "objectgroup") {
            json out = json::array();
            int id = 1000;
            for (const json& o : layer["objects"]) {
                const std::string kind = o.value("type", o.value("class", ""));
                if (kind == "oflag0") {
                    json last = o;
                    last["x"] = o["x"].get<double>() + (copies - 1) * length;
                    out.push_back(last);
                } else if (kind == "otube") {
                    for (int k = 0; k < copies; ++k) {
                        json copy = o;
                        copy["id"] = ++id;
                        copy["x"] = o["x"].get<double>() + k * length;
                        out.push_back(copy);
                    }
                } else {
                    out.push_back(o);
                }
            }
            layer["objects"] = out;
        }
    }
    return map.dump();
}

// The game's own world, as the tests build it (tests/game/game_world.hpp).
struct Loader {
    vtest::GameWorld game;
    rt::NullRenderer renderer;

    // Reads the map, enters its room as the main menu would and runs its first frame (the
    // measured load: bench/callgrind.sh counts the instructions of this function).
    [[gnu::noinline]] std::size_t load(const std::string& text) {
        std::vector<rt::RoomDef> levels;
        levels.push_back(rt::parseTiledMap(text, "rlevel2.tmj", game.kinds, game.assets));
        game.start(std::move(levels), "rlevel2");
        game.world->frame(renderer);
        return game.world->instanceCount();
    }
};

void BM_LoadLevel(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    const bool slopes = state.range(1) != 0;
    const std::string text = tiledLevel2(copies, slopes);
    Loader loader;
    std::size_t instances = 0;
    for (auto _ : state) instances = loader.load(text);
    state.counters["instances"] = static_cast<double>(instances);
    // Seconds per instance, printed in the table's own units (u = microseconds).
    state.counters["per_instance"] = benchmark::Counter(static_cast<double>(instances),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.SetLabel("level 2 x" + std::to_string(copies) + (slopes ? ", slopes" : ", plain tiles for slopes"));
}

BENCHMARK(BM_LoadLevel)
    ->ArgsProduct({{1, 10, 100}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
