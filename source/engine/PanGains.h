#pragma once

#include "Lanes.h"

#include <array>
#include <cmath>
#include <cstdint>

// Constant-power pan: the left and right gains cos and sin of the angle (pan + 1) pi / 4, in single
// precision. A smoothed pan moves on every frame, so the pair is worked out in double-precision
// lanes instead of by the library's sincosf: the angle is split into a point of a table of 64
// steps over the quarter turn and a remainder below pi / 256, whose sine and cosine short series
// give to well below a float's rounding; the result is the float nearest the true value.
namespace pangains
{
constexpr int steps = 64;

// For each point of the quarter turn, the float a nearest i pi / 128: its value, cos a and sin a.
// Angles are floats too, so an angle's distance from its point is a float difference without
// rounding.
struct Table
{
    Table()
    {
        for (int i = 0; i <= steps; ++i)
        {
            const float a = (float)(i * (3.14159265358979323846 / (2.0 * steps)));
            angle[(size_t)i] = a;
            cosine[(size_t)i] = std::cos ((double)a);
            sine[(size_t)i] = std::sin ((double)a);
        }
    }

    std::array<float, steps + 1> angle{};
    std::array<double, steps + 1> cosine{}, sine{};
};

// Filled while the program (or plug-in) loads, never on first use, so the audio thread neither
// computes it nor waits on the guard of a function-local static.
inline const Table table;

// The float angles (pan + 1) pi / 4 of four pans.
inline lanes::Floats anglesOf (lanes::Floats pans)
{
    return (pans + lanes::Floats (1.0f)) * lanes::Floats (3.14159265358979323846f / 4.0f);
}

// Whether every one of four pans lies from -1 to 1, where the table serves their angles.
inline bool allInRange (lanes::Floats pans)
{
    return lanes::allSet (
        lanes::bitAnd (lanes::greaterOrEqual (pans, -1.0f), lanes::lessOrEqual (pans, 1.0f)));
}

// The table point nearest each of four angles of the quarter turn, worked out in float from the
// angle alone, so that an angle always takes the same point (and so its gains the same bits). Any
// angle, even one outside the quarter turn, gives a point of the table.
inline lanes::Ints pointsOf (lanes::Floats angles)
{
    const lanes::Floats scaled =
        angles * lanes::Floats ((float)(2.0 * steps / 3.14159265358979323846)) + lanes::Floats (0.5f);
    return lanes::truncate (lanes::max (lanes::min (scaled, (float)steps), 0.0f));
}

// The cosines and sines of two table points side by side.
struct PointPair
{
    PointPair (int first, int second)
        : cosine (lanes::Doubles::of (table.cosine[(size_t)first], table.cosine[(size_t)second])),
          sine (lanes::Doubles::of (table.sine[(size_t)first], table.sine[(size_t)second]))
    {
    }

    lanes::Doubles cosine, sine;
};

// cos and sin of two angles a + d near the points a, from the distances d in double-precision
// lanes, rounded to float (in the first two lanes of each result).
inline void gainsNear (lanes::Doubles d, const PointPair& a, lanes::Floats& left, lanes::Floats& right)
{
    using D = lanes::Doubles;
    const D d2 = d * d;
    // cos d - 1 and sin d: the next terms (d^8 / 8!, d^7 / 7!) lie below 1e-17.
    const D cosMinusOne = d2 * (D (-0.5) + d2 * (D (1.0 / 24.0) - d2 * D (1.0 / 720.0)));
    const D sine = d + (d * d2) * (D (-1.0 / 6.0) + d2 * D (1.0 / 120.0));

    // cos and sin of a + d: cos a + (cos a (cos d - 1) - sin a sin d) and sin a + (sin a (cos d - 1) +
    // cos a sin d), the small correction last; each lane one angle.
    const D cosine = a.cosine + (a.cosine * cosMinusOne - a.sine * sine);
    const D sineOfSum = a.sine + (a.sine * cosMinusOne + a.cosine * sine);
    left = lanes::toFloats (cosine);
    right = lanes::toFloats (sineOfSum);
}

// The gains of four in-range pans from the distances of their angles from the points serving them,
// two pairs.
inline void gainsNear (lanes::Floats distances, const PointPair* points, lanes::Floats& left,
                       lanes::Floats& right)
{
    lanes::Floats lowLeft, lowRight, highLeft, highRight;
    gainsNear (lanes::lowToDoubles (distances), points[0], lowLeft, lowRight);
    gainsNear (lanes::highToDoubles (distances), points[1], highLeft, highRight);
    left = lanes::joinFirstTwo (lowLeft, highLeft);
    right = lanes::joinFirstTwo (lowRight, highRight);
}

// The points of four angles, as two pairs, and their angles.
inline lanes::Floats loadPoints (lanes::Ints indices, PointPair* points)
{
    alignas (16) int32_t each[4];
    indices.store (each);
    points[0] = PointPair (each[0], each[1]);
    points[1] = PointPair (each[2], each[3]);
    const auto at = [&] (int n) { return table.angle[(size_t)each[n]]; };
    return lanes::Floats::of (at (0), at (1), at (2), at (3));
}

// The gains of one pan.
inline void gains (float pan, float& left, float& right)
{
    const float angle = anglesOf (lanes::Floats (pan)).first();
    if (!(pan >= -1.0f && pan <= 1.0f))
    {
        left = std::cos (angle);
        right = std::sin (angle);
        return;
    }
    const int point = pointsOf (lanes::Floats (angle)).first();
    lanes::Floats lefts, rights;
    gainsNear (lanes::lowToDoubles (lanes::Floats (angle - table.angle[(size_t)point])),
               PointPair (point, point), lefts, rights);
    left = lefts.first();
    right = rights.first();
}

// Each of four pans on its own, in range or not.
inline void gainsOneByOne (lanes::Floats pans, lanes::Floats& left, lanes::Floats& right)
{
    alignas (16) float each[4], lefts[4], rights[4];
    pans.store (each);
    for (int n = 0; n < 4; ++n)
        gains (each[n], lefts[n], rights[n]);
    left = lanes::Floats::load (lefts);
    right = lanes::Floats::load (rights);
}

// The gains of four pans side by side (four voices' pans at one frame, or four frames of one
// voice's): lane n of left and right are cos and sin of the float angle (lane n of pans + 1) pi / 4,
// as gains gives them. Only pans of -1 to 1 take the table's way; a pan outside that range gives
// the library's cosine and sine. Smoothed pans move little from one call to the next, so the table
// points stay loaded until one of the angles needs another.
class GainsOfFour
{
public:
    void operator() (lanes::Floats pans, lanes::Floats& left, lanes::Floats& right)
    {
        if (!allInRange (pans))
            return gainsOneByOne (pans, left, right);
        inRange (pans, left, right);
    }

    // The same for pans known to lie from -1 to 1.
    void inRange (lanes::Floats pans, lanes::Floats& left, lanes::Floats& right)
    {
        const lanes::Floats angles = anglesOf (pans);
        const lanes::Ints indices = pointsOf (angles);
        if (!lanes::sameBits (indices, loaded))
        {
            loaded = indices;
            pointAngles = loadPoints (indices, points);
        }
        gainsNear (angles - pointAngles, points, left, right);
    }

private:
    lanes::Ints loaded;
    lanes::Floats pointAngles;
    PointPair points[2] = { PointPair (0, 0), PointPair (0, 0) };
};
} // namespace pangains
