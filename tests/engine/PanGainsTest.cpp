// Constant-power pan gains worked out in SSE2 lanes: cos and sin of the float angle (pan + 1) pi / 4,
// each the float nearest the true value.
#include "engine/PanGains.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void expectNearestFloats (float pan)
{
    float left = 0.0f, right = 0.0f;
    pangains::gains (pan, left, right);
    const float theta = (pan + 1.0f) * 3.14159265358979323846f / 4.0f;
    const long double trueLeft = std::cos ((long double)theta), trueRight = std::sin ((long double)theta);
    // Nearest: no neighbouring float lies closer to the true value.
    for (const float side : { std::nextafter (left, -2.0f), std::nextafter (left, 2.0f) })
        ASSERT_LE (std::abs ((long double)left - trueLeft), std::abs ((long double)side - trueLeft))
            << "pan " << pan;
    for (const float side : { std::nextafter (right, -2.0f), std::nextafter (right, 2.0f) })
        ASSERT_LE (std::abs ((long double)right - trueRight), std::abs ((long double)side - trueRight))
            << "pan " << pan;
}

TEST (PanGains, AreTheNearestFloatsToCosAndSinOfTheAngleAcrossThePanRange)
{
    for (int i = -500000; i <= 500000; ++i)
        expectNearestFloats ((float)i / 500000.0f);
}

TEST (PanGains, HitTheEndsAndTheCentreExactly)
{
    struct Case
    {
        float pan, left, right;
    };
    for (const auto& c : { Case{ -1.0f, 1.0f, 0.0f }, Case{ 0.0f, 0.70710677f, 0.70710677f } })
    {
        float left = -1.0f, right = -1.0f;
        pangains::gains (c.pan, left, right);
        EXPECT_EQ (left, c.left) << "pan " << c.pan;
        EXPECT_EQ (right, c.right) << "pan " << c.pan;
    }
    float left = -1.0f, right = -1.0f;
    pangains::gains (1.0f, left, right);
    EXPECT_EQ (left, std::cos (3.14159265358979323846f / 2.0f));
    EXPECT_EQ (right, 1.0f);
}

TEST (PanGains, APanBeyondTheRangeStillGivesTheCosineAndSine)
{
    float left = 0.0f, right = 0.0f;
    pangains::gains (3.0f, left, right);
    EXPECT_EQ (left, std::cos (3.14159265358979323846f));
    EXPECT_EQ (right, std::sin (3.14159265358979323846f));
}
TEST (PanGains, FourPansAtOnceGiveEachItsOwnGains)
{
    // Pans that creep, jump across the table's points and leave the range, in one sequence of calls:
    // each lane gets the gains its pan gives alone, whatever the calls before it loaded.
    pangains::GainsOfFour gainsOfFour;
    for (int i = -1500; i <= 1500; ++i)
    {
        alignas (16) const float pans[4] = { (float)i / 1000.0f, (float)(i * 7 % 1000) / 1000.0f,
                                             (float)(i * 13 % 1100) / 1000.0f, -(float)i / 1500.0f };
        lanes::Floats lefts, rights;
        gainsOfFour (lanes::Floats::load (pans), lefts, rights);
        alignas (16) float left[4], right[4];
        lefts.store (left);
        rights.store (right);
        for (int n = 0; n < 4; ++n)
        {
            float oneLeft = 0.0f, oneRight = 0.0f;
            pangains::gains (pans[n], oneLeft, oneRight);
            ASSERT_EQ (left[n], oneLeft) << "pan " << pans[n];
            ASSERT_EQ (right[n], oneRight) << "pan " << pans[n];
        }
    }
}
} // namespace
