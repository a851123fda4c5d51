// The demo kit and the demo pattern a fresh instance plays: eight sounds synthesised when a pad is
// given its demo sound, and the pattern's eight words.
#include "Engine.h"

#include <cmath>

namespace
{
// Each demo sound's name, which becomes the sample's name, and its length in seconds. For example,
// Kick's 0.65 s at 44100 Hz gives 28665 frames.
struct DemoSound
{
    const char* name;
    double seconds;
};

constexpr std::array<DemoSound, 8> demoSounds{ {
    { "Kick", 0.65 },
    { "Snare", 0.3 },
    { "Closed Hat", 0.09 },
    { "Open Hat", 0.5 },
    { "Tom", 0.42 },
    { "Clap", 0.28 },
    { "Rim", 0.14 },
    { "Bass", 0.65 },
} };

// One word per track, in track order. setDemoPattern() stores these words into pattern 1, and
// demoPatternWords() hands out this same array.
constexpr std::array<uint16_t, 8> demoPattern{
    0x4141, 0x1010, 0x5555, 0x8000, 0x0000, 0x1000, 0x0000, 0x0481
};

constexpr double demoRate = 44100.0;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// Builds one mono buffer for sound `index`, which must be 0 to 7. Indices 0 to 6 each pick their
// own formula, and every other index takes the default one.
juce::AudioBuffer<float> synthesise (int index)
{
    const int frames = (int)(demoSounds[(size_t)index].seconds * demoRate);
    juce::AudioBuffer<float> buffer (1, frames);
    float* out = buffer.getWritePointer (0);

    // A fixed seed for each index, so a pad's demo noise comes out identical every time the pad is
    // reset.
    juce::Random random (987 + index);
    double phase = 0.0;
    // The previous frame's noise. Cases 2 and 3 use the difference of successive noise values.
    float previous = 0.0f;

    for (int i = 0; i < frames; ++i)
    {
        const double t = i / demoRate;
        const float noise = 2.0f * random.nextFloat() - 1.0f;
        double y = 0.0;

        switch (index)
        {
            case 0:
                // The frequency sweeps from 170 Hz down toward 45 Hz. Adding up the phase, instead
                // of computing sin of 2π f t, keeps the wave continuous while the frequency falls.
                phase += (125.0 * std::exp (-35.0 * t) + 45.0) * twoPi / demoRate;
                y = std::sin (phase) * std::exp (-9.0 * t);
                break;
            case 1:
                y = (0.75 * noise + 0.25 * std::sin (twoPi * 185.0 * t)) * std::exp (-17.0 * t);
                break;
            case 2:
                y = 0.3 * (double)(noise - previous) * std::exp (-65.0 * t);
                break;
            case 3:
                y = 0.3 * (double)(noise - previous) * std::exp (-11.0 * t);
                break;
            case 4:
                phase += (90.0 * std::exp (-20.0 * t) + 95.0) * twoPi / demoRate;
                y = std::sin (phase) * std::exp (-12.0 * t);
                break;
            case 5:
                y = 0.7 * noise * std::exp (-18.0 * t) * (1.0 + 0.4 * std::sin (400.0 * t));
                break;
            case 6:
                y = 0.35 * (std::sin (5215.0 * t) + std::sin (10995.0 * t)) * std::exp (-65.0 * t);
                break;
            default:
                y = std::min (150.0 * t, 1.0) * std::exp (-7.0 * t) *
                    (std::sin (410.96 * t) + 0.2 * std::sin (821.92 * t));
                break;
        }

        out[i] = (float)juce::jlimit (-1.0, 1.0, y);
        previous = noise;
    }

    return buffer;
}
} // namespace

void TessaroEngine::resetDemo (int index)
{
    // The synthesised buffer goes to makeSample() with its rate, and install() publishes the
    // result on the pad.
    install (index, makeSample (demoSounds[(size_t)index].name, synthesise (index), demoRate));
}

void TessaroEngine::setDemoPattern()
{
    // The loop bound is pattern's size, numPads, which equals the eight words of demoPattern.
    for (size_t t = 0; t < pattern.size(); ++t)
        pattern[t].store (demoPattern[t]);
}

const std::array<uint16_t, TessaroEngine::numPads>& TessaroEngine::demoPatternWords()
{
    return demoPattern;
}
