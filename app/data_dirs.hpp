// Where the game's data lives. A build tree keeps assets/ and levels/ beside the program; an
// installed game keeps them in its share folder (../share/games/vesk beside bin or games).
// A command-line option or an environment variable comes first.
#pragma once

#include <string>

namespace vesk {

// The folder of the running program (from /proc/self/exe, else argv[0]).
std::string programDir(const char* argv0);

// The data folder `name` ("assets" or "levels"): `option` when given, else the environment
// variable `env`, else beside the program, else in the installed share folder. Throws
// std::runtime_error naming every place it looked when none exists.
std::string findDataDir(const std::string& name, const std::string& option, const char* env,
                        const std::string& programDir);

}  // namespace vesk
