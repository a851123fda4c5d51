// The output stage's soft clip: tanh in single precision through the double-precision exponential,
// in SSE2 lanes, against the same formula computed one value at a time with the library's exp.
#include "engine/SoftClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
float formula (float x)
{
    const double d = x;
    if (std::abs (d) < 1.0e-4)
        return (float)(d - d * d * d / 3.0);
    if (std::abs (d) > 20.0)
        return d > 0.0 ? 1.0f : -1.0f;
    const double e = std::exp (2.0 * d);
    return (float)((e - 1.0) / (e + 1.0));
}

// Bit for bit, so that a signed zero counts too.
void expectClipsLikeTheFormula (float left, float right)
{
    float l = 0.0f, r = 0.0f;
    softclip::clipFrame (left, right, l, r);
    const float expectedLeft = formula (left), expectedRight = formula (right);
    ASSERT_EQ (std::memcmp (&l, &expectedLeft, sizeof l), 0)
        << left << " gave " << l << ", not " << expectedLeft;
    ASSERT_EQ (std::memcmp (&r, &expectedRight, sizeof r), 0)
        << right << " gave " << r << ", not " << expectedRight;
}

TEST (SoftClip, EachSideIsTheFormulaAroundItsSwitchingPoints)
{
    for (const float edge : { 0.0f, 1.0e-4f, 20.0f })
    {
        float x = edge;
        for (int step = 0; step < 2000; ++step, x = std::nextafter (x, 100.0f))
            expectClipsLikeTheFormula (x, -x);
        x = edge;
        for (int step = 0; step < 2000; ++step, x = std::nextafter (x, -100.0f))
            expectClipsLikeTheFormula (-x, x);
    }
}

TEST (SoftClip, EachSideIsTheFormulaAcrossTheRange)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> exponent (-30.0f, 6.5f);
    std::bernoulli_distribution negative;
    const auto draw = [&] { return (negative (random) ? -1.0f : 1.0f) * std::exp2 (exponent (random)); };
    for (int i = 0; i < 1000000; ++i)
        expectClipsLikeTheFormula (draw(), draw());
}

TEST (SoftClip, LoudValuesSaturateAtFullScale)
{
    expectClipsLikeTheFormula (1.0e30f, -1.0e30f);
    expectClipsLikeTheFormula (std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity());
}
} // namespace
