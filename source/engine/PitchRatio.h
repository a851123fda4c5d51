#pragma once

#include "ExpLanes.h"

// 2^x for a voice's pitch ratio while its bend moves it on every frame: x = k / 64 + r with
// |r| <= 1/128, 2^(k / 64) from a table of the library's exp2 and 2^r = e^(r ln 2) from its Taylor
// series to the fifth power (the next term lies below 4e-17). Within two units in the last place
// of a double of the library's exp2, far below what a float can show.
namespace pitchratio
{
// The whole 64ths k of x and e^r for the rest r, the two factors of 2^x, in both lanes.
inline lanes::Doubles seriesOf (lanes::Doubles x, lanes::Doubles& k)
{
    const lanes::Doubles scaled = x * lanes::Doubles (explanes::steps);
    k = explanes::nearestWhole (scaled);
    return explanes::expOfSmall ((scaled - k) * lanes::Doubles (0.69314718055994530942 / explanes::steps));
}

// 2^x in both lanes, |x| below 1000.
inline lanes::Doubles exp2Lanes (lanes::Doubles x)
{
    lanes::Doubles k;
    const lanes::Doubles series = seriesOf (x, k);
    return explanes::timesTwoTo (series, k);
}

// exp2Lanes for exponents that move little from one call to the next (the pitch of a bend decaying
// frame by frame): the power 2^(k / 64) stays until an exponent needs another.
class Exp2Lanes
{
public:
    lanes::Doubles operator() (lanes::Doubles x)
    {
        lanes::Doubles k;
        const lanes::Doubles series = seriesOf (x, k);
        if (!lanes::allSet (lanes::equal (k, loaded)))
        {
            loaded = k;
            power = explanes::twoTo (k);
        }
        return series * power;
    }

private:
    lanes::Doubles loaded = 0.0, power = 1.0;
};

// 2^x, |x| below 1000.
inline double exp2 (double x)
{
    return exp2Lanes (lanes::Doubles (x)).first();
}
} // namespace pitchratio
