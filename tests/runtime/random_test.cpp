// The seeded generator: a fixed sequence per seed, unbiased whole numbers, reals in range.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "runtime/random.hpp"

namespace {

TEST(Random, SequenceIsFixedPerSeed) {
    // xoshiro256** seeded through splitmix64: these numbers are the same on every machine, so a
    // replay recorded anywhere plays the same game anywhere.
    struct Case {
        std::uint64_t seed;
        std::uint64_t first[4];
    };
    const Case cases[] = {
        {0, {0x99ec5f36cb75f2b4ULL, 0xbf6e1f784956452aULL, 0x1a5f849d4933e6e0ULL, 0x6aa594f1262d2d2cULL}},
        {1, {0xb3f2af6d0fc710c5ULL, 0x853b559647364ceaULL, 0x92f89756082a4514ULL, 0x642e1c7bc266a3a7ULL}},
        {12345, {0xbe6a36374160d49bULL, 0x214aaa0637a688c6ULL, 0xf69d16de9954d388ULL, 0x0c60048c4e96e033ULL}},
    };
    for (const auto& c : cases) {
        rt::Random r(c.seed);
        for (std::uint64_t expected : c.first) EXPECT_EQ(r.next(), expected) << "seed " << c.seed;
    }
}

TEST(Random, ReseedStartsTheSequenceAgain) {
    rt::Random a(77);
    std::vector<long long> first;
    for (int i = 0; i < 50; ++i) first.push_back(a.integer(0, 1000));
    a.reseed(77);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.integer(0, 1000), first[static_cast<std::size_t>(i)]);
    rt::Random b(78);
    int same = 0;
    for (int i = 0; i < 50; ++i) same += b.integer(0, 1000) == first[static_cast<std::size_t>(i)];
    EXPECT_LT(same, 5);  // another seed is another game
}

TEST(Random, IntegerStaysInTheClosedRangeWhicheverWayRoundTheBoundsAre) {
    struct Case {
        long long lo, hi;
    };
    const Case cases[] = {{1, 6}, {6, 1}, {-3, 3}, {3, -3}, {0, 0}, {-5, -5}, {0, 1}, {10, 11}};
    for (const auto& c : cases) {
        rt::Random r(9);
        const long long lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        std::map<long long, int> seen;
        for (int i = 0; i < 2000; ++i) {
            const long long v = r.integer(c.lo, c.hi);
            ASSERT_GE(v, lo) << c.lo << ".." << c.hi;
            ASSERT_LE(v, hi) << c.lo << ".." << c.hi;
            ++seen[v];
        }
        EXPECT_EQ(static_cast<long long>(seen.size()), hi - lo + 1) << "every value turns up, ends included";
    }
}

TEST(Random, IntegerIsUniform) {
    // Chi-square over six faces, 60000 throws: far below 20.5 (p = 0.001 for 5 degrees of
    // freedom) for a fair die; the seed is fixed, so this is one fixed computation.
    rt::Random r(2024);
    int counts[6] = {};
    const int n = 60000;
    for (int i = 0; i < n; ++i) ++counts[r.integer(1, 6) - 1];
    double chi = 0;
    for (int c : counts) chi += (c - n / 6.0) * (c - n / 6.0) / (n / 6.0);
    EXPECT_LT(chi, 20.5);
}

TEST(Random, IntegerHasNoModuloBiasOnHugeRanges) {
    // A range of 3 * 2^62 values: taking 64 random bits modulo the count would make the lowest
    // quarter of 2^64 wrap onto the lowest 2^62 values, giving them half of all draws instead
    // of a third.
    rt::Random r(5);
    const long long lo = LLONG_MIN;
    const long long hi = (1LL << 62) - 1;  // lo + 3 * 2^62 - 1
    const long long firstThird = LLONG_MIN + (1LL << 62);
    int low = 0;
    const int n = 30000;
    for (int i = 0; i < n; ++i) low += r.integer(lo, hi) < firstThird;
    EXPECT_NEAR(static_cast<double>(low) / n, 1.0 / 3.0, 0.02);
}

TEST(Random, IntegerCoversTheWholeRangeOfLongLong) {
    rt::Random r(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        const long long v = r.integer(LLONG_MIN, LLONG_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
    EXPECT_EQ(r.integer(LLONG_MAX, LLONG_MAX), LLONG_MAX);
    EXPECT_EQ(r.integer(LLONG_MIN, LLONG_MIN), LLONG_MIN);
}

TEST(Random, RealIsInTheHalfOpenRange) {
    struct Case {
        double lo, hi;
    };
    const Case cases[] = {{0, 1}, {-2.5, 2.5}, {100, 101}, {1, 1 + 1e-12}, {-10, -9.999}};
    for (const auto& c : cases) {
        rt::Random r(11);
        double sum = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            const double v = r.real(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            sum += v - c.lo;
        }
        EXPECT_NEAR(sum / n, (c.hi - c.lo) / 2, (c.hi - c.lo) * 0.02) << c.lo << ".." << c.hi;
    }
}

TEST(Random, RealOnAnEmptyOrReversedRange) {
    rt::Random r(4);
    EXPECT_EQ(r.real(3, 3), 3);
    for (int i = 0; i < 1000; ++i) {
        const double v = r.real(5, 2);  // from 5 towards 2: 5 itself may come, 2 never
        ASSERT_LE(v, 5);
        ASSERT_GT(v, 2);
    }
}

}  // namespace
