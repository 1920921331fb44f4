// What every handler of the game reaches through its world: the game state, the resolved
// sprites and sounds, and a few small helpers about rooms.
#pragma once

#include <optional>
#include <string>

#include "runtime/world.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"

namespace vesk {

// The game's side of the world: room set-ups, the game state and traces of it.
class VeskHooks : public rt::GameHooks {
public:
    void roomSetup(rt::World& world) override;
    std::optional<rt::TraceValue> globalField(const std::string& name) const override;
    void gameRestarted(rt::World& world) override;
    void prepareDirectStart(rt::World& world) override;

    GameState state;
    Res res;
};

VeskHooks& hooks(rt::World& world);
inline GameState& state(rt::World& world) { return hooks(world).state; }
// The resources of the world's manifest, resolved at the first call for that manifest.
const Res& res(rt::World& world);

// Plays a sound once (or looped); a sound the manifest lacks plays nothing.
void playSound(rt::World& world, rt::SoundId id, bool loop = false);
void stopSound(rt::World& world, rt::SoundId id);
bool soundPlaying(rt::World& world, rt::SoundId id);

// The level number of a room: the digits of its name ("rlevel12" is 12), 0 without digits.
int levelNumber(const std::string& roomName);
// The boot, splash and menu rooms; every other room is a level room.
bool isFrontEndRoom(const std::string& roomName);

// A published field of an instance by name (other kinds' fields, read without knowing
// their class); def when the kind has no such field.
double fieldOf(const rt::Instance* inst, const std::string& name, double def = 0);
// Sets a published field; false when the kind has no such field.
bool setFieldOf(rt::Instance& inst, const std::string& name, double value);

}  // namespace vesk
