#include "runtime/sdl/sheet_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {

struct SheetDecoder::Impl {
    enum class State { Waiting, Decoding, Done };
    struct Job {
        std::string file;
        std::uintmax_t bytes = 0;
        State state = State::Waiting;
        SDL_Surface* surface = nullptr;
        std::string error;
        bool taken = false;
    };
    std::vector<Job> jobs;  // smallest file first
    std::map<std::string, std::size_t> byFile;
    std::vector<std::size_t> doneOrder;
    mutable std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> workers;
    bool started = false;

    // Decodes job i on this thread (the caller has claimed it).
    void decode(std::size_t i) {
        SDL_Surface* s = IMG_Load(jobs[i].file.c_str());
        std::string error = s ? std::string() : IMG_GetError();
        std::lock_guard<std::mutex> lock(mutex);
        jobs[i].surface = s;
        jobs[i].error = error;
        jobs[i].state = State::Done;
        doneOrder.push_back(i);
        finished.notify_all();
    }

    // The next waiting job, claimed; jobs.size() when none is left.
    std::size_t claim() {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (jobs[i].state == State::Waiting) {
                jobs[i].state = State::Decoding;
                return i;
            }
        return jobs.size();
    }

    void work() {
        for (std::size_t i; (i = claim()) < jobs.size();) decode(i);
        SDL_TLSCleanup();  // SDL's per-thread error text, for a thread SDL did not start
    }
};

SheetDecoder::SheetDecoder(const Manifest& assets, bool startNow) : impl_(std::make_unique<Impl>()) {
    for (const SpriteInfo& s : assets.sprites()) {
        if (impl_->byFile.count(s.sheet)) continue;
        impl_->byFile[s.sheet] = 0;
        Impl::Job job;
        job.file = s.sheet;
        std::error_code ec;
        job.bytes = std::filesystem::file_size(s.sheet, ec);
        if (ec) job.bytes = 0;
        impl_->jobs.push_back(std::move(job));
    }
    std::stable_sort(impl_->jobs.begin(), impl_->jobs.end(),
                     [](const Impl::Job& a, const Impl::Job& b) { return a.bytes < b.bytes; });
    for (std::size_t i = 0; i < impl_->jobs.size(); ++i) impl_->byFile[impl_->jobs[i].file] = i;
    // Set up the PNG decoder once here, not concurrently from the workers. SDL detects the
    // CPU's features on first use without a lock; a race between the workers' first surfaces
    // and the window could lose its SIMD flags for the whole run, so detect them here first.
    IMG_Init(IMG_INIT_PNG);
    (void)SDL_HasSSE2();
    if (startNow) start();
}

SheetDecoder::~SheetDecoder() {
    {
        // Nothing more is started; the workers finish the sheet in hand.
        std::lock_guard<std::mutex> lock(impl_->mutex);
        for (auto& j : impl_->jobs)
            if (j.state == Impl::State::Waiting) j.state = Impl::State::Done;
    }
    for (auto& t : impl_->workers) t.join();
    for (auto& j : impl_->jobs)
        if (!j.taken && j.surface) SDL_FreeSurface(j.surface);
}

void SheetDecoder::start() {
    if (impl_->started) return;
    impl_->started = true;
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t n = std::min<std::size_t>({impl_->jobs.size(), cores, 4});
    for (std::size_t k = 0; k < n; ++k) impl_->workers.emplace_back([this] { impl_->work(); });
}

SDL_Surface* SheetDecoder::take(const std::string& file, std::string& error) {
    auto it = impl_->byFile.find(file);
    if (it == impl_->byFile.end()) {
        error = "not a sheet of the manifest";
        return nullptr;
    }
    // The first sheet anyone draws sets the workers going on the others.
    start();
    const std::size_t i = it->second;
    Impl::Job& job = impl_->jobs[i];
    bool mine = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (job.state == Impl::State::Waiting) {
            job.state = Impl::State::Decoding;
            mine = true;
        }
    }
    if (mine) impl_->decode(i);  // asked for before a worker reached it: no waiting in line
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->finished.wait(lock, [&job] { return job.state == Impl::State::Done; });
    if (job.taken) {
        error = "taken already";
        return nullptr;
    }
    job.taken = true;
    error = job.error;
    return job.surface;
}

std::vector<std::string> SheetDecoder::finished() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<std::string> out;
    for (std::size_t i : impl_->doneOrder)
        if (!impl_->jobs[i].taken) out.push_back(impl_->jobs[i].file);
    return out;
}

bool SheetDecoder::allTaken() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return std::all_of(impl_->jobs.begin(), impl_->jobs.end(), [](const Impl::Job& j) { return j.taken; });
}

}  // namespace rt
