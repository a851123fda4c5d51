// The synthesised demo kit and the demo pattern of a fresh instance.
#include "plugin/Processor.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The expected name and frame count of one pad's demo sound.
struct DemoRow
{
    const char* name;
    int frames;
};

// Read by pad index, so row p must describe pad p.
const DemoRow demoTable[] = {
    { "Kick", 28665 }, { "Snare", 13230 }, { "Closed Hat", 3969 }, { "Open Hat", 22050 },
    { "Tom", 18522 },  { "Clap", 12348 },  { "Rim", 6174 },        { "Bass", 28665 },
};

TEST (DemoKit, EveryPadHoldsItsMonoDemoSoundAt44100)
{
    TessaroProcessor processor;
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
    {
        const auto sample = processor.padSample (p);
        ASSERT_NE (sample, nullptr);
        EXPECT_EQ (sample->name, demoTable[p].name);
        EXPECT_EQ (sample->buffers[0].getNumSamples(), demoTable[p].frames) << demoTable[p].name;
        EXPECT_EQ (sample->buffers[0].getNumChannels(), 1);
        EXPECT_EQ (sample->rates[0], 44100.0);
        EXPECT_EQ (processor.pads[(size_t)p].rate.load(), 1) << "the demo kit plays in 12-bit";
        // A peak above 0.05 rules out a silent sound, and a peak of at most 1.0 keeps it within
        // full scale.
        const auto peak = sample->buffers[0].getMagnitude (0, sample->buffers[0].getNumSamples());
        EXPECT_GT (peak, 0.05f) << demoTable[p].name;
        EXPECT_LE (peak, 1.0f) << demoTable[p].name;
    }
    // After construction the processor retains eight samples, as many as the rows checked above.
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), 8u);
}

TEST (DemoKit, KickStartsOneSweepStepIntoItsSine)
{
    TessaroProcessor processor;
    const auto kick = processor.padSample (0);
    // Exact equality: the generator must compute the sine in double and round to float once, the
    // same way this expression does.
    EXPECT_EQ (kick->buffers[0].getSample (0, 0), (float)std::sin ((125.0 + 45.0) * 2.0 * M_PI / 44100.0));
}

TEST (DemoKit, ClosedHatStartsAtItsFirstNoiseValue)
{
    TessaroProcessor processor;
    // With the same seed as the generator, the first draw is the same. nextFloat lies in [0, 1),
    // so noise lies in [-1, 1).
    juce::Random random (987 + 2);
    const float noise = 2.0f * random.nextFloat() - 1.0f;
    EXPECT_EQ (processor.padSample (2)->buffers[0].getSample (0, 0), (float)(0.3 * (double)noise));
}

TEST (DemoKit, BassFollowsItsClosedForm)
{
    TessaroProcessor processor;
    const auto& bass = processor.padSample (7)->buffers[0];
    // The frames checked are the first, the last (28664, one below the Bass row's 28665), and some
    // in between.
    for (int i : { 0, 1, 100, 294, 5000, 28664 })
    {
        const double t = i / 44100.0;
        // min(150 t, 1) ramps up until t = 1/150 s, which is frame 294 at 44100 Hz, then holds at
        // 1 under the exponential decay.
        const double y = std::min (150.0 * t, 1.0) * std::exp (-7.0 * t) *
                         (std::sin (410.96 * t) + 0.2 * std::sin (821.92 * t));
        EXPECT_EQ (bass.getSample (0, i), (float)y) << "frame " << i;
    }
}

TEST (DemoKit, TwoInstancesHoldBitIdenticalSamples)
{
    TessaroProcessor a, b;
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
        for (size_t m = 0; m < 4; ++m)
        {
            const auto& x = a.padSample (p)->buffers[m];
            const auto& y = b.padSample (p)->buffers[m];
            ASSERT_EQ (x.getNumSamples(), y.getNumSamples());
            // memcmp compares bits, so any difference between the instances fails here, including
            // ones that float equality would let through.
            EXPECT_EQ (std::memcmp (x.getReadPointer (0), y.getReadPointer (0),
                                    sizeof (float) * (size_t)x.getNumSamples()),
                       0)
                << "pad " << p << " mode " << m;
        }
}

// One 16-bit step word per track, in track order.
const uint16_t demoWords[] = { 0x4141, 0x1010, 0x5555, 0x8000, 0x0000, 0x1000, 0x0000, 0x0481 };

TEST (DemoPattern, AFreshInstanceHoldsTheDemoWords)
{
    TessaroProcessor processor;
    // Eight tracks, as many as demoWords holds.
    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (processor.pattern[t].load(), demoWords[t]) << "track " << t;
}

TEST (DemoPattern, SetDemoPatternRestoresTheWordsOnlyAndKeepsTheLength)
{
    TessaroProcessor processor;
    // 0x7777 equals none of the demo words, so any word that setDemoPattern left alone would show.
    for (auto& word : processor.pattern)
        word = 0x7777;
    auto* length = processor.parameters.getParameter ("length");
    // Sets the length to 5 through the host path. convertTo0to1 maps the raw 5 to the parameter's
    // normalised value.
    length->setValueNotifyingHost (length->convertTo0to1 (5.0f));
    const auto kick = processor.padSample (0);

    processor.setDemoPattern();
    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (processor.pattern[t].load(), demoWords[t]) << "track " << t;
    EXPECT_EQ (processor.parameters.getRawParameterValue ("length")->load(), 5.0f);
    // The same pointer: the kit was neither rebuilt nor replaced.
    EXPECT_EQ (processor.padSample (0), kick);
}
} // namespace
