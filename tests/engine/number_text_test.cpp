// Numbers as text: the same bytes as the C++ library's shortest form wherever that exists, so
// traces read the same on a build that lacks it; and reading back as from_chars does.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/number_text.h"

namespace {

template <class T>
std::string Library(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class T, class Bits>
void ExpectSameAsLibrary(const char* what) {
    std::mt19937_64 rng(26);
    int checked = 0;
    auto check = [&](T v) {
        ASSERT_EQ(eng::ShortestText(v), Library(v)) << what << " bits " << std::bit_cast<Bits>(v);
        ++checked;
    };
    // Random bit patterns cover every exponent; powers of two are where the rounding interval
    // is uneven; small integers, tenths and the limits are what traces mostly hold.
    for (int i = 0; i < 200000; ++i)
        check(std::bit_cast<T>(Bits(rng())));
    for (int e = std::numeric_limits<T>::min_exponent - std::numeric_limits<T>::digits;
         e < std::numeric_limits<T>::max_exponent; ++e) {
        check(std::ldexp(T(1), e));
        check(-std::ldexp(T(1), e));
    }
    for (int i = -2000; i <= 2000; ++i) {
        check(T(i));
        check(T(i) / T(10));
        check(T(i) * T(1000));
    }
    for (T v : {T(0), -T(0), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::lowest(),
                std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(), T(1e5),
                T(1e-5), T(123456), T(0.0001), T(1e15), T(1e16), T(1e22)})
        check(v);
    EXPECT_GT(checked, 200000);
}

TEST(NumberText, ShortestTextMatchesTheLibraryByteForByte) {
    ExpectSameAsLibrary<float, uint32_t>("float");
    ExpectSameAsLibrary<double, uint64_t>("double");
}

TEST(NumberText, NotANumberIsWrittenAsTheLibraryDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(eng::ShortestText(nan), Library(nan));
    EXPECT_EQ(eng::ShortestText(float(nan)), Library(float(nan)));
}

TEST(NumberText, ReadsWhatFromCharsReadsAndRefusesTheRest) {
    struct Case {
        const char* text;
        size_t used;  // 0: refused
    };
    const Case cases[] = {
        {"1.5", 3}, {"-2", 2},   {"1e3", 3},  {"1e", 1},    {"3 4", 1},     {".5", 2},
        {"inf", 3}, {"-nan", 4}, {"0x10", 1}, {"1e999", 0}, {" 1", 0},      {"+1", 0},
        {"", 0},    {"-", 0},    {"abc", 0},  {"7)", 1},    {"2.5e-3x", 6}, {"1e-999", 0},
    };
    for (const Case& c : cases) {
        double ours = 42, theirs = 42;
        std::string_view t(c.text);
        size_t used = eng::ReadNumber(t, ours);
        auto r = std::from_chars(t.data(), t.data() + t.size(), theirs);
        size_t libraryUsed = r.ec == std::errc() ? size_t(r.ptr - t.data()) : 0;
        EXPECT_EQ(used, c.used) << c.text;
        EXPECT_EQ(used, libraryUsed) << c.text;
        if (used && !std::isnan(ours)) {
            EXPECT_EQ(ours, theirs) << c.text;
        } else if (!used) {
            EXPECT_EQ(ours, 42) << c.text << ": untouched when refused";
        }
    }
    float f = 0;
    EXPECT_TRUE(eng::ParseNumber("0.1", f));
    EXPECT_EQ(f, 0.1f) << "read as a float, not a double rounded twice";
    EXPECT_FALSE(eng::ParseNumber("0.1 ", f));
    // Every shortest text reads back as the same value.
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) {
        float v = std::bit_cast<float>(uint32_t(rng()));
        if (!std::isfinite(v)) continue;
        float back = 0;
        ASSERT_TRUE(eng::ParseNumber(eng::ShortestText(v), back));
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(v));
    }
}

}  // namespace
