#pragma once

#include "plugin/Processor.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// A processor at 48 kHz with master 1, whose pad 0 can hold a small sample made by the test and is
// played in rate mode 0 at the sample's own rate, so that the frames the voice reads are known.
class EngineFixture : public testing::Test
{
public:
    static constexpr double rate = 48000.0;
    static constexpr float centre = 0.70710677f; // cos (pi / 4) in single precision

protected:
    void SetUp() override
    {
        processor.prepareToPlay (rate, 512);
        setParameter ("master", 1.0f);
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (processor.parameters.getParameterRange (id).convertTo0to1 (value));
    }

    TessaroProcessor::Pad& pad (int index = 0)
    {
        return processor.pads[(size_t)index];
    }

    TessaroProcessor::Voice& voice (int index = 0)
    {
        return EngineTestAccess::voices (processor)[(size_t)index];
    }

    // Puts `frames` (mono, or left and right) on a pad with rate mode 0 and the quickest attack.
    void load (const std::vector<float>& left, double sourceRate = rate, int padIndex = 0,
               const std::vector<float>& right = {})
    {
        juce::AudioBuffer<float> audio (right.empty() ? 1 : 2, (int)left.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            audio.setSample (0, (int)i, left[i]);
            if (!right.empty())
                audio.setSample (1, (int)i, right[i]);
        }
        processor.install (padIndex, TessaroProcessor::makeSample ("test", std::move (audio), sourceRate));
        pad (padIndex).rate = 0;
        pad (padIndex).attack = 0.0f;
    }

    // Renders one frame and returns its left value (right in `lastRight`).
    float renderFrame()
    {
        EngineTestAccess::render (processor, out, 0);
        lastRight = out.getSample (1, 0);
        return out.getSample (0, 0);
    }

    // Attack levels of the quickest attack (0.1 ms): the envelope rises by 1/4.8 a frame.
    static float attackLevel (int frame)
    {
        float level = 0.0f;
        for (int i = 0; i <= frame; ++i)
            level = std::min (1.0f, level + 1.0f / ((float)rate * 0.1f * 0.001f));
        return level;
    }
    static constexpr int attackFrames = 5; // frames until the quickest attack is complete

    TessaroProcessor processor;
    juce::AudioBuffer<float> out{ 2, 1 };
    float lastRight = 0.0f;
};

// Frames of a rising ramp, 0 .. 0.5, so that an interpolated value tells the read position.
inline std::vector<float> rampFrames (int frames)
{
    std::vector<float> values ((size_t)frames);
    for (int i = 0; i < frames; ++i)
        values[(size_t)i] = 0.5f * (float)i / (float)frames;
    return values;
}
