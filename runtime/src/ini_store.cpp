// INI files on disk through SimpleIni, saved under a lock by a merge into a fresh temporary
// file and a rename (see ini_store.hpp): a crash or a full disk at any point leaves either the
// old file or the new one, never half, and two games saving at once both keep their writes.
#include "runtime/ini_store.hpp"

#include "runtime/limits.hpp"

#include <dirent.h>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Plain char files: no UTF conversion (no ConvertUTF or ICU dependency). Debian's header keeps
// the template definitions behind SI_IMPLEMENTATION; with it, nothing needs linking.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace rt {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == ".") return false;
    if (name.find("..") != std::string::npos) return false;
    for (char ch : name) {
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Section and key names end up between brackets and before '='; keep them on one line.
bool isWritableName(const std::string& s, bool section) {
    if (s.empty() || isSpace(s.front()) || isSpace(s.back())) return false;
    for (char ch : s) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f) return false;
        if (section ? ch == ']' : ch == '=') return false;
    }
    if (!section && (s.front() == ';' || s.front() == '#' || s.front() == '[')) return false;
    return true;
}

}  // namespace

bool parseIniNumber(const std::string& text, double& out) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    if (begin < end && text[begin] == '+') {
        ++begin;
        if (begin < end && (text[begin] == '-' || text[begin] == '+')) return false;
    }
    if (begin == end) return false;
    double v = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string iniNumberText(double value) {
    char buf[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, ec == std::errc() ? ptr : buf);
    }
    // The shortest text that reads back as exactly this double, independent of the locale.
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? ptr : buf);
}

namespace {

std::string errnoText(int err) { return std::strerror(err); }

IniStepHook& stepHook() {
    static IniStepHook hook;
    return hook;
}

// 0 to go on with the step, else the errno the step fails with.
int step(const char* name, const std::string& path) {
    const IniStepHook& h = stepHook();
    return h ? h(name, path) : 0;
}

// Runs a system call after the hook; a failed hook sets errno like the call would.
template <class F>
auto checked(const char* name, const std::string& path, F&& call) -> decltype(call()) {
    if (int err = step(name, path)) {
        errno = err;
        return static_cast<decltype(call())>(-1);
    }
    return call();
}

// What reading a file found.
struct ReadResult {
    enum Kind { Missing, Read, Unreadable } kind = Missing;
    std::string data;
    std::string why;    // for Unreadable
    struct stat st {};  // for Read
};

// Plain text the store can parse: UTF-16 and UTF-32 (with or without a byte order mark,
// as a Windows editor may save) are refused rather than read as damaged text.
const char* foreignEncoding(const std::string& d) {
    const std::string_view enc = wideEncoding(d);
    return enc.empty() ? nullptr : enc.data();
}

// Reads a whole regular file of at most kMaxIniFileBytes. A missing file (a first start)
// is not an error.
ReadResult readFile(const std::string& path) {
    ReadResult r;
    const int fd = checked("read-open", path,
                           [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            r.kind = ReadResult::Unreadable;
            r.why = errnoText(errno);
        }
        return r;
    }
    r.kind = ReadResult::Unreadable;
    if (::fstat(fd, &r.st) != 0) {
        r.why = errnoText(errno);
    } else if (!S_ISREG(r.st.st_mode)) {
        r.why = "it is not a regular file";
    } else if (static_cast<unsigned long long>(r.st.st_size) > kMaxIniFileBytes) {
        r.why = "it is larger than " + std::to_string(kMaxIniFileBytes) + " bytes";
    } else {
        char buf[4096];
        for (;;) {
            const ssize_t n = checked("read", path, [&] { return ::read(fd, buf, sizeof buf); });
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.why = errnoText(errno);
                break;
            }
            if (n == 0) {
                r.kind = ReadResult::Read;
                break;
            }
            r.data.append(buf, static_cast<std::size_t>(n));
            if (r.data.size() > kMaxIniFileBytes) {
                r.why = "it is larger than " + std::to_string(kMaxIniFileBytes) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    if (r.kind == ReadResult::Read) {
        if (const char* enc = foreignEncoding(r.data)) {
            r.kind = ReadResult::Unreadable;
            r.why = std::string("it is ") + enc + " text, and the game reads only plain (UTF-8) text";
        }
    }
    if (r.kind != ReadResult::Read) r.data.clear();
    return r;
}

// Parses what readFile read. A damaged file may hold zero bytes, which would end the parse
// early; they are read as line ends so every line that still parses is kept.
bool parseInto(CSimpleIniA& ini, std::string data) {
    for (char& ch : data)
        if (ch == '\0') ch = '\n';
    ini.Reset();
    if (ini.LoadData(data) < 0) {
        ini.Reset();
        return false;
    }
    return true;
}

// The mode a new file gets: 0666 less the process's umask (read without changing it, which
// another thread could see).
mode_t newFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) continue;
        const unsigned long mask = std::strtoul(line.c_str() + 6, nullptr, 8);
        return static_cast<mode_t>(0666 & ~mask);
    }
    return 0644;
}

// name.tmp-XXXXXX (mkstemp's six letters and digits), or the fixed name.tmp that older
// versions of the game used.
bool isTemporaryName(const std::string& entry, const std::string& name) {
    if (entry == name + ".tmp") return true;
    const std::string prefix = name + ".tmp-";
    if (entry.size() != prefix.size() + 6 || entry.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes temporary files that a crashed save left behind. Runs under the lock, so no other
// game is writing one. unlink never follows a symlink, and folders are left alone.
void removeLeftovers(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d))
        if (isTemporaryName(e->d_name, name)) stale.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& entry : stale) {
        const std::string path = dir + "/" + entry;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) checked("cleanup", path, [&] { return ::unlink(path.c_str()); });
    }
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The signal that ends a wait for the lock: it only interrupts the call, on the waiting thread.
int lockTimerSignal() {
    static const int sig = [] {
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: the blocked flock returns EINTR
        const int s = SIGRTMIN + 5;
        ::sigaction(s, &sa, nullptr);
        return s;
    }();
    return sig;
}
#endif

// Takes the exclusive lock on fd, waiting in the kernel's queue as a plain blocking flock
// does (so a game saving over and over cannot starve another), for at most `wait`. Returns
// flock's result; EWOULDBLOCK when the time ran out.
int lockWithin(int fd, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    struct sigevent sev {};
    sev.sigev_notify = SIGEV_THREAD_ID;
    sev.sigev_signo = lockTimerSignal();
    sev._sigev_un._tid = ::gettid();  // sigev_notify_thread_id, which this C library does not name
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &sev, &timer) == 0) {
        int rc = -1, err = 0;
        for (;;) {
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                err = EWOULDBLOCK;
                break;
            }
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            struct itimerspec its {};
            its.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
            its.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
            ::timer_settime(timer, 0, &its, nullptr);
            rc = ::flock(fd, LOCK_EX);
            err = errno;
            if (rc == 0 || err != EINTR) break;
        }
        ::timer_delete(timer);
        errno = err;
        return rc == 0 ? 0 : -1;
    }
#endif
    // No timer: try again a little at a time.
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK) return -1;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return -1;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(2)));
    }
}

// The exclusive lock of dir/name, held while the object lives. Another game saving holds it
// for a moment; one held longer than `wait` (a game stopped mid-save, a stray flock) fails
// the save, which is then tried again later.
class SaveLock {
public:
    SaveLock(const std::string& dir, const std::string& name, std::chrono::milliseconds wait)
        : path_(dir + "/" + name + ".lock") {
        fd_ = checked("lock-open", path_,
                      [&] { return ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644); });
        if (fd_ < 0) {
            error_ = "cannot open the lock file " + path_ + ": " + errnoText(errno);
            return;
        }
        int rc = checked("lock", path_, [&] { return ::flock(fd_, LOCK_EX | LOCK_NB); });
        if (rc != 0 && errno == EWOULDBLOCK && wait.count() > 0) {
            step("lock-wait", path_);  // another game is saving: wait for it, up to the limit
            rc = lockWithin(fd_, wait);
        }
        if (rc != 0 && errno == EWOULDBLOCK) {
            error_ = "cannot lock " + path_ + ": " +
                     (wait.count() == 0 ? std::string("another game holds it")
                                        : "another game has held it for more than " + std::to_string(wait.count()) + " ms");
            ::close(fd_);
            fd_ = -1;
        } else if (rc != 0) {
            error_ = "cannot lock " + path_ + ": " + errnoText(errno);
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SaveLock() {
        if (fd_ < 0) return;
        step("unlock", path_);
        ::close(fd_);  // closing the last descriptor releases the lock
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    bool held() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string error_;
    int fd_ = -1;
};

// Writes data to a new temporary file beside target and renames it over target. mode is the
// permission bits the file gets; owner, when set, the owner and group it keeps. On failure
// the temporary file is removed, target is left as it was, and the reason is in error.
bool replaceFile(const std::string& dir, const std::string& target, const std::string& data, mode_t mode,
                 const struct stat* owner, std::string& error) {
    std::string temp = target + ".tmp-XXXXXX";
    const int fd = checked("temp-create", temp, [&] { return ::mkostemp(temp.data(), O_CLOEXEC); });
    if (fd < 0) {
        error = "cannot create a temporary file beside it: " + errnoText(errno);
        return false;
    }
    auto fail = [&](const std::string& what, int err, bool open) {
        error = what + ": " + errnoText(err);
        if (open) ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    if (checked("temp-chmod", temp, [&] { return ::fchmod(fd, mode); }) != 0)
        return fail("cannot set the permissions of " + temp, errno, true);
    if (owner != nullptr && ::geteuid() == 0 && (owner->st_uid != 0 || owner->st_gid != 0)) {
        // The game run as root must not take a player's file away from them.
        if (::fchown(fd, owner->st_uid, owner->st_gid) != 0) return fail("cannot keep the owner of " + target, errno, true);
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = checked("temp-write", temp, [&] { return ::write(fd, data.data() + done, data.size() - done); });
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + temp, errno, true);
        }
        done += static_cast<std::size_t>(n);
    }
    if (checked("temp-sync", temp, [&] { return ::fsync(fd); }) != 0)
        return fail("cannot flush " + temp + " to disk", errno, true);
    // The name must still be the file written: something that swapped a symlink in under it
    // would otherwise be renamed into place.
    struct stat mine {}, named {};
    if (::fstat(fd, &mine) != 0 || ::lstat(temp.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
        mine.st_ino != named.st_ino) {
        error = temp + " was replaced while it was being written";
        ::close(fd);
        return false;  // not ours to remove any more
    }
    if (checked("temp-close", temp, [&] { return ::close(fd); }) != 0) {
        error = "cannot close " + temp + ": " + errnoText(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (checked("rename", target, [&] { return ::rename(temp.c_str(), target.c_str()); }) != 0)
        return fail("cannot replace " + target, errno, false);

    // Make the rename itself durable. The new file is in place by now, so a failure here
    // (some file systems cannot sync a folder) is only worth a warning.
    const int dirFd = checked("dir-open", dir, [&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dirFd >= 0) {
        if (checked("dir-sync", dir, [&] { return ::fsync(dirFd); }) != 0 && errno != EINVAL && errno != EROFS)
            std::cerr << "vesk: saved " << target << " but could not sync its folder: " << errnoText(errno) << "\n";
        ::close(dirFd);
    }
    return true;
}

using KeyName = std::pair<std::string, std::string>;  // section, key

// Whether data, about to be saved, is a file the reader takes (readFile, then parseInto)
// with every key in `keys` as the merged contents hold it. A save never writes one the
// next start would refuse or read otherwise.
template <class Keys>
bool readsBack(const std::string& data, const CSimpleIniA& merged, const Keys& keys, std::string& error) {
    if (data.size() > kMaxIniFileBytes) {
        error = "the merged contents would be larger than the file's limit of " + std::to_string(kMaxIniFileBytes) +
                " bytes";
        return false;
    }
    CSimpleIniA again(false, false, false);
    if (foreignEncoding(data) || !parseInto(again, data)) {
        error = "the merged contents would not read back";
        return false;
    }
    for (const auto& entry : keys) {
        const KeyName& k = entry.first;
        const char* want = merged.GetValue(k.first.c_str(), k.second.c_str(), nullptr);
        const char* got = again.GetValue(k.first.c_str(), k.second.c_str(), nullptr);
        if (want == nullptr || got == nullptr || std::strcmp(want, got) != 0) {
            error = "the merged contents would not read back " + quoteForMessage(k.first + "/" + k.second);
            return false;
        }
    }
    return true;
}

}  // namespace

void setIniStepHook(IniStepHook hook) { stepHook() = std::move(hook); }

// What the store knows of one file for as long as it lives.
struct FileIniStore::FileState {
    struct Write {
        std::string text;
        bool changed = false;  // the game changed the value from the one it had read
    };
    std::map<KeyName, double> seen;     // what the game last read or wrote, key by key
    std::map<KeyName, Write> unsaved;    // writes no save has put on disk yet
    bool unreadable = false;             // exists but could not be read: never replaced
    bool failing = false;                // the last save failed, and said so
};

struct FileIniStore::Impl {
    CSimpleIniA ini{false, false, false};
    std::string name;
    bool open = false;
    bool refused = false;
    bool dirty = false;
    bool writeRefused = false;
    std::chrono::milliseconds lockWait = kClosingLockWait;
    std::map<std::string, FileState> files;
};

void FileIniStore::setLockTimeLimit(std::chrono::milliseconds wait) {
    impl_->lockWait = std::max(wait, std::chrono::milliseconds(0));
}

FileIniStore::FileIniStore(std::string dir) : dir_(dir.empty() ? std::string(".") : std::move(dir)), impl_(new Impl) {
    impl_->ini.SetSpaces(false);
}

FileIniStore::~FileIniStore() {
    if (impl_->open && impl_->dirty) close();
    for (auto& [name, file] : impl_->files)
        if (!file.unsaved.empty() && !file.unreadable) save(name, file, true);
}

bool FileIniStore::hasUnsavedWrites(const std::string& fileName) const {
    auto it = impl_->files.find(fileName);
    return it != impl_->files.end() && !it->second.unsaved.empty();
}

void FileIniStore::open(const std::string& fileName) {
    if (impl_->open && impl_->dirty) close();
    Impl& s = *impl_;
    s.ini.Reset();
    s.name = fileName;
    s.open = true;
    s.dirty = false;
    s.writeRefused = false;
    s.refused = !isPlainFileName(fileName);
    if (s.refused) {
        std::cerr << "vesk: refusing the settings file name \"" << quoteForMessage(fileName)
                  << "\": it must be a plain file name inside " << dir_ << "\n";
        return;
    }
    FileState& file = s.files[fileName];
    if (file.unreadable) return;
    const std::string path = dir_ + "/" + fileName;
    ReadResult r = readFile(path);
    if (r.kind == ReadResult::Read && !parseInto(s.ini, std::move(r.data))) {
        r.kind = ReadResult::Unreadable;
        r.why = "it cannot be parsed";
    }
    if (r.kind == ReadResult::Unreadable) {
        file.unreadable = true;
        std::cerr << "vesk: cannot read " << path << " (" << r.why
                  << "); playing on with the defaults, and nothing will be saved to it in this run\n";
        return;
    }
    // Writes still waiting for a save are what the game believes.
    for (const auto& [k, w] : file.unsaved) s.ini.SetValue(k.first.c_str(), k.second.c_str(), w.text.c_str());
}

double FileIniStore::readNumber(const std::string& section, const std::string& key, double def) {
    Impl& s = *impl_;
    if (!s.open || s.refused) return def;
    double v = def;
    const char* text = s.ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (text == nullptr || !parseIniNumber(text, v)) v = def;
    s.files[s.name].seen[{section, key}] = v;
    return v;
}

void FileIniStore::writeNumber(const std::string& section, const std::string& key, double value) {
    Impl& s = *impl_;
    if (!s.open || s.refused) {
        s.writeRefused = true;
        std::cerr << "vesk: refusing to write " << quoteForMessage(section + "/" + key) << ": "
                  << (s.open ? "the file name \"" + s.name + "\" is not allowed" : std::string("no file is open"))
                  << "\n";
        return;
    }
    if (!std::isfinite(value) || !isWritableName(section, true) || !isWritableName(key, false)) {
        std::cerr << "vesk: refusing to write " << quoteForMessage(section + "/" + key) << " to " << s.name << "\n";
        return;
    }
    const std::string text = iniNumberText(value);
    s.ini.SetValue(section.c_str(), key.c_str(), text.c_str());
    FileState& file = s.files[s.name];
    const KeyName k{section, key};
    auto seen = file.seen.find(k);
    const bool changed = seen == file.seen.end() || seen->second != value;
    FileState::Write& w = file.unsaved[k];
    w.text = text;
    w.changed = w.changed || changed;
    file.seen[k] = value;
    s.dirty = true;
}

bool FileIniStore::close() {
    Impl& s = *impl_;
    const bool wasOpen = s.open;
    const bool refusedWrite = s.writeRefused;
    s.open = false;
    s.writeRefused = false;
    if (!wasOpen) return !refusedWrite;
    if (s.refused) return !refusedWrite;
    FileState& file = s.files[s.name];
    const bool dirty = s.dirty;
    s.dirty = false;
    if (!dirty && file.unsaved.empty()) return true;
    if (file.unreadable) return false;  // said when it was found
    return save(s.name, file, false);
}

bool FileIniStore::save(const std::string& name, FileState& file, bool closing) {
    const std::string target = dir_ + "/" + name;
    std::string error;
    auto failed = [&]() {
        if (!file.failing && !file.unreadable)
            std::cerr << "vesk: cannot save " << target << " (" << error
                      << "); the previous file is kept, and the save is tried again at the next save and when the "
                         "game closes\n";
        file.failing = true;
        return false;
    };

    std::error_code ec;
    if (step("mkdir", dir_) != 0) ec = std::make_error_code(std::errc::io_error);
    else std::filesystem::create_directories(dir_, ec);
    if (ec) {
        error = "cannot create the folder " + dir_ + ": " + ec.message();
        return failed();
    }
    SaveLock lock(dir_, name, closing ? std::max(impl_->lockWait, kClosingLockWait) : impl_->lockWait);
    if (!lock.held()) {
        error = lock.error();
        return failed();
    }

    // Another game may have saved since this one read the file: start from what is there now.
    ReadResult now = readFile(target);
    CSimpleIniA ini(false, false, false);
    ini.SetSpaces(false);
    if (now.kind == ReadResult::Read && !parseInto(ini, std::move(now.data))) {
        now.kind = ReadResult::Unreadable;
        now.why = "it cannot be parsed";
    }
    if (now.kind == ReadResult::Unreadable) {
        file.unreadable = true;
        std::cerr << "vesk: cannot read " << target << " (" << now.why
                  << "); it is kept as it is, and nothing will be saved to it in this run\n";
        return false;
    }
    const bool exists = now.kind == ReadResult::Read;
    if (exists && ((now.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        error = "the file is read-only";
        return failed();
    }

    bool differs = !exists;
    for (const auto& [k, w] : file.unsaved) {
        const char* there = ini.GetValue(k.first.c_str(), k.second.c_str(), nullptr);
        double v = 0;
        // A value the game did not change yields to a valid one another game saved since.
        if (!w.changed && there != nullptr && parseIniNumber(there, v)) continue;
        if (there == nullptr || w.text != there) differs = true;
        ini.SetValue(k.first.c_str(), k.second.c_str(), w.text.c_str());
    }
    removeLeftovers(dir_, name);
    if (differs) {
        std::string data;
        if (ini.Save(data) < 0) {
            error = "the contents could not be put together";
            return failed();
        }
        // A damaged file that was read may keep a key outside any section whose name starts
        // with the bytes of a UTF-16 mark; saved first, it would make the next start refuse
        // the whole file. A line end before it keeps the file plain text.
        if (foreignEncoding(data)) data.insert(0, "\n");
        if (!readsBack(data, ini, file.unsaved, error)) return failed();
        const mode_t mode = exists ? static_cast<mode_t>(now.st.st_mode & 0777) : newFileMode();
        if (!replaceFile(dir_, target, data, mode, exists ? &now.st : nullptr, error)) return failed();
    }
    file.unsaved.clear();
    file.failing = false;
    return true;
}

// ---- MemoryIniStore ----

void MemoryIniStore::open(const std::string& fileName) {
    if (open_ && dirty_) close();
    ++opens_;
    name_ = fileName;
    open_ = true;
    dirty_ = false;
    refused_ = !isPlainFileName(fileName);
    writeRefused_ = false;
    working_.clear();
    if (!refused_) {
        auto it = files_.find(fileName);
        if (it != files_.end()) working_ = it->second;
    }
}

double MemoryIniStore::readNumber(const std::string& section, const std::string& key, double def) {
    if (!open_ || refused_) return def;
    auto sec = working_.find(section);
    if (sec == working_.end()) return def;
    auto k = sec->second.find(key);
    if (k == sec->second.end()) return def;
    double v;
    return parseIniNumber(k->second, v) ? v : def;
}

void MemoryIniStore::writeNumber(const std::string& section, const std::string& key, double value) {
    if (!open_ || refused_) {
        writeRefused_ = true;
        return;
    }
    if (!std::isfinite(value)) return;
    working_[section][key] = iniNumberText(value);
    dirty_ = true;
}

bool MemoryIniStore::close() {
    const bool refusedWrite = writeRefused_;
    writeRefused_ = false;
    if (!open_ || refused_) {
        open_ = false;
        return !refusedWrite;
    }
    open_ = false;
    if (dirty_) {
        dirty_ = false;
        if (failWrites_) return false;
        files_[name_] = working_;
    }
    ++closes_;
    return true;
}

std::string MemoryIniStore::text(const std::string& fileName, const std::string& section,
                                 const std::string& key) const {
    auto f = files_.find(fileName);
    if (f == files_.end()) return {};
    auto sec = f->second.find(section);
    if (sec == f->second.end()) return {};
    auto k = sec->second.find(key);
    return k == sec->second.end() ? std::string() : k->second;
}

}  // namespace rt
