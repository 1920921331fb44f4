// Number text, colours, safe web addresses and text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/renderer.hpp"
#include "runtime/services.hpp"
#include "runtime/types.hpp"

namespace {

// Pins down the small text helpers with tables of inputs and expected results: numbers to text,
// text to colours, the check of web addresses and the splitting of text into lines. The tests need
// no world, since each row is a plain call whose result is compared at once. The loops put the
// input into the failure message, so a new case is just a new row.
struct NumberCase {
    double value;
    const char* text;
};

// Closeness to a whole number is settled first, and only then are decimals used. So 2.999999,
// 0.000001 from 3, gives "3", while 2.999, 0.001 away, is rounded to two decimals and gives
// "3.00". Negative values that round to zero must lose their sign in both forms.
TEST(FormatNumber, WholeNumbersPlainOthersWithTwoDecimals) {
    const NumberCase cases[] = {
        {3, "3"},
        {0, "0"},
        {-0.0, "0"},
        {-7, "-7"},
        {2.5, "2.50"},
        {-0.25, "-0.25"},
        {0.125, "0.12"},      // two decimals, rounded as printf rounds
        {1.005, "1.00"},      // 1.005 is stored just below 1.005
        {2.999, "3.00"},      // not within the tolerance of 3: still two decimals
        {100.5, "100.50"},
        {1234567, "1234567"},
        {-1234567.75, "-1234567.75"},
        {1e15, "1000000000000000"},
        // Within 1e-5 of a whole number counts as that number (alpha stepped by 0.2 reaches 0).
        {1 - 5 * 0.2, "0"},
        {0.1 + 0.2 - 0.3, "0"},
        {2.999999, "3"},
        {4.000004, "4"},
        {-0.000001, "0"},  // never "-0"
        {-2.999999, "-3"},
        // Just outside the tolerance.
        {3.00002, "3.00"},
        {-0.00002, "0.00"},  // no "-0.00" either
    };
    for (const auto& c : cases) EXPECT_EQ(rt::formatNumber(c.value), c.text) << "value " << c.value;
}

// Infinity and NaN have no nearest whole number to be compared with, so they get words in place of
// digits.
TEST(FormatNumber, NonFiniteValuesPrintSomethingReadable) {
    EXPECT_EQ(rt::formatNumber(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(rt::formatNumber(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(rt::formatNumber(std::nan("")), "nan");
    // A whole number far beyond the range of any built-in integer type, with 301 digits when
    // written out; only some text is asked for, not its form.
    EXPECT_FALSE(rt::formatNumber(1e300).empty());
}

// Six hex digits are red, green, blue with alpha 255. Eight put alpha in front: "#80ff0000" has
// alpha 0x80 = 128 and red 255. Blanks around the numbers are accepted in the decimal form only;
// "#ff8000 " is among the rejected texts.
TEST(ParseColour, AcceptedForms) {
    struct Case {
        const char* text;
        rt::Colour colour;
    };
    const Case cases[] = {
        {"#ff8000", {255, 128, 0, 255}},
        {"#FF8000", {255, 128, 0, 255}},
        {"#000000", {0, 0, 0, 255}},
        {"#80ff0000", {255, 0, 0, 128}},  // alpha first, as Tiled writes it
        {"#00123456", {0x12, 0x34, 0x56, 0}},
        {"255,128,0", {255, 128, 0, 255}},
        {"0,0,0", {0, 0, 0, 255}},
        {" 12 , 34 ,56 ", {12, 34, 56, 255}},
    };
    for (const auto& c : cases) {
        // Starts from odd values so that a channel the parser fails to set shows up, such as an
        // alpha of 4 where 255 is expected.
        rt::Colour out{1, 2, 3, 4};
        ASSERT_TRUE(rt::parseColour(c.text, out)) << c.text;
        EXPECT_EQ(out, c.colour) << c.text;
    }
}

// After the # only six or eight hex digits count, so three, five and seven fail. The decimal form
// needs exactly three whole numbers from 0 to 255.
TEST(ParseColour, RejectedFormsLeaveTheColourAlone) {
    const char* bad[] = {"",         "#",        "#fff",      "#ff800",    "#ff80001",  "#gg8000",
                         "ff8000",   "#ff8000 ", "256,0,0",   "1,2",       "1,2,3,4",   "-1,2,3",
                         "1,,3",     "a,b,c",    "1.5,2,3",   "1000,0,0",  "#ff 800",   "0x112233"};
    for (const char* text : bad) {
        // Texts such as "1,2" or "256,0,0" contain valid numbers before or after the bad part. The
        // parser may write the result only once the whole text has passed, or these values would
        // change.
        rt::Colour out{1, 2, 3, 4};
        EXPECT_FALSE(rt::parseColour(text, out)) << '"' << text << '"';
        EXPECT_EQ(out, (rt::Colour{1, 2, 3, 4})) << text;
    }
}

TEST(SafeWebUrl, OnlyPlainHttpAndHttpsAddressesPass) {
    struct Case {
        // A std::string and not a C string, because one row holds a zero byte: its length of 22 is
        // 20 characters of address, the zero and an x. Read as a C string it would end at the
        // slash and look like a valid address.
        std::string url;
        bool safe;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"http://example.com/", true},
        {"HTTPS://Example.COM/games?id=42&x=1#top", true},
        {"https://play.example.org/store/apps/details?id=com.example.vesk", true},
        {"http://127.0.0.1:8080/page", true},
        {"https://[::1]:443/", true},
        {"https://a-b.example.com/%20encoded", true},
        // Wrong or missing scheme.
        {"", false},
        {"example.com", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"market://details?id=x", false},
        {"httpx://example.com", false},
        {"http:/example.com", false},
        {"http:example.com", false},
        // No host, or a host that is not one.
        {"http://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://:80/", false},
        {"https://.example.com", false},
        {"https://exa..mple.com", false},
        {"https://exa_mple.com", false},
        {"https://user@example.com", false},
        {"https://example.com@evil.test/", false},
        {"https://example.com:/", false},
        {"https://example.com:99999/", false},
        {"https://example.com:8a/", false},
        {"https://[]/", false},
        {"https://[::1/", false},
        // Spaces, control characters and other bytes.
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://example.com/\x7f", false},
        {"https://example.com\\@evil.test", false},
        {"https://ex\xc3\xa4mple.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::isSafeWebUrl(c.url), c.safe) << '"' << c.url << '"';
}

// There is one line more than there are # signs, and empty ones are kept: "a##b" gives three,
// "end#" gives two. Empty text still gives one empty line, so a caller gets at least one.
TEST(SplitTextLines, HashStartsANewLine) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"SCORE", {"SCORE"}},
        {"NEW LEVELS#COMING SOON!!", {"NEW LEVELS", "COMING SOON!!"}},
        {"#", {"", ""}},
        {"a##b", {"a", "", "b"}},
        {"#top", {"", "top"}},
        {"end#", {"end", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::splitTextLines(c.text), c.lines) << '"' << c.text << '"';
}

}  // namespace
