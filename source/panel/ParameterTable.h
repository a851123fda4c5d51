#pragma once

#include "../engine/Processor.h"

#include <array>
#include <atomic>

// The SOUND page's fourteen parameter sliders, in their fixed order: caption, range, default (also
// the double-click value), text suffix, the pad setting each one shows and writes, and the value
// that sits at mid travel on the skewed ones.
namespace parameters
{
enum Index
{
    sampleStart,
    sampleEnd,
    loopStart,
    loopEnd,
    fineTune,
    attack,
    decay,
    sustain,
    release,
    filterCutoff,
    resonance,
    pitchEnvelope,
    bendTime,
    patternLength,
    count
};

// How a slider's value relates to its pad setting.
enum class Scale
{
    plain,    // the setting itself
    percent,  // the stored fraction times 100
    hostOnly, // no pad setting: attached to a host parameter
};

// No suffix: the slider's text box shows percent through the percent text functions.
inline constexpr const char* percentText = nullptr;

struct Row
{
    const char* caption;
    double minimum, maximum, step, defaultValue;
    const char* suffix;
    std::atomic<float> TessaroProcessor::Pad::*setting;
    Scale scale;
    double midPoint; // 0: linear travel
};

using Pad = TessaroProcessor::Pad;

inline const std::array<Row, count> table{ {
    { "Sample start", 0.0, 99.9, 0.1, 0.0, " %", &Pad::start, Scale::percent, 0.0 },
    { "Sample end", 0.1, 100.0, 0.1, 100.0, " %", &Pad::end, Scale::percent, 0.0 },
    { "Loop start", 0.0, 99.9, 0.1, 0.0, " %", &Pad::loopStart, Scale::percent, 0.0 },
    { "Loop end", 0.1, 100.0, 0.1, 100.0, " %", &Pad::loopEnd, Scale::percent, 0.0 },
    { "Fine tune", -100.0, 100.0, 1.0, 0.0, " cents", &Pad::fine, Scale::plain, 0.0 },
    { "Attack", 0.0, 2000.0, 1.0, 2.0, " ms", &Pad::attack, Scale::plain, 100.0 },
    { "Decay", 0.0, 2000.0, 1.0, 0.0, " ms", &Pad::decay, Scale::plain, 100.0 },
    { "Sustain", 0.0, 1.0, 0.01, 1.0, percentText, &Pad::sustain, Scale::plain, 0.0 },
    { "Release", 5.0, 3000.0, 1.0, 80.0, " ms", &Pad::releaseMs, Scale::plain, 200.0 },
    { "Filter cutoff", 20.0, 20000.0, 1.0, 20000.0, " Hz", &Pad::cutoff, Scale::plain, 2000.0 },
    { "Resonance", 0.0, 0.95, 0.01, 0.0, percentText, &Pad::resonance, Scale::plain, 0.0 },
    { "Pitch envelope", -24.0, 24.0, 0.1, 0.0, " st", &Pad::bend, Scale::plain, 0.0 },
    { "Bend time", 1.0, 2000.0, 1.0, 100.0, " ms", &Pad::bendTime, Scale::plain, 0.0 },
    { "Pattern length", 1.0, 16.0, 1.0, 16.0, " steps", nullptr, Scale::hostOnly, 0.0 },
} };

// The value a slider shows for a stored setting, and the setting for a slider value.
inline double shown (const Row& row, float stored)
{
    return row.scale == Scale::percent ? (double)(stored * 100.0f) : (double)stored;
}

inline float stored (const Row& row, double value)
{
    return row.scale == Scale::percent ? (float)(value / 100.0) : (float)value;
}
} // namespace parameters
