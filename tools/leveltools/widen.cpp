#include "leveltools/widen.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "leveltools/level_state.hpp"
#include "leveltools/replay_check.hpp"
#include "runtime/snapshot.hpp"

namespace vtools {

namespace {

// Frames between the snapshots kept along the replay, and between the marks a tried move is
// compared with to see whether it has come back to the replay's own world.
constexpr long long kCheckpointEvery = 15;
constexpr long long kMarkEvery = 5;

bool holds(const ReplayVerdict& v) { return v.ok && v.hurtFrame < 0; }

// The world at the start of a frame (before that frame's events), with the judge as it stood.
struct Checkpoint {
    long long frame = 0;
    std::shared_ptr<const rt::Snapshot> snap;
    ReplayJudge judge;
};

// What a world looks like after a frame, enough to tell it is the replay's own.
struct Mark {
    std::uint64_t hash = 0;
    int hearts = 0, lives = 0;
    std::size_t starsLeft = 0;
    bool operator==(const Mark&) const = default;
};

Mark markOf(rt::World& w) {
    const LevelState st = levelState(w);
    return {rt::Snapshot::hash(w), st.hearts, st.lives, st.starsLeft.size()};
}

long long lastFrame(const std::vector<rt::ScriptEvent>& script) { return script.empty() ? 0 : script.back().frame; }

class Widener {
public:
    Widener(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
            const std::vector<rt::ScriptEvent>& replay, const WidenOptions& o)
        : opt_(o), level_(level), events_(replay) {
        const int n = std::max(1, o.threads);
        for (int i = 0; i < n; ++i) sessions_.push_back(std::make_unique<Session>(data, rooms, level));
        for (std::size_t i = 0; i < events_.size(); ++i) order_.push_back(i);
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::size_t a, std::size_t b) { return events_[a].frame < events_[b].frame; });
    }

    WidenResult run() {
        WidenResult r;
        record(0);
        if (!holds(verdict_)) {
            r.why = verdict_.ok ? "a heart or a life is lost at frame " + std::to_string(verdict_.hurtFrame)
                                : "frame " + std::to_string(verdict_.frame) + ": " + verdict_.what;
            return r;
        }
        r.ok = true;
        for (int pass = 1; pass <= opt_.passes; ++pass) {
            int moved = 0;
            long long by = 0;
            r.margins.clear();
            // Through the events in the order they come; a move is kept before the next is tried.
            const std::vector<std::size_t> byFrame = order_;
            for (std::size_t id : byFrame) {
                EventMargin m = marginOf(id);
                const int shift = (m.early + m.late) / 2;
                if (shift != 0) {
                    move(id, shift);
                    ++moved;
                    by += std::abs(shift);
                    m.early -= shift;
                    m.late -= shift;
                }
                r.margins.push_back(m);
            }
            r.passes = pass;
            r.moved += moved;
            if (opt_.progress) {
                char line[160];
                std::snprintf(line, sizeof line, "%s: pass %d: %d of %zu events moved (by %.1f frames on average)", level_.c_str(),
                              pass, moved, events_.size(), moved ? static_cast<double>(by) / moved : 0.0);
                opt_.progress(line);
            }
            if (moved == 0) {
                r.settled = true;
                break;
            }
        }
        r.events = script();
        for (EventMargin& m : r.margins) {
            // Indices of the script returned, not of the replay given.
            m.event = static_cast<std::size_t>(std::find(order_.begin(), order_.end(), m.event) - order_.begin());
        }
        std::sort(r.margins.begin(), r.margins.end(), [](const EventMargin& a, const EventMargin& b) { return a.event < b.event; });
        r.flagFrame = verdict_.flagFrame;
        r.nextRoomFrame = verdict_.nextRoomFrame;
        r.nextRoom = verdict_.nextRoom;
        r.stars = verdict_.stars;
        return r;
    }

private:
    // The events in the order they are played: by frame, ties as they came.
    std::vector<rt::ScriptEvent> script() const {
        std::vector<rt::ScriptEvent> out;
        for (std::size_t id : order_) out.push_back(events_[id]);
        return out;
    }

    void resort() {
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            if (events_[a].frame != events_[b].frame) return events_[a].frame < events_[b].frame;
            return a < b;
        });
    }

    static bool sameKey(const rt::ScriptEvent& a, const rt::ScriptEvent& b) {
        const bool ka = a.type == rt::ScriptEvent::KeyDown || a.type == rt::ScriptEvent::KeyUp;
        const bool kb = b.type == rt::ScriptEvent::KeyDown || b.type == rt::ScriptEvent::KeyUp;
        return ka == kb && a.id == b.id;
    }

    // How far event `id` may go either way: no further than its key's events before and after
    // it (a key is let go after it is pressed), nor before frame 0, nor beyond the reach.
    std::pair<int, int> room(std::size_t id) const {
        const long long f = events_[id].frame;
        long long lo = std::max(0LL, f - opt_.reach), hi = f + opt_.reach;
        const auto at = std::find(order_.begin(), order_.end(), id);
        for (auto it = at; it != order_.begin();) {
            --it;
            if (sameKey(events_[*it], events_[id])) {
                lo = std::max(lo, events_[*it].frame + 1);
                break;
            }
        }
        for (auto it = at + 1; it != order_.end(); ++it)
            if (sameKey(events_[*it], events_[id])) {
                hi = std::min(hi, events_[*it].frame - 1);
                break;
            }
        return {static_cast<int>(std::min(0LL, lo - f)), static_cast<int>(std::max(0LL, hi - f))};
    }

    EventMargin marginOf(std::size_t id) {
        const auto [mostEarly, mostLate] = room(id);
        EventMargin m;
        m.event = id;
        m.late = reachFrom(id, +1, mostLate);
        m.early = -reachFrom(id, -1, -mostEarly);
        return m;
    }

    // The last shift in direction `dir` (1, 2, ... up to `most`) before the first that spoils
    // the replay; shifts tried a batch at a time, one per session.
    int reachFrom(std::size_t id, int dir, int most) {
        int good = 0;
        const int batch = static_cast<int>(sessions_.size());
        while (good < most) {
            const int n = std::min(batch, most - good);
            std::vector<char> ok(static_cast<std::size_t>(n), 0);
            std::atomic<int> next{0};
            auto work = [&](Session& s) {
                for (int i; (i = next.fetch_add(1)) < n;) ok[static_cast<std::size_t>(i)] = tryShift(s, id, dir * (good + 1 + i));
            };
            std::vector<std::jthread> threads;
            for (int t = 1; t < n; ++t) threads.emplace_back([&, t] { work(*sessions_[static_cast<std::size_t>(t)]); });
            work(*sessions_[0]);
            threads.clear();
            for (int i = 0; i < n; ++i) {
                if (!ok[static_cast<std::size_t>(i)]) return good;
                ++good;
            }
        }
        return good;
    }

    // The latest checkpoint at or before frame f.
    const Checkpoint& checkpointAt(long long f) const {
        auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), f,
                                   [](long long frame, const Checkpoint& c) { return frame < c.frame; });
        return *(it - 1);
    }

    // Whether the replay holds with event `id` moved by `shift` frames.
    bool tryShift(Session& s, std::size_t id, int shift) {
        std::vector<rt::ScriptEvent> moved;
        moved.reserve(events_.size());
        const long long from = events_[id].frame, to = from + shift;
        for (std::size_t other : order_)
            if (other != id) moved.push_back(events_[other]);
        rt::ScriptEvent e = events_[id];
        e.frame = to;
        // Before the events already at that frame when moved earlier, after them when later.
        auto place = shift < 0 ? std::lower_bound(moved.begin(), moved.end(), to,
                                                  [](const rt::ScriptEvent& a, long long f) { return a.frame < f; })
                               : std::upper_bound(moved.begin(), moved.end(), to,
                                                  [](long long f, const rt::ScriptEvent& a) { return f < a.frame; });
        moved.insert(place, e);
        const long long first = std::min(from, to), last = std::max(from, to);
        const Checkpoint& cp = checkpointAt(first);
        rt::World& w = s.world();
        cp.snap->restore(w);
        ReplayJudge judge = cp.judge;
        judge.setLastEvent(lastFrame(moved));
        auto ev = std::lower_bound(moved.begin(), moved.end(), cp.frame,
                                   [](const rt::ScriptEvent& a, long long f) { return a.frame < f; });
        for (long long f = cp.frame; f < judge.limit(); ++f) {
            for (; ev != moved.end() && ev->frame == f; ++ev) s.apply(*ev);
            s.frame();
            if (judge.afterFrame(w, f)) return holds(judge.verdict());
            if (f > last && f % kMarkEvery == 0) {
                // Back to the replay's own world, with the same keys to come: it holds as the replay does.
                auto mark = marks_.find(f);
                if (mark != marks_.end() && mark->second == markOf(w)) return true;
            }
        }
        judge.outOfFrames(w);
        return false;
    }

    void move(std::size_t id, int shift) {
        const long long first = std::min(events_[id].frame, events_[id].frame + shift);
        events_[id].frame += shift;
        resort();
        record(first);
    }

    // Plays the replay again from the checkpoint at or before frame `from`, keeping new
    // checkpoints and marks from there on.
    void record(long long from) {
        Session& s = *sessions_[0];
        rt::World& w = s.world();
        const std::vector<rt::ScriptEvent> sc = script();
        std::optional<ReplayJudge> judge;
        long long start = 0;
        if (checkpoints_.empty()) {
            judge.emplace(w, level_, lastFrame(sc));
        } else {
            const Checkpoint& cp = checkpointAt(from);
            start = cp.frame;
            cp.snap->restore(w);
            judge.emplace(cp.judge);
            judge->setLastEvent(lastFrame(sc));
            checkpoints_.erase(std::upper_bound(checkpoints_.begin(), checkpoints_.end(), start,
                                                [](long long frame, const Checkpoint& c) { return frame < c.frame; }),
                               checkpoints_.end());
            std::erase_if(marks_, [&](const auto& m) { return m.first >= start; });
        }
        auto ev = std::lower_bound(sc.begin(), sc.end(), start, [](const rt::ScriptEvent& a, long long f) { return a.frame < f; });
        for (long long f = start;; ++f) {
            if (f % kCheckpointEvery == 0 && (checkpoints_.empty() || checkpoints_.back().frame < f))
                checkpoints_.push_back({f, std::make_shared<const rt::Snapshot>(rt::Snapshot::take(w)), *judge});
            if (f >= judge->limit()) {
                judge->outOfFrames(w);
                break;
            }
            for (; ev != sc.end() && ev->frame == f; ++ev) s.apply(*ev);
            s.frame();
            if (judge->afterFrame(w, f)) break;
            if (f % kMarkEvery == 0) marks_[f] = markOf(w);
        }
        verdict_ = judge->verdict();
    }

    const WidenOptions& opt_;
    std::string level_;
    std::vector<rt::ScriptEvent> events_;  // the replay's events, each at its frame now
    std::vector<std::size_t> order_;       // the events by frame
    std::vector<std::unique_ptr<Session>> sessions_;
    std::vector<Checkpoint> checkpoints_;  // by frame
    std::unordered_map<long long, Mark> marks_;
    ReplayVerdict verdict_;                // of the replay as it is now
};

}  // namespace

double WidenResult::meanMargin() const {
    if (margins.empty()) return 0;
    double sum = 0;
    for (const EventMargin& m : margins) sum += std::min(-m.early, m.late);
    return sum / static_cast<double>(margins.size());
}

WidenResult widenReplay(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                        const std::vector<rt::ScriptEvent>& replay, const WidenOptions& options) {
    Widener w(data, rooms, level, replay, options);
    return w.run();
}

std::string widenedScript(const WidenResult& r, const std::string& level) {
    std::ostringstream o;
    char margin[32];
    std::snprintf(margin, sizeof margin, "%.1f", r.meanMargin());
    o << "# " << level << " from its start (as from the main menu) to the goal flag";
    if (r.stars > 0) o << ", taking " << r.stars << (r.stars == 1 ? " star" : " stars");
    o << ".\n# Every key at the middle of the frames where the replay holds (vesk-widen): " << margin
      << " frames either way on average. The hero grabs the pole at frame " << r.flagFrame << "; frame " << r.nextRoomFrame
      << " is the first in " << r.nextRoom << ".\n";
    for (const rt::ScriptEvent& e : r.events)
        o << e.frame << ' ' << (e.type == rt::ScriptEvent::KeyDown ? "key-down" : "key-up") << ' ' << e.id << '\n';
    return o.str();
}

}  // namespace vtools
