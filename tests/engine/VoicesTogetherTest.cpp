// Looping voices of one kind render together, several at a time: each must sound and move exactly as
// it does playing alone, through its loop's folds and turns, reversal, gate and release, bending
// with levels and pans moving, or settled with each envelope in a stage of its own.
#include "plugin/Processor.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Kind
{
    bool stereo, filter, bend;
};

std::ostream& operator<< (std::ostream& os, const Kind& kind)
{
    return os << (kind.stereo ? "stereo" : "mono") << (kind.filter ? ", filtered" : "")
              << (kind.bend ? ", bending" : ", settled");
}

constexpr int padCount = 6; // four together and two more of the same kind
constexpr int blockFrames = 300;
constexpr int blocks = 40;
constexpr int sourceFrames = 3000;

// A processor whose first pads loop short, bending regions of one sample in different ways.
struct Scene
{
    explicit Scene (const Kind& kind) : moving (kind.bend)
    {
        processor.prepareToPlay (48000.0, blockFrames);
        auto* master = processor.parameters.getParameter ("master");
        master->setValueNotifyingHost (
            processor.parameters.getParameterRange ("master").convertTo0to1 (1.0f));

        juce::AudioBuffer<float> audio (kind.stereo ? 2 : 1, sourceFrames);
        for (int i = 0; i < sourceFrames; ++i)
        {
            audio.setSample (0, i, 0.6f * std::sin (0.031f * (float)i));
            if (kind.stereo)
                audio.setSample (1, i, 0.4f * std::sin (0.017f * (float)i + 1.0f));
        }
        const auto sample = TessaroProcessor::makeSample ("together", std::move (audio), 44100.0);
        for (int p = 0; p < padCount; ++p)
        {
            auto& pad = processor.pads[(size_t)p];
            processor.install (p, sample);
            pad.rate = 0;
            pad.loop = true;
            pad.start = 0.05f * (float)p;
            pad.loopStart = 0.3f + 0.02f * (float)p;
            pad.loopEnd = p == 0 ? 1.0f : 0.5f + 0.03f * (float)p; // pad 0's loop ends with its region
            pad.filter = kind.filter;
            pad.cutoff = 1500.0f + 700.0f * (float)p;
            pad.resonance = 0.15f * (float)p;
            pad.bend = !kind.bend ? 0.0f : p % 2 == 0 ? 7.0f : -5.0f;
            pad.bendTime = 20.0f + 30.0f * (float)p;
            pad.pitch = 0.7f * (float)p - 2.0f;
            pad.attack = p == 0 ? 0.0f : 1.0f + (float)p;
            // Without bend, every envelope decays, each at its own pace, and pad 4's holds at 0.
            pad.decay = kind.bend ? (p == 1 ? 8.0f : 0.0f) : 4.0f + 5.0f * (float)p;
            pad.sustain = kind.bend ? (p == 1 ? 0.6f : 1.0f) : p == 4 ? 0.0f : 0.3f + 0.1f * (float)p;
            pad.releaseMs = 5.0f;
            pad.pingPong = p == 1 || p == 4;
            if (!moving)
            {
                // Settled from the start: gain and pan at their targets.
                pad.pan = std::sin (0.3f * (float)p);
                pad.level = 0.7f + 0.3f * std::cos (0.0f);
            }
            pad.reverse = p == 3 || p == 5;
        }
    }

    // Starts the pads in `playing` (pad 0 from the sequencer, so that its gate closes), then renders
    // the blocks, with levels and pans moving in a bending scene, and pad 2's note released halfway. Only pad
    // `heard` sounds; the others are muted. Returns both sides, frame by frame.
    std::vector<float> play (const std::vector<int>& playing, int heard)
    {
        for (const int p : playing)
            EngineTestAccess::trigger (processor, p, 36 + p, 0.9f, p == 0);
        for (int p = 0; p < padCount; ++p)
            processor.pads[(size_t)p].mute = p != heard;

        std::vector<float> sides;
        juce::AudioBuffer<float> block (2, blockFrames);
        for (int b = 0; b < blocks; ++b)
        {
            for (int p = 0; p < padCount && moving; ++p)
            {
                processor.pads[(size_t)p].pan = std::sin (0.3f * (float)(b + p));
                processor.pads[(size_t)p].level = 0.7f + 0.3f * std::cos (0.2f * (float)(b * p));
            }
            if (b == blocks / 2)
                EngineTestAccess::noteOff (processor, 38);
            EngineTestAccess::renderSpan (processor, block, 0, blockFrames);
            for (int i = 0; i < blockFrames; ++i)
            {
                sides.push_back (block.getSample (0, i));
                sides.push_back (block.getSample (1, i));
            }
        }
        return sides;
    }

    bool moving; // levels and pans move from block to block
    TessaroProcessor processor;
};

class VoicesTogether : public testing::TestWithParam<Kind>
{
};

TEST_P (VoicesTogether, EachSoundsAndMovesAsItDoesAlone)
{
    std::vector<int> all;
    for (int p = 0; p < padCount; ++p)
        all.push_back (p);

    for (int p = 0; p < padCount; ++p)
    {
        Scene together (GetParam()), alone (GetParam());
        const auto withOthers = together.play (all, p);
        const auto onItsOwn = alone.play ({ p }, p);
        ASSERT_EQ (withOthers.size(), onItsOwn.size());
        for (size_t i = 0; i < withOthers.size(); ++i)
            ASSERT_EQ (withOthers[i], onItsOwn[i])
                << "pad " << p << ", frame " << i / 2 << ", side " << i % 2;

        const auto& mixed = EngineTestAccess::voices (together.processor)[(size_t)p];
        const auto& single = EngineTestAccess::voices (alone.processor)[0];
        EXPECT_EQ (mixed.active, single.active) << "pad " << p;
        EXPECT_EQ (mixed.position, single.position) << "pad " << p;
        EXPECT_EQ (mixed.increment, single.increment) << "pad " << p;
        EXPECT_EQ (mixed.envelopeLevel, single.envelopeLevel) << "pad " << p;
        EXPECT_EQ (mixed.ic1[1], single.ic1[1]) << "pad " << p;
    }
}

INSTANTIATE_TEST_SUITE_P (Voices, VoicesTogether,
                          testing::Values (Kind{ false, false, true }, Kind{ false, true, true },
                                           Kind{ true, false, true }, Kind{ true, true, true },
                                           Kind{ false, false, false }, Kind{ false, true, false },
                                           Kind{ true, false, false }, Kind{ true, true, false }));
} // namespace
