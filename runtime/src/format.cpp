// Number and colour text, safe web addresses and drawn-text lines.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/renderer.hpp"
#include "runtime/services.hpp"
#include "runtime/types.hpp"

namespace rt {

// Whole values print without decimals and others with two: 3 gives "3" and 2.5 gives "2.50".
std::string formatNumber(double v) {
    // Handled by hand because the C library's spelling of these values differs between platforms.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Large enough for the longest double, which has 309 digits before the point, plus sign,
    // decimals and terminator.
    char buf[512];
    const double whole = std::round(v);
    if (approxEqual(v, whole)) {
        // 2.999999 counts as 3, and -0.000001 as 0 (never "-0").
        std::snprintf(buf, sizeof buf, "%.0f", whole == 0 ? 0.0 : whole);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    if (s == "-0.00") s = "0.00";  // -0.001 rounds to nothing: no sign on a zero
    return s;
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two characters without a bounds check; parseColour compares the text length first. out is
// written only when both digits are valid.
bool hexByte(const std::string& s, std::size_t at, std::uint8_t& out) {
    const int hi = hexDigit(s[at]);
    const int lo = hexDigit(s[at + 1]);
    if (hi < 0 || lo < 0) return false;
    out = static_cast<std::uint8_t>(hi * 16 + lo);
    return true;
}

// One decimal channel 0..255 of "r,g,b", spaces allowed around it.
bool decimalChannel(const std::string& s, std::size_t begin, std::size_t end, std::uint8_t& out) {
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
    // At most three digits, so value cannot overflow. "007" is read as 7, while "0255", an empty
    // channel and "1 2" are refused.
    if (begin == end || end - begin > 3) return false;
    int value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    if (value > 255) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

}  // namespace

// Fills a local colour and copies it at the end, so out keeps its old value on failure.
// "#80ff0000" gives alpha 128 and red 255; "255, 128,0" gives an opaque orange.
bool parseColour(const std::string& text, Colour& out) {
    Colour c;
    if (!text.empty() && text[0] == '#') {
        if (text.size() == 7) {
            if (!hexByte(text, 1, c.r) || !hexByte(text, 3, c.g) || !hexByte(text, 5, c.b)) return false;
            c.a = 255;
        } else if (text.size() == 9) {
            // Tiled writes the alpha first: #aarrggbb.
            if (!hexByte(text, 1, c.a) || !hexByte(text, 3, c.r) || !hexByte(text, 5, c.g) ||
                !hexByte(text, 7, c.b))
                return false;
        } else {
            return false;
        }
        out = c;
        return true;
    }
    const std::size_t comma1 = text.find(',');
    if (comma1 == std::string::npos) return false;
    const std::size_t comma2 = text.find(',', comma1 + 1);
    // Exactly two commas are accepted, so a fourth channel makes the text invalid.
    if (comma2 == std::string::npos || text.find(',', comma2 + 1) != std::string::npos) return false;
    if (!decimalChannel(text, 0, comma1, c.r) || !decimalChannel(text, comma1 + 1, comma2, c.g) ||
        !decimalChannel(text, comma2 + 1, text.size(), c.b))
        return false;
    c.a = 255;
    out = c;
    return true;
}

namespace {

// The prefix must be given in lower case, because only the characters of s are folded. Folding
// covers ASCII letters and does not depend on the locale.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

// Accepts only http and https with a well-formed host and optional port. What follows the host is
// held to the character check alone.
bool isSafeWebUrl(const std::string& url) {
    // Printable ASCII only: no spaces, no control characters, nothing a browser might reinterpret.
    for (char ch : url) {
        const auto u = static_cast<unsigned char>(ch);
        // Browsers treat a backslash in web addresses as a slash, so they could see the host end
        // at a different place than the search below does.
        if (u <= 0x20 || u >= 0x7f || ch == '\\') return false;
    }
    std::size_t at;
    if (startsWithNoCase(url, "https://"))
        at = 8;
    else if (startsWithNoCase(url, "http://"))
        at = 7;
    else
        return false;

    // Host and port end at the first slash, question mark or hash, so an address with a query but
    // no path is still cut correctly.
    std::size_t end = url.find_first_of("/?#", at);
    if (end == std::string::npos) end = url.size();
    const std::string authority = url.substr(at, end - at);
    // User names in the address only serve to disguise where it leads.
    if (authority.empty() || authority.find('@') != std::string::npos) return false;

    std::string host = authority;
    std::string port;
    if (authority[0] == '[') {  // [v6 address], optionally :port
        const std::size_t close = authority.find(']');
        // Refuses a bracket that is never closed and an empty "[]".
        if (close == std::string::npos || close == 1) return false;
        for (std::size_t i = 1; i < close; ++i) {
            const char c = authority[i];
            if (!(hexDigit(c) >= 0 || c == ':' || c == '.')) return false;
        }
        // After the closing bracket only a colon and a port may follow.
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
        host.clear();
    } else {
        // Splits at the first colon; a second one lands in the port text and fails the digit check
        // below.
        const std::size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.front() == '.' || host.front() == '-') return false;
        for (char c : host)
            if (!isHostChar(c)) return false;
        if (host.find("..") != std::string::npos) return false;
    }
    // Empty here means that no port was written, since a colon with nothing after it was refused
    // above.
    if (!port.empty()) {
        // Five digits keep value at 99999 or less, which fits a long on any platform; the range
        // test then refuses 0 and 65536.
        if (port.size() > 5) return false;
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return false;
    }
    return true;
}

// A hash ends a line, and there is no escape for a literal one. The result has one line more than
// there are hashes: "a##b" gives "a", "" and "b", and an empty text gives one empty line.
std::vector<std::string> splitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hash = text.find('#', start);
        if (hash == std::string::npos) {
            // The remainder is added even when empty, so a trailing hash yields a blank last line.
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, hash - start));
        start = hash + 1;
    }
}

}  // namespace rt
