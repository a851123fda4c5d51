// The level meter's peak and RMS against a plain reference: the largest magnitude and a running sum
// of squares in double precision, sample by sample in order.
#include "LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
patternrender::Levels plainLevels (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            peak = std::max (peak, std::abs (audio.getSample (c, i)));
            sum += (double)audio.getSample (c, i) * audio.getSample (c, i);
        }
    const double values = (double)audio.getNumChannels() * audio.getNumSamples();
    return { peak, (float)std::sqrt (sum / values) };
}

// Noise over a wide range of levels, with its loudest sample at a different place in each case, fed
// to the meter in blocks of every size from 1 to 9 frames (so every remainder of four) and of 512.
TEST (LevelMeter, GivesThePlainPeakAndRmsWhateverTheBlocks)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (const int blockSize : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 512 })
    {
        juce::AudioBuffer<float> audio (2, 3001);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, noise (random) * std::pow (10.0f, (noise (random) - 1.0f) * 3.0f));
        audio.setSample (blockSize % 2, (blockSize * 331) % audio.getNumSamples(), -1.75f);

        patternrender::LevelMeter meter;
        for (int done = 0; done < audio.getNumSamples(); done += blockSize)
        {
            const int frames = std::min (blockSize, audio.getNumSamples() - done);
            const juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, done, frames);
            meter.add (block);
        }
        const auto expected = plainLevels (audio);
        EXPECT_EQ (meter.levels().peak, 1.75f) << blockSize;
        EXPECT_FLOAT_EQ (meter.levels().rms, expected.rms) << blockSize;
        EXPECT_EQ (patternrender::measure (audio).peak, expected.peak);
        EXPECT_FLOAT_EQ (patternrender::measure (audio).rms, expected.rms);
    }
}

TEST (LevelMeter, ReadsSilenceAsZero)
{
    patternrender::LevelMeter meter;
    EXPECT_EQ (meter.levels().peak, 0.0f);
    EXPECT_EQ (meter.levels().rms, 0.0f);
    juce::AudioBuffer<float> silence (2, 7);
    silence.clear();
    silence.setSample (1, 3, -0.0f);
    meter.add (silence);
    EXPECT_EQ (meter.levels().peak, 0.0f);
    EXPECT_EQ (meter.levels().rms, 0.0f);
}
} // namespace
