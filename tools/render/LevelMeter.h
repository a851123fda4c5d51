#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The peak and RMS of a render, over all its channels.
namespace patternrender
{
struct Levels
{
    float peak = 0.0f, rms = 0.0f;
};

// Peak and RMS over all the samples added to it, block by block. The peak is exact; the sum of
// squares is kept in double precision, in lanes, so it matches a plain running sum in the order of
// the samples to far below a float's precision.
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& block); // every channel of it
    void add (const float* samples, int count);
    Levels levels() const;

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0, values = 0.0;
};

Levels measure (const juce::AudioBuffer<float>& audio);
} // namespace patternrender
