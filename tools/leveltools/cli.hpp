// What the level tools' command lines share: walking the arguments, whole numbers, the
// folder of a map, and where the built assets are.
#pragma once

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/data_dirs.hpp"

namespace vtools {

// The arguments one by one; a bad one is std::invalid_argument with the message to show.
class CommandLine {
public:
    CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}
    bool next(std::string& arg) {
        if (++i_ >= argc_) return false;
        arg = argv_[i_];
        return true;
    }
    // The value after the option just read.
    std::string value(const std::string& option) {
        if (i_ + 1 >= argc_) throw std::invalid_argument(option + " needs a value");
        return argv_[++i_];
    }
    long long number(const std::string& option, long long min) {
        const std::string v = value(option);
        std::size_t pos = 0;
        long long n = 0;
        try {
            n = std::stoll(v, &pos);
        } catch (...) {
            pos = 0;
        }
        if (v.empty() || pos != v.size() || n < min)
            throw std::invalid_argument(option + ": \"" + v + "\" is not a whole number of at least " + std::to_string(min));
        return n;
    }

private:
    int argc_;
    char** argv_;
    int i_ = 0;
};

inline std::string folderOf(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The maps named: files as given, and every .tmj or .tmx map of a folder, sorted (but for the
// template new levels start from, levels/template.tmj).
inline std::vector<std::string> mapsOf(const std::vector<std::string>& inputs) {
    namespace fs = std::filesystem;
    std::vector<std::string> maps;
    for (const std::string& in : inputs) {
        if (!fs::is_directory(in)) {
            maps.push_back(in);
            continue;
        }
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(in)) {
            const std::string e = entry.path().extension().string();
            if (entry.is_regular_file() && (e == ".tmj" || e == ".tmx") && entry.path().stem() != "template")
                found.push_back(entry.path().string());
        }
        std::sort(found.begin(), found.end());
        maps.insert(maps.end(), found.begin(), found.end());
    }
    return maps;
}

// The built assets: --assets, else VESK_ASSETS, else build/assets beside build/tools.
inline std::string assetsFolder(const std::string& option, const char* argv0) {
    return vesk::findDataDir("assets", option, "VESK_ASSETS", vesk::programDir(argv0) + "/..");
}

}  // namespace vtools
