// Opening a sample file onto a pad: decoding of every basic format, the size limits at their boundaries, and
// bad files.
#include "persistence/SampleFiles.h"
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

namespace
{
using Processor = TessaroProcessor;

const juce::String unsupported = "Unsupported format. Use WAV or AIFF.";
const juce::String tooLarge = "Maximum: 120 seconds and 30 MB per sample.";
const juce::String unreadable = "Unable to read the file.";

class LoadSample : public testing::Test
{
protected:
    // Pad 4 gets settings of its own so that a reset (or its absence) shows.
    void SetUp() override
    {
        processor.pads[4].pitch = 5.0f;
        processor.pads[4].mute = true;
        processor.pattern[4] = 0x1234;
        before = processor.padSample (4);
    }

    void expectPadUnchanged()
    {
        EXPECT_EQ (processor.padSample (4), before);
        EXPECT_EQ (processor.pads[4].pitch.load(), 5.0f);
        EXPECT_TRUE (processor.pads[4].mute.load());
        EXPECT_EQ (processor.pads[4].rate.load(), 1);
        EXPECT_EQ (processor.pattern[4].load(), 0x1234);
        EXPECT_EQ (processor.resetPads.load(), 0u);
        EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), 8u);
    }

    bool load (const juce::File& file)
    {
        error = "previous";
        return sampleFiles::load (processor, 4, file, error);
    }

    fixtures::TempFolder temp;
    Processor processor;
    std::shared_ptr<const Processor::Sample> before;
    juce::String error;
};

class EveryFormat : public LoadSample, public testing::WithParamInterface<const char*>
{
};

TEST_P (EveryFormat, DecodesOntoThePadWithResetSettings)
{
    const juce::String format = GetParam();
    const auto file = temp.file ("hit." + format.toLowerCase());
    ASSERT_TRUE (fixtures::writeAudio (file, format, 2, 4410, 44100.0));

    ASSERT_TRUE (load (file)) << error;
    EXPECT_TRUE (error.isEmpty());
    auto s = processor.padSample (4);
    ASSERT_NE (s, before);
    EXPECT_EQ (s->name, "hit");
    EXPECT_DOUBLE_EQ (s->rates[0], 44100.0);
    EXPECT_EQ (s->buffers[0].getNumChannels(), 2);
    EXPECT_NEAR (s->buffers[0].getNumSamples(), 4410, format == "Ogg" ? 64 : 0);
    EXPECT_EQ (processor.pads[4].rate.load(), 0);
    EXPECT_EQ (processor.pads[4].pitch.load(), 0.0f);
    EXPECT_FALSE (processor.pads[4].mute.load());
    EXPECT_EQ (processor.pattern[4].load(), 0x1234);
    EXPECT_EQ (processor.resetPads.load(), 1u << 4);
    EXPECT_TRUE (EngineTestAccess::retainedSamples (processor).holds (s));

    // The decoded audio is the ramp that was written (lossy Ogg only roughly).
    const float tolerance = format == "Ogg" ? 0.1f : 1.0f / 16384.0f;
    for (int i = 100; i < 4000; i += 397)
    {
        EXPECT_NEAR (s->buffers[0].getSample (0, i), fixtures::ramp (0, i), tolerance);
        EXPECT_NEAR (s->buffers[0].getSample (1, i), fixtures::ramp (1, i), tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, EveryFormat, testing::Values ("WAV", "AIFF", "FLAC", "Ogg"));

TEST_F (LoadSample, MonoStaysMonoAndSixChannelsKeepTheFirstTwo)
{
    const auto mono = temp.file ("mono.wav");
    ASSERT_TRUE (fixtures::writeAudio (mono, "WAV", 1, 100, 48000.0));
    ASSERT_TRUE (load (mono));
    EXPECT_EQ (processor.padSample (4)->buffers[0].getNumChannels(), 1);

    const auto six = temp.file ("six.wav");
    auto channelMark = [] (int c, int) { return (float)(c + 1) / 8.0f; };
    ASSERT_TRUE (fixtures::writeAudio (six, "WAV", 6, 100, 48000.0, 16, channelMark));
    ASSERT_TRUE (load (six));
    auto s = processor.padSample (4);
    for (size_t m = 0; m < 4; ++m)
        EXPECT_EQ (s->buffers[m].getNumChannels(), 2);
    EXPECT_EQ (s->buffers[0].getSample (0, 50), 1.0f / 8.0f);
    EXPECT_EQ (s->buffers[0].getSample (1, 50), 2.0f / 8.0f);
}

TEST_F (LoadSample, AcceptsExactly120SecondsAndRefusesOneFrameMore)
{
    const auto exact = temp.file ("exact.wav");
    ASSERT_TRUE (fixtures::writeAudio (exact, "WAV", 1, 120 * 8000, 8000.0));
    ASSERT_TRUE (load (exact)) << error;

    processor.resetPads = 0;
    processor.pads[4].pitch = 5.0f;
    processor.pads[4].mute = true;
    processor.pads[4].rate = 1;
    before = processor.padSample (4);
    const auto retained = EngineTestAccess::retainedSamples (processor).size();

    const auto over = temp.file ("over.wav");
    ASSERT_TRUE (fixtures::writeAudio (over, "WAV", 1, 120 * 8000 + 1, 8000.0));
    EXPECT_FALSE (load (over));
    EXPECT_EQ (error, tooLarge);
    EXPECT_EQ (processor.padSample (4), before);
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), retained);
}

TEST_F (LoadSample, AcceptsAFileOfExactly30MiBAndRefusesOneByteMore)
{
    const juce::int64 limit = 31457280;
    // Find the writer's header size, then write a 16-bit mono file that fills the limit exactly.
    const auto probe = temp.file ("probe.wav");
    ASSERT_TRUE (fixtures::writeAudio (probe, "WAV", 1, 1000, 192000.0));
    const auto header = probe.getSize() - 2000;
    ASSERT_EQ ((limit - header) % 2, 0);

    const auto exact = temp.file ("exact.wav");
    ASSERT_TRUE (fixtures::writeAudio (exact, "WAV", 1, (int)((limit - header) / 2), 192000.0));
    ASSERT_EQ (exact.getSize(), limit);
    ASSERT_TRUE (load (exact)) << error;

    before = processor.padSample (4);
    exact.appendData ("x", 1);
    ASSERT_EQ (exact.getSize(), limit + 1);
    EXPECT_FALSE (load (exact));
    EXPECT_EQ (error, tooLarge);
    EXPECT_EQ (processor.padSample (4), before);
}

struct BadFileCase
{
    const char* label;
    std::function<void (const juce::File&)> make;
    juce::String message;
};

std::ostream& operator<< (std::ostream& os, const BadFileCase& c)
{
    return os << c.label;
}

class BadFiles : public LoadSample, public testing::WithParamInterface<BadFileCase>
{
};

TEST_P (BadFiles, EndInTheirMessageAndChangeNothing)
{
    const auto file = temp.file ("bad.wav");
    GetParam().make (file);
    EXPECT_FALSE (load (file));
    EXPECT_EQ (error, GetParam().message);
    expectPadUnchanged();
}

void writeBlock (const juce::File& f, const juce::MemoryBlock& header, size_t payload)
{
    juce::MemoryBlock data (header);
    data.append (juce::MemoryBlock (payload, true).getData(), payload);
    f.replaceWithData (data.getData(), data.getSize());
}

INSTANTIATE_TEST_SUITE_P (
    LoadSample, BadFiles,
    testing::Values (
        BadFileCase{ "Missing", [] (const juce::File&) {}, unsupported },
        BadFileCase{ "Text", [] (const juce::File& f) { f.replaceWithText ("this is not audio at all"); },
                     unsupported },
        BadFileCase{ "Empty", [] (const juce::File& f) { f.replaceWithText (""); }, unsupported },
        BadFileCase{ "ZeroFrames",
                     [] (const juce::File& f) { writeBlock (f, fixtures::wavHeader (1, 44100, 16, 0), 0); },
                     tooLarge },
        BadFileCase{ "ZeroChannels",
                     [] (const juce::File& f)
                     { writeBlock (f, fixtures::wavHeader (0, 44100, 16, 400), 400); },
                     unsupported },
        BadFileCase{ "ZeroRate",
                     [] (const juce::File& f) { writeBlock (f, fixtures::wavHeader (1, 0, 16, 400), 400); },
                     unsupported },
        BadFileCase{ "AbsurdRate",
                     [] (const juce::File& f)
                     { writeBlock (f, fixtures::wavHeader (1, 2000000000, 16, 400), 400); },
                     unsupported },
        BadFileCase{ "HeaderClaimsMoreThanTheFileHolds",
                     [] (const juce::File& f)
                     { writeBlock (f, fixtures::wavHeader (2, 44100, 16, 4000000), 1000); },
                     unreadable },
        BadFileCase{ "Truncated",
                     [] (const juce::File& f)
                     {
                         fixtures::writeAudio (f, "WAV", 2, 44100, 44100.0);
                         juce::MemoryBlock whole;
                         f.loadFileAsData (whole);
                         f.replaceWithData (whole.getData(), whole.getSize() / 3);
                     },
                     unreadable }),
    [] (const auto& p) { return std::string (p.param.label); });
} // namespace
