/*
 * Checks that a bracketed tuple parses only with exactly as many numbers as the target has: two,
 * three or four.
 */
#include <gtest/gtest.h>

#include "engine/reflect.h"

namespace {

TEST(FieldText, TuplesNeedExactlyTheirNumbers) {
    eng::Vec3 v;
    EXPECT_TRUE(eng::fields::Parse("(1 -2.5 3)", v));
    EXPECT_EQ(v, (eng::Vec3{1, -2.5f, 3}));
    EXPECT_TRUE(eng::fields::Parse(" ( 0.5 0 1e2 ) ", v));
    EXPECT_EQ(v, (eng::Vec3{0.5f, 0, 100}));
    // Spaces separate the numbers, so commas fail, as does a missing bracket on either side.
    for (const char* bad : {"(1 2)", "(1 2 3 4)", "(a b c)", "1 2 3", "(1 2 3", "(1,2,3)", "()"})
        EXPECT_FALSE(eng::fields::Parse(bad, v)) << bad;

    eng::Vec2 p;
    EXPECT_TRUE(eng::fields::Parse("(4 5)", p));
    EXPECT_EQ(p, (eng::Vec2{4, 5}));
    EXPECT_FALSE(eng::fields::Parse("(4 x)", p));

    eng::Color c;
    EXPECT_TRUE(eng::fields::Parse("(1 0.5 0 0.25)", c));
    EXPECT_EQ(c, (eng::Color{1, 0.5f, 0, 0.25f}));
    EXPECT_FALSE(eng::fields::Parse("(1 0.5 0)", c));
}

}  // namespace
