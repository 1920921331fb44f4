#include "runtime/web/browser.hpp"

#include <emscripten.h>

#include <cmath>
#include <iterator>
#include <utility>

// The page's side of these calls is Module.page, set up by web/page.js, and Module.flushStorage,
// by web/pre.js. A page without them (a test harness) just goes without.

// clang-format off
EM_JS(void, vesk_page_flush, (), {
    if (Module.flushStorage) Module.flushStorage();
});
EM_JS(int, vesk_page_online, (), {
    return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0;
});
EM_JS(int, vesk_page_touch_only, (), {
    if (typeof matchMedia !== "function") return 0;
    return (matchMedia("(pointer: coarse)").matches && !matchMedia("(any-pointer: fine)").matches) ? 1 : 0;
});
EM_JS(void, vesk_page_first_frame, (), {
    if (Module.page && Module.page.firstFrame) Module.page.firstFrame();
});
EM_JS(void, vesk_page_room, (const char* room, int level), {
    if (Module.page && Module.page.room) Module.page.room(UTF8ToString(room), level !== 0);
});
EM_JS(void, vesk_page_ended, (), {
    if (Module.page && Module.page.ended) Module.page.ended();
});
EM_JS(void, vesk_page_failed, (const char* why), {
    if (Module.page && Module.page.failed) Module.page.failed(UTF8ToString(why));
});
// clang-format on

// Keeps the helpers SDL's browser audio needs in the link (web/library.js).
extern "C" void vesk_keep_audio_helpers();

namespace rt {

namespace {
BrowserIniStore* theStore = nullptr;  // the page's store, for the flush's calls
}  // namespace

BrowserIniStore::BrowserIniStore(std::string dir) : files_(std::move(dir)) { theStore = this; }

BrowserIniStore::~BrowserIniStore() {
    if (theStore == this) theStore = nullptr;
}

void BrowserIniStore::open(const std::string& fileName) {
    wrote_ = false;
    name_ = fileName;
    files_.open(fileName);
}

double BrowserIniStore::readNumber(const std::string& section, const std::string& key, double def) {
    const double v = files_.readNumber(section, key, def);
    seen_[{name_, section, key}] = v;
    return v;
}

void BrowserIniStore::writeNumber(const std::string& section, const std::string& key, double value) {
    wrote_ = true;
    files_.writeNumber(section, key, value);
    const Key k{name_, section, key};
    auto seen = seen_.find(k);
    Write& w = unstored_[k];
    w.changed = w.changed || seen == seen_.end() || seen->second != value;
    w.value = value;
    w.mark = ++writes_;
    seen_[k] = value;
}

bool BrowserIniStore::close() {
    const bool saved = files_.close();
    // Even a failed save may have cleared leftovers of an earlier one; the flush writes
    // whatever the folder holds now.
    if (wrote_) flushBrowserStorage();
    wrote_ = false;
    return saved;
}

bool BrowserIniStore::mergeAgain(const std::string& fileName) {
    // A store of its own reads the file as it now stands, as a second game on a desktop would.
    FileIniStore fresh(files_.directory());
    fresh.open(fileName);
    for (const auto& [k, w] : unstored_) {
        const auto& [file, section, key] = k;
        if (file != fileName) continue;
        // A value written again as it was read yields to a valid one stored since.
        if (!w.changed && !std::isnan(fresh.readNumber(section, key, std::nan("")))) continue;
        fresh.writeNumber(section, key, w.value);
    }
    return fresh.close();
}

void BrowserIniStore::stored(std::uint64_t mark) {
    for (auto it = unstored_.begin(); it != unstored_.end();)
        it = it->second.mark <= mark ? unstored_.erase(it) : std::next(it);
}

void flushBrowserStorage() { vesk_page_flush(); }

bool BrowserConnectivity::online() const { return vesk_page_online() != 0; }

bool browserTouchOnly() { return vesk_page_touch_only() != 0; }

namespace page {
void firstFrame() { vesk_page_first_frame(); }
void roomEntered(const std::string& room, bool level) { vesk_page_room(room.c_str(), level ? 1 : 0); }
void ended() { vesk_page_ended(); }
void failed(const std::string& why) { vesk_page_failed(why.c_str()); }
}  // namespace page

namespace {

struct Loop {
    DesktopShell* shell = nullptr;
    DesktopGame* game = nullptr;
    std::function<void()> afterPass;
    bool firstShown = false;
};

Loop* running = nullptr;

void onePass(void* arg) {
    Loop& loop = *static_cast<Loop*>(arg);
    const bool goesOn = loop.shell->pass();
    if (!loop.firstShown && loop.shell->stats().shown > 0) {
        loop.firstShown = true;
        page::firstFrame();
    }
    if (loop.afterPass) loop.afterPass();
    if (!goesOn) {
        emscripten_cancel_main_loop();
        loop.shell->end();
        page::ended();
    }
}

}  // namespace

void runInBrowser(DesktopShell& shell, DesktopGame& game, std::function<void()> afterPass) {
    vesk_keep_audio_helpers();
    running = new Loop{&shell, &game, std::move(afterPass), false};  // lives as long as the page
    shell.begin(game);
    // Frames per second 0: one pass per requestAnimationFrame, which the browser stops while
    // the page is hidden. The shell's clock keeps the logic at 60 frames per second whatever
    // the display's rate. main() does not return past this call.
    emscripten_set_main_loop_arg(onePass, running, 0, 1);
}

DesktopShell* browserShell() { return running ? running->shell : nullptr; }

}  // namespace rt

// ---- what the page's flush calls (web/pre.js) ------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE double vesk_storage_mark() {
    return rt::theStore ? static_cast<double>(rt::theStore->writeMark()) : 0;
}

EMSCRIPTEN_KEEPALIVE int vesk_storage_merge(const char* fileName) {
    return rt::theStore == nullptr || rt::theStore->mergeAgain(fileName) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void vesk_storage_stored(double mark) {
    if (rt::theStore) rt::theStore->stored(static_cast<std::uint64_t>(mark));
}

}  // extern "C"
