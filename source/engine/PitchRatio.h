#pragma once

#include "ExpLanes.h"

#include <emmintrin.h>

// 2^x for a voice's pitch ratio while its bend moves it on every frame: x = k / 64 + r with
// |r| <= 1/128, 2^(k / 64) from a table of the library's exp2 and 2^r = e^(r ln 2) from its Taylor
// series to the fifth power (the next term lies below 4e-17). Within two units in the last place
// of a double of the library's exp2, far below what a float can show.
namespace pitchratio
{
// The whole 64ths k of x and e^r for the rest r, the two factors of 2^x, in both lanes.
inline __m128d seriesOf (__m128d x, __m128d& k)
{
    const __m128d scaled = _mm_mul_pd (x, _mm_set1_pd (explanes::steps));
    k = explanes::nearestWhole (scaled);
    return explanes::expOfSmall (
        _mm_mul_pd (_mm_sub_pd (scaled, k), _mm_set1_pd (0.69314718055994530942 / explanes::steps)));
}

// 2^x in both lanes, |x| below 1000.
inline __m128d exp2Lanes (__m128d x)
{
    __m128d k;
    const __m128d series = seriesOf (x, k);
    return explanes::timesTwoTo (series, k);
}

// exp2Lanes for exponents that move little from one call to the next (the pitch of a bend decaying
// frame by frame): the power 2^(k / 64) stays until an exponent needs another.
class Exp2Lanes
{
public:
    __m128d operator() (__m128d x)
    {
        __m128d k;
        const __m128d series = seriesOf (x, k);
        if (_mm_movemask_pd (_mm_cmpeq_pd (k, loaded)) != 3)
        {
            loaded = k;
            power = explanes::twoTo (k);
        }
        return _mm_mul_pd (series, power);
    }

private:
    __m128d loaded = _mm_setzero_pd(), power = _mm_set1_pd (1.0);
};

// 2^x, |x| below 1000.
inline double exp2 (double x)
{
    return _mm_cvtsd_f64 (exp2Lanes (_mm_set1_pd (x)));
}
} // namespace pitchratio
