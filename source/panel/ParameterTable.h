#pragma once

#include "../engine/Engine.h"
#include "../engine/PadSettings.h"

#include <array>
#include <atomic>

// The SOUND page's fourteen parameter sliders, in their fixed order: caption, range, default (also
// the double-click value), text suffix (none: the text box shows percent through the percent text
// functions), the pad setting each one shows and writes, and the value that sits at mid travel on
// the skewed ones. The pad settings' rows give the caption, suffix and default.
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

struct Row
{
    const char* caption;
    double minimum, maximum, step, defaultValue;
    const char* suffix;
    std::atomic<float> TessaroEngine::Pad::*setting;
    Scale scale;
    double midPoint; // 0: linear travel
};

// A slider over a pad setting: its caption, suffix and double-click value (the setting's reset
// value, as the slider shows it) come from the pad-setting table; its travel and step are the
// slider's own.
constexpr Row slider (const padsettings::Setting& setting, double minimum, double maximum, double step,
                      Scale scale, double midPoint = 0.0)
{
    return { setting.caption,
             minimum,
             maximum,
             step,
             scale == Scale::percent ? setting.reset * 100.0 : setting.reset,
             setting.suffix,
             setting.real,
             scale,
             midPoint };
}

using padsettings::named;

inline const std::array<Row, count> table{ {
    slider (named ("start"), 0.0, 99.9, 0.1, Scale::percent),
    slider (named ("end"), 0.1, 100.0, 0.1, Scale::percent),
    slider (named ("loopStart"), 0.0, 99.9, 0.1, Scale::percent),
    slider (named ("loopEnd"), 0.1, 100.0, 0.1, Scale::percent),
    slider (named ("fine"), -100.0, 100.0, 1.0, Scale::plain),
    slider (named ("attack"), 0.0, 2000.0, 1.0, Scale::plain, 100.0),
    slider (named ("decay"), 0.0, 2000.0, 1.0, Scale::plain, 100.0),
    slider (named ("sustain"), 0.0, 1.0, 0.01, Scale::plain),
    slider (named ("releaseMs"), 5.0, 3000.0, 1.0, Scale::plain, 200.0),
    slider (named ("cutoff"), 20.0, 20000.0, 1.0, Scale::plain, 2000.0),
    slider (named ("resonance"), 0.0, 0.95, 0.01, Scale::plain),
    slider (named ("bend"), -24.0, 24.0, 0.1, Scale::plain),
    slider (named ("bendTime"), 1.0, 2000.0, 1.0, Scale::plain),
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
