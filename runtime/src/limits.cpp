/*
 * Guards for input from outside: a file read with a size limit, a nesting check to run on JSON
 * text before parsing it, and a shortener for text quoted in messages.
 */
#include "runtime/limits.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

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

// Counts open brackets without checking that they match or that the text is valid JSON. offset is
// set only on failure: "[[[" with maxDepth 2 gives offset 2.
bool jsonDepthWithin(std::string_view text, int maxDepth, std::size_t& offset) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skip the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                offset = i;
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// maxChars counts bytes. With a limit of 10, a text of 20 plain letters keeps 7 and gains the
// three dots. Control characters become question marks, so a message stays on one line.
std::string quoteForMessage(std::string_view text, std::size_t maxChars) {
    const bool cut = text.size() > maxChars;
    std::size_t keep = cut ? (maxChars > 3 ? maxChars - 3 : 0) : text.size();
    // Never cut a UTF-8 character in two.
    while (cut && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::string out;
    out.reserve(keep + 3);
    for (std::size_t i = 0; i < keep; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        out += u < 0x20 || u == 0x7f ? '?' : static_cast<char>(u);
    }
    if (cut) out += "...";
    return out;
}

}  // namespace rt
