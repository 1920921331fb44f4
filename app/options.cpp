/*
 * Turns the argument list into an Options value, or throws UsageError at the first thing it cannot
 * accept. parseOptions makes one pass from left to right, with wholeNumber and splitList turning
 * text into values. Rules that involve several flags are checked after the pass, so the order of
 * flags on the command line does not matter to them.
 */
#include "app/options.hpp"

#include <cmath>
#include <cstdlib>

namespace vesk {

namespace {

// Accepts v only if the whole text is a number: for "12x" stoll stops at position 2 of 3, so it is
// refused. Text without digits and numbers too large for long long make stoll throw, which resets
// pos to 0 and ends in the same error. Empty text needs its own test, since there pos 0 equals the
// size.
long long wholeNumber(const std::string& flag, const std::string& v, long long min) {
    std::size_t pos = 0;
    long long n = 0;
    try {
        n = std::stoll(v, &pos, 10);
    } catch (...) {
        pos = 0;
    }
    if (pos != v.size() || v.empty() || n < min)
        throw UsageError(flag + ": \"" + v + "\" is not a whole number of at least " + std::to_string(min));
    return n;
}

// Drops empty items and every space, even one inside an item: "a, b,,c d" gives "a", "b" and "cd".
std::vector<std::string> splitList(const std::string& v) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : v) {
        if (c == ',') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else if (c != ' ') {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

// The defaults quoted here are plain text; a changed initial value in Options, such as 600 frames
// or scale 0.25, has to be changed here by hand too.
const char* usageText() {
    return "usage: vesk [options]\n"
           "  (no options)            start the game in a window\n"
           "  --fullscreen            start in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --window WxH            window size (default 1280x720)\n"
           "  --data-dir DIR          keep the progress file in DIR (default: the user's data folder;\n"
           "                          headless: an in-memory store unless given)\n"
           "  --assets DIR            read assets from DIR (default: beside the program, or its\n"
           "                          installed share folder; the environment's VESK_ASSETS)\n"
           "  --levels DIR            read the level maps from DIR (likewise; VESK_LEVELS)\n"
           "  --start X,Y             with --room or --map: the hero starts the level at X, Y (room\n"
           "                          pixels, as o_char is placed), to try a part of a level\n"
           "  --watch                 in a window: read the level's map again when its file changes,\n"
           "                          as F5 does, and restart the room (no life is lost)\n"
           "  --verbose               say which levels have no map yet, and other notes for developers\n"
           "  --online / --offline    the device's connectivity, for the adverts (default: the\n"
           "                          environment's VESK_ONLINE, 1 or 0; else online)\n"
           "  --headless              run without a display, as a simulator:\n"
           "    --room NAME           start in that room after the boot set-up\n"
           "    --map FILE.tmj        load a map file as a level room and start in it\n"
           "    --frames N            run N frames (default 600)\n"
           "    --seed N              random seed (default 1)\n"
           "    --ad-load N           frames a simulated advert takes to load (default 120)\n"
           "    --input FILE          scripted input (FRAME key-down CODE, ...); in a window too,\n"
           "                          which then closes after --frames frames\n"
           "    --trace LIST          comma-separated KIND.FIELD, KIND.count, global.FIELD,\n"
           "                          camera.x, camera.y, sounds, instances\n"
           "    --trace-every K       print every K frames (default 1)\n"
           "    --screenshot F:FILE   write the picture of frame F to FILE.png (repeatable)\n"
           "    --overview FILE.png   write the whole room with the route of the run over it\n"
           "    --overview-scale S    its scale, from 0.01 to 4 (default 0.25)\n";
}

// A repeated flag replaces its earlier value, except --trace and --screenshot, which add to their
// lists.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as a flag.
        // Whatever follows is taken, even if it starts with dashes: "--room --headless" names a
        // room "--headless". `a` still refers to the flag afterwards, so messages can go on naming
        // it.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--room") {
            o.room = value();
        } else if (a == "--map") {
            o.map = value();
        } else if (a == "--start") {
            const std::string& v = value();
            const auto comma = v.find(',');
            auto number = [&](const std::string& part, double& out) {
                std::size_t pos = 0;
                try {
                    out = std::stod(part, &pos);
                } catch (...) {
                    pos = 0;
                }
                // stod reads a leading number and also accepts "inf" and "nan", hence both the
                // length and the finite test: "370px" stops at position 3 of 5 and is refused.
                return !part.empty() && pos == part.size() && std::isfinite(out);
            };
            double x = 0, y = 0;
            // Splits at the first comma, so "2400,370" gives 2400 and 370. In "1,2,3" the second
            // part is "2,3", where stod stops at the comma and the text is refused.
            if (comma == std::string::npos || !number(v.substr(0, comma), x) || !number(v.substr(comma + 1), y))
                throw UsageError("--start: \"" + v + "\" is not X,Y (room pixels, e.g. 2400,370)");
            o.start = std::make_pair(x, y);
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--frames") {
            o.frames = wholeNumber(a, value(), 0);
        } else if (a == "--seed") {
            // The minimum of 0 keeps a negative number from wrapping to a huge one in the unsigned
            // cast.
            o.seed = static_cast<unsigned long long>(wholeNumber(a, value(), 0));
        } else if (a == "--data-dir") {
            o.dataDir = value();
            if (o.dataDir->empty()) throw UsageError("--data-dir needs a folder");
        } else if (a == "--online") {
            o.online = true;
        } else if (a == "--offline") {
            // Shares one optional with --online, so the last of the two wins, and false stays
            // distinct from not given.
            o.online = false;
        } else if (a == "--ad-load") {
            o.adLoadFrames = wholeNumber(a, value(), 0);
        } else if (a == "--input") {
            o.inputScript = value();
        } else if (a == "--trace") {
            for (auto& item : splitList(value())) o.trace.push_back(item);
        } else if (a == "--trace-every") {
            o.traceEvery = wholeNumber(a, value(), 1);
        } else if (a == "--screenshot") {
            const std::string& v = value();
            auto colon = v.find(':');
            // The first colon divides, so "120:out.png" is frame 120 and file "out.png", and later
            // colons stay in the file name. A missing file is caught here, a missing frame by
            // wholeNumber.
            if (colon == std::string::npos || colon + 1 == v.size())
                throw UsageError("--screenshot: \"" + v + "\" is not FRAME:FILE.png");
            o.screenshots.emplace_back(wholeNumber(a, v.substr(0, colon), 0), v.substr(colon + 1));
        } else if (a == "--overview") {
            o.overview = value();
            if (o.overview.empty()) throw UsageError("--overview needs a file");
        } else if (a == "--overview-scale") {
            const std::string& v = value();
            std::size_t pos = 0;
            double d = 0;
            try {
                d = std::stod(v, &pos);
            } catch (...) {
                pos = 0;
            }
            // Written as a negated range so that "nan", for which both comparisons are false, is
            // refused. An empty text passes the length test with pos 0, but d is still 0 and falls
            // below 0.01.
            if (pos != v.size() || !(d >= 0.01 && d <= 4))
                throw UsageError("--overview-scale: \"" + v + "\" is not a scale from 0.01 to 4");
            o.overviewScale = d;
        } else if (a == "--assets") {
            o.assetsDir = value();
        } else if (a == "--levels") {
            o.levelsDir = value();
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--window") {
            const std::string& v = value();
            auto x = v.find('x');
            if (x == std::string::npos) throw UsageError("--window: \"" + v + "\" is not WIDTHxHEIGHT");
            // For "1280x720" the x is at position 4, giving 1280 and 720. Each side must be at
            // least 64, and "1280x" fails because its height is empty.
            o.windowW = static_cast<int>(wholeNumber(a, v.substr(0, x), 64));
            o.windowH = static_cast<int>(wholeNumber(a, v.substr(x + 1), 64));
        } else {
            throw UsageError("unknown argument \"" + a + "\"");
        }
    }
    // From here on an empty room or map name counts as not given.
    if (!o.room.empty() && !o.map.empty()) throw UsageError("--room and --map cannot be used together");
    if (o.start && o.room.empty() && o.map.empty()) throw UsageError("--start needs --room or --map (the level to start in)");
    if (o.watch && o.headless) throw UsageError("--watch is for a window; the simulator reads the map once");
    // adLoadFrames counts when it is set at all, so "--ad-load 0" needs --headless too. --frames
    // and --input are left out because a window can play a script as well.
    bool simOnly = !o.trace.empty() || !o.screenshots.empty() || !o.overview.empty() || o.adLoadFrames;
    if (simOnly && !o.headless) throw UsageError("--trace, --screenshot, --overview and --ad-load need --headless");
    if (!o.overview.empty() && o.room.empty() && o.map.empty()) throw UsageError("--overview needs --room or --map");
    return o;
}

}  // namespace vesk
