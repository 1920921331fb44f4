// The soak: every level map played for a long time with seeded random input (walking,
// jumping, firing, pausing), to find what only shows after many frames: a crash, a
// sanitizer report, memory that grows. Prints the resident memory at the start and the end.
//
//   build/tests/soak/vesk_soak [--frames N] [--seed S] [--levels DIR]
//
// N (default 1,000,000) frames shared out over the level maps of DIR (default the game's
// levels folder), each map played for its share (the menus between attempts come on top).
// Same seed, same run. Exits 1 when a level does not load or did not get its share.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "../fuzz/headless_game.hpp"
#include "runtime/input.hpp"
#include "runtime/random.hpp"

namespace {

// Resident memory of this process in KiB (VmRSS), 0 where /proc does not say.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// A random player: holds a direction for a while, jumps (short and long), fires, now and
// then stops (the back key, a tap on the pause corner, the window losing focus, idling).
class Player {
public:
    explicit Player(unsigned long long seed) : r_(seed) {}

    void step(rt::Input& in) {
        if (--walkLeft_ <= 0) {
            in.keyUp(rt::keys::left);
            in.keyUp(rt::keys::right);
            const long long choice = r_.integer(0, 9);
            if (choice < 7) in.keyDown(rt::keys::right);  // mostly onwards
            else if (choice < 9) in.keyDown(rt::keys::left);
            walkLeft_ = static_cast<int>(r_.integer(5, 90));
        }
        if (jumpLeft_ > 0 && --jumpLeft_ == 0) in.keyUp(rt::keys::up);
        if (jumpLeft_ == 0 && r_.integer(0, 14) == 0) {
            in.keyDown(rt::keys::up);
            jumpLeft_ = static_cast<int>(r_.integer(1, 30));
        }
        if (r_.integer(0, 39) == 0) {
            in.keyDown(rt::keys::space);
            fireHeld_ = true;
        } else if (fireHeld_) {
            in.keyUp(rt::keys::space);
            fireHeld_ = false;
        }
        const long long pause = r_.integer(0, 1999);
        if (pause == 0) {
            in.keyDown(rt::keys::back);
            in.keyUp(rt::keys::back);
        } else if (pause == 1) {
            in.mouseDown(830, 24);  // where the pause button sits
            in.mouseUp(830, 24);
        } else if (pause == 2) {
            in.releaseAll();  // focus lost
            walkLeft_ = static_cast<int>(r_.integer(30, 120));  // and an idle while
        } else if (pause == 3) {
            const double x = r_.real(0, 854), y = r_.real(0, 480);
            in.touchDown(1, x, y);  // a finger anywhere
            in.touchMove(1, r_.real(0, 854), y);
            in.touchUp(1);
        }
    }

private:
    rt::Random r_;
    int walkLeft_ = 0, jumpLeft_ = 0;
    bool fireHeld_ = false;
};

bool isLevel(const std::string& room) { return room.rfind("rlevel", 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
    long long frames = 1000000;
    unsigned long long seed = 1;
    std::string levels = VESK_SOURCE_DIR "/levels";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--frames") frames = std::atoll(argv[i + 1]);
        else if (a == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--levels") levels = argv[i + 1];
        else {
            std::cerr << "usage: vesk_soak [--frames N] [--seed S] [--levels DIR]\n";
            return 2;
        }
    }
    try {
        vheadless::HeadlessGame game;
        const std::vector<rt::RoomDef> rooms = game.game->rooms(game.kinds, game.assets, levels);
        std::vector<std::string> maps;
        for (const rt::RoomDef& r : rooms)
            if (!r.source.empty()) maps.push_back(r.name);
        if (maps.empty()) {
            std::cerr << "vesk_soak: no level maps in " << levels << "\n";
            return 1;
        }
        const long startKiB = residentKiB();
        std::printf("soak: %lld frames over %zu level maps, seed %llu; resident memory at the start %ld KiB\n", frames,
                    maps.size(), seed, startKiB);
        std::fflush(stdout);
        const auto t0 = std::chrono::steady_clock::now();
        const auto count = static_cast<long long>(maps.size());
        auto shareOf = [&](std::size_t m) { return frames / count + (static_cast<long long>(m) < frames % count ? 1 : 0); };
        std::map<std::string, long long> framesIn;
        std::map<std::string, double> farthest;  // the hero's largest x in each level
        long long done = 0, restarts = 0, fallOuts = 0;
        long warmKiB = 0;  // after the first frames, once the allocator holds what a game uses
        for (std::size_t m = 0; m < maps.size(); ++m) {
            const long long share = shareOf(m);
            Player player(seed * 1000003 + m);
            long long left = share;
            while (left > 0) {
                // A fresh game for each attempt; it plays on through deaths, completions and menus.
                vheadless::HeadlessGame::Run run(game, rooms, seed + static_cast<unsigned long long>(restarts));
                run.enter(game, maps[m]);
                ++restarts;
                int outside = 0;
                const rt::KindId hero = game.kinds.find("o_char");
                while (left > 0 && !run.world->ended()) {
                    player.step(run.world->input());
                    run.frames(1);
                    if (++done == 10000) warmKiB = residentKiB();
                    const std::string& room = run.world->roomName();
                    ++framesIn[room];
                    // Only frames in this map count toward its share: the menus a death or a
                    // tap leads to start level 1 or the next level, which have shares of their own.
                    if (room == maps[m]) --left;
                    if (rt::Instance* h = run.world->first(hero)) {
                        if (isLevel(room)) {
                            double& far = farthest[room];
                            if (h->x > far) far = h->x;
                        }
                        // A hero that fell out of the level falls on for ever (nothing ends
                        // the attempt yet): start afresh.
                        if (h->y > run.world->roomHeight() + 2000) {
                            ++fallOuts;
                            break;
                        }
                    }
                    // Back into this map after a while in the menus, at once from another level.
                    outside = room == maps[m] ? 0 : outside + 1;
                    if (outside > 600 || (outside > 0 && isLevel(room))) break;
                }
            }
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("soak: %lld frames in %.1f s (%.0f frames/s), %lld fresh games (%lld after a fall out of the level); "
                    "frames by room:",
                    done, secs, secs > 0 ? static_cast<double>(done) / secs : 0.0, restarts, fallOuts);
        for (const auto& [room, n] : framesIn) std::printf(" %s %lld", room.c_str(), n);
        std::printf("\nsoak: farthest the hero got:");
        for (const auto& [room, x] : farthest) std::printf(" %s x %.0f", room.c_str(), x);
        // Each map had its share of the frames (the rest were in the menus).
        int short_ = 0;
        for (std::size_t m = 0; m < maps.size(); ++m) {
            const long long share = shareOf(m);
            if (framesIn[maps[m]] < share) {
                std::fprintf(stderr, "vesk_soak: %s played %lld frames, not its share of %lld\n", maps[m].c_str(),
                             framesIn[maps[m]], share);
                ++short_;
            }
        }
        const long endKiB = residentKiB();
        std::printf("\nsoak: resident memory at the end %ld KiB (%+ld KiB since the start", endKiB, endKiB - startKiB);
        if (warmKiB > 0) std::printf(", %+ld KiB since frame 10000", endKiB - warmKiB);
        std::printf(")\n");
        return short_ == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "vesk_soak: " << e.what() << "\n";
        return 1;
    }
}
