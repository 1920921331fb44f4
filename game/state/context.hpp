// What every handler of the game reaches through its world: the game state, the facts of
// the room it is in, the resolved sprites, sounds and fonts, and sound helpers.
#pragma once

#include "runtime/context.hpp"
#include "state/game_state.hpp"
#include "state/resources.hpp"
#include "state/room_facts.hpp"
#include "state/screen_effects.hpp"

namespace vesk {

// The game as the runtime holds it. The wiring (wiring/game.cpp) derives the hooks from it;
// the state below is what every handler shares.
class Game : public rt::GameHooksOf<Game> {
public:
    GameState state;
    // The flash and shake of this room's hits: drawn only (state/screen_effects.hpp).
    ScreenEffects effects;

    // The room's facts, worked out as it is entered (before its instances are created).
    const RoomFacts& facts() const { return facts_; }
    void enter(const rt::Context& world);
    // The frames of this room played before the current one (0 in its first frame).
    int framesInRoom(const rt::Context& world) const;

    // The manifest's sprites, sounds and font, resolved at the first call for a manifest.
    const Res& res(const rt::Manifest& manifest);

    // Snapshots of the world carry the game state, the room's facts and what is drawn of
    // them (the effects, the frame the room was entered) with them.
    std::any saveState() const override;
    void restoreState(const std::any& saved) override;

private:
    RoomFacts facts_;
    Res res_;
    std::uint64_t enteredAt_ = 0;
};

inline Game& game(rt::Context& world) { return world.game<Game>(); }
inline GameState& state(rt::Context& world) { return world.game<Game>().state; }
inline const RoomFacts& facts(rt::Context& world) { return world.game<Game>().facts(); }
inline const Res& res(rt::Context& world) { return world.game<Game>().res(world.assets()); }
inline ScreenEffects& effects(rt::Context& world) { return world.game<Game>().effects; }

// Plays a sound once (or looped).
inline void playSound(rt::Context& world, rt::SoundId id, bool loop = false) { world.audio().play(id, loop); }
inline void stopSound(rt::Context& world, rt::SoundId id) { world.audio().stop(id); }
inline bool soundPlaying(rt::Context& world, rt::SoundId id) { return world.audio().isPlaying(id); }

}  // namespace vesk
