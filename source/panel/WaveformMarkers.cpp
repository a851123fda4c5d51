// The rules the waveform's markers move by.

#include "WaveformMarkers.h"

#include <algorithm>
#include <cmath>

namespace waveformmarkers
{
// Each frame of the sample is 1/frames as a fraction, with at least one frame so an empty sample
// does not divide by zero. A wanted value that is not finite falls back to the setting's reset
// value. The partner limit is applied before the setting's range, so the range wins when the two
// disagree. For example, a start wanted at 0.9 with its end at 0.5 in 1000 frames becomes min(0.9,
// 0.499) = 0.499, then clamped.
double placed (Marker m, double wanted, double partnerAt, int frames)
{
    const auto& setting = *settings[(size_t)m];
    const double frame = 1.0 / std::max (1, frames);
    double value = std::isfinite (wanted) ? wanted : setting.reset;
    value = opens (m) ? std::min (value, partnerAt - frame) : std::max (value, partnerAt + frame);
    return std::clamp (value, setting.low, setting.high);
}

namespace
{
// The plain sum of all channels: only its sign and zeroness matter for a crossing, so no averaging
// is needed.
float mixAt (const juce::AudioBuffer<float>& audio, int frame)
{
    float sum = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        sum += audio.getSample (c, frame);
    return sum;
}

// A crossing at `frame`: the signal is zero there, or has the other sign at the frame before.
bool crossesAt (const juce::AudioBuffer<float>& audio, int frame)
{
    const float here = mixAt (audio, frame);
    if (here == 0.0f)
        return true;
    // Frame 0 has no frame before it, so there it counts only when exactly zero.
    return frame > 0 && (mixAt (audio, frame - 1) < 0.0f) != (here < 0.0f);
}
} // namespace

// The search widens outward one frame each side per step, and the frame before is checked first,
// so of two crossings at equal distance the earlier wins. A `frame` outside the buffer is clamped
// first; an empty buffer returns it unchanged.
int nearestZeroCrossing (const juce::AudioBuffer<float>& audio, int frame)
{
    const int frames = audio.getNumSamples();
    if (frames < 1)
        return frame;
    frame = std::clamp (frame, 0, frames - 1);
    for (int distance = 0; distance < frames; ++distance)
    {
        if (frame - distance >= 0 && crossesAt (audio, frame - distance))
            return frame - distance;
        if (frame + distance < frames && crossesAt (audio, frame + distance))
            return frame + distance;
    }
    return frame;
}
} // namespace waveformmarkers
