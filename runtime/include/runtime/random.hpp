// Seeded random numbers with a fixed algorithm, so a seed gives the same game on every
// machine and standard library.
#pragma once

#include <cstdint>

namespace rt {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t next();  // 64 random bits
    // A whole number in the closed range [lo, hi] (the bounds in either order).
    long long integer(long long lo, long long hi);
    // A real in [lo, hi).
    double real(double lo, double hi);

private:
    std::uint64_t s_[4] = {0, 0, 0, 0};
};

}  // namespace rt
