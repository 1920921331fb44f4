// INI files on disk through SimpleIni, written atomically: the new contents go to a temporary
// file beside the old one, reach the disk, and only then replace the old file by a rename. A
// crash or a full disk at any point leaves either the old file or the new one, never half.
#include "runtime/ini_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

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

// Writes data to dir/name through dir/name.tmp. On failure the temporary file is removed,
// the old file is left as it was, and the reason is returned in error.
bool writeAtomically(const std::string& dir, const std::string& name, const std::string& data, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the folder " + dir + ": " + ec.message();
        return false;
    }
    const std::string target = dir + "/" + name;
    const std::string temp = target + ".tmp";

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp + ": " + errnoText(errno);
        return false;  // nothing of ours to remove (it may be someone else's directory)
    }
    auto fail = [&](const std::string& what, int err) {
        error = what + ": " + errnoText(err);
        ::unlink(temp.c_str());
        return false;
    };

    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail("cannot write " + temp, err);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("cannot flush " + temp + " to disk", err);
    }
    if (::close(fd) != 0) return fail("cannot close " + temp, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot replace " + target, errno);

    // Make the rename itself durable. The new file is in place by now, so a failure here
    // (some file systems cannot sync a folder) is only worth a warning.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (::fsync(dirFd) != 0 && errno != EINVAL && errno != EROFS)
            std::cerr << "vesk: saved " << target << " but could not sync its folder: " << errnoText(errno) << "\n";
        ::close(dirFd);
    }
    return true;
}

// Reads a whole regular file. A missing file is a first start and is not reported.
bool readWholeFile(const std::string& path, std::string& data) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            std::cerr << "vesk: cannot read " << path << " (" << errnoText(errno) << "); starting from defaults\n";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        std::cerr << "vesk: " << path << " is not a file; starting from defaults\n";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::cerr << "vesk: cannot read " << path << " (" << errnoText(errno) << "); starting from defaults\n";
        return false;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::cerr << "vesk: cannot read " << path << "; starting from defaults\n";
        data.clear();
        return false;
    }
    return true;
}

}  // namespace

struct FileIniStore::Impl {
    CSimpleIniA ini{false, false, false};
    std::string name;
    bool open = false;
    bool refused = false;
    bool dirty = false;
    bool writeRefused = false;
};

FileIniStore::FileIniStore(std::string dir) : dir_(dir.empty() ? std::string(".") : std::move(dir)), impl_(new Impl) {
    impl_->ini.SetSpaces(false);
}

FileIniStore::~FileIniStore() {
    if (impl_->open && impl_->dirty) close();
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
        std::cerr << "vesk: refusing the settings file name \"" << fileName
                  << "\": it must be a plain file name inside " << dir_ << "\n";
        return;
    }
    const std::string path = dir_ + "/" + fileName;
    std::string data;
    if (!readWholeFile(path, data)) return;
    // A damaged file may hold zero bytes, which would end the parse early; read past them so
    // every line that still parses is kept.
    for (char& ch : data)
        if (ch == '\0') ch = '\n';
    if (s.ini.LoadData(data) < 0) {
        s.ini.Reset();
        std::cerr << "vesk: cannot parse " << path << "; starting from defaults\n";
    }
}

double FileIniStore::readNumber(const std::string& section, const std::string& key, double def) {
    const Impl& s = *impl_;
    if (!s.open || s.refused) return def;
    const char* text = s.ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (text == nullptr) return def;
    double v;
    return parseIniNumber(text, v) ? v : def;
}

void FileIniStore::writeNumber(const std::string& section, const std::string& key, double value) {
    Impl& s = *impl_;
    if (!s.open || s.refused) {
        s.writeRefused = true;
        std::cerr << "vesk: refusing to write " << section << "/" << key << ": "
                  << (s.open ? "the file name \"" + s.name + "\" is not allowed" : std::string("no file is open"))
                  << "\n";
        return;
    }
    if (!std::isfinite(value) || !isWritableName(section, true) || !isWritableName(key, false)) {
        std::cerr << "vesk: refusing to write " << section << "/" << key << " to " << s.name << "\n";
        return;
    }
    s.ini.SetValue(section.c_str(), key.c_str(), iniNumberText(value).c_str());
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
    if (!s.dirty) return true;
    s.dirty = false;

    std::string data;
    if (s.ini.Save(data) < 0) {
        std::cerr << "vesk: cannot save " << dir_ << "/" << s.name << ": the contents could not be put together\n";
        return false;
    }
    std::string error;
    if (!writeAtomically(dir_, s.name, data, error)) {
        std::cerr << "vesk: cannot save " << dir_ << "/" << s.name << " (" << error
                  << "); the previous file is kept\n";
        return false;
    }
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
