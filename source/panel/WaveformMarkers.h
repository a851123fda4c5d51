#pragma once

#include "../engine/PadSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The four markers the waveform shows over a pad's sample (start, end, loop start, loop end), in
// the order of the SOUND page's region sliders, and the rules a marker moves by: within its
// setting's own range, and never onto or past its partner, so that a region never becomes empty.
namespace waveformmarkers
{
enum Marker
{
    start,
    end,
    loopStart,
    loopEnd,
    count,
    none = count
};

// The pad setting each marker shows and sets.
inline constexpr std::array<const padsettings::Setting*, count> settings{
    &padsettings::named ("start"),
    &padsettings::named ("end"),
    &padsettings::named ("loopStart"),
    &padsettings::named ("loopEnd"),
};

constexpr Marker partner (Marker m)
{
    constexpr std::array<Marker, count> partners{ end, start, loopEnd, loopStart };
    return partners[(size_t)m];
}

// Whether the marker opens its region (a start) rather than closing it.
constexpr bool opens (Marker m)
{
    return m == start || m == loopStart;
}

// The fraction a marker dragged to `wanted` takes: the setting's range, and at least one frame of a
// sample `frames` long before its partner (a start) or after it (an end).
double placed (Marker m, double wanted, double partnerAt, int frames);

// The frame nearest `frame` where the sum of the channels of `audio` crosses zero (changes sign
// between a frame and the one before it, or is zero); `frame` itself when it never does.
int nearestZeroCrossing (const juce::AudioBuffer<float>& audio, int frame);
} // namespace waveformmarkers
