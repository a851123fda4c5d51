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

// For each point a = i pi / 128 of the quarter turn: its value, (cos a, sin a) and (-sin a, cos a).
struct Table
{
    Table()
    {
        for (int i = 0; i <= steps; ++i)
        {
            const double a = i * (3.14159265358979323846 / (2.0 * steps));
            angle[(size_t)i] = a;
            base[(size_t)i] = { std::cos (a), std::sin (a) };
            turned[(size_t)i] = { -std::sin (a), std::cos (a) };
        }
    }

    std::array<double, steps + 1> angle{};
    alignas (16) std::array<std::array<double, 2>, steps + 1> base{}, turned{};
};

// Filled while the program (or plug-in) loads, never on first use, so the audio thread neither
// computes it nor waits on the guard of a function-local static.
inline const Table table;

// The gains of the float angle theta (pan + 1) pi / 4; only pans of -1 to 1 take the table's way.
inline void gains (float pan, float& left, float& right)
{
    const float theta = (pan + 1.0f) * 3.14159265358979323846f / 4.0f;
    if (!(pan >= -1.0f && pan <= 1.0f))
    {
        left = std::cos (theta);
        right = std::sin (theta);
        return;
    }

    const auto& t = table;
    const double x = theta;
    const int i = (int)(x * (2.0 * steps / 3.14159265358979323846) + 0.5);
    const double d = x - t.angle[(size_t)i];
    const double d2 = d * d;
    // cos d - 1 and sin d: the next terms (d^8 / 8!, d^7 / 7!) lie below 1e-17.
    const double cosMinusOne = d2 * (-0.5 + d2 * (1.0 / 24.0 - d2 * (1.0 / 720.0)));
    const double sine = d + d * d2 * (-1.0 / 6.0 + d2 * (1.0 / 120.0));

    // (cos, sin) of a + d = base + (base (cos d - 1) + turned sin d), the small correction last.
    const __m128d base = _mm_load_pd (t.base[(size_t)i].data());
    const __m128d correction =
        _mm_add_pd (_mm_mul_pd (base, _mm_set1_pd (cosMinusOne)),
                    _mm_mul_pd (_mm_load_pd (t.turned[(size_t)i].data()), _mm_set1_pd (sine)));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_cvtpd_ps (_mm_add_pd (base, correction)));
    left = lanes[0];
    right = lanes[1];
}
} // namespace pangains
