#pragma once

#include <array>
#include <cmath>
#include <emmintrin.h>

// Constant-power pan: the left and right gains cos and sin of the angle (pan + 1) pi / 4, in single
// precision. A smoothed pan moves on every frame, so the pair is worked out in double-precision
// SSE2 lanes instead of by the library's sincosf: the angle is split into a point of a table of 64
// steps over the quarter turn and a remainder below pi / 256, whose sine and cosine short series
// give to well below a float's rounding; the result is the library's value, rounded to float.
namespace pangains
{
constexpr int steps = 64;

// For each point a = i pi / 128 of the quarter turn: its value, cos a and sin a.
struct Table
{
    Table()
    {
        for (int i = 0; i <= steps; ++i)
        {
            const double a = i * (3.14159265358979323846 / (2.0 * steps));
            angle[(size_t)i] = a;
            cosine[(size_t)i] = std::cos (a);
            sine[(size_t)i] = std::sin (a);
        }
    }

    std::array<double, steps + 1> angle{}, cosine{}, sine{};
};

// Filled while the program (or plug-in) loads, never on first use, so the audio thread neither
// computes it nor waits on the guard of a function-local static.
inline const Table table;

// cos and sin of two angles of the quarter turn, given in double-precision lanes, rounded to float
// (in the low two lanes of each result).
inline void gainsOfAngles (__m128d x, __m128& left, __m128& right)
{
    const __m128i nearest = _mm_cvttpd_epi32 (
        _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (2.0 * steps / 3.14159265358979323846)), _mm_set1_pd (0.5)));
    const auto i0 = (size_t)_mm_cvtsi128_si32 (nearest);
    const auto i1 = (size_t)_mm_cvtsi128_si32 (_mm_shuffle_epi32 (nearest, 1));

    const __m128d d = _mm_sub_pd (x, _mm_set_pd (table.angle[i1], table.angle[i0]));
    const __m128d d2 = _mm_mul_pd (d, d);
    // cos d - 1 and sin d: the next terms (d^8 / 8!, d^7 / 7!) lie below 1e-17.
    const __m128d cosMinusOne = _mm_mul_pd (
        d2, _mm_add_pd (_mm_set1_pd (-0.5),
                        _mm_mul_pd (d2, _mm_sub_pd (_mm_set1_pd (1.0 / 24.0),
                                                    _mm_mul_pd (d2, _mm_set1_pd (1.0 / 720.0))))));
    const __m128d sine = _mm_add_pd (
        d, _mm_mul_pd (_mm_mul_pd (d, d2),
                       _mm_add_pd (_mm_set1_pd (-1.0 / 6.0), _mm_mul_pd (d2, _mm_set1_pd (1.0 / 120.0)))));

    // cos and sin of a + d: cos a + (cos a (cos d - 1) - sin a sin d) and sin a + (sin a (cos d - 1) +
    // cos a sin d), the small correction last; each lane one angle.
    const __m128d cosA = _mm_set_pd (table.cosine[i1], table.cosine[i0]);
    const __m128d sinA = _mm_set_pd (table.sine[i1], table.sine[i0]);
    const __m128d cosine =
        _mm_add_pd (cosA, _mm_sub_pd (_mm_mul_pd (cosA, cosMinusOne), _mm_mul_pd (sinA, sine)));
    const __m128d sineOfSum =
        _mm_add_pd (sinA, _mm_add_pd (_mm_mul_pd (sinA, cosMinusOne), _mm_mul_pd (cosA, sine)));
    left = _mm_cvtpd_ps (cosine);
    right = _mm_cvtpd_ps (sineOfSum);
}

// The gains of one pan.
inline void gains (float pan, float& left, float& right)
{
    const float theta = (pan + 1.0f) * (3.14159265358979323846f / 4.0f);
    if (!(pan >= -1.0f && pan <= 1.0f))
    {
        left = std::cos (theta);
        right = std::sin (theta);
        return;
    }
    __m128 lefts, rights;
    gainsOfAngles (_mm_set1_pd ((double)theta), lefts, rights);
    left = _mm_cvtss_f32 (lefts);
    right = _mm_cvtss_f32 (rights);
}

// The gains of four pans side by side (say, four voices' pans at one frame): lane n of left and
// right are cos and sin of the float angle (lane n of pans + 1) pi / 4. Only pans of -1 to 1 take
// the table's way; a pan outside that range gives the library's cosine and sine.
inline void gainsOfFour (__m128 pans, __m128& left, __m128& right)
{
    const __m128 inRange =
        _mm_and_ps (_mm_cmpge_ps (pans, _mm_set1_ps (-1.0f)), _mm_cmple_ps (pans, _mm_set1_ps (1.0f)));
    if (_mm_movemask_ps (inRange) != 15)
    {
        // Each lane on its own, in range or not.
        alignas (16) float each[4], lefts[4], rights[4];
        _mm_store_ps (each, pans);
        for (int n = 0; n < 4; ++n)
            gains (each[n], lefts[n], rights[n]);
        left = _mm_load_ps (lefts);
        right = _mm_load_ps (rights);
        return;
    }

    const __m128 theta =
        _mm_mul_ps (_mm_add_ps (pans, _mm_set1_ps (1.0f)), _mm_set1_ps (3.14159265358979323846f / 4.0f));
    __m128 lowLeft, lowRight, highLeft, highRight;
    gainsOfAngles (_mm_cvtps_pd (theta), lowLeft, lowRight);
    gainsOfAngles (_mm_cvtps_pd (_mm_movehl_ps (theta, theta)), highLeft, highRight);
    left = _mm_movelh_ps (lowLeft, highLeft);
    right = _mm_movelh_ps (lowRight, highRight);
}
} // namespace pangains
