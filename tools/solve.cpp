// vesk-solve: finds a replay of a level. A beam search over the game's own simulator, from
// the level's start as if entered from the main menu, to the goal flag (taking every star
// unless --any-stars) and on into the next room; writes the replay as an input script.
//
//   build/tools/vesk-solve levels/rlevel1.tmj --out levels/replays/rlevel1.txt
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "leveltools/cli.hpp"
#include "leveltools/solver.hpp"

namespace {

const char* kUsage =
    "usage: vesk-solve [options] MAP.tmj\n"
    "  --out FILE        write the replay there (default: standard output)\n"
    "  --any-stars       reach the flag, whatever stars are taken (default: all of them)\n"
    "  --budget N        frames from the start to the flag, at most (default: by the room's\n"
    "                    length, twice its walk and 1800 frames more)\n"
    "  --beam N          worlds kept at each step (default 300)\n"
    "  --macro N         frames each macro holds its keys (default 6)\n"
    "  --per-cell N      worlds kept per 20 x 20 patch of the room (default 2)\n"
    "  --threads N       worlds searching side by side (default: up to 8)\n"
    "  --seconds N       give up after this long (default 300)\n"
    "  --quiet           no progress lines on standard error\n"
    "  --assets DIR      the built assets (default: beside the program; VESK_ASSETS)\n"
    "  --levels DIR      the other level maps, for the room order (default: the map's folder)\n";

}  // namespace

// Reads the options, loads the map with the other rooms, searches, and writes the script found.
// Standard output carries only the replay or the --help text, while progress, errors and the
// closing summary go to standard error, so the output can be redirected straight into a file. The
// status is 2 for a bad command line and 1 for a search that finds nothing or any later error.
int main(int argc, char** argv) {
    std::string map, out, assetsDir, levelsDir;
    bool quiet = false;
    vtools::SolveOptions opt;
    // hardware_concurrency() may return 0 when the count is unknown, hence the lower bound of 1: 0
    // gives 1 thread, 4 gives 4 and 16 gives 8. --threads replaces the result and is not held to
    // 8.
    opt.threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    try {
        vtools::CommandLine args(argc, argv);
        for (std::string a; args.next(a);) {
            if (a == "--out") out = args.value(a);
            else if (a == "--any-stars") opt.allStars = false;
            else if (a == "--budget") opt.frameBudget = args.number(a, 1);
            else if (a == "--beam") opt.beamWidth = static_cast<int>(args.number(a, 1));
            else if (a == "--macro") opt.macroFrames = static_cast<int>(args.number(a, 1));
            else if (a == "--per-cell") opt.perCell = static_cast<int>(args.number(a, 1));
            else if (a == "--threads") opt.threads = static_cast<int>(args.number(a, 1));
            else if (a == "--seconds") opt.secondsLimit = static_cast<double>(args.number(a, 1));
            else if (a == "--quiet") quiet = true;
            else if (a == "--assets") assetsDir = args.value(a);
            else if (a == "--levels") levelsDir = args.value(a);
            else if (a == "--help" || a == "-h") {
                // Help that was asked for goes to standard output with status 0; the same text
                // after a mistake goes to standard error with status 2.
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!a.empty() && a[0] == '-') throw std::invalid_argument("unknown option \"" + a + "\"");
            else if (map.empty()) map = a;
            else throw std::invalid_argument("one map at a time");
        }
        // Checked only once the arguments are used up, since the map may stand before, between or
        // after the options.
        if (map.empty()) throw std::invalid_argument("no map given");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vesk-solve: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        // Must be settled before the two loads below, which both take this folder.
        if (levelsDir.empty()) levelsDir = vtools::folderOf(map);
        vtools::GameData data(vtools::assetsFolder(assetsDir, argv[0]));
        rt::RoomDef room = data.loadMap(map, levelsDir);
        // Kept as a copy because the room itself is moved away on the next line, while the search,
        // the script and the summary still need its name.
        const std::string level = room.name;
        std::vector<rt::RoomDef> rooms = data.roomsWith(std::move(room), levelsDir);
        if (!quiet)
            opt.progress = [](const vtools::SolveProgress& p) {
                // Prints for steps 0, 10, 20 and so on and drops the rest. With --quiet the
                // callback is not set here at all.
                if (p.step % 10 != 0) return;
                std::fprintf(stderr,
                             "vesk-solve: frame %5lld  searched %9lld frames  best: %d stars, %6.0f px to go, hero at "
                             "(%.0f, %.0f)  beam %zu  %.1f s\n",
                             p.frame, p.framesSearched, p.bestStars, p.bestDistance, p.bestX, p.bestY, p.beam, p.seconds);
            };
        vtools::SolveResult r = vtools::solveLevel(data, rooms, level, opt);
        // Returns before the output file is opened, so a failed search leaves a replay already at
        // that path untouched.
        if (!r.found) {
            // The separator is added only when there is advice to give, so the message does not
            // end in a stray semicolon.
            const std::string help = r.help(opt).empty() ? "" : "; " + r.help(opt);
            std::fprintf(stderr, "vesk-solve: %s: %s (searched %lld frames in %.1f s)%s\n", map.c_str(), r.why.c_str(),
                         r.last.framesSearched, r.last.seconds, help.c_str());
            return 1;
        }
        const std::string text = r.script(level);
        if (out.empty()) {
            std::fputs(text.c_str(), stdout);
        } else {
            // Binary mode keeps line ends as the script has them, where text mode on Windows would
            // turn each into two characters. Opening also empties an existing file.
            std::ofstream f(out, std::ios::binary);
            f << text;
            // Closed before the test because buffered text may reach the disk only now; a full
            // disk can show up as late as this, and close() then marks the stream as failed. A
            // file that could not be opened is caught by the same test.
            f.close();
            if (!f) throw std::runtime_error("cannot write " + out);
        }
        // Printed even with --quiet, which silences only the progress lines, and only after the
        // replay has been written out.
        std::fprintf(stderr,
                     "vesk-solve: %s: the flag at frame %lld with %d stars, %s at frame %lld; searched %lld frames "
                     "in %.1f s\n",
                     level.c_str(), r.flagFrame, r.stars, r.nextRoom.c_str(), r.nextRoomFrame, r.last.framesSearched,
                     r.last.seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-solve: %s\n", e.what());
        return 1;
    }
}
