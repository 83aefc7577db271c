/*
 * Checks the static record Constants from two sides: how the direction of a shot becomes one of
 * four hit flags, and how the console prints and sets the record's fields. The direction tests
 * start with the pure functions, from heading to sides and from angle to heading, and end with
 * MarkHitDirection, which leaves its result in the static flags. Those fields outlive a test, so
 * the tests that use them call ResetToInitial first, and the console tests call it once more at
 * the end.
 */
#include <gtest/gtest.h>

#include "state/Constants.h"
#include "support/test_world.h"

namespace {

struct SectorCase {
    float h;
    HitSides expected;
};

// The bounds of a sector belong to no side, and each sector has a hole around its middle. Right,
// for example, is hit at 45.5 and 91.5, but 45, 90, 90.5, 91 and 134 give no side. Front lies on
// both ends of the circle, at 0.5 and at 359.9, with 0 and 360 themselves left out.
TEST(HitDirection, SectorsAreStrictWithGaps) {
    const HitSides none{}, front{true, false, false, false}, right{false, true, false, false},
        back{false, false, true, false}, left{false, false, false, true};
    const SectorCase cases[] = {
        {0, none},      {0.5f, front},   {43.9f, front},  {44, none},     {44.5f, none},
        {45, none},     {45.5f, right},  {90, none},      {90.5f, none},  {91, none},
        {91.5f, right}, {134, none},     {135, none},     {135.5f, back}, {180, none},
        {180.5f, none}, {181, none},     {181.5f, back},  {224, none},    {225, none},
        {225.5f, left}, {270, none},     {270.5f, none},  {271.5f, left}, {314, none},
        {315, none},    {315.5f, front}, {359.9f, front}, {360, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitSidesForHeading(c.h), c.expected) << "h=" << c.h;
}

// The expected values fit 180 + angle for sign 1 and 180 - angle for sign -1, wrapped so that 360
// becomes 0. An angle of 90 thus gives 270 or 90, which is what tells left from right.
TEST(HitDirection, HeadingFormula) {
    EXPECT_FLOAT_EQ(HitHeading(0, 1), 180);  // flying the way the player faces: from behind
    EXPECT_FLOAT_EQ(HitHeading(180, 1), 0);  // head-on
    EXPECT_FLOAT_EQ(HitHeading(180, -1), 0);
    EXPECT_FLOAT_EQ(HitHeading(90, 1), 270);
    EXPECT_FLOAT_EQ(HitHeading(90, -1), 90);
    EXPECT_FLOAT_EQ(HitHeading(170, -1), 10);
}

TEST(HitDirection, MarksTheSideTheShotCameFrom) {
    const eng::Vec3 forward{0, 0, 1}, up{0, 1, 0};
    struct Case {
        eng::Vec3 shot;
        bool HitSides::*flag;
    };
    // A shot flying towards -x crosses the player's face from the right.
    const Case cases[] = {{{-1, 0, 0.2f}, &HitSides::right},
                          {{1, 0, 0.2f}, &HitSides::left},
                          {{0.2f, 0, 1}, &HitSides::back},
                          {{0.2f, 0, -1}, &HitSides::front}};
    for (const auto& c : cases) {
        Constants::ResetToInitial();
        MarkHitDirection(forward, up, c.shot);
        HitSides got{Constants::frontDamage, Constants::rightDamage, Constants::backDamage,
                     Constants::leftDamage};
        HitSides want{};
        want.*c.flag = true;
        EXPECT_EQ(got, want);
    }
    // Exactly head-on and exactly from behind mark nothing.
    Constants::ResetToInitial();
    MarkHitDirection(forward, up, {0, 0, -1});
    MarkHitDirection(forward, up, {0, 0, 1});
    EXPECT_FALSE(Constants::frontDamage || Constants::backDamage || Constants::leftDamage ||
                 Constants::rightDamage);
}

class ConstantsConsole : public testing_support::TestWorld {};

TEST_F(ConstantsConsole, PrintsEveryFieldWithInitialValues) {
    Constants::ResetToInitial();
    auto out = Console("print constants");
    // One line is printed per field, in a fixed order, so adding or moving a field changes this
    // count and the indexes below.
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out[0], "Constants.pickableItems = [0 0 0 0 0 0 0 0 0 0 1 1 2 2 3 1 1 2 2 3]");
    EXPECT_EQ(out[1],
              "Constants.gunsImagesArray = [none none none none none none none none none none "
              "none]");
    EXPECT_EQ(out[4], "Constants.frontDamage = false");
    EXPECT_EQ(out[19], "Constants.firstTime = false");
    Console("set Constants.selectedLevel 7\nset Constants.firstTime true");
    EXPECT_EQ(Constants::selectedLevel, 7);
    EXPECT_TRUE(Constants::firstTime);
    EXPECT_EQ(Console("print field Constants.selectedLevel")[0],
              "field Constants.selectedLevel = 7");
    Constants::ResetToInitial();
}

TEST_F(ConstantsConsole, FixedTablesKeepTheirLength) {
    Constants::ResetToInitial();
    std::string error;
    // RunLine is called directly because the Console helper fails the test when a line is refused,
    // and here refusal is the expected result.
    eng::Console::Context ctx;
    ctx.out = [](std::string_view) {};
    for (const char* line : {"set Constants.pickableItems [1 2]", "set Constants.pickableItems []",
                             "set Constants.gunsImagesArray [a b]"})
        EXPECT_FALSE(eng::Console::RunLine(line, ctx, error)) << line;
    EXPECT_EQ(Constants::pickableItems.size(), 20u);
    EXPECT_EQ(Constants::pickableItems[19], 3) << "a refused line changes nothing";
    // A list of exactly 20 values is accepted, so it is the length that the refused lines got
    // wrong.
    Console("set Constants.pickableItems [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20]");
    EXPECT_EQ(Constants::pickableItems[19], 20);
    Constants::ResetToInitial();
}

}  // namespace
