#pragma once

#include "ExpLanes.h"

// The output stage's soft clip: tanh of each side of a frame in single precision, both sides in
// one pair of lanes. tanh (x) = (e^2x - 1) / (e^2x + 1) in double precision, rounded to float;
// near 0, where e^2x - 1 would cancel, x - x^3 / 3; beyond |x| = 20 it is +-1.
namespace softclip
{
// e^x in both lanes for |x| <= 40, to within a unit or two of a double's last place: x = k ln 2 / 64 + r with
// |r| <= ln 2 / 128 (ln 2 / 64 split in two so that k ln 2 / 64 is exact), e^r by its series, then
// scaled by 2^(k / 64).
inline lanes::Doubles expLanes (lanes::Doubles x)
{
    const lanes::Doubles k =
        explanes::nearestWhole (x * lanes::Doubles (explanes::steps * 1.4426950408889634));
    lanes::Doubles r = x - k * lanes::Doubles (6.93147180369123816490e-01 / explanes::steps);
    r = r - k * lanes::Doubles (1.90821492927058770002e-10 / explanes::steps);
    return explanes::timesTwoTo (explanes::expOfSmall (r), k);
}

// Lane-wise a where mask is set, else b.
inline lanes::Doubles select (lanes::Doubles mask, lanes::Doubles a, lanes::Doubles b)
{
    return lanes::bitOr (lanes::bitAnd (mask, a), lanes::andNot (mask, b));
}

inline void clipFrame (float left, float right, float& outLeft, float& outRight)
{
    const lanes::Doubles d = lanes::Doubles::of ((double)left, (double)right);
    const lanes::Doubles magnitude = lanes::andNot (-0.0, d);

    const lanes::Doubles e = expLanes (d + d);
    const lanes::Doubles one = 1.0;
    lanes::Doubles y = (e - one) / (e + one);

    // Values near 0 and loud ones are rare in music: their forms are worked out only when a side
    // needs one.
    const lanes::Doubles small = lanes::less (magnitude, 1.0e-4);
    if (lanes::anySet (small))
    {
        const lanes::Doubles cubic = d - (d * d * d) / lanes::Doubles (3.0);
        y = select (small, cubic, y);
    }
    const lanes::Doubles loud = lanes::greater (magnitude, 20.0);
    if (lanes::anySet (loud))
        y = select (loud, select (lanes::greater (d, 0.0), one, -1.0), y);

    alignas (16) float sides[4];
    lanes::toFloats (y).store (sides);
    outLeft = sides[0];
    outRight = sides[1];
}
} // namespace softclip
