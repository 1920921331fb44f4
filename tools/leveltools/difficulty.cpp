/*
 * Replays one recorded script many times with its event frames shifted at random and condenses the
 * outcomes into figures for a level. measureDifficulty() lists every pairing of error size and run
 * as a job; worker threads take the jobs, seed jittered() through runSeed() and pass the moved
 * script to playJittered(). Only after the threads are joined are the results counted, binned by x
 * and sorted. The text functions rely on that order, since they print just the first few clusters.
 */
#include "leveltools/difficulty.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "leveltools/level_state.hpp"
#include "leveltools/replay_check.hpp"
#include "runtime/random.hpp"
#include "runtime/types.hpp"

namespace vtools {

// Sizes weigh by their runs: 39 failures over two sizes of 50 runs each give 0.39. With no runs
// the result is 0 instead of a division by zero.
double LevelDifficulty::difficulty() const {
    int runs = 0;
    for (const ErrorFigures& e : byError) runs += e.runs;
    return runs == 0 ? 0 : static_cast<double>(failures) / runs;
}

namespace {

// An error of 0 counts as whole, so jittered() then draws 0 for every event.
bool wholeFrames(double error) { return error == std::floor(error); }

}  // namespace

std::string errorText(double error) { return rt::formatNumber(error); }

std::vector<rt::ScriptEvent> jittered(const std::vector<rt::ScriptEvent>& script, double error, std::uint64_t seed) {
    rt::Random random(seed);
    const bool whole = wholeFrames(error);
    const long long span = static_cast<long long>(error);
    auto shift = [&]() -> long long {
        if (whole) return random.integer(-span, span);
        // The added half frame gives 0 and the inner shifts a full frame's width before rounding:
        // at 1.5 the draw runs from -2 to 2, so -1, 0 and 1 each come up a quarter of the time, -2
        // and 2 an eighth.
        return std::llround(random.real(-(error + 0.5), error + 0.5));
    };
    std::vector<rt::ScriptEvent> out = script;
    // The last frame each key or finger was given, so that its events stay in their order.
    std::map<std::pair<int, long long>, long long> last;
    for (rt::ScriptEvent& e : out) {
        e.frame = std::max(0LL, e.frame + shift());
        const bool key = e.type == rt::ScriptEvent::KeyDown || e.type == rt::ScriptEvent::KeyUp;
        // The first number keeps a key and a finger with the same id apart. Mouse and focus events
        // go under 1 as well, by their own id.
        const std::pair<int, long long> who{key ? 0 : 1, e.id};
        auto it = last.find(who);
        // A press moved from 10 to 12 and its release from 11 to 9 would swap; the release is put
        // at 13 instead. Two events of one key therefore never share a frame.
        if (it != last.end()) e.frame = std::max(e.frame, it->second + 1);
        last[who] = e.frame;
    }
    // playJittered() walks the script once and takes its end from the last event, so frames must
    // ascend. The stable sort keeps script order among events that land on the same frame.
    std::stable_sort(out.begin(), out.end(), [](const rt::ScriptEvent& a, const rt::ScriptEvent& b) { return a.frame < b.frame; });
    return out;
}

std::uint64_t runSeed(std::uint64_t seed, double error, int run) {
    // Each run's own seed, from the seed, the size and the run: any run can be made again.
    if (wholeFrames(error))
        return seed * 1000003ULL + static_cast<std::uint64_t>(error) * 7919ULL + static_cast<std::uint64_t>(run);
    // Cast to an integer, 0.05 and 0.1 would both become 0 and share their seeds, so fractions
    // count in thousandths: 50 and 100. Overflow in these unsigned products just wraps.
    const auto thousandths = static_cast<std::uint64_t>(std::llround(error * 1000));
    return seed * 1000003ULL + thousandths * 104729ULL + 0x9E3779B9ULL + static_cast<std::uint64_t>(run);
}

// One line per event, such as "12 key-down 37". Touch-up is written without a position, and focus
// events with neither id nor position.
std::string scriptText(const std::vector<rt::ScriptEvent>& script) {
    using E = rt::ScriptEvent;
    std::string out;
    for (const E& e : script) {
        std::string line = std::to_string(e.frame) + " ";
        const std::string id = std::to_string(e.id), at = " " + rt::formatNumber(e.x) + " " + rt::formatNumber(e.y);
        switch (e.type) {
            case E::KeyDown: line += "key-down " + id; break;
            case E::KeyUp: line += "key-up " + id; break;
            case E::TouchDown: line += "touch-down " + id + at; break;
            case E::TouchMove: line += "touch-move " + id + at; break;
            case E::TouchUp: line += "touch-up " + id; break;
            case E::MouseDown: line += "mouse-down" + at; break;
            case E::MouseUp: line += "mouse-up" + at; break;
            case E::FocusLost: line += "focus-lost"; break;
            case E::FocusGained: line += "focus-gained"; break;
        }
        out += line + "\n";
    }
    return out;
}

JitteredRun playJittered(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                         const std::vector<rt::ScriptEvent>& script) {
    Session s(data, rooms, level);
    rt::World& w = s.world();
    JitteredRun run;
    const LevelState start = levelState(w);
    const long long lastEvent = script.empty() ? 0 : script.back().frame;
    double stillX = start.x, stillY = start.y;
    long long stillSince = 0;
    std::size_t e = 0;
    // The loop runs on for kStuckFrames after the last event, so a hero still moving by then can
    // reach the flag.
    for (long long f = 0; f < lastEvent + kStuckFrames; ++f) {
        for (; e < script.size() && script[e].frame <= f; ++e)
            if (script[e].frame == f) s.apply(script[e]);
        s.frame();
        if (w.roomName() != level) break;  // left another way than by the flag
        const LevelState st = levelState(w);
        if (!st.hasHero) break;
        // Compared with the start, and never reset: a heart regained later does not undo the loss.
        if (st.hearts < start.hearts) run.heartLost = true;
        // Tested before death, so a frame that shows both counts as reaching the flag.
        if (st.completed) {
            run.flag = true;
            return run;
        }
        if (st.dead) {
            run.heartLost = true;
            run.failX = st.x;
            run.how = st.y >= w.roomHeight() ? "fell into a pit" : "died";
            return run;
        }
        // The reference point moves only once the hero is more than a pixel away on either axis,
        // so slow drift adds up: at 0.3 pixels a frame the fourth frame, 1.2 away, restarts the
        // wait.
        if (std::fabs(st.x - stillX) > 1 || std::fabs(st.y - stillY) > 1) {
            stillX = st.x;
            stillY = st.y;
            stillSince = f;
        } else if (f - stillSince >= kStuckFrames) {
            break;
        }
    }
    const LevelState end = levelState(w);
    run.failX = end.x;
    // Runs that left the room or lost the hero end here too; the wording depends only on whether
    // events were still unplayed.
    run.how = e < script.size() ? "stuck" : "stopped short";
    return run;
}

LevelDifficulty measureDifficulty(const GameData& data, const std::vector<rt::RoomDef>& rooms, const std::string& level,
                                  const std::vector<rt::ScriptEvent>& replay, const DifficultyOptions& options) {
    struct Job {
        double error;
        int run;
        JitteredRun result;
    };
    std::vector<Job> jobs;
    for (double error : options.errors)
        for (int r = 0; r < options.runs; ++r) jobs.push_back({error, r, {}});
    // The job list is complete before any thread starts and is not resized, so results can be
    // written in place without a lock; fetch_add gives each index to one thread.
    std::atomic<std::size_t> next{0};
    auto work = [&]() {
        for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            Job& j = jobs[i];
            // The seed depends on the job, not on the thread that takes it, so the thread count
            // does not change which scripts are played.
            j.result = playJittered(data, rooms, level, jittered(replay, j.error, runSeed(options.seed, j.error, j.run)));
        }
    };
    std::vector<std::thread> threads;
    // The calling thread works too: 4 starts three more, and 1 or less starts none.
    for (int t = 1; t < std::max(1, options.threads); ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    LevelDifficulty d;
    d.level = level;
    std::map<long long, int> bins;
    std::map<std::string, int> hows;
    for (double error : options.errors) {
        ErrorFigures f;
        f.error = error;
        for (const Job& j : jobs) {
            // Exact comparison works because j.error is a copy of the same list entry. List each
            // size once: a repeated one collects the jobs of both entries each time.
            if (j.error != error) continue;
            ++f.runs;
            f.flags += j.result.flag;
            f.heartsLost += j.result.heartLost;
            if (j.result.failed()) {
                ++d.failures;
                ++hows[j.result.how];
                // An end at x 2450 with a width of 400 falls in bin 6, shown as 2400..2800.
                // Rounding down keeps x -10 in bin -1, apart from bin 0.
                ++bins[static_cast<long long>(std::floor(j.result.failX / options.clusterWidth))];
            }
        }
        d.byError.push_back(f);
    }
    d.how.assign(hows.begin(), hows.end());
    std::stable_sort(d.how.begin(), d.how.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [bin, n] : bins)
        d.clusters.push_back({static_cast<double>(bin) * options.clusterWidth, static_cast<double>(bin + 1) * options.clusterWidth, n});
    // The bins arrive in ascending x, so ranges with equal counts stay in order from left to
    // right.
    std::stable_sort(d.clusters.begin(), d.clusters.end(), [](const FailureCluster& a, const FailureCluster& b) { return a.runs > b.runs; });
    return d;
}

namespace {

std::string percent(int n, int of) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%%", of == 0 ? 0 : static_cast<int>(std::lround(100.0 * n / of)));
    return buf;
}

std::string clustersText(const LevelDifficulty& d, std::size_t most) {
    std::string s;
    for (std::size_t i = 0; i < d.clusters.size() && i < most; ++i) {
        const FailureCluster& c = d.clusters[i];
        s += (i == 0 ? "" : ", ") + std::string("x ") + rt::formatNumber(c.from) + ".." + rt::formatNumber(c.to) + " (" +
             std::to_string(c.runs) + ")";
    }
    return s;
}

}  // namespace

std::string difficultyText(const LevelDifficulty& d) {
    std::string s = d.level + ":";
    for (const ErrorFigures& e : d.byError)
        s += " +-" + errorText(e.error) + " frames: flag " + percent(e.flags, e.runs) + " (" + std::to_string(e.flags) + "/" +
             std::to_string(e.runs) + "), heart lost " + percent(e.heartsLost, e.runs) + ";";
    char buf[32];
    std::snprintf(buf, sizeof buf, " difficulty %.3f", d.difficulty());
    s += buf;
    if (d.failures > 0) {
        s += "\n  " + std::to_string(d.failures) + " failed runs (";
        for (std::size_t i = 0; i < d.how.size(); ++i) s += (i ? ", " : "") + std::to_string(d.how[i].second) + " " + d.how[i].first;
        s += ") end at " + clustersText(d, 4);
    }
    return s;
}

// Two columns per size, in the order of options.errors. Rows line up only if measured with the
// same sizes, since difficultyTableRow() takes its columns from byError.
std::string difficultyTableHeader(const DifficultyOptions& options) {
    std::string head = "| Level |", rule = "|---|";
    for (double e : options.errors) {
        head += " flag, +-" + errorText(e) + " | heart lost, +-" + errorText(e) + " |";
        rule += "---|---|";
    }
    return head + " difficulty | failures end at (runs) |\n" + rule + "---|---|\n";
}

std::string difficultyTableRow(const LevelDifficulty& d) {
    std::string row = "| " + d.level + " |";
    for (const ErrorFigures& e : d.byError) row += " " + percent(e.flags, e.runs) + " | " + percent(e.heartsLost, e.runs) + " |";
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.3f |", d.difficulty());
    return row + buf + " " + (d.failures ? clustersText(d, 3) : std::string("none")) + " |\n";
}

}  // namespace vtools
