#pragma once

#include <emmintrin.h>

// The output stage's soft clip: tanh of each side of a frame in single precision, both sides in
// one pair of SSE2 lanes. tanh (x) = (e^2x - 1) / (e^2x + 1) in double precision, rounded to float;
// near 0, where e^2x - 1 would cancel, x - x^3 / 3; beyond |x| = 20 it is +-1.
namespace softclip
{
// e^x in both lanes for |x| <= 40, to within double rounding: x = n ln 2 + r with |r| <= ln 2 / 2
// (ln 2 split in two so that n ln 2 is exact), e^r by its Taylor series to the 13th power, whose
// remainder lies below a double's rounding, then scaled by 2^n through the exponent bits.
inline __m128d expLanes (__m128d x)
{
    const __m128d n = _mm_cvtepi32_pd (_mm_cvtpd_epi32 (_mm_mul_pd (x, _mm_set1_pd (1.4426950408889634))));
    __m128d r = _mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (6.93147180369123816490e-01)));
    r = _mm_sub_pd (r, _mm_mul_pd (n, _mm_set1_pd (1.90821492927058770002e-10)));

    constexpr double inverseFactorials[] = { 1.0 / 6227020800.0,
                                             1.0 / 479001600.0,
                                             1.0 / 39916800.0,
                                             1.0 / 3628800.0,
                                             1.0 / 362880.0,
                                             1.0 / 40320.0,
                                             1.0 / 5040.0,
                                             1.0 / 720.0,
                                             1.0 / 120.0,
                                             1.0 / 24.0,
                                             1.0 / 6.0,
                                             1.0 / 2.0,
                                             1.0,
                                             1.0 };
    __m128d p = _mm_set1_pd (inverseFactorials[0]);
    for (size_t i = 1; i < sizeof (inverseFactorials) / sizeof (double); ++i)
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (inverseFactorials[i]));

    const __m128i biased = _mm_add_epi32 (_mm_cvtpd_epi32 (n), _mm_set1_epi32 (1023));
    const __m128i bits = _mm_slli_epi64 (_mm_unpacklo_epi32 (biased, _mm_setzero_si128()), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (bits));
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
    const __m128d quotient = _mm_div_pd (_mm_sub_pd (e, one), _mm_add_pd (e, one));
    const __m128d cubic = _mm_sub_pd (d, _mm_div_pd (_mm_mul_pd (_mm_mul_pd (d, d), d), _mm_set1_pd (3.0)));
    const __m128d saturated = select (_mm_cmpgt_pd (d, _mm_setzero_pd()), one, _mm_set1_pd (-1.0));

    __m128d y = select (_mm_cmplt_pd (magnitude, _mm_set1_pd (1.0e-4)), cubic, quotient);
    y = select (_mm_cmpgt_pd (magnitude, _mm_set1_pd (20.0)), saturated, y);

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_cvtpd_ps (y));
    outLeft = lanes[0];
    outRight = lanes[1];
}
} // namespace softclip
