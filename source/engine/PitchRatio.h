#pragma once

#include <array>
#include <cmath>
#include <emmintrin.h>

// 2^x for a voice's pitch ratio while its bend moves it on every frame: x = k / 64 + r with
// |r| <= 1/128, 2^(k / 64) from a table of the library's exp2 and 2^r = e^(r ln 2) from its Taylor
// series to the fifth power (the next term lies below 4e-17). Within two units in the last place
// of a double of the library's exp2, far below what a float can show.
namespace pitchratio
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

// 2^x in both lanes, |x| below 1000.
inline __m128d exp2Lanes (__m128d x)
{
    const __m128d scaled = _mm_mul_pd (x, _mm_set1_pd (steps));
    const __m128d roundingShift = _mm_set1_pd (6755399441055744.0); // 1.5 x 2^52: adding it rounds
    const __m128d k = _mm_sub_pd (_mm_add_pd (scaled, roundingShift), roundingShift);
    const __m128d t = _mm_mul_pd (_mm_sub_pd (scaled, k), _mm_set1_pd (0.69314718055994530942 / steps));
    __m128d series = _mm_set1_pd (1.0 / 120.0);
    for (const double c : { 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0, 1.0 })
        series = _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (t, series));

    const __m128i whole = _mm_cvtpd_epi32 (k);
    const auto step0 = (size_t)(_mm_cvtsi128_si32 (whole) & (steps - 1));
    const auto step1 = (size_t)(_mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1)) & (steps - 1));
    const __m128i octaves = _mm_add_epi32 (_mm_srai_epi32 (whole, 6), _mm_set1_epi32 (1023));
    const __m128d power =
        _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (octaves, _mm_setzero_si128()), 52));
    return _mm_mul_pd (_mm_mul_pd (_mm_set_pd (table[step1], table[step0]), series), power);
}

// 2^x, |x| below 1000.
inline double exp2 (double x)
{
    return _mm_cvtsd_f64 (exp2Lanes (_mm_set1_pd (x)));
}
} // namespace pitchratio
