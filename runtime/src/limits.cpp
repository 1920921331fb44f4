#include "runtime/limits.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

namespace rt {

void ReadingBudget::take(std::size_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return taken_ == 0 || taken_ + bytes <= budget_; });
    taken_ += bytes;
    peak_ = std::max(peak_, taken_);
}

void ReadingBudget::give(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_ -= std::min(bytes, taken_);
    }
    freed_.notify_all();
}

std::size_t ReadingBudget::peak() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_;
}

// A file of exactly maxBytes is accepted. On failure out is empty and why holds the reason.
bool readLimitedFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    const std::string tooLarge = "it is larger than the limit of " + std::to_string(maxBytes) + " bytes";
    // The open descriptor is examined, not the path, so the checks and the read concern the same
    // file even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot read it: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = tooLarge;
    } else {
        out.reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the read before any data came; this is no error, so try again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::string("cannot read it: ") + std::strerror(errno);
                break;
            }
            if (n == 0) {
                ok = true;
                break;
            }
            out.append(buf, static_cast<std::size_t>(n));
            if (out.size() > maxBytes) {  // it grew while being read
                why = tooLarge;
                break;
            }
        }
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

namespace {

// Calls f(c, offset) for each character of JSON text outside its strings, until f returns false.
template <class F>
void outsideStrings(std::string_view text, F&& f) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (!f(c, i)) {
            return;
        }
    }
}

}  // namespace

std::size_t jsonObjectCount(std::string_view text) {
    std::size_t n = 0;
    outsideStrings(text, [&](char c, std::size_t) {
        n += c == '{';
        return true;
    });
    return n;
}

bool jsonDepthWithin(std::string_view text, int maxDepth, std::size_t& offset) {
    int depth = 0;
    bool within = true;
    outsideStrings(text, [&](char c, std::size_t i) {
        if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                offset = i;
                within = false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
        return within;
    });
    return within;
}

namespace {

// The length of the well-formed UTF-8 character at text[i] (no overlong form, no surrogate,
// nothing past U+10FFFF), or 0 when the byte there starts none.
std::size_t utf8Length(std::string_view text, std::size_t i, char32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(i);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Characters that show nothing or move the text: the C1 controls, zero-width and
// direction marks, line and paragraph separators, the byte order mark.
bool invisible(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF;
}

}  // namespace

std::string quoteForMessage(std::string_view text, std::size_t maxChars) {
    // Each character of the text becomes one piece of the message: itself, '?' for a control
    // character, or its bytes as \xNN when it is not UTF-8 or would not show.
    std::string out;
    std::vector<std::size_t> ends;  // where each piece ends in out
    std::size_t i = 0;
    while (i < text.size() && out.size() <= maxChars) {
        char32_t cp = 0;
        const std::size_t n = utf8Length(text, i, cp);
        if (n == 1) {
            out += cp < 0x20 || cp == 0x7f ? '?' : static_cast<char>(cp);
        } else if (n > 1 && !invisible(cp)) {
            out.append(text.substr(i, n));
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            for (std::size_t k = 0; k < std::max<std::size_t>(n, 1); ++k) {
                const auto b = static_cast<unsigned char>(text[i + k]);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
        i += std::max<std::size_t>(n, 1);
        ends.push_back(out.size());
    }
    if (i >= text.size() && out.size() <= maxChars) return out;
    // Cut after the last whole piece that leaves room for "...".
    const std::size_t room = maxChars > 3 ? maxChars - 3 : 0;
    std::size_t keep = 0;
    for (std::size_t e : ends)
        if (e <= room) keep = e;
    out.resize(keep);
    return out + "...";
}

std::string_view wideEncoding(std::string_view d) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(d[i]); };
    if (d.size() >= 4 && ((at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) ||
                          (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF)))
        return "UTF-32";
    if (d.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) return "UTF-16";
    if (d.size() >= 4 && ((at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0) ||
                          (at(0) == 0 && at(1) != 0 && at(2) == 0 && at(3) != 0)))
        return "UTF-16";
    return {};
}

}  // namespace rt
