// xoshiro256** (Blackman and Vigna), its state filled by splitmix64 from the seed. Both are
// plain 64-bit integer arithmetic, so a seed gives the same numbers on every machine.
#include "runtime/random.hpp"

#include <cmath>

namespace rt {

namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::reseed(std::uint64_t seed) {
    std::uint64_t sm = seed;
    for (auto& word : s_) word = splitmix64(sm);
    // splitmix64 never yields four zero words in a row, but the generator must not start all-zero.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

long long Random::integer(long long lo, long long hi) {
    if (lo > hi) {
        const long long t = lo;
        lo = hi;
        hi = t;
    }
    // Work in unsigned arithmetic so that the full range of long long does not overflow.
    const auto ulo = static_cast<std::uint64_t>(lo);
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - ulo;  // count - 1
    if (span == ~std::uint64_t{0}) return static_cast<long long>(next());
    const std::uint64_t count = span + 1;
    // Reject the lowest (2^64 mod count) values so every residue is equally likely.
    const std::uint64_t threshold = (0 - count) % count;
    std::uint64_t r;
    do {
        r = next();
    } while (r < threshold);
    return static_cast<long long>(ulo + r % count);
}

double Random::real(double lo, double hi) {
    // 53 random bits give a uniform double in [0, 1).
    const double u = static_cast<double>(next() >> 11) * 0x1.0p-53;
    const double span = hi - lo;
    const double product = span * u;
    double v = lo + product;
    // Rounding can land exactly on hi for some spans; hi itself is never returned.
    if (v == hi && hi != lo) v = std::nextafter(hi, lo);
    return v;
}

}  // namespace rt
