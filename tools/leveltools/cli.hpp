// What the level tools' command lines share: walking the arguments, whole numbers, the
// folder of a map, and where the built assets are.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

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

// The built assets: --assets, else VESK_ASSETS, else build/assets beside build/tools.
inline std::string assetsFolder(const std::string& option, const char* argv0) {
    return vesk::findDataDir("assets", option, "VESK_ASSETS", vesk::programDir(argv0) + "/..");
}

}  // namespace vtools
