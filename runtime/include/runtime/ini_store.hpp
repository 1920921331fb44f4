// The INI store: files in one data folder on the device, and an in-memory one for tests.
//
//   rt::FileIniStore store(dataDir);
//   store.open("veskstats.ini");
//   double music = store.readNumber("settings", "music", 1);
//   store.writeNumber("settings", "music", 0);
//   if (!store.close()) { /* the old file is still whole; the write is tried again later */ }
//
// A file name is a plain name inside the data folder: anything with a '/', a '\\' or "..",
// or an empty name, is refused (it opens as empty and takes no writes), so no name can reach
// outside the folder.
//
// Saving, so that two games on one device can share the file (FILE is dir/name):
// - a save takes an exclusive lock on FILE.lock (flock), re-reads FILE, and merges: a key
//   this game changed gets this game's value; a key it only wrote again with the value it
//   had read keeps the file's value, which another game may have saved since. So an unlock
//   or a star saved by either game stays, and the newer music setting wins;
// - the merged contents go to a new temporary file FILE.tmp-XXXXXX (mkstemp: created
//   exclusively, never through a symlink) with FILE's permission bits, reach the disk
//   (fsync), replace FILE by a rename, and the folder is synced. A crash at any point leaves
//   the old file or the new one, never half; a later save removes leftover temporary files;
// - the lock is waited for at most the store's time limit (2 s unless set lower; when the
//   store is destroyed, at least 2 s): a lock held longer, by a game stopped mid-save or
//   anything else, fails the save as below. A windowed game sets the limit to 0, so that
//   no frame waits on another game;
// - a save that fails keeps its writes: they are tried again at the next save of the file
//   and when the store is destroyed (the game closing). The failure is said once on standard
//   error, until a save succeeds again;
// - a file that exists but cannot be read (no permission, an I/O error, not a regular file,
//   larger than kMaxIniFileBytes, UTF-16 text, not parseable) is never replaced while this
//   store lives: reads give the defaults, saves fail, and standard error says so once. A
//   read-only file (no write permission bit) is not replaced either.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/services.hpp"

namespace rt {

// True for a name that stays inside the data folder: not empty, no '/', '\\' or "..", no
// control characters.
bool isPlainFileName(const std::string& name);

// Parses a stored value strictly: the whole text (spaces around it allowed) must be one finite
// number. Returns false for anything else ("", "1x", "nan", "inf", "0x10").
bool parseIniNumber(const std::string& text, double& out);

// The text a number is stored as; parseIniNumber reads it back as exactly the same double.
// Whole numbers are written as integers ("1", "-30"), others with 17 significant digits.
std::string iniNumberText(double value);

// The largest INI file read: far above the progress file's few kilobytes.
inline constexpr std::size_t kMaxIniFileBytes = 1 << 20;

// Test seam: called before each system call of a FileIniStore's read or save, with the
// step's name ("lock", "read", "temp-create", "temp-write", "rename", ...) and the path it
// acts on. Returning an errno value makes the step fail with that error without running it;
// a hook may also stop the process there (the crash tests). Empty outside tests.
using IniStepHook = std::function<int(const char* step, const std::string& path)>;
void setIniStepHook(IniStepHook hook);

class FileIniStore : public IniStore {
public:
    // Files live in dir, which is created at the first write if it does not exist.
    explicit FileIniStore(std::string dir);
    // Tries once more to save writes that an earlier save could not.
    ~FileIniStore() override;

    void open(const std::string& fileName) override;
    double readNumber(const std::string& section, const std::string& key, double def) override;
    void writeNumber(const std::string& section, const std::string& key, double value) override;
    bool close() override;

    // The longest a save waits for another game's lock (at least kClosingLockWait when the
    // store is destroyed). 0: a lock held by another game fails the save at once.
    void setLockTimeLimit(std::chrono::milliseconds wait);
    static constexpr std::chrono::milliseconds kClosingLockWait{2000};

    const std::string& directory() const { return dir_; }
    // True while some writes to the file wait for a save that succeeds.
    bool hasUnsavedWrites(const std::string& fileName) const;

private:
    struct Impl;
    struct FileState;
    bool save(const std::string& name, FileState& file, bool closing);
    std::string dir_;
    std::unique_ptr<Impl> impl_;
};

// Files kept in memory. The contents are the stored texts, so a test can plant a damaged
// value or look at what was written; writes reach files() only when close() succeeds.
class MemoryIniStore : public IniStore {
public:
    using Section = std::map<std::string, std::string>;  // key -> stored text
    using File = std::map<std::string, Section>;         // section -> keys

    void open(const std::string& fileName) override;
    double readNumber(const std::string& section, const std::string& key, double def) override;
    void writeNumber(const std::string& section, const std::string& key, double value) override;
    bool close() override;

    std::map<std::string, File>& files() { return files_; }
    const std::map<std::string, File>& files() const { return files_; }
    // The stored text of a key, or empty when there is none.
    std::string text(const std::string& fileName, const std::string& section, const std::string& key) const;
    // Makes every following close() fail (nothing is committed) until cleared.
    void setFailWrites(bool fail) { failWrites_ = fail; }

    int opens() const { return opens_; }
    int successfulCloses() const { return closes_; }
    bool isOpen() const { return open_; }

private:
    std::map<std::string, File> files_;
    File working_;
    std::string name_;
    bool open_ = false;
    bool refused_ = false;
    bool writeRefused_ = false;
    bool dirty_ = false;
    bool failWrites_ = false;
    int opens_ = 0;
    int closes_ = 0;
};

}  // namespace rt
