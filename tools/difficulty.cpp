// vesk-difficulty: how hard a level is for a human's hands. Plays each level's replay many
// times with every key event moved by a few frames (seeded), at several sizes of error, and
// reports how often the hero still reaches the flag, how often it loses a heart, and where
// the failed runs end (tools/leveltools/difficulty.hpp).
//
//   build/tools/vesk-difficulty levels/rlevel{1..10}.tmj
//   build/tools/vesk-difficulty --markdown levels     # the README's table
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "leveltools/cli.hpp"
#include "leveltools/difficulty.hpp"

namespace {

namespace fs = std::filesystem;

// Goes to standard output for --help, with status 0, and to standard error after a bad command
// line, with status 2.
const char* kUsage =
    "usage: vesk-difficulty [options] MAP|FOLDER...\n"
    "  MAP                  a level map with a replay; a FOLDER: every map in it\n"
    "  --replays DIR        the replays, DIR/NAME.txt (default: replays/ beside each map)\n"
    "  --errors A,B,...     the timing errors, in frames either way (default\n"
    "                       0.05,0.1,0.25,0.5,1,2,4; below 1, a share of the events a frame off)\n"
    "  --runs N             runs at each error (default 100)\n"
    "  --seed N             the seed of the timing errors (default 1)\n"
    "  --threads N          runs played side by side (default: up to 8)\n"
    "  --markdown           a table, as the README shows it\n"
    "  --script E,N         print the script of run N (from 0) at an error of E frames, to play\n"
    "                       it again: vesk --headless --map MAP --input FILE\n"
    "  --levels DIR         the other level maps, for the room order (default: the map's folder)\n"
    "  --assets DIR         the built assets (default: beside the program; VESK_ASSETS)\n";

// Splits at commas and accepts only whole items: "0.5,1" gives 0.5 and 1, while "1,,2" throws for
// its empty item. A comma at the very end adds no item, since getline finds nothing after it.
std::vector<double> numberList(const std::string& option, const std::string& text) {
    std::vector<double> out;
    std::stringstream ss(text);
    for (std::string item; std::getline(ss, item, ',');) {
        std::size_t pos = 0;
        double n = -1;
        try {
            // stod stops at the first character it cannot use and puts the count of those read in
            // pos. For "2x" pos is 1 and the size 2, so the item is refused below.
            n = std::stod(item, &pos);
        } catch (...) {
            // stod throws for text without a number and for one out of range. With pos at 0 both
            // end in the same message as any other bad item.
            pos = 0;
        }
        // The range is written as a negated "inside" test because stod also reads "nan": each
        // comparison with it is false, so the negation refuses it, where n < 0 || n > 60 would let
        // it through.
        if (item.empty() || pos != item.size() || !(n >= 0 && n <= 60))
            throw std::invalid_argument(option + ": \"" + item + "\" is not a number of frames from 0 to 60");
        out.push_back(n);
    }
    // Reached for an empty text, for which the loop never runs.
    if (out.empty()) throw std::invalid_argument(option + " needs at least one size");
    return out;
}

}  // namespace

// Works in two stages with different exit statuses: a mistake in the command line gives the usage
// and 2, a failure in the work gives 1. Maps are then handled one by one, either measured or, with
// --script, turned into one printed script.
int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    std::string replays, levelsDir, assetsDir;
    bool markdown = false;
    double showError = -1;
    // Negative means that no script was asked for; numberList refuses negative numbers, so the
    // option cannot produce this value.
    int showRun = -1;
    vtools::DifficultyOptions opt;
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound: 0 gives
    // 1 thread, 4 gives 4 and 16 gives 8.
    opt.threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    try {
        vtools::CommandLine args(argc, argv);
        for (std::string a; args.next(a);) {
            if (a == "--replays") replays = args.value(a);
            else if (a == "--errors") opt.errors = numberList(a, args.value(a));
            else if (a == "--runs") opt.runs = static_cast<int>(args.number(a, 1));
            else if (a == "--seed") opt.seed = static_cast<std::uint64_t>(args.number(a, 0));
            else if (a == "--threads") opt.threads = static_cast<int>(args.number(a, 1));
            else if (a == "--markdown") markdown = true;
            else if (a == "--script") {
                const std::vector<double> en = numberList(a, args.value(a));
                // Takes exactly two numbers, the second a whole one: "0.5,12" is run 12 at an
                // error of 0.5, while "0.5,12.5" fails because 12.5 differs from its int value 12.
                if (en.size() != 2 || en[1] != static_cast<int>(en[1])) throw std::invalid_argument("--script takes ERROR,RUN");
                showError = en[0];
                showRun = static_cast<int>(en[1]);
            }
            else if (a == "--levels") levelsDir = args.value(a);
            else if (a == "--assets") assetsDir = args.value(a);
            else if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!a.empty() && a[0] == '-') throw std::invalid_argument("unknown option \"" + a + "\"");
            else inputs.push_back(a);
        }
        if (inputs.empty()) throw std::invalid_argument("no map given");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vesk-difficulty: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        // Loaded once and used for all the maps. A failure here is caught by the outer handler and
        // ends the program, as no map could be played without it.
        vtools::GameData data(vtools::assetsFolder(assetsDir, argv[0]));
        if (markdown) std::cout << vtools::difficultyTableHeader(opt);
        int failed = 0;
        for (const std::string& map : vtools::mapsOf(inputs)) {
            // A handler for each map, so that one that does not load is reported and counted while
            // the others are still measured.
            try {
                const std::string ldir = levelsDir.empty() ? vtools::folderOf(map) : levelsDir;
                rt::RoomDef room = data.loadMap(map, ldir);
                // A copy, because room is moved from further down and its name is still needed
                // after that.
                const std::string level = room.name;
                // Without --replays the folder is looked up for each map: a room rlevel1 whose map
                // lies in levels is played with levels/replays/rlevel1.txt.
                const fs::path dir = replays.empty() ? fs::path(vtools::folderOf(map)) / "replays" : fs::path(replays);
                const std::string script = (dir / (level + ".txt")).string();
                // A map without a replay is left out but not counted as failed, so it does not
                // change the exit status.
                if (!fs::exists(script)) {
                    std::cerr << "vesk-difficulty: " << map << ": no replay " << script << "; left out\n";
                    continue;
                }
                if (showRun >= 0) {
                    // The run's seed is worked out from the main seed, the error and the run
                    // number, so the same three give the same script. To repeat a run of an
                    // earlier measurement, pass the --seed used there.
                    std::cout << "# " << level << ": run " << showRun << " of vesk-difficulty at +-" << showError
                              << " frames (seed " << opt.seed << ")\n"
                              << vtools::scriptText(vtools::jittered(rt::loadInputScript(script), showError,
                                                                     vtools::runSeed(opt.seed, showError, showRun)));
                    continue;
                }
                std::vector<rt::RoomDef> rooms = data.roomsWith(std::move(room), ldir);
                const vtools::LevelDifficulty d =
                    vtools::measureDifficulty(data, rooms, level, rt::loadInputScript(script), opt);
                // Flushed after each level, because measuring takes many runs and a result should
                // show as soon as it is ready, also through a pipe.
                std::cout << (markdown ? vtools::difficultyTableRow(d) : vtools::difficultyText(d) + "\n") << std::flush;
            } catch (const std::exception& e) {
                std::cerr << "vesk-difficulty: " << map << ": " << e.what() << '\n';
                ++failed;
            }
        }
        return failed == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-difficulty: %s\n", e.what());
        return 1;
    }
}
