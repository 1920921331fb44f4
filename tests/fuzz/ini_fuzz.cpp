// Fuzzing the progress file: whatever bytes veskstats.ini holds, boot reads it, a completion
// and the music switch save it (lock, merge, temporary file, rename), and a save the store
// reports as done is on disk: read back, its keys hold what was written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "runtime/ini_store.hpp"
#include "state/progress.hpp"

namespace {

// A folder of its own, in memory when the machine has /dev/shm (a save syncs to disk).
const std::string& folder() {
    static const std::string dir = [] {
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/vesk-ini-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        std::cerr.rdbuf(nullptr);  // the game's messages about bad files; sanitizer reports still show
        return true;
    }();
    (void)quiet;
    const std::string& dir = folder();
    const std::string path = dir + "/" + vesk::kProgressFile;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }
    const int level = size > 0 ? 1 + data[0] % vesk::kLevelCount : 7;
    bool saved = false;
    {
        rt::FileIniStore store(dir);
        vesk::GameState g;
        vesk::loadProgress(store, g);
        const double stars[vesk::kStarsPerLevel] = {1, 0, 1};
        vesk::saveCompletion(store, g, level, stars);
        store.open(vesk::kProgressFile);
        store.writeNumber(vesk::kSettings, "music", 0);
        saved = store.close();
        // Bytes that are no number, in names a game could never write: refused, never a crash.
        store.open(vesk::kProgressFile);
        store.writeNumber(std::string(reinterpret_cast<const char*>(data), size > 40 ? 40 : size), "k", 1);
        store.writeNumber("s", std::string(reinterpret_cast<const char*>(data), size > 40 ? 40 : size), 2);
        store.close();
    }
    if (saved) {
        rt::FileIniStore store(dir);
        vesk::GameState g;
        vesk::loadProgress(store, g);
        if (g.levels[level] != 1 || g.levelstars[level - 1][0] != 1 || g.levelstars[level - 1][2] != 1 || g.music != 0)
            std::abort();  // a save reported as done lost what it wrote
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    return 0;
}
