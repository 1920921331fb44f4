/*
 * Asks SDL for the user's own data folder and falls back to the current folder, with a note on
 * stderr, when that fails.
 */
#include "runtime/sdl/pref_path.hpp"

#include <SDL.h>

#include <cstdio>

namespace rt {

std::string userDataFolder(const std::string& org, const std::string& app) {
    char* p = SDL_GetPrefPath(org.c_str(), app.c_str());
    if (!p) {
        std::fprintf(stderr, "vesk: no user data folder (%s); keeping progress in the current folder\n",
                     SDL_GetError());
        return ".";
    }
    std::string s(p);
    SDL_free(p);
    return s;
}

}  // namespace rt
