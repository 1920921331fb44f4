// vesk-mixdown: what a level's replay sounds like, mixed as the game mixes it, as a WAV file
// to listen to or measure (sox FILE -n stats), with the figures on standard output.
//
//   build/tools/vesk-mixdown --replays levels/replays --out rlevel8.wav levels/rlevel8.tmj
//   build/tools/vesk-mixdown --plain ...      # as a plain mixer would: every start stacked, cut off at full scale
//   build/tools/vesk-mixdown --unlimited ...  # the game's mix before its limiter
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "leveltools/cli.hpp"
#include "mixdown/replay_mix.hpp"

namespace {

namespace fs = std::filesystem;

const char* kUsage =
    "usage: vesk-mixdown [options] MAP\n"
    "  --replays DIR   the replays folder (default: replays/ beside the map)\n"
    "  --out FILE      write the mix as a 16-bit stereo WAV\n"
    "  --plain         mix as a plain mixer would: every start its own copy, no limiter\n"
    "  --unlimited     the game's mix before its limiter (cut off at full scale)\n"
    "  --levels DIR    the game's levels folder (default: the map's folder)\n"
    "  --assets DIR    the built assets (default: beside the program; VESK_ASSETS)\n";

}  // namespace

// Works in two stages with separate handlers, so the exit status tells them apart: 2 with the
// usage text for a bad command line, 1 for a failure while loading, playing, mixing or writing, 0
// for success and for --help.
int main(int argc, char** argv) {
    std::string map, replays, out, levelsDir, assetsDir;
    // --plain and --unlimited both overwrite this one value, so when both are given the later one
    // wins.
    vtools::Mixer mixer = vtools::Mixer::Game;
    try {
        vtools::CommandLine args(argc, argv);
        for (std::string a; args.next(a);) {
            if (a == "--replays") replays = args.value(a);
            else if (a == "--out") out = args.value(a);
            else if (a == "--plain") mixer = vtools::Mixer::Plain;
            else if (a == "--unlimited") mixer = vtools::Mixer::Unlimited;
            else if (a == "--levels") levelsDir = args.value(a);
            else if (a == "--assets") assetsDir = args.value(a);
            else if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!a.empty() && a[0] == '-') throw std::invalid_argument("unknown option \"" + a + "\"");
            else if (map.empty()) map = a;
            else throw std::invalid_argument("one map only");
        }
        // Thrown inside the block so that a missing map ends in the same message, usage text and
        // status as an unknown option.
        if (map.empty()) throw std::invalid_argument("no map given");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vesk-mixdown: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        vtools::GameData data(vtools::assetsFolder(assetsDir, argv[0]));
        const std::string ldir = levelsDir.empty() ? vtools::folderOf(map) : levelsDir;
        // Taken from the map's own folder even when --levels names another: levels/rlevel8.tmj
        // looks in levels/replays.
        if (replays.empty()) replays = (fs::path(vtools::folderOf(map)) / "replays").string();
        rt::RoomDef room = data.loadMap(map, ldir);
        // Copied out before the room is moved into roomsWith() below. The replay's file name comes
        // from this room name, not from the map's file name.
        const std::string level = room.name;
        const std::string script = (fs::path(replays) / (level + ".txt")).string();
        if (!fs::is_regular_file(script)) throw std::runtime_error("no replay " + script);
        const std::vector<rt::RoomDef> rooms = data.roomsWith(std::move(room), ldir);
        const vtools::ReplaySounds sounds = vtools::replaySounds(data, rooms, level, rt::loadInputScript(script));
        std::vector<std::int16_t> mixed;
        // Without --out the samples are measured but not kept, so a null pointer goes in and the
        // figures come out the same.
        const vtools::MixFigures f = vtools::mixReplay(data.assets, sounds, mixer, out.empty() ? nullptr : &mixed);
        // The peak is a fraction of full scale, turned into decibels: 0.5 prints as -6.02 and 1.0
        // as 0.00. A silent mix has peak 0, which has no finite logarithm, so negative infinity is
        // given directly.
        std::printf("%s: %lld frames, peak %.2f dBFS at frame %lld, %lld clipped samples (%s)\n", level.c_str(),
                    sounds.frames, f.peak > 0 ? 20 * std::log10(f.peak) : -INFINITY, f.loudestFrame, f.clipped,
                    mixer == vtools::Mixer::Plain       ? "plain mixer"
                    : mixer == vtools::Mixer::Unlimited ? "the game's mix before its limiter"
                                                        : "the game's mix");
        // Comes after the figures are printed, so they still reach standard output when the file
        // cannot be written, though the status is then 1.
        if (!out.empty() && !vtools::writeStereoWav(out, mixed)) throw std::runtime_error("cannot write " + out);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-mixdown: %s\n", e.what());
        return 1;
    }
}
