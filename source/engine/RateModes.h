#pragma once

#include <array>

// The rate modes a pad plays a sample in: the source version and three 12-bit vintage ones at fixed
// rates, and the largest value a 12-bit version holds.
namespace rateModes
{
struct RateMode
{
    const char* label;
    double rate; // Hz; 0 for the source rate
};

// Index = a pad's `rate` setting.
inline constexpr std::array<RateMode, 4> modes{ {
    { "Original", 0.0 },
    { "31.25 kHz / 12-bit", 31250.0 },
    { "15.625 kHz / 12-bit", 15625.0 },
    { "41.667 kHz / 12-bit", 41667.0 },
} };

inline constexpr float twelveBitMax = 2047.0f / 2048.0f;
} // namespace rateModes
