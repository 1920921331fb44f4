/*
 * Settles where a data folder is by trying the command line, the environment and the program's own
 * surroundings in turn. The folder that programDir computes is the base of findDataDir's two
 * fallback places.
 */
#include "app/data_dirs.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifndef VESK_INSTALL_DATADIR
#define VESK_INSTALL_DATADIR "share/games/vesk"
#endif

namespace vesk {

namespace fs = std::filesystem;

std::string programDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // A relative argv0 is resolved against the current folder, so this must run before anything
    // changes that folder.
    if (ec || exe.empty()) exe = fs::absolute(argv0 ? argv0 : "", ec);
    return exe.parent_path().string();
}

std::string findDataDir(const std::string& name, const std::string& option, const char* env,
                        const std::string& programDir) {
    if (!option.empty()) return option;
    // An empty variable counts as unset, but one that names no folder throws instead of falling
    // through to the candidates.
    if (const char* e = env ? std::getenv(env) : nullptr; e && *e) {
        std::error_code ec;
        if (!fs::is_directory(e, ec)) throw std::runtime_error(std::string(env) + ": " + e + " is not a folder");
        return e;
    }
    // The install keeps its data one level up from the program's folder (bin/ or games/).
    const fs::path candidates[] = {fs::path(programDir) / name,
                                   fs::path(programDir) / ".." / VESK_INSTALL_DATADIR / name};
    std::error_code ec;
    for (const fs::path& c : candidates)
        if (fs::is_directory(c, ec)) return c.lexically_normal().string();
    std::string looked;
    for (const fs::path& c : candidates) looked += "\n  " + c.lexically_normal().string();
    throw std::runtime_error("cannot find the game's " + name + " (give --" + name + " DIR or set " +
                             (env ? env : "") + "); looked in:" + looked);
}

}  // namespace vesk
