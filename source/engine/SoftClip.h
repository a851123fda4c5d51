#pragma once

#include "ExpLanes.h"

#include <emmintrin.h>

// The output stage's soft clip: tanh of each side of a frame in single precision, both sides in
// one pair of SSE2 lanes. tanh (x) = (e^2x - 1) / (e^2x + 1) in double precision, rounded to float;
// near 0, where e^2x - 1 would cancel, x - x^3 / 3; beyond |x| = 20 it is +-1.
namespace softclip
{
// e^x in both lanes for |x| <= 40, to within a unit or two of a double's last place: x = k ln 2 / 64 + r with
// |r| <= ln 2 / 128 (ln 2 / 64 split in two so that k ln 2 / 64 is exact), e^r by its series, then
// scaled by 2^(k / 64).
inline __m128d expLanes (__m128d x)
{
    const __m128d k =
        explanes::nearestWhole (_mm_mul_pd (x, _mm_set1_pd (explanes::steps * 1.4426950408889634)));
    __m128d r = _mm_sub_pd (x, _mm_mul_pd (k, _mm_set1_pd (6.93147180369123816490e-01 / explanes::steps)));
    r = _mm_sub_pd (r, _mm_mul_pd (k, _mm_set1_pd (1.90821492927058770002e-10 / explanes::steps)));
    return explanes::timesTwoTo (explanes::expOfSmall (r), k);
}

// Lane-wise a where mask is set, else b.
inline __m128d select (__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}

inline void clipFrame (float left, float right, float& outLeft, float& outRight)
{
    const __m128d d = _mm_set_pd ((double)right, (double)left);
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), d);

    const __m128d e = expLanes (_mm_add_pd (d, d));
    const __m128d one = _mm_set1_pd (1.0);
    __m128d y = _mm_div_pd (_mm_sub_pd (e, one), _mm_add_pd (e, one));

    // Values near 0 and loud ones are rare in music: their forms are worked out only when a side
    // needs one.
    const __m128d small = _mm_cmplt_pd (magnitude, _mm_set1_pd (1.0e-4));
    if (_mm_movemask_pd (small) != 0)
    {
        const __m128d cubic =
            _mm_sub_pd (d, _mm_div_pd (_mm_mul_pd (_mm_mul_pd (d, d), d), _mm_set1_pd (3.0)));
        y = select (small, cubic, y);
    }
    const __m128d loud = _mm_cmpgt_pd (magnitude, _mm_set1_pd (20.0));
    if (_mm_movemask_pd (loud) != 0)
        y = select (loud, select (_mm_cmpgt_pd (d, _mm_setzero_pd()), one, _mm_set1_pd (-1.0)), y);

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_cvtpd_ps (y));
    outLeft = lanes[0];
    outRight = lanes[1];
}
} // namespace softclip
