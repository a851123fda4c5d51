// The inline 2^x of a bending voice's pitch ratio, against the library's exp2.
#include "engine/PitchRatio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (PitchRatio, IsWithinTwoUnitsInTheLastPlaceOfTheLibrarysExp2)
{
    // Exponents of up to 49 semitones either way, in steps that land on and between table points.
    for (int i = -490000; i <= 490000; ++i)
    {
        const double x = (double)i / 120000.0;
        const double expected = std::exp2 (x);
        ASSERT_NEAR (pitchratio::exp2 (x), expected, 2.0 * (std::nextafter (expected, 1.0e9) - expected))
            << "x " << x;
    }
}

TEST (PitchRatio, WholeOctavesAndTablePointsAreExact)
{
    for (const double x : { 0.0, 1.0, -1.0, 4.0, -4.0, 0.5, -0.25, 3.0 / 64.0 })
        EXPECT_EQ (pitchratio::exp2 (x), std::exp2 (x)) << "x " << x;
}
TEST (PitchRatio, EachLaneIsItsOwnExp2)
{
    for (int i = -1000; i <= 1000; ++i)
    {
        const double x = i / 240.0, y = -x * 0.37 + 0.01;
        alignas (16) double both[2];
        pitchratio::exp2Lanes (lanes::Doubles::of (x, y)).store (both);
        ASSERT_EQ (both[0], pitchratio::exp2 (x)) << "x " << x;
        ASSERT_EQ (both[1], pitchratio::exp2 (y)) << "y " << y;
    }
}

TEST (PitchRatio, KeepingThePowerBetweenCallsChangesNoBit)
{
    // One lane creeping as a decaying bend does, the other jumping across octaves and table points.
    pitchratio::Exp2Lanes exp2Lanes;
    double x = 7.0 / 12.0;
    for (int i = 0; i < 20000; ++i, x *= 0.9995)
    {
        const double y = (i * 37 % 1000 - 500) / 97.0;
        alignas (16) double both[2];
        exp2Lanes (lanes::Doubles::of (x, y)).store (both);
        ASSERT_EQ (both[0], pitchratio::exp2 (x)) << "x " << x;
        ASSERT_EQ (both[1], pitchratio::exp2 (y)) << "y " << y;
    }
}
} // namespace
