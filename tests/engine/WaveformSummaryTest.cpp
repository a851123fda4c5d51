// The peaks a sample keeps for drawing its waveform: exact for any run of frames, for each version.
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Range = WaveformSummary::Range;

// Folds the frames first to end - 1 of one channel into a range, one frame at a time, as the
// reference the summary must match; it reads frame `first` before the loop, so it needs at least
// one frame in the run.
Range bruteForce (const juce::AudioBuffer<float>& audio, int channel, int first, int end)
{
    Range range{ audio.getSample (channel, first), audio.getSample (channel, first) };
    for (int i = first + 1; i < end; ++i)
        range = range.joined ({ audio.getSample (channel, i), audio.getSample (channel, i) });
    return range;
}

// A test signal: its name serves as the test's name, and `value` gives the sample for each channel
// and frame.
struct Signal
{
    const char* name;
    int frames;
    std::function<float (int channel, int frame)> value;
};

std::ostream& operator<< (std::ostream& out, const Signal& s)
{
    return out << s.name;
}

// Fills both channels of a buffer of `frames` frames from the signal's `value`.
juce::AudioBuffer<float> make (const Signal& s)
{
    juce::AudioBuffer<float> audio (2, s.frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < s.frames; ++i)
            audio.setSample (c, i, s.value (c, i));
    return audio;
}

class WaveformSummaryColumns : public testing::TestWithParam<Signal>
{
};

// Every column of a drawing, at widths from far fewer columns than blocks to more columns than
// frames, and runs that start and end anywhere inside blocks.
TEST_P (WaveformSummaryColumns, EachColumnHoldsTheLeastAndGreatestValueOfItsFrames)
{
    const auto audio = make (GetParam());
    const WaveformSummary summary (audio);
    ASSERT_EQ (summary.numFrames(), audio.getNumSamples());
    ASSERT_EQ (summary.numChannels(), 2);
    const int frames = audio.getNumSamples();
    // Widths range from one column for the whole sample to frames + 5 columns, where some columns
    // hold no frame at all.
    for (const int columns : { 1, 7, 300, 1000, frames / 3 + 1, frames + 5 })
        for (int c = 0; c < 2; ++c)
        {
            int wrong = 0;
            for (int x = 0; x < columns; ++x)
            {
                // Column x covers frames x * frames / columns up to (x + 1) * frames / columns,
                // worked in 64 bits: with 100'003 frames and 100'008 columns the product passes
                // the range of int.
                const int first = (int)((int64_t)x * frames / columns);
                const int end = (int)((int64_t)(x + 1) * frames / columns);
                // A column with no frame is skipped, since bruteForce needs one; with 50 frames
                // and 55 columns, column 1 spans 0 to 0.
                if (first == end)
                    continue;
                // Mismatches are counted rather than asserted one by one, so each width and
                // channel fails at most once.
                wrong += summary.peak (audio, c, first, end) != bruteForce (audio, c, first, end);
            }
            EXPECT_EQ (wrong, 0) << columns << " columns, channel " << c;
        }
}

// PrintToStringParamName names each case by the signal's operator<< output.
INSTANTIATE_TEST_SUITE_P (
    Signals, WaveformSummaryColumns,
    testing::Values (Signal{ "ramp", 100'003,
                             [] (int c, int i)
                             { return (c == 0 ? 1.0f : -1.0f) * ((float)i / 100'003.0f * 2.0f - 1.0f); } },
                     Signal{ "sine", 44'100,
                             [] (int c, int i)
                             {
                                 return 0.8f * std::sin (2.0f * juce::MathConstants<float>::pi *
                                                         (c == 0 ? 441.0f : 97.0f) * (float)i / 44'100.0f);
                             } },
                     Signal{ "shorterThanABlock", 50,
                             [] (int c, int i) { return (float)((i * 7 + c) % 11) / 11.0f; } }),
    testing::PrintToStringParamName());

TEST (WaveformSummary, RunsOutsideTheSampleAreClampedAndAnEmptyRunIsSilent)
{
    // Each frame's value is its index, so a run's range is its first and last frame after
    // clamping.
    const auto audio = make ({ "ramp", 1000, [] (int, int i) { return (float)i; } });
    const WaveformSummary summary (audio);
    // The start of -50 is clamped to frame 0, giving 0 to 9.
    EXPECT_EQ (summary.peak (audio, 0, -50, 10), (Range{ 0.0f, 9.0f }));
    EXPECT_EQ (summary.peak (audio, 0, 990, 5000), (Range{ 990.0f, 999.0f }));
    // An empty run and a channel past the second both give a default-constructed Range.
    EXPECT_EQ (summary.peak (audio, 0, 400, 400), Range{});
    EXPECT_EQ (summary.peak (audio, 5, 0, 1000), Range{});
}

// Every rate mode's version has its own summary, made with the sample.
TEST (WaveformSummary, MadeWithTheSampleForEveryVersion)
{
    juce::AudioBuffer<float> audio (1, 48'000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, std::sin ((float)i * 0.01f));
    const auto sample = TessaroProcessor::makeSample ("sine", std::move (audio), 48'000.0);
    // The sample keeps four versions, one per rate mode, each with a summary matching its own
    // frame and channel counts.
    for (size_t m = 0; m < 4; ++m)
    {
        const auto& version = sample->buffers[m];
        const auto& summary = sample->summaries[m];
        ASSERT_EQ (summary.numFrames(), version.getNumSamples()) << "mode " << m;
        ASSERT_EQ (summary.numChannels(), version.getNumChannels()) << "mode " << m;
        const int frames = version.getNumSamples();
        // Checked over the whole version and over a run from a third to a half of it.
        EXPECT_EQ (summary.peak (version, 0, 0, frames), bruteForce (version, 0, 0, frames)) << "mode " << m;
        EXPECT_EQ (summary.peak (version, 0, frames / 3, frames / 2),
                   bruteForce (version, 0, frames / 3, frames / 2))
            << "mode " << m;
    }
}
} // namespace
