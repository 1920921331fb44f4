// The sound of every level's replay, mixed as the game mixes it: the loudest frames of each
// (the music and every effect the replay starts, the crumbling platforms' piles among them)
// never clip. Every map in levels/ with a replay in levels/replays/ is mixed, so a new level
// is heard as soon as it has its replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "level_data.hpp"
#include "mixdown/replay_mix.hpp"
#include "runtime/sdl/sound_mix.hpp"

namespace {

namespace fs = std::filesystem;

double dB(double v) { return v > 0 ? 20 * std::log10(v) : -INFINITY; }

TEST(ReplayMix, NoLevelsReplayClipsInTheGamesMix) {
    std::vector<fs::path> maps;
    for (const auto& e : fs::directory_iterator(vlevels::kLevels)) {
        const fs::path p = e.path();
        const std::string name = p.stem().string();
        if (p.extension() == ".tmj" && name.rfind("rlevel", 0) == 0 &&
            fs::is_regular_file(fs::path(vlevels::kLevels) / "replays" / (name + ".txt")))
            maps.push_back(p);
    }
    std::sort(maps.begin(), maps.end());
    ASSERT_FALSE(maps.empty());
    for (const fs::path& map : maps) {
        const std::string level = map.stem().string();
        const vtools::ReplaySounds sounds =
            vtools::replaySounds(vlevels::data(), vlevels::roomsWith(map.string()), level,
                                 rt::loadInputScript(vlevels::kLevels + "/replays/" + level + ".txt"));
        ASSERT_GT(sounds.events.size(), 0u) << level << ": the replay starts no sound at all";
        const vtools::MixFigures game = vtools::mixReplay(vlevels::data().assets, sounds, vtools::Mixer::Game);
        const vtools::MixFigures plain = vtools::mixReplay(vlevels::data().assets, sounds, vtools::Mixer::Plain);
        EXPECT_EQ(game.clipped, 0) << level << ": loudest at frame " << game.loudestFrame;
        EXPECT_LE(game.peak, rt::Limiter::kCeiling + 1.0 / 32768) << level;
        EXPECT_GT(game.peak, 0.1) << level << ": something is heard";
        std::printf("%-8s %5lld frames  the game's mix: peak %6.2f dBFS, %lld clipped  (a plain mixer: %6.2f dBFS, %lld clipped)\n",
                    level.c_str(), sounds.frames, dB(game.peak), game.clipped, dB(plain.peak), plain.clipped);
    }
}

}  // namespace
