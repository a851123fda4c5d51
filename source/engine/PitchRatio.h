#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// |x| below 1000.
inline double exp2 (double x)
{
    const double scaled = x * steps;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer
    const double k = (scaled + roundingShift) - roundingShift;
    const double t = (scaled - k) * (0.69314718055994530942 / steps);
    const double series =
        1.0 + t * (1.0 + t * (0.5 + t * (1.0 / 6.0 + t * (1.0 / 24.0 + t * (1.0 / 120.0)))));

    const int whole = (int)k;
    const uint64_t exponentBits = (uint64_t)(int64_t)((whole >> 6) + 1023) << 52;
    double power;
    std::memcpy (&power, &exponentBits, sizeof power);
    return table[(size_t)(whole & (steps - 1))] * series * power;
}
} // namespace pitchratio
