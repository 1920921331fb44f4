// vesk-worldview: a whole world in one picture: each level whole and small, one under the
// other in the order given, with the route of its replay traced over it (as --overview draws
// one level) and the level's number beside it.
//
//   build/tools/vesk-worldview --replays levels/replays --out world1.png levels/rlevel{1..10}.tmj
//
// A map without a replay is drawn without a route. Exits 1 naming the map or file that fails,
// 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/overview.hpp"
#include "leveltools/cli.hpp"
#include "leveltools/session.hpp"
#include "runtime/sdl/screenshot.hpp"
#include "state/context.hpp"

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: vesk-worldview [options] --out FILE.png MAP...\n"
    "  MAP              level maps (.tmj or .tmx), drawn one under the other in this order\n"
    "  --out FILE.png   the picture to write\n"
    "  --replays DIR    trace DIR/NAME.txt over each map (a map without one has no route)\n"
    "  --scale S        the maps' scale, from 0.01 to 1 (default 0.1)\n"
    "  --levels DIR     the game's levels folder (default: the folder of each map)\n"
    "  --assets DIR     the built assets (default: beside the program; VESK_ASSETS)\n";

// Frames played after a replay's last key, time enough for the finish walk to leave the room.
constexpr long long kAfterLastKey = 1200;
constexpr double kLabelWidth = 60, kGap = 8;
constexpr rt::Colour kPaper = rt::Colour::rgb(32, 32, 40);

// One level played along its replay, its route recorded, kept to be drawn.
struct Strip {
    std::unique_ptr<vtools::Session> session;
    std::unique_ptr<vesk::Overview> overview;
    int level = 0;
};

Strip play(const vtools::GameData& data, const std::string& map, const std::string& levelsDir,
           const std::string& replays) {
    rt::RoomDef room = data.loadMap(map, levelsDir);
    const std::string name = room.name;
    Strip strip;
    strip.session = std::make_unique<vtools::Session>(data, data.roomsWith(std::move(room), levelsDir), name);
    rt::World& w = strip.session->world();
    strip.level = vesk::facts(w).level;
    strip.overview = std::make_unique<vesk::Overview>(w, name);
    const std::string script = replays.empty() ? std::string() : (fs::path(replays) / (name + ".txt")).string();
    if (script.empty() || !fs::exists(script)) {
        if (!script.empty()) std::fprintf(stderr, "vesk-worldview: %s has no replay %s; drawn without a route\n", map.c_str(), script.c_str());
        return strip;
    }
    const std::vector<rt::ScriptEvent> events = rt::loadInputScript(script);
    const long long limit = (events.empty() ? 0 : events.back().frame) + kAfterLastKey;
    std::size_t e = 0;
    for (long long f = 0; f < limit && w.roomName() == name; ++f) {
        for (; e < events.size() && events[e].frame <= f; ++e)
            if (events[e].frame == f) strip.session->apply(events[e]);
        strip.session->frame();
        strip.overview->record();
    }
    return strip;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> maps;
    std::string out, replays, levelsDir, assetsDir;
    double scale = 0.1;
    try {
        vtools::CommandLine args(argc, argv);
        for (std::string a; args.next(a);) {
            if (a == "--out") out = args.value(a);
            else if (a == "--replays") replays = args.value(a);
            else if (a == "--levels") levelsDir = args.value(a);
            else if (a == "--assets") assetsDir = args.value(a);
            else if (a == "--scale") {
                const std::string v = args.value(a);
                char* end = nullptr;
                scale = std::strtod(v.c_str(), &end);
                if (v.empty() || *end != '\0' || !(scale >= 0.01 && scale <= 1))
                    throw std::invalid_argument("--scale: \"" + v + "\" is not a scale from 0.01 to 1");
            } else if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!a.empty() && a[0] == '-') throw std::invalid_argument("unknown option \"" + a + "\"");
            else maps.push_back(a);
        }
        if (maps.empty()) throw std::invalid_argument("no map given");
        if (out.empty()) throw std::invalid_argument("--out is needed");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vesk-worldview: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        vtools::GameData data(vtools::assetsFolder(assetsDir, argv[0]));
        std::vector<Strip> strips;
        int width = 1, height = static_cast<int>(kGap);
        for (const std::string& map : maps) {
            try {
                strips.push_back(play(data, map, levelsDir.empty() ? vtools::folderOf(map) : levelsDir, replays));
            } catch (const std::exception& e) {
                throw std::runtime_error(map + ": " + e.what());
            }
            width = std::max(width, static_cast<int>(kLabelWidth + kGap) + strips.back().overview->width(scale));
            height += strips.back().overview->height(scale) + static_cast<int>(kGap);
        }
        rt::ScreenshotRenderer picture(data.assets, width, height);
        picture.begin(width, height, kPaper);
        const rt::FontId font = data.assets.font("font0");
        double top = kGap;
        std::vector<double> tops;
        for (const Strip& s : strips) {
            const double h = s.overview->height(scale);
            picture.text(rt::TextDraw{font, std::to_string(s.level), kLabelWidth / 2, top + h / 2, rt::HAlign::Centre,
                                      rt::VAlign::Middle});
            tops.push_back(top);
            top += h + kGap;
        }
        picture.end();
        // Each room in a picture of its own, so that nothing drawn outside it (the sky reaches
        // above the room, the finish walk goes on past its end) spills onto its neighbours.
        for (std::size_t k = 0; k < strips.size(); ++k) {
            const vesk::Overview& o = *strips[k].overview;
            rt::ScreenshotRenderer room(data.assets, o.width(scale), o.height(scale));
            room.begin(o.width(scale), o.height(scale), kPaper);
            o.drawInto(room, scale, 0, 0);
            room.end();
            picture.paste(room, static_cast<int>(kLabelWidth), static_cast<int>(tops[k]));
        }
        picture.savePng(out);
        std::fprintf(stderr, "vesk-worldview: wrote %s (%dx%d, %zu maps)\n", out.c_str(), width, height, strips.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-worldview: %s\n", e.what());
        return 1;
    }
}
