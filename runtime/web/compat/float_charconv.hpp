// Floating-point std::from_chars and std::to_chars for a standard library that has only the
// integer ones (the libc++ of Debian's emscripten). The web build includes this header in
// every C++ file when its library lacks them (web/libraries.cmake checks), so the runtime's
// number reading and writing compile unchanged. Same contracts as the standard's, for what
// the game uses:
//   from_chars: decimal text only ("0x10" reads as 0, stopping at the x), no leading space or
//               '+', "inf" and "nan" accepted; result_out_of_range when the value overflows
//   to_chars:   the shortest text that reads back as exactly the same double
// Both are locale-independent here: the browser's C library has only the "C" locale.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    const char* p = first;
    auto digits = [&p, last]() {
        const char* start = p;
        while (p < last && *p >= '0' && *p <= '9') ++p;
        return p - start;
    };
    if (p < last && *p == '-') ++p;
    const char* body = p;
    auto word = [&p, last](const char* w) {
        const std::size_t n = std::strlen(w);
        if (static_cast<std::size_t>(last - p) < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if ((p[i] | 0x20) != w[i]) return false;
        p += n;
        return true;
    };
    if (word("inf")) {
        word("inity");
    } else if (word("nan")) {
        // nan(chars): the parenthesised part is taken only when it closes.
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q < last && *q == ')') p = q + 1;
        }
    } else {
        const auto whole = digits();
        std::ptrdiff_t fraction = 0;
        if (p < last && *p == '.') {
            ++p;
            fraction = digits();
        }
        if (whole == 0 && fraction == 0) return {first, errc::invalid_argument};
        if (p < last && (*p == 'e' || *p == 'E')) {
            const char* mark = p;
            ++p;
            if (p < last && (*p == '+' || *p == '-')) ++p;
            if (digits() == 0) p = mark;  // "1e" is 1 followed by an e
        }
    }
    if (p == body) return {first, errc::invalid_argument};
    // strtod on exactly the checked characters: a copy ends where the text does.
    char small[128];
    const auto n = static_cast<std::size_t>(p - first);
    char* text = n < sizeof small ? small : static_cast<char*>(std::malloc(n + 1));
    if (!text) return {first, errc::not_enough_memory};
    std::memcpy(text, first, n);
    text[n] = '\0';
    errno = 0;
    const double v = std::strtod(text, nullptr);
    const bool overflow = errno == ERANGE && std::isinf(v);
    if (text != small) std::free(text);
    if (overflow) return {p, errc::result_out_of_range};
    value = v;
    return {p, errc{}};
}

inline to_chars_result to_chars(char* first, char* last, double value) {
    char buf[40];
    int len = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        len = std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value || std::isnan(value)) break;
    }
    if (len < 0 || len > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, static_cast<std::size_t>(len));
    return {first + len, errc{}};
}

}  // namespace std
