// The command line of `vesk`, shared by the desktop game and the headless simulator.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vesk {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    bool help = false;
    bool headless = false;
    std::string room;  // --room NAME
    std::string map;  // --map FILE.tmj
    std::optional<std::pair<double, double>> start;  // --start X,Y: where the hero starts the level
    bool watch = false;  // --watch: a window reads the level's map again when the file changes
    long long frames = 600;
    unsigned long long seed = 1;
    std::optional<std::string> dataDir;
    std::optional<bool> online;  // --online / --offline; unset: the VESK_ONLINE setting, else online
    std::optional<long long> adLoadFrames;  // --ad-load N: frames a simulated advert takes to load
    std::string inputScript;
    std::vector<std::string> trace;
    long long traceEvery = 1;
    std::vector<std::pair<long long, std::string>> screenshots;
    std::string overview;       // --overview FILE.png: the whole room with the run's route
    double overviewScale = 0.25;  // --overview-scale S
    std::string assetsDir;  // empty: found beside the program
    std::string levelsDir;  // empty: found beside the program
    bool verbose = false;
    bool fullscreen = false;
    int windowW = 1280, windowH = 720;
};

// Throws UsageError with a message naming the bad argument.
Options parseOptions(const std::vector<std::string>& args);
const char* usageText();

}  // namespace vesk
