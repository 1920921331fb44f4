// The cost of reading a level map: a long level of terrain tiles and objects with creation
// data, as Tiled saves it. Entering or restarting a level reads its map again.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "runtime/instance.hpp"
#include "runtime/tiled.hpp"

namespace {

class MapBenchTile : public rt::Instance {};
class MapBenchThing : public rt::Instance {
public:
    double number = 0;
    double timer = 0;
};

// A map `columns` tiles long and 12 high: three full rows of ground with a gap every 20
// columns, and one object with two properties every 4 columns.
std::string longMap(int columns) {
    using nlohmann::json;
    json data = json::array();
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < columns; ++col) data.push_back(row >= 9 && col % 20 != 7 ? 1 : 0);
    json objects = json::array();
    for (int col = 0, id = 1; col < columns; col += 4, ++id)
        objects.push_back({{"id", id}, {"name", ""}, {"type", "obench_thing"}, {"x", col * 40}, {"y", 200},
                           {"width", 40}, {"height", 40}, {"rotation", 0}, {"visible", true},
                           {"properties",
                            {{{"name", "number"}, {"type", "int"}, {"value", id % 3}},
                             {{"name", "timer"}, {"type", "float"}, {"value", 60}}}}});
    json map = {{"type", "map"}, {"orientation", "orthogonal"}, {"infinite", false}, {"width", columns},
                {"height", 12}, {"tilewidth", 40}, {"tileheight", 40},
                {"tilesets", {{{"firstgid", 1}, {"name", "terrain"}, {"tilecount", 1},
                               {"tiles", {{{"id", 0}, {"type", "obench_tile"}}}}}}},
                {"layers",
                 {{{"id", 1}, {"name", "terrain"}, {"type", "tilelayer"}, {"width", columns}, {"height", 12}, {"data", data}},
                  {{"id", 2}, {"name", "things"}, {"type", "objectgroup"}, {"objects", objects}}}}};
    return map.dump(1);
}

void BM_ReadLevelMap(benchmark::State& state) {
    rt::KindRegistry kinds;
    kinds.add<MapBenchTile>("obench_tile");
    kinds.add<MapBenchThing>("obench_thing").field("number", &MapBenchThing::number).field("timer", &MapBenchThing::timer);
    kinds.seal();
    rt::Manifest assets;
    const std::string text = longMap(static_cast<int>(state.range(0)));
    std::size_t placed = 0;
    for (auto _ : state) {
        rt::RoomDef room = rt::parseTiledMap(text, "bench.tmj", kinds, assets);
        placed = room.instances.size();
        benchmark::DoNotOptimize(room);
    }
    state.counters["instances"] = static_cast<double>(placed);
    state.counters["kB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ReadLevelMap)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
