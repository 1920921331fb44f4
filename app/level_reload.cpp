/*
 * Swaps a freshly read definition of the current room into the world and enters the room again, on
 * request or when its map file changes. beforeFrame turns a changed file time into the same
 * wanted_ flag that a key press sets, then hands over to reload. The new room is read and checked
 * before the world is touched, which is why a failure leaves the game running.
 */
#include "app/level_reload.hpp"

#include "runtime/tiled.hpp"

#include <ostream>
#include <system_error>

namespace vesk {

namespace {

constexpr long long kWatchEvery = 30;  // frames between looks at the file: half a second

}  // namespace

LevelReload::LevelReload(rt::World& world, ReadMap read, Adjust adjust, bool watch, std::ostream& log)
    : world_(world), read_(std::move(read)), adjust_(std::move(adjust)), watch_(watch), log_(log) {}

std::optional<std::filesystem::file_time_type> LevelReload::fileTime(const std::string& path) const {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

bool LevelReload::beforeFrame() {
    if (watch_ && ++frames_ % kWatchEvery == 0) {
        const std::string& source = world_.room().source;
        // The first look at a source only stores its time, so with a look at frame 30 a change is
        // noticed from frame 60 on.
        if (source != watched_) {
            // A new level is played: its file's time as it is now.
            watched_ = source;
            time_ = source.empty() ? std::nullopt : fileTime(source);
        } else if (!source.empty()) {
            const auto now = fileTime(source);
            // A time that cannot be read, as when the file is briefly gone during a save, is no
            // change; time_ keeps its old value for the next look.
            if (now && now != time_) {
                time_ = now;
                wanted_ = true;
            }
        }
    }
    if (!wanted_) return false;
    // Cleared before the attempt, so a broken map is reported once and not on every frame.
    wanted_ = false;
    return reload();
}

bool LevelReload::reload() {
    const rt::RoomDef& current = world_.room();
    if (current.source.empty()) {
        log_ << "vesk: " << current.name << " is not read from a map; nothing to read again\n";
        return false;
    }
    rt::RoomDef fresh;
    try {
        fresh = read_(current.source);
        // The room is found and entered by name below, so a renamed one cannot take its place.
        if (fresh.name != current.name)
            throw rt::MapError(current.source + ": the map now names its room \"" + fresh.name + "\", not \"" + current.name + "\"");
        if (adjust_) adjust_(fresh);
    } catch (const std::exception& e) {
        log_ << "vesk: the level is not read again: " << e.what() << '\n';
        return false;
    }
    std::vector<rt::RoomDef> rooms = world_.rooms();
    const int index = world_.roomIndex(current.name);
    // Copied first, because setRooms replaces the rooms and `current` must not be used after it.
    const std::string name = current.name, source = current.source;
    rooms[static_cast<std::size_t>(index)] = std::move(fresh);
    world_.setRooms(std::move(rooms));
    world_.gotoRoom(name);
    world_.finishFrame();
    // Storing the time here keeps a reload by key from being repeated at the next look.
    if (watch_) {
        watched_ = source;
        time_ = fileTime(source);
    }
    log_ << "vesk: " << source << " read again; " << name << " restarted\n";
    return true;
}

}  // namespace vesk
