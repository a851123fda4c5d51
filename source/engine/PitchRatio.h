#pragma once

#include "ExpLanes.h"

#include <emmintrin.h>

// 2^x for a voice's pitch ratio while its bend moves it on every frame: x = k / 64 + r with
// |r| <= 1/128, 2^(k / 64) from a table of the library's exp2 and 2^r = e^(r ln 2) from its Taylor
// series to the fifth power (the next term lies below 4e-17). Within two units in the last place
// of a double of the library's exp2, far below what a float can show.
namespace pitchratio
{
// 2^x in both lanes, |x| below 1000.
inline __m128d exp2Lanes (__m128d x)
{
    const __m128d scaled = _mm_mul_pd (x, _mm_set1_pd (explanes::steps));
    const __m128d k = explanes::nearestWhole (scaled);
    const __m128d r =
        _mm_mul_pd (_mm_sub_pd (scaled, k), _mm_set1_pd (0.69314718055994530942 / explanes::steps));
    return explanes::timesTwoTo (explanes::expOfSmall (r), k);
}

// 2^x, |x| below 1000.
inline double exp2 (double x)
{
    return _mm_cvtsd_f64 (exp2Lanes (_mm_set1_pd (x)));
}
} // namespace pitchratio
