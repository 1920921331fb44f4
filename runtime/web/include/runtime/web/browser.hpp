// The browser side of the runtime, for the web build (app/web_main.cpp). SDL's own browser
// backend brings the canvas, touch, keyboard, gamepads and sound, so the desktop shell of
// runtime/sdl runs unchanged; this adds what a page has that a desktop does not: a loop the
// browser drives, storage that lasts in IndexedDB, the network's state, and the page around
// the canvas (web/page.js), which it tells what the game does.
//
//     rt::BrowserIniStore ini("/data");               // mounted and filled by web/pre.js
//     rt::DesktopShell shell(assets, options);        // options.decodeOnWorkers = false
//     ...                                             // the world and its services
//     rt::runInBrowser(shell, game, afterPass);       // never returns
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "runtime/ini_store.hpp"
#include "runtime/services.hpp"
#include "runtime/sdl/desktop.hpp"

namespace rt {

// The progress files, in a folder of emscripten's file system that the page mounts on
// IndexedDB and fills from it before the game starts. Files are saved as on the desktop (a
// new temporary file renamed over the old, see ini_store.hpp), and every save is followed by
// a flush of the folder to IndexedDB, which writes the changes in one transaction: a page
// closed at any moment keeps the old file or the new one. A file only read is not flushed.
//
// Two pages of the game open at once (two tabs) share the stored files as two desktop games
// share theirs: the flush reads the stored file again inside its transaction, and when
// another page saved it since this one last read or wrote it, this page's writes not yet
// stored are merged into that file again (by the same rules as a desktop save: a key this
// page changed gets its value, one it only wrote again as it had read it keeps the stored
// one) before it is written back. So an unlock saved in one tab survives a music switch in
// another.
class BrowserIniStore : public IniStore {
public:
    explicit BrowserIniStore(std::string dir);
    ~BrowserIniStore() override;

    void open(const std::string& fileName) override;
    double readNumber(const std::string& section, const std::string& key, double def) override;
    void writeNumber(const std::string& section, const std::string& key, double value) override;
    bool close() override;

    const std::string& directory() const { return files_.directory(); }

    // For the flush (web/pre.js), through the calls below. The count of writes so far:
    std::uint64_t writeMark() const { return writes_; }
    // The file, just replaced by the one stored by another page, with this page's writes not
    // yet stored merged in again; false when it cannot be saved so (the flush then writes
    // nothing).
    bool mergeAgain(const std::string& fileName);
    // IndexedDB holds every write up to `mark`.
    void stored(std::uint64_t mark);

private:
    using Key = std::tuple<std::string, std::string, std::string>;  // file, section, key
    struct Write {
        double value = 0;
        bool changed = false;   // changed from the value read, not only written again
        std::uint64_t mark = 0;
    };
    FileIniStore files_;
    std::string name_;
    bool wrote_ = false;  // since the file was opened
    std::map<Key, double> seen_;    // what the game last read or wrote
    std::map<Key, Write> unstored_;  // writes IndexedDB does not hold yet
    std::uint64_t writes_ = 0;
};

// Asks the page to write the emscripten folders it keeps in IndexedDB now. Flushes run one
// at a time; one asked for while another runs follows it.
void flushBrowserStorage();

// Online as the browser says (navigator.onLine), asked each time.
class BrowserConnectivity : public Connectivity {
public:
    bool online() const override;
};

// True on a device whose only pointer is a finger (a phone, a tablet): the touch buttons
// then show from the start.
bool browserTouchOnly();

// What the game tells the page.
namespace page {
void firstFrame();  // the first picture is on the canvas
void roomEntered(const std::string& room, bool level);  // a level keeps the screen awake
void ended();  // the game ended (the back key on the main menu): the page closes it
void failed(const std::string& why);  // the game could not start
}  // namespace page

// Runs the shell's loop as the browser's main loop, one pass per display frame, and never
// returns; the shell, the game and what they use must outlive main (allocate them on the
// heap). afterPass runs after each pass (the host's own bookkeeping). When the game ends the
// loop stops and the page is told.
void runInBrowser(DesktopShell& shell, DesktopGame& game, std::function<void()> afterPass);

// The running shell, for the page's calls (suspending it while the page asks the player to
// turn the phone); nullptr before runInBrowser.
DesktopShell* browserShell();

}  // namespace rt
