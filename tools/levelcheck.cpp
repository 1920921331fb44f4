// vesk-levelcheck: checks level maps as a designer needs them checked, and plays their replays.
//
//   build/tools/vesk-levelcheck levels                      # every map in the folder
//   build/tools/vesk-levelcheck --replays levels/replays levels/rlevel1.tmj
//   build/tools/vesk-levelcheck --write-tiled-project levels/vesk.tiled-project
//
// Each finding is one line on standard output naming the map, the object (its Tiled id) and
// the rule; the exit status is 1 when there is any, 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "leveltools/cli.hpp"
#include "leveltools/kind_pictures.hpp"
#include "leveltools/level_check.hpp"
#include "leveltools/replay_check.hpp"
#include "leveltools/tiled_project.hpp"

namespace {

namespace fs = std::filesystem;

// The options are matched one by one in main, so a new one has to be added both there and here.
const char* kUsage =
    "usage: vesk-levelcheck [options] MAP|FOLDER...\n"
    "  MAP                  a level map (.tmj or .tmx); a FOLDER: every map in it\n"
    "  --replays DIR        also play DIR/NAME.txt for every map (a map without one is a finding)\n"
    "  --levels DIR         the game's levels folder (default: the folder of each map)\n"
    "  --assets DIR         the built assets (default: beside the program; VESK_ASSETS)\n"
    "  --known FILE         findings the maps are known to have until rebuilt (shown, not counted;\n"
    "                       a listed one that is gone is a finding: take its line out)\n"
    "  --rules              list the rules and exit\n"
    "  --write-tiled-project FILE\n"
    "                       write the Tiled project with every kind as a class (and the\n"
    "                       object types beside it, for Tiled 1.8, and the kinds' tilesets\n"
    "                       kinds-*.tsj, whose pictures are ../build/assets/kinds) and exit\n"
    "  --with-pictures      rewrite the maps given so that Tiled draws their objects with the\n"
    "                       kinds' pictures (tile objects of levels/kinds-*.tsj, each where the game\n"
    "                       places it), and exit\n"
    "  --write-kind-pictures DIR\n"
    "                       draw every kind a map places, as the game draws it, into DIR/KIND.png\n";

}  // namespace

// Reads the command line, then does the jobs asked for in a fixed order: rewriting maps with
// pictures, which ends the run, then writing kind pictures, then the Tiled project, and last the
// check of the maps. The writing jobs go on to the next one only when there is something left to
// do.
int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    std::string replays, levelsDir, assetsDir, projectOut, knownFile, picturesOut;
    bool withPictures = false;
    try {
        vtools::CommandLine args(argc, argv);
        for (std::string a; args.next(a);) {
            if (a == "--replays") replays = args.value(a);
            else if (a == "--levels") levelsDir = args.value(a);
            else if (a == "--assets") assetsDir = args.value(a);
            else if (a == "--known") knownFile = args.value(a);
            else if (a == "--write-tiled-project") projectOut = args.value(a);
            else if (a == "--write-kind-pictures") picturesOut = args.value(a);
            else if (a == "--with-pictures") withPictures = true;
            else if (a == "--rules") {
                // Answered while the options are still being read, so it needs neither a map nor
                // the assets. The two rows after the loop are added by hand, as those rules apply
                // only with their options.
                for (const vtools::RuleInfo& r : vtools::levelRules()) std::printf("%-10s %s\n", r.name, r.says);
                std::printf("%-10s %s\n", "replay", "with --replays: the level's replay takes every star to the flag without a heart lost and enters the next room");
                std::printf("%-10s %s\n", "known", "with --known FILE: a finding listed there that the map no longer has (take its line out)");
                return 0;
            } else if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (!a.empty() && a[0] == '-') throw std::invalid_argument("unknown option \"" + a + "\"");
            else inputs.push_back(a);
        }
        // The two writing options can stand without a map. --with-pictures is not among them,
        // because it works on the maps given.
        if (inputs.empty() && projectOut.empty() && picturesOut.empty()) throw std::invalid_argument("no map given");
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "vesk-levelcheck: %s\n\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        vtools::GameData data(vtools::assetsFolder(assetsDir, argv[0]));
        std::vector<vtools::KindPicture> pictures;
        // Drawn only when one of the three picture or project options will use them; a plain check
        // does without.
        if (!projectOut.empty() || !picturesOut.empty() || withPictures) pictures = vtools::drawKindPictures(data);
        if (withPictures) {
            for (const std::string& map : vtools::mapsOf(inputs)) {
                // Tested before the file is opened, so a map that is refused stays as it was.
                if (fs::path(map).extension() != ".tmj")
                    throw std::runtime_error(map + ": --with-pictures rewrites JSON maps (.tmj); save it as .tmj in Tiled first");
                const std::string ldir = levelsDir.empty() ? vtools::folderOf(map) : levelsDir;
                // Binary for reading and writing, so that line endings are not translated on the
                // way.
                std::ifstream in(map, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                // A file that could not be opened leaves the stream failed from its constructor.
                // The test has to come before the output stream below, which empties the map as it
                // opens it.
                if (!in) throw std::runtime_error("cannot read " + map);
                // The way from the map's own folder to the levels folder, with forward slashes on
                // every platform. For levels/draft/a.tmj with --levels levels it is ".."; for a
                // map directly in levels it is ".". An empty result, which relative() gives when
                // there is no such path, also becomes ".".
                const std::string rel = fs::relative(fs::absolute(ldir), fs::absolute(fs::path(map).parent_path())).generic_string();
                // The new text is complete in memory before the map is opened for writing, so an
                // exception here leaves the file untouched.
                const std::string out = vtools::withKindPictures(text.str(), pictures, rel.empty() ? "." : rel);
                std::ofstream f(map, std::ios::binary);
                f << out;
                // Closed before the test, because the last buffered bytes are written only now and
                // a full disk may not show earlier.
                f.close();
                if (!f) throw std::runtime_error("cannot write " + map);
                std::cerr << "vesk-levelcheck: " << map << ": its objects drawn with the kinds' pictures\n";
            }
            return 0;
        }
        if (!picturesOut.empty()) {
            vtools::writeKindPictures(pictures, picturesOut);
            // Ends here only if nothing else was asked for; with a project file or maps given the
            // run goes on.
            if (inputs.empty() && projectOut.empty()) return 0;
        }
        if (!projectOut.empty()) {
            const fs::path folder = fs::path(projectOut).parent_path();
            // Pairs of path and content. All the texts are made before the first file is opened,
            // so a failure while making one leaves the old files in place.
            std::vector<std::pair<std::string, std::string>> files = {
                {projectOut, vtools::tiledProject(data.kinds)},
                {(folder / vtools::kObjectTypesFile).string(), vtools::tiledObjectTypes(data.kinds)}};
            for (const vtools::PlacedKind& k : vtools::kindGroups()) {
                const std::string file = (folder / vtools::kindTilesetFile(k.group)).string();
                // Kinds that share a group lead to the same tileset file, so only the first of
                // them adds it and each file is written once.
                if (std::none_of(files.begin(), files.end(), [&](const auto& f) { return f.first == file; }))
                    files.emplace_back(file, vtools::kindTileset(pictures, k.group, vtools::kKindPicturesFolder));
            }
            for (const auto& [file, text] : files) {
                std::ofstream f(file, std::ios::binary);
                f << text;
                f.close();
                if (!f) throw std::runtime_error("cannot write " + file);
            }
            // With maps on the command line as well, they are checked after the project is
            // written.
            if (inputs.empty()) return 0;
        }
        const std::vector<std::string> maps = vtools::mapsOf(inputs);
        vtools::KnownFindings known;
        // Without --known the list stays as constructed, with nothing loaded from a file.
        if (!knownFile.empty()) known = vtools::KnownFindings::load(knownFile);
        int findings = 0, listed = 0;
        for (const std::string& map : maps) {
            const std::string ldir = levelsDir.empty() ? vtools::folderOf(map) : levelsDir;
            // Filled in by the check with a text about the replay, and printed after the map's
            // findings if it is not empty.
            std::string played;
            std::vector<vtools::Finding> out = vtools::checkLevelAndReplay(data, map, ldir, replays, &played);
            for (const vtools::Finding& f : out) {
                // A finding on the known list goes to standard error and is counted apart, so it
                // does not affect the exit status.
                if (known.take(f)) {
                    std::cerr << "known: " << f.text() << '\n';
                    ++listed;
                    continue;
                }
                std::cout << f.text() << '\n';
                ++findings;
            }
            // Asked only after the loop has offered every finding of this map to take(): a listed
            // one can be called gone only once all have been seen. These do count as findings, so
            // an outdated list makes the check fail.
            for (const vtools::Finding& f : known.stale(map)) {
                std::cout << f.text() << '\n';
                ++findings;
            }
            if (!played.empty()) std::cerr << played << '\n';
        }
        if (listed > 0) std::cerr << "vesk-levelcheck: " << listed << " known findings of maps still to be rebuilt, listed in " << knownFile << "\n";
        // Summary and replay notes go to standard error, which leaves standard output with one
        // line for each counted finding.
        std::cerr << "vesk-levelcheck: " << maps.size() << (maps.size() == 1 ? " map, " : " maps, ") << findings
                  << (findings == 1 ? " finding\n" : " findings\n");
        // With three findings of which two are known, findings is 1 and the status 1; with all
        // three known and none gone it is 0.
        return findings == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk-levelcheck: %s\n", e.what());
        return 1;
    }
}
