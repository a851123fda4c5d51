/*
 * Accumulates the peak and the sum of squares across calls, taking each channel as its own run of
 * samples. A four-lane loop handles most samples and a scalar loop handles the tail. levels()
 * divides by the count of every sample added, across all channels.
 */
#include "LevelMeter.h"
#include "engine/Lanes.h"

#include <algorithm>
#include <cmath>

namespace patternrender
{
void LevelMeter::add (const juce::AudioBuffer<float>& block)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        add (block.getReadPointer (c), block.getNumSamples());
}

void LevelMeter::add (const float* samples, int count)
{
    // Four samples at a time: their magnitudes' maximum and their squares in two pairs of doubles.
    const lanes::Floats signBit (-0.0f);
    // andNot with the sign-bit mask clears the sign, giving magnitudes without branches; -0.0
    // becomes 0.
    lanes::Floats largest (0.0f);
    lanes::Doubles lowSquares (0.0), highSquares (0.0);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const auto x = lanes::Floats::loadUnaligned (samples + i);
        largest = lanes::max (largest, lanes::andNot (signBit, x));
        const auto low = lanes::lowToDoubles (x), high = lanes::highToDoubles (x);
        lowSquares = lowSquares + low * low;
        highSquares = highSquares + high * high;
    }

    // The lanes are folded here, then the scalar tail takes the count % 4 samples left: 7 samples
    // are 4 in lanes and 3 in the tail.
    alignas (16) float magnitudes[4];
    largest.store (magnitudes);
    alignas (16) double squares[2];
    (lowSquares + highSquares).store (squares);
    float top = std::max (std::max (magnitudes[0], magnitudes[1]), std::max (magnitudes[2], magnitudes[3]));
    double sum = squares[0] + squares[1];
    for (; i < count; ++i)
    {
        top = std::max (top, std::abs (samples[i]));
        sum += (double)samples[i] * samples[i];
    }

    peak = std::max (peak, top);
    sumOfSquares += sum;
    values += count;
}

Levels LevelMeter::levels() const
{
    // A meter with nothing added reports 0 RMS instead of dividing by zero.
    return { peak, values > 0.0 ? (float)std::sqrt (sumOfSquares / values) : 0.0f };
}

Levels measure (const juce::AudioBuffer<float>& audio)
{
    LevelMeter meter;
    meter.add (audio);
    return meter.levels();
}
} // namespace patternrender
