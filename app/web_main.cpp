// vesk in a browser: the game on the page's canvas (the web build, web/CMakeLists.txt).
//
// The files come packed with the page: the assets in /game/assets, the level maps in
// /game/levels and the fonts at the paths the manifest names. The progress file lives in
// /data, which the page keeps in IndexedDB (web/pre.js). The page reaches the game through
// the functions at the end of this file (web/page.js wraps them as window.vesk).
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/ads.hpp"
#include "runtime/recording.hpp"
#include "runtime/simulator.hpp"
#include "runtime/world.hpp"
#include "runtime/sdl/desktop.hpp"
#include "runtime/sdl/sdl_audio.hpp"
#include "runtime/sdl/sdl_platform.hpp"
#include "runtime/web/browser.hpp"
#include "state/context.hpp"
#include "app/page_host.hpp"
#include "wiring/host.hpp"

namespace {

constexpr const char* kAssetsDir = "/game/assets";
constexpr const char* kLevelsDir = "/game/levels";
constexpr const char* kDataDir = "/data";

// What the page's state query reports, beside the frame and the room.
const std::vector<std::string> kStateItems = {"o_char.x",      "o_char.y",          "o_char.vspd", "camera.x",
                                              "global.levels", "global.levelstars", "global.coins"};

// The world as the shell drives it, with what the page may ask of it: the state, the back
// key, and a scripted input that starts when a room is next entered (the simulator's script
// format, frames counted from the room's first frame).
class PageGame : public rt::DesktopGame {
public:
    PageGame(rt::World& w, const rt::SimulatedAdService& ads) : world_(w), ads_(ads), room_(w.roomName()) {}

    rt::Input& input() override { return world_.input(); }
    double viewWidth() const override { return world_.view().w; }
    double viewHeight() const override { return world_.view().h; }
    double layerWidth() const override { return world_.guiWidth(); }
    double layerHeight() const override { return world_.guiHeight(); }
    bool ended() const override { return world_.ended(); }
    void focusChanged(bool focused) override { world_.setFocus(focused); }

    void frame(rt::Renderer& r) override {
        for (; next_ < script_.size() && script_[next_].frame <= roomFrame_; ++next_)
            if (script_[next_].frame == roomFrame_) rt::applyScriptEvent(world_, script_[next_]);
        world_.frame(r);
        ++frames_;
        ++roomFrame_;
        if (world_.roomName() != room_) entered();
    }

    // The state as one JSON object: the simulator's trace line of the state items and of the
    // extra ones asked for (its --trace items: KIND.FIELD, global.FIELD, ads.status, ...), with the room's
    // own frame count, the screen-space layer's size, the view's and the touch regions
    // ([key, x, y, width, height] in layer coordinates). Throws rt::ScriptError naming an
    // extra item that does not exist.
    std::string state(const std::vector<std::string>& extra) {
        rt::SimulatorOptions so;
        so.frames = 0;
        so.trace = kStateItems;
        so.trace.insert(so.trace.end(), extra.begin(), extra.end());
        so.hostTrace = [this](const std::string& item) { return rt::adTraceItem(ads_, item); };
        rt::Simulator query(world_, so, null_, nullptr, nullptr);
        std::ostringstream none;
        query.run(none);  // no frames: only checks the items
        std::string line = query.traceLine(frames_);
        std::ostringstream more;
        more << "\"roomFrame\":" << roomFrame_ << ",\"layer\":[" << world_.guiWidth() << ',' << world_.guiHeight()
             << "],\"view\":[" << world_.view().w << ',' << world_.view().h << "],\"regions\":[";
        const char* comma = "";
        for (const rt::TouchRegion& r : world_.input().touchRegions()) {
            more << comma << '[' << r.key << ',' << r.x << ',' << r.y << ',' << r.w << ',' << r.h << ']';
            comma = ",";
        }
        more << "],";
        line.insert(1, more.str());
        return line;
    }

    void back() {
        // A press and a release between two frames: the next frame sees the key pressed.
        world_.input().keyDown(rt::keys::back);
        world_.input().keyUp(rt::keys::back);
    }

    void playOnEntering(const std::string& room, std::vector<rt::ScriptEvent> script) {
        armedRoom_ = room;
        armed_ = std::move(script);
    }

    void tellPage() { rt::page::roomEntered(room_, vesk::facts(world_).isLevel()); }

private:
    void entered() {
        room_ = world_.roomName();
        roomFrame_ = 0;
        script_.clear();
        next_ = 0;
        if (!armedRoom_.empty() && armedRoom_ == room_) {
            script_ = std::move(armed_);
            armed_.clear();
            armedRoom_.clear();
        }
        tellPage();
    }

    rt::World& world_;
    const rt::SimulatedAdService& ads_;
    rt::NullRenderer null_;
    std::string room_;
    long long frames_ = 0, roomFrame_ = 0;
    std::vector<rt::ScriptEvent> script_, armed_;
    std::size_t next_ = 0;
    std::string armedRoom_;
};

// Everything the page keeps for as long as it is open.
struct WebGame {
    std::unique_ptr<rt::Manifest> assets;
    rt::KindRegistry kinds;
    std::unique_ptr<rt::DesktopShell> shell;
    std::unique_ptr<rt::BrowserIniStore> ini;
    rt::BrowserConnectivity connectivity;
    std::unique_ptr<rt::SdlAudio> audio;
    rt::SdlUrlOpener urls;
    rt::SdlDevice device;
    std::unique_ptr<vesk::PageHost> host;
    std::unique_ptr<PageGame> page;
    bool firstShown = false, artLoaded = false;
};

WebGame* theGame = nullptr;

// The page's own services for the host builder.
vesk::HostServices webServices(WebGame& g) {
    vesk::HostServices services;
    services.audio = g.audio.get();
    services.ini = g.ini.get();
    services.connectivity = &g.connectivity;
    services.url = &g.urls;
    services.device = &g.device;
    return services;
}

vesk::HostConfig webConfig() {
    vesk::HostConfig config;
    config.adUnit = VESK_AD_UNIT;
    config.storeUrl = VESK_STORE_URL;
    config.seed = static_cast<std::uint64_t>(emscripten_random() * 1e9) + 1;
    return config;
}

void start() {
    auto* g = new WebGame();  // lives as long as the page: main() never returns to free it
    g->assets = std::make_unique<rt::Manifest>(rt::Manifest::load(std::string(kAssetsDir) + "/manifest.json"));
    if (auto missing = g->assets->missingFiles(); !missing.empty())
        throw rt::AssetError("missing asset file " + missing.front() + " (and " + std::to_string(missing.size() - 1) +
                             " more) in the page's packed files");

    // The canvas first, so the page shows the game as soon as it can; the pictures are read
    // when first drawn, and the rest of them just after the first frame.
    rt::DesktopOptions dopt;
    dopt.decodeOnWorkers = false;  // one thread in the browser
    dopt.touchOnly = rt::browserTouchOnly();
    dopt.iconSprite.clear();  // a page has no window icon to set (the manifest names the icons)
    g->shell = std::make_unique<rt::DesktopShell>(*g->assets, dopt);

    vesk::registerGameKinds(g->kinds);
    vesk::HostRooms rooms = vesk::hostRooms(g->kinds, *g->assets, kLevelsDir);

    g->ini = std::make_unique<rt::BrowserIniStore>(kDataDir);
    g->audio = std::make_unique<rt::SdlAudio>(*g->assets);

    g->host = std::make_unique<vesk::PageHost>(g->kinds, *g->assets, webServices(*g), webConfig());
    g->page = std::make_unique<PageGame>(g->host->start(std::move(rooms.rooms)), g->host->ads());
    g->page->tellPage();
    theGame = g;

    // Every sheet and font is read in the pass after the one that showed the first frame, so
    // the first picture is on the screen before the rest of the art is unpacked.
    rt::runInBrowser(*g->shell, *g->page, [g]() {
        if (g->artLoaded || g->shell->stats().shown == 0) return;
        if (!g->firstShown) {
            g->firstShown = true;
            return;
        }
        g->artLoaded = true;
        try {
            g->shell->preload();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vesk: %s\n", e.what());
        }
    });
}

}  // namespace

int main() {
    try {
        start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        rt::page::failed(e.what());
        return 1;
    }
    return 0;
}

// ---- what the page calls -------------------------------------------------------------------

extern "C" {

// The state as one JSON object (PageGame::state), with the extra trace items asked for
// (comma-separated, may be empty); else the text of what is wrong. The text stays valid until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* vesk_state(const char* extraItems) {
    static std::string text;
    std::vector<std::string> extra;
    std::istringstream items(extraItems ? extraItems : "");
    for (std::string item; std::getline(items, item, ',');)
        if (!item.empty()) extra.push_back(item);
    try {
        text = theGame ? theGame->page->state(extra) : std::string("null");
    } catch (const std::exception& e) {
        text = e.what();
    }
    return text.c_str();
}

// The browser's back gesture or key: the device's back key.
EMSCRIPTEN_KEEPALIVE void vesk_back() {
    if (theGame) theGame->page->back();
}

// The page asks the player to turn the phone (1), or the phone is turned (0).
EMSCRIPTEN_KEEPALIVE void vesk_suspend(int on) {
    if (rt::DesktopShell* shell = rt::browserShell()) shell->setSuspended(on != 0);
}

// Plays a scripted input (the simulator's format) from the first frame of the next entry into
// the room. Returns an empty text, or what is wrong with the script.
EMSCRIPTEN_KEEPALIVE const char* vesk_play(const char* room, const char* script) {
    static std::string error;
    error.clear();
    try {
        std::vector<rt::ScriptEvent> events = rt::parseInputScript(script, "the page's script");
        if (theGame) theGame->page->playOnEntering(room, std::move(events));
    } catch (const std::exception& e) {
        error = e.what();
    }
    return error.c_str();
}

}  // extern "C"
