// Where the player's files live: the user's data folder for the game.
#pragma once

#include <string>

namespace rt {

// SDL's per-user folder for the game (created if missing), e.g. ~/.local/share/vesk/vesk/.
// Falls back to the current folder when there is none; never throws.
std::string userDataFolder(const std::string& org, const std::string& app);

}  // namespace rt
