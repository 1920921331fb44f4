// The simulator binary run on a scripted input, as a player would play: its trace is read
// back frame by frame (every frame, with the sounds), with the progress file it wrote.
//
//   vtest::Script s;
//   s.hold(0, 39).tap(300, 819, 35);  // right held from frame 0, a tap on the pause button
//   vtest::Played r = vtest::runSimulator("--room rlevel1", s, 400, "opause.pause");
//   r.at(301)["opause.pause"] == 1
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vtest {

// Taps and keys at frames, written as the simulator's input script.
struct Script {
    std::ostringstream text;
    Script& tap(long frame, double x, double y) {
        text << frame << " mouse-down " << x << ' ' << y << '\n' << frame + 1 << " mouse-up " << x << ' ' << y << '\n';
        return *this;
    }
    Script& key(long frame, int code) {
        text << frame << " key-down " << code << '\n' << frame + 1 << " key-up " << code << '\n';
        return *this;
    }
    Script& hold(long frame, int code) {
        text << frame << " key-down " << code << '\n';
        return *this;
    }
    Script& release(long frame, int code) {
        text << frame << " key-up " << code << '\n';
        return *this;
    }
    Script& line(const std::string& l) {
        text << l << '\n';
        return *this;
    }
};

struct Played {
    int exitCode = -1;
    std::vector<nlohmann::json> frames;  // one trace line per frame
    std::string ini;                     // the progress file afterwards, if written
    std::string stderrText;

    const nlohmann::json& at(long frame) const { return frames.at(static_cast<std::size_t>(frame)); }
    // The first frame at which the trace item has the value, or -1.
    long firstWhere(const std::string& item, const nlohmann::json& value, long from = 0) const {
        for (std::size_t f = static_cast<std::size_t>(from); f < frames.size(); ++f)
            if (frames[f].contains(item) && frames[f][item] == value) return static_cast<long>(f);
        return -1;
    }
    long firstSound(const std::string& name, long from = 0) const {
        for (std::size_t f = static_cast<std::size_t>(from); f < frames.size(); ++f)
            for (const nlohmann::json& s : frames[f]["sounds"])
                if (s == name) return static_cast<long>(f);
        return -1;
    }
};

inline std::string slurpFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `vesk --headless ARGS` for the frames on the script, tracing `sounds,TRACE` every
// frame, with the progress file in a folder of its own.
inline Played runSimulator(const std::string& args, const Script& script, long frames, const std::string& trace) {
    namespace fs = std::filesystem;
    static int runs = 0;
    fs::path dir = fs::temp_directory_path() / ("vesk_sim_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << script.text.str();
    const std::string cmd = std::string("'") + VESK_BINARY + "' --headless " + args + " --frames " +
                            std::to_string(frames) + " --data-dir '" + dir.string() + "' --input '" +
                            (dir / "input.txt").string() + "' --trace sounds," + trace + " > '" +
                            (dir / "trace.jsonl").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    Played r;
    r.exitCode = std::system(cmd.c_str());
    std::istringstream lines(slurpFile(dir / "trace.jsonl"));
    for (std::string l; std::getline(lines, l);) r.frames.push_back(nlohmann::json::parse(l));
    r.ini = slurpFile(dir / "veskstats.ini");
    r.stderrText = slurpFile(dir / "err.txt");
    fs::remove_all(dir);
    return r;
}

}  // namespace vtest
