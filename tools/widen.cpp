// vesk-widen: a level's replay played as a careful player plays it. Each key event (a press
// or a let-go) is moved to the middle of the frames where the whole replay still holds (every
// star, the flag and the next room, no heart or life lost), again and again until none moves
// (tools/leveltools/widen.hpp). Writes the replay back, or to --out.
//
//   build/tools/vesk-widen levels/rlevel11.tmj levels/replays/rlevel11.txt
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "leveltools/cli.hpp"
#include "leveltools/widen.hpp"

namespace {

// Reads a map and its replay from the command line, has widenReplay move the key events, and
// writes the script that comes back. Two try blocks split the work: the first covers only the
// arguments and ends in exit code 2 with the usage text, the second covers loading, widening and
// writing and ends in 1. The output file is opened only once the result is ok, so a replay that
// does not hold leaves it untouched. Standard output carries only the help text; progress, errors
// and the summary go to standard error.
const char* kUsage =
    "usage: vesk-widen [options] MAP REPLAY\n"
    "  MAP               the level map\n"
    "  REPLAY            its replay (an input script that holds); written back widened\n"
    "  --out FILE        write the widened replay there instead\n"
    "  --reach N         frames an event is moved at most, either way, in one pass (default 40)\n"
    "  --passes N        times through the events, at most (default 10)\n"
    "  --threads N       moves tried side by side (default: up to 8)\n"
    "  --quiet           no progress lines on standard error\n"
    "  --levels DIR      the other level maps, for the room order (default: the map's folder)\n"
    "  --assets DIR      the built assets (default: beside the program; VESK_ASSETS)\n";

}  // namespace

int main(int argc, char** argv) {
    std::string map, replay, out, assetsDir, levelsDir;
    bool quiet = false;
    vtools::WidenOptions opt;
    // hardware_concurrency() may return 0 when the count is unknown, hence the lower bound: 0
    // gives 1 thread, 4 gives 4, 32 gives 8.
    opt.threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    try {
        vtools::CommandLine args(argc, argv);
        for (std::string a; args.next(a);) {
            if (a == "--out") out = args.value(a);
            else if (a == "--reach") opt.reach = static_cast<int>(args.number(a, 1));
            else if (a == "--passes") opt.passes = static_cast<int>(args.number(a, 1));
            else if (a == "--threads") opt.threads = static_cast<int>(args.number(a, 1));
            else if (a == "--quiet") quiet = true;
            else if (a == "--levels") levelsDir = args.value(a);
            else if (a == "--assets") assetsDir = args.value(a);
            else if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!a.empty() && a[0] == '-') throw std::invalid_argument("unknown option \"" + a + "\"");
            else if (map.empty()) map = a;
            else if (replay.empty()) replay = a;
            else throw std::invalid_argument("one map and its replay at a time");
        }
        // Plain arguments fill the map first, so an empty replay also covers a missing map.
        if (replay.empty()) throw std::invalid_argument("give a map and its replay");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vesk-widen: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        if (levelsDir.empty()) levelsDir = vtools::folderOf(map);
        // Writing over the input works because the replay is loaded before the stream below opens
        // and truncates it.
        if (out.empty()) out = replay;
        vtools::GameData data(vtools::assetsFolder(assetsDir, argv[0]));
        rt::RoomDef room = data.loadMap(map, levelsDir);
        // A copy, not a reference: the room is moved from on the next line, and the name is still
        // needed for widening and for the summary.
        const std::string level = room.name;
        std::vector<rt::RoomDef> rooms = data.roomsWith(std::move(room), levelsDir);
        if (!quiet) opt.progress = [](const std::string& line) { std::fprintf(stderr, "vesk-widen: %s\n", line.c_str()); };
        const vtools::WidenResult r = vtools::widenReplay(data, rooms, level, rt::loadInputScript(replay), opt);
        if (!r.ok) {
            std::fprintf(stderr, "vesk-widen: %s: the replay does not hold, so nothing is moved: %s\n", replay.c_str(), r.why.c_str());
            return 1;
        }
        std::ofstream f(out, std::ios::binary);
        f << vtools::widenedScript(r, level);
        // Closing flushes the buffer, so the test after it catches a late write error, such as a
        // full disk, as well as a failed open.
        f.close();
        if (!f) throw std::runtime_error("cannot write " + out);
        // Printed even with --quiet, which only leaves the progress callback unset.
        std::fprintf(stderr, "vesk-widen: %s: %d moves in %d %s%s; %.1f frames either way on average; the flag at frame %lld; %s\n",
                     level.c_str(), r.moved, r.passes, r.passes == 1 ? "pass" : "passes", r.settled ? "" : " (not settled: more with --passes)", r.meanMargin(), r.flagFrame, out.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-widen: %s\n", e.what());
        return 1;
    }
}
