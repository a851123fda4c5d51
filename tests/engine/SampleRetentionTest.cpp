// A sample replaced on its pad while a voice plays it stays until the voice is done, and goes after;
// a sample replaced while the audio thread is acquiring it is either kept for the voice or never
// played. The replacement comes at each point of the acquisition's race window in turn, through the
// test hook, as another thread's install could.
#include "plugin/Processor.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Processor = TessaroProcessor;
using Race = EngineTestAccess::Retained::Race;

constexpr int pad = 1;

// A tenth of a second of constant `value`, so that the output's sign tells which sample plays.
std::shared_ptr<const Processor::Sample> constantSample (float value)
{
    juce::AudioBuffer<float> audio (1, 4800);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, value);
    return Processor::makeSample ("constant", std::move (audio), 48000.0);
}

struct Replacement
{
    const char* name;
    std::optional<Race> at;   // inside the trigger's acquisition; none: once the trigger is done
    bool voicePlaysOld;       // the voice took the old sample
    bool oldOutlivesTheRacer; // the release inside the replacing install kept the old sample
};

void PrintTo (const Replacement& replacement, std::ostream* out)
{
    *out << replacement.name;
}

class SampleRetention : public testing::TestWithParam<Replacement>
{
};

TEST_P (SampleRetention, ASampleGoesOnlyOnceNoVoiceReadsIt)
{
    const auto& c = GetParam();
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    std::weak_ptr<const Processor::Sample> old;
    const Processor::Sample* oldAddress = nullptr;
    {
        auto sample = constantSample (0.5f);
        old = sample;
        oldAddress = sample.get();
        processor.install (pad, std::move (sample));
    }
    const auto next = constantSample (-0.5f);

    std::optional<bool> oldOutlivedTheRacer;
    const auto replace = [&]
    {
        processor.install (pad, next);
        oldOutlivedTheRacer = !old.expired();
    };
    EngineTestAccess::retainedSamples (processor).raceHook = [&] (Race race)
    {
        if (race == c.at && !oldOutlivedTheRacer.has_value())
            replace();
    };
    EngineTestAccess::trigger (processor, pad, 37, 1.0f, false);
    EngineTestAccess::retainedSamples (processor).raceHook = nullptr;
    if (!c.at.has_value())
        replace();

    auto& voice = EngineTestAccess::voices (processor)[0];
    ASSERT_TRUE (voice.active);
    ASSERT_TRUE (oldOutlivedTheRacer.has_value());
    EXPECT_EQ (*oldOutlivedTheRacer, c.oldOutlivesTheRacer);
    EXPECT_EQ (voice.sample, c.voicePlaysOld ? oldAddress : next.get());

    // The voice sounds the sample it took to the end, while the message thread releases.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int blocks = 0;
    for (; voice.active && blocks < 100; ++blocks)
    {
        EngineTestAccess::retainedSamples (processor).release();
        ASSERT_EQ (old.expired(), !c.voicePlaysOld) << "block " << blocks;
        processor.processBlock (buffer, midi);
        const float sum = buffer.getSample (0, 0) + buffer.getSample (0, 255);
        if (blocks > 0 && voice.active)
        {
            ASSERT_EQ (sum > 0.0f, c.voicePlaysOld) << "block " << blocks;
        }
    }
    ASSERT_FALSE (voice.active);
    EXPECT_GT (blocks, 2);

    EngineTestAccess::retainedSamples (processor).release();
    EXPECT_TRUE (old.expired());
    EXPECT_EQ (processor.padSample (pad), next);
}

INSTANTIATE_TEST_SUITE_P (
    Replacements, SampleRetention,
    testing::Values (Replacement{ "WhileTheVoicePlays", std::nullopt, true, true },
                     Replacement{ "AfterThePadsPointerIsRead", Race::afterReading, false, false },
                     Replacement{ "AfterItIsMarked", Race::afterMarking, false, true },
                     Replacement{ "AfterItIsAcquired", Race::afterAcquiring, true, true }),
    [] (const auto& p) { return std::string (p.param.name); });
} // namespace
