#include "runtime/sdl/sheet_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {

struct SheetDecoder::Impl {
    struct Job {
        std::string file;
        SDL_Surface* surface = nullptr;
        std::string error;
        bool done = false;
        bool taken = false;
    };
    std::vector<Job> jobs;
    std::map<std::string, std::size_t> byFile;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> workers;

    void work() {
        for (;;) {
            std::size_t i = next.fetch_add(1);
            if (i >= jobs.size()) {
                SDL_TLSCleanup();  // SDL's per-thread error text, for a thread SDL did not start
                return;
            }
            SDL_Surface* s = IMG_Load(jobs[i].file.c_str());
            std::lock_guard<std::mutex> lock(mutex);
            jobs[i].surface = s;
            if (!s) jobs[i].error = IMG_GetError();
            jobs[i].done = true;
            finished.notify_all();
        }
    }
};

SheetDecoder::SheetDecoder(const Manifest& assets) : impl_(std::make_unique<Impl>()) {
    for (const SpriteInfo& s : assets.sprites()) {
        if (impl_->byFile.count(s.sheet)) continue;
        impl_->byFile[s.sheet] = impl_->jobs.size();
        Impl::Job job;
        job.file = s.sheet;
        impl_->jobs.push_back(std::move(job));
    }
    // Set up the PNG decoder once here, not concurrently from the workers. SDL detects the
    // CPU's features on first use without a lock; a race between the workers' first surfaces
    // and the window could lose its SIMD flags for the whole run, so detect them here first.
    IMG_Init(IMG_INIT_PNG);
    (void)SDL_HasSSE2();
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t n = std::min<std::size_t>({impl_->jobs.size(), cores, 4});
    for (std::size_t k = 0; k < n; ++k) impl_->workers.emplace_back([this] { impl_->work(); });
}

SheetDecoder::~SheetDecoder() {
    for (auto& t : impl_->workers) t.join();
    for (auto& j : impl_->jobs)
        if (!j.taken && j.surface) SDL_FreeSurface(j.surface);
}

SDL_Surface* SheetDecoder::take(const std::string& file, std::string& error) {
    auto it = impl_->byFile.find(file);
    if (it == impl_->byFile.end()) {
        error = "not a sheet of the manifest";
        return nullptr;
    }
    Impl::Job& job = impl_->jobs[it->second];
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->finished.wait(lock, [&job] { return job.done; });
    if (job.taken) {
        error = "taken already";
        return nullptr;
    }
    job.taken = true;
    error = job.error;
    return job.surface;
}

}  // namespace rt
