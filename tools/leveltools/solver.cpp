/*
 * Searches for a key script that takes the hero from a level's start to the flag. In each round
 * expand() plays the six actions from each beam world, then select() ranks the survivors, drops
 * repeats and replays the chosen ones to snapshot them. trail_ keeps the chosen steps as a tree of
 * parent links; finish() walks it back from the goal, writes the key events, and has
 * replayFromStart() play them through to the next room. Each worker thread plays in a Session of
 * its own, while beam_, trail_ and seen_ change only when no workers are running.
 */
#include "leveltools/solver.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "leveltools/level_state.hpp"
#include "player/hero.hpp"
#include "runtime/input.hpp"
#include "runtime/snapshot.hpp"

namespace vtools {

namespace {

// The keys a macro holds, as bits.
constexpr int kLeft = 1, kRight = 2, kJump = 4;
// Walk right, stand, walk left; each with the jump key held and let go.
constexpr int kActions[] = {kRight | kJump, kRight, kJump, 0, kLeft | kJump, kLeft};
// Must match the length of kActions. expand() gives each beam world this many slots, so world 2
// with action 3 uses slot 2 * 6 + 3 = 15.
constexpr int kActionCount = 6;
constexpr int kKeyCodes[][2] = {{kLeft, rt::keys::left}, {kRight, rt::keys::right}, {kJump, rt::keys::up}};

// One step of a route: which macro, after which earlier step (-1: the start).
struct Step {
    int parent = -1;
    int keys = 0;
};

struct Node {
    int step = -1;  // its last step in the trail; -1 at the start
    int keys = 0;   // held now
    long long frame = 0;  // the frame its next macro starts at
    // Const and shared, since several threads may restore the same parent at once while select()
    // replays its children.
    std::shared_ptr<const rt::Snapshot> snap;
};

// What one action led to from one beam world. It carries no snapshot: select() makes those
// afterwards, for the chosen few only.
struct Candidate {
    int parent = 0;  // index in the beam
    int action = 0;
    double score = 0;  // remaining route, lower is better
    std::uint64_t hash = 0;
    std::int64_t cell = 0;
    bool goal = false;
    long long goalFrame = -1;
    int stars = 0;
    double x = 0, y = 0;
};

double dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The shortest route from the hero through every star still there (in the best order) to
// the flag; without allStars, straight to the flag.
double remainingRoute(const LevelState& s, bool allStars) {
    const double fx = s.flagX, fy = s.flagY - 30;
    if (!allStars || s.starsLeft.empty()) return dist(s.x, s.y, fx, fy);
    // next_permutation() covers all orders only when it starts from the sorted one. The work grows
    // as a factorial, 6 orders for 3 stars and 720 for 6, and is done again for each candidate
    // scored.
    std::vector<std::size_t> order(s.starsLeft.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    double best = std::numeric_limits<double>::infinity();
    do {
        double len = 0, px = s.x, py = s.y;
        for (std::size_t i : order) {
            len += dist(px, py, s.starsLeft[i].x, s.starsLeft[i].y);
            px = s.starsLeft[i].x;
            py = s.starsLeft[i].y;
        }
        best = std::min(best, len + dist(px, py, fx, fy));
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

// Sets the keys of a macro, pressing and letting go only what changes.
void holdKeys(rt::Input& in, int from, int to) {
    // `from` must be what the input already holds, because a key held in both macros gets no call.
    // Going from right and jump (6) to left (1) presses left, then lets go of right and jump.
    for (const auto& [bit, code] : kKeyCodes) {
        if ((from & bit) && !(to & bit)) in.keyUp(code);
        if (!(from & bit) && (to & bit)) in.keyDown(code);
    }
}

class Search {
public:
    Search(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level, const SolveOptions& o)
        : opt_(o), level_(level), t0_(std::chrono::steady_clock::now()) {
        // At least one session even for a thread count of 0, since sessions_[0] also gives the
        // start snapshot and plays the final replay.
        const int n = std::max(1, o.threads);
        for (int i = 0; i < n; ++i) sessions_.push_back(std::make_unique<Session>(data, rooms, level));
        rt::World& w = sessions_[0]->world();
        budget_ = o.frameBudget > 0 ? o.frameBudget : defaultFrameBudget(w.roomWidth());
        LevelState s = levelState(w);
        if (!s.hasHero) throw std::runtime_error(level + ": the level has no hero");
        if (!s.hasFlag) throw std::runtime_error(level + ": the level has no goal flag");
        totalStars_ = static_cast<int>(s.starsLeft.size());
        hearts_ = s.hearts;
        lives_ = s.lives;
        root_ = std::make_shared<const rt::Snapshot>(rt::Snapshot::take(w));
        Node root;
        root.snap = root_;
        beam_.push_back(std::move(root));
    }

    SolveResult run() {
        SolveResult result;
        result.frameBudget = budget_;
        // Returns a copy of result, so result.last has to be filled in before this is called.
        auto stop = [&](SolveResult::Stop why, std::string text) {
            result.stop = why;
            result.why = std::move(text);
            return result;
        };
        auto outOfTime = [&] {
            return stop(SolveResult::Stop::Seconds,
                        "no route found within " + std::to_string(static_cast<int>(opt_.secondsLimit)) + " seconds");
        };
        for (int stepNo = 1;; ++stepNo) {
            const long long frame = static_cast<long long>(stepNo) * opt_.macroFrames;
            std::vector<Candidate> cands = expand();
            progress_.step = stepNo;
            progress_.frame = frame;
            progress_.seconds = elapsed();
            // The first goal reached, in a fixed order, so the same search finds the same route.
            const Candidate* goal = nullptr;
            // Strictly less, so of two goals on the same frame the earlier in the list wins.
            // expand() lists them by slot, not by which thread finished first.
            for (const Candidate& c : cands)
                if (c.goal && (!goal || c.goalFrame < goal->goalFrame)) goal = &c;
            if (goal) {
                finish(*goal, result);
                result.last = progress_;
                if (opt_.progress) opt_.progress(progress_);
                return result;
            }
            // Comes after the goal test, so a goal found as the time ran out still counts. Without
            // one, the candidate list may be incomplete and is not worth selecting from.
            if (timeUp_) {
                result.last = progress_;
                return outOfTime();
            }
            select(cands);
            progress_.seconds = elapsed();
            if (opt_.progress) opt_.progress(progress_);
            result.last = progress_;
            // When the time runs out inside select(), some new nodes have no snapshot. The search
            // must end here, before expand() would restore from them.
            if (timeUp_ || progress_.seconds > opt_.secondsLimit) return outOfTime();
            if (beam_.empty())
                return stop(SolveResult::Stop::DeadEnd, "every route tried died or got nowhere by frame " + std::to_string(frame));
            if (frame >= budget_)
                return stop(SolveResult::Stop::Frames, "no route reached the flag within " + std::to_string(budget_) + " frames");
        }
    }

private:
    double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count(); }

    // Whether the time is up, asked before each macro played: a step over a crowded room can
    // take longer than the whole budget, so the clock is not only read between steps.
    bool timeUp() {
        if (!timeUp_ && elapsed() > opt_.secondsLimit) timeUp_ = true;
        return timeUp_;
    }

    // Plays one macro from a beam world in the session's world; false when the hero died,
    // was hurt or left the level.
    bool play(Session& s, const Node& from, int action, Candidate& c) {
        rt::World& w = s.world();
        from.snap->restore(w);
        holdKeys(w.input(), from.keys, kActions[action]);
        for (int f = 0; f < opt_.macroFrames; ++f) {
            s.frame();
            framesSearched_.fetch_add(1, std::memory_order_relaxed);
            // Asked before the level's state is read, so the hearts and stars of another room are
            // never compared with this level's.
            if (w.roomName() != level_) return false;
            LevelState st = levelState(w);
            if (!st.hasHero || st.dead || st.hearts < hearts_ || st.lives < lives_) return false;
            if (st.completed) {
                c.stars = totalStars_ - static_cast<int>(st.starsLeft.size());
                if (opt_.allStars && !st.starsLeft.empty()) return false;
                c.goal = true;
                // f counts from 0: in a macro that starts at frame 60, a flag seen after the third
                // frame gives 62. Score, hash and cell keep their defaults here, which does no
                // harm because run() ends on a goal without calling select().
                c.goalFrame = from.frame + f;
                return true;
            }
        }
        LevelState st = levelState(w);
        c.stars = totalStars_ - static_cast<int>(st.starsLeft.size());
        c.score = remainingRoute(st, opt_.allStars);
        c.x = st.x;
        c.y = st.y;
        c.hash = rt::Snapshot::hash(w);
        const auto cx = static_cast<std::int64_t>(std::floor(st.x / 20)), cy = static_cast<std::int64_t>(std::floor(st.y / 20));
        // Packs the patch and the star count into one number: x 250, y 130 with 1 star is patch
        // 12, 6 and gives (12 * 4096 + 6) * 8 + 1 = 393265. Keys stay apart while cy is within 0
        // to 4095 and fewer than 8 stars are taken.
        c.cell = (cx * 4096 + cy) * 8 + c.stars;
        return true;
    }

    template <class F>
    void parallel(std::size_t count, F&& work) {
        // Each index goes to exactly one worker through this counter. The jthreads join when the
        // vector is destroyed, so the call returns only after all work is done. `work` must not
        // throw, since an exception leaving a thread ends the program.
        std::atomic<std::size_t> next{0};
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < sessions_.size(); ++t)
            threads.emplace_back([&, t] {
                for (std::size_t i; (i = next.fetch_add(1)) < count;) work(*sessions_[t], i);
            });
    }

    std::vector<Candidate> expand() {
        std::vector<Candidate> out(beam_.size() * kActionCount);
        // Char rather than bool: vector<bool> packs its flags into shared words, and workers
        // writing neighbouring flags would then race. Slots skipped when the time is up stay 0 and
        // drop out.
        std::vector<char> kept(out.size(), 0);
        parallel(beam_.size(), [&](Session& s, std::size_t b) {
            for (int a = 0; a < kActionCount; ++a) {
                if (timeUp()) return;
                Candidate& c = out[b * kActionCount + static_cast<std::size_t>(a)];
                c.parent = static_cast<int>(b);
                c.action = a;
                kept[b * kActionCount + static_cast<std::size_t>(a)] = play(s, beam_[b], a, c) ? 1 : 0;
            }
        });
        std::vector<Candidate> live;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (kept[i]) live.push_back(out[i]);
        progress_.framesSearched = framesSearched_.load();
        return live;
    }

    // The best worlds, a few per patch of the room, no two alike; then their snapshots.
    void select(std::vector<Candidate>& cands) {
        // Stars come before distance: a world with 2 stars and 900 pixels to go ranks above one
        // with 1 star and 300. The stable sort leaves ties in slot order, which keeps the choice
        // repeatable.
        std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) {
            if (a.stars != b.stars) return a.stars > b.stars;
            return a.score < b.score;
        });
        std::unordered_set<std::uint64_t> hashes;
        std::unordered_map<std::int64_t, int> perCell;
        std::vector<const Candidate*> chosen;
        for (const Candidate& c : cands) {
            if (chosen.size() >= static_cast<std::size_t>(opt_.beamWidth)) break;
            // seen_ lasts for the whole search. A world is entered even if the patch limit then
            // drops it, so it is not tried again later; those past the full beam are not entered
            // and may come back.
            if (!seen_.insert(c.hash).second) continue;  // met before, by another route
            if (!hashes.insert(c.hash).second) continue;
            if (++perCell[c.cell] > opt_.perCell) continue;
            chosen.push_back(&c);
        }
        if (!chosen.empty()) {
            progress_.bestDistance = chosen.front()->score;
            progress_.bestStars = chosen.front()->stars;
            progress_.bestX = chosen.front()->x;
            progress_.bestY = chosen.front()->y;
        }
        std::vector<Node> next(chosen.size());
        // Plays each chosen macro a second time to get its snapshot, which spares taking one for
        // all six actions of each world. This relies on the same snapshot and keys leading to the
        // same world. No checks are needed, as play() has already accepted the macro.
        parallel(chosen.size(), [&](Session& s, std::size_t i) {
            if (timeUp()) return;  // the search stops after this step
            const Candidate& c = *chosen[i];
            const Node& from = beam_[static_cast<std::size_t>(c.parent)];
            rt::World& w = s.world();
            from.snap->restore(w);
            holdKeys(w.input(), from.keys, kActions[c.action]);
            for (int f = 0; f < opt_.macroFrames; ++f) s.frame();
            next[i].keys = kActions[c.action];
            next[i].frame = from.frame + opt_.macroFrames;
            next[i].snap = std::make_shared<const rt::Snapshot>(rt::Snapshot::take(w));
        });
        // beam_ must still be the old one here, because c.parent is an index into it. The new beam
        // moves in only after the trail is extended.
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const Candidate& c = *chosen[i];
            trail_.push_back({beam_[static_cast<std::size_t>(c.parent)].step, kActions[c.action]});
            next[i].step = static_cast<int>(trail_.size()) - 1;
        }
        beam_ = std::move(next);
        progress_.beam = beam_.size();
    }

    void finish(const Candidate& goal, SolveResult& r) {
        // The macros from the start, then the keys let go once the pole is grabbed.
        std::vector<int> keys;
        // The goal's own macro never went through select(), so it is not in trail_ and is added by
        // hand before the walk back to the start.
        keys.push_back(kActions[goal.action]);
        for (int s = beam_[static_cast<std::size_t>(goal.parent)].step; s >= 0; s = trail_[static_cast<std::size_t>(s)].parent)
            keys.push_back(trail_[static_cast<std::size_t>(s)].keys);
        std::reverse(keys.begin(), keys.end());
        int held = 0;
        for (std::size_t m = 0; m < keys.size(); ++m) {
            const long long frame = static_cast<long long>(m) * opt_.macroFrames;
            for (const auto& [bit, code] : kKeyCodes) {
                // Only changes become events. With 6-frame macros, right and jump twice and then
                // right alone gives both key-downs at frame 0 and the jump's key-up at frame 12.
                if ((held & bit) == (keys[m] & bit)) continue;
                rt::ScriptEvent e{};
                e.type = (keys[m] & bit) ? rt::ScriptEvent::KeyDown : rt::ScriptEvent::KeyUp;
                e.frame = frame;
                e.id = code;
                r.events.push_back(e);
            }
            held = keys[m];
        }
        // The goal lies at or after the start of the last macro, so these events keep the list in
        // frame order.
        for (const auto& [bit, code] : kKeyCodes)
            if (held & bit) {
                rt::ScriptEvent e{};
                e.type = rt::ScriptEvent::KeyUp;
                e.frame = goal.goalFrame + 1;
                e.id = code;
                r.events.push_back(e);
            }
        beam_.clear();
        replayFromStart(*sessions_[0], r, goal.stars);
    }

    // The route played again from the start, straight through, into the next room.
    void replayFromStart(Session& s, SolveResult& r, int stars) {
        root_->restore(s.world());
        rt::World& w = s.world();
        std::size_t next = 0;
        for (long long f = 0; f < budget_ + 2000; ++f) {
            // Needs the events in frame order: one whose frame had already passed would hold back
            // all that follow it.
            for (; next < r.events.size() && r.events[next].frame == f; ++next) s.apply(r.events[next]);
            s.frame();
            if (r.flagFrame < 0 && levelState(w).completed) r.flagFrame = f;
            if (w.roomName() != level_) {
                r.nextRoomFrame = f + 1;
                r.nextRoom = w.roomName();
                r.found = r.flagFrame >= 0;
                r.stars = stars;
                if (!r.found) r.why = "the route left the level without reaching the flag";
                return;
            }
        }
        // found stays false and stop stays None here, so help() has no option to suggest.
        r.why = "the route reached the flag but never entered the next room";
    }

    const SolveOptions& opt_;
    std::shared_ptr<const rt::Snapshot> root_;
    std::string level_;
    std::chrono::steady_clock::time_point t0_;
    long long budget_ = 0;
    std::atomic<bool> timeUp_{false};
    std::vector<std::unique_ptr<Session>> sessions_;
    std::vector<Node> beam_;
    // Only grows during the search, so the parent indexes in it stay valid.
    std::vector<Step> trail_;
    std::unordered_set<std::uint64_t> seen_;
    std::atomic<long long> framesSearched_{0};
    SolveProgress progress_;
    int totalStars_ = 0, hearts_ = 0, lives_ = 0;
};

}  // namespace

long long defaultFrameBudget(double roomWidth) {
    // For a room 7000 pixels long and a walk of 3.5 pixels a frame this is 4000 + 1800 = 5800
    // frames.
    return static_cast<long long>(std::ceil(2 * roomWidth / vesk::Hero::kWalk)) + 1800;
}

SolveResult solveLevel(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                       const SolveOptions& options) {
    Search search(data, rooms, level, options);
    return search.run();
}

std::string SolveResult::help(const SolveOptions& o) const {
    switch (stop) {
        case Stop::Frames: return "a longer route needs more frames: try --budget " + std::to_string(frameBudget * 2);
        case Stop::Seconds:
            return "give it longer with --seconds " + std::to_string(static_cast<long long>(o.secondsLimit * 2)) +
                   ", or fewer worlds a step with --beam " + std::to_string(std::max(1, o.beamWidth / 2));
        // Never suggests a beam below 1, which halving a width of 1 would otherwise give.
        case Stop::DeadEnd:
            return "a wider search may get past it: try --beam " + std::to_string(o.beamWidth * 2) + " or --per-cell " +
                   std::to_string(o.perCell * 2) + (o.allStars ? ", or --any-stars to see whether the flag can be reached" : "");
        case Stop::None: break;
    }
    return "";
}

// Meant for a route that was found; otherwise the header shows a frame of -1.
std::string SolveResult::script(const std::string& level) const {
    std::ostringstream o;
    o << "# " << level << " from its start (as from the main menu) to the goal flag";
    if (stars > 0) o << ", taking " << stars << (stars == 1 ? " star" : " stars");
    o << ".\n# Found by vesk-solve. The hero grabs the pole at frame " << flagFrame << "; frame " << nextRoomFrame
      << " is the first in " << nextRoom << ".\n";
    for (const rt::ScriptEvent& e : events)
        o << e.frame << ' ' << (e.type == rt::ScriptEvent::KeyDown ? "key-down" : "key-up") << ' ' << e.id << '\n';
    return o.str();
}

}  // namespace vtools
