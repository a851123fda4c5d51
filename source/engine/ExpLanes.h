#pragma once

#include <array>
#include <cmath>
#include <emmintrin.h>

// The pieces that the voices' pitch ratio (2^x) and the soft clip (e^x) share, in SSE2 lanes: an
// exponent split into whole 64ths of an octave k and a small remainder r, e^r by its Taylor series,
// and the product with 2^(k / 64) from a table and the exponent bits.
namespace explanes
{
constexpr int steps = 64;

// 2^(j / 64); filled while the program (or plug-in) loads, never on first use, so the audio thread
// neither computes it nor waits on the guard of a function-local static.
inline const std::array<double, steps> table = []
{
    std::array<double, steps> t{};
    for (int j = 0; j < steps; ++j)
        t[(size_t)j] = std::exp2 ((double)j / steps);
    return t;
}();

// x rounded to the nearest whole number (ties to even), lane by lane, for |x| below 2^51.
inline __m128d nearestWhole (__m128d x)
{
    const __m128d roundingShift = _mm_set1_pd (6755399441055744.0); // 1.5 x 2^52: adding it rounds
    return _mm_sub_pd (_mm_add_pd (x, roundingShift), roundingShift);
}

// e^r for |r| <= ln 2 / 128, by its Taylor series to the fifth power (the next term lies below
// 4e-17).
inline __m128d expOfSmall (__m128d r)
{
    __m128d series = _mm_set1_pd (1.0 / 120.0);
    for (const double c : { 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        series = _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (r, series));
    return series;
}

// 2^(k / 64) lane by lane, for whole numbers k whose octaves stay within a double's exponent range.
// Any k gives a table entry, so a lane whose result is not used may hold anything.
inline __m128d twoTo (__m128d k)
{
    const __m128i whole = _mm_cvtpd_epi32 (k);
    const auto step0 = (size_t)(_mm_cvtsi128_si32 (whole) & (steps - 1));
    const auto step1 = (size_t)(_mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1)) & (steps - 1));
    const __m128i octaves = _mm_add_epi32 (_mm_srai_epi32 (whole, 6), _mm_set1_epi32 (1023));
    const __m128d power =
        _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (octaves, _mm_setzero_si128()), 52));
    return _mm_mul_pd (_mm_set_pd (table[step1], table[step0]), power);
}

// value x 2^(k / 64) lane by lane. The octave's power of two scales exactly, so this is the table
// entry times value, rounded once.
inline __m128d timesTwoTo (__m128d value, __m128d k)
{
    return _mm_mul_pd (value, twoTo (k));
}
} // namespace explanes
