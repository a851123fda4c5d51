// The sequencer through the real VST3 bundle, locked to a host play head. A pattern step triggers
// its pads exactly as MIDI notes 36 + track at velocity 127 on the same frame would, so each
// locked render is compared sample for sample with a render of those notes at the frames the
// clock's formulas give.
#include "PluginHost.h"
#include "RawState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 375; // 1/64 of a beat at 120 BPM: every block's host position is exact
constexpr int barFrames = 96000;
const uint16_t demoPattern[] = { 0x4141, 0x1010, 0x5555, 0x8000, 0x0000, 0x1000, 0x0000, 0x0481 };

struct Note
{
    int frame, note;
};

// The frame of step `step` of bar `bar` at swing fraction `swing` (a multiple of 1/4) and a whole
// `bpm` at 48 kHz: the first frame at or after the step's position. In eighths of a quarter note
// the position is 4 × its eighth note, plus 8 × swing / 2 for an odd step; a quarter note lasts
// 2880000 / bpm frames.
int stepFrame (int bar, int step, double swing, int bpm = 120)
{
    const int64_t eighthsOfAQuarter =
        32 * bar + 4 * (step / 2) + (step % 2 == 1 ? (int64_t)(swing * 4.0) : 0);
    return (int)((eighthsOfAQuarter * 360000 + bpm - 1) / bpm);
}

std::vector<Note> demoNotes (int bars, double swing, int before = 1 << 30, int bpm = 120)
{
    std::vector<Note> notes;
    for (int bar = 0; bar < bars; ++bar)
        for (int step = 0; step < 16; ++step)
            for (int track = 0; track < 8; ++track)
                if (((demoPattern[track] >> step) & 1) != 0 && stepFrame (bar, step, swing, bpm) < before)
                    notes.push_back ({ stepFrame (bar, step, swing, bpm), 36 + track });
    std::stable_sort (notes.begin(), notes.end(),
                      [] (const Note& a, const Note& b) { return a.frame < b.frame; });
    return notes;
}

class Transport : public testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (int blockSize = block)
    {
        juce::String error;
        auto instance = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Renders `frames` frames (a whole number of blocks of `blockSize`); `position` sets the play
    // head before each block (its argument is the block's first frame); `notes` go in as MIDI on
    // channel 1.
    juce::AudioBuffer<float> bounce (juce::AudioPluginInstance& instance, int frames,
                                     const std::function<void (int, pluginhost::TestPlayHead&)>& position,
                                     const std::vector<Note>& notes = {}, int blockSize = block)
    {
        pluginhost::TestPlayHead head;
        instance.setPlayHead (&head);
        juce::AudioBuffer<float> audio (2, frames), buffer (2, blockSize);
        auto next = notes.begin();
        for (int done = 0; done < frames; done += blockSize)
        {
            position (done, head);
            juce::MidiBuffer midi;
            for (; next != notes.end() && next->frame < done + blockSize; ++next)
                midi.addEvent (juce::MidiMessage::noteOn (1, next->note, (juce::uint8)127),
                               next->frame - done);
            buffer.clear();
            instance.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                audio.copyFrom (c, done, buffer, c, 0, blockSize);
        }
        instance.setPlayHead (nullptr);
        return audio;
    }

    static void playingFromZero (int done, pluginhost::TestPlayHead& head)
    {
        head.ppq = done / 24000.0;
        head.isPlaying = true;
    }

    // A host playing from the first beat at `bpm`.
    static std::function<void (int, pluginhost::TestPlayHead&)> playingAt (int bpm)
    {
        return [bpm] (int done, pluginhost::TestPlayHead& head)
        {
            head.bpm = bpm;
            head.ppq = done * (double)bpm / (60.0 * rate);
            head.isPlaying = true;
        };
    }

    static void stoppedAtZero (int, pluginhost::TestPlayHead& head)
    {
        head.ppq = 0.0;
        head.isPlaying = false;
    }

    static bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (c, i) != b.getSample (c, i))
                {
                    ADD_FAILURE() << "first difference at frame " << i << " of channel " << c;
                    return false;
                }
        return true;
    }
};

struct LockedCase
{
    float swing; // percent
    int bpm;     // the host's tempo, also far outside the tempo parameter's 40 to 240
};

class LockedSteps : public Transport, public testing::WithParamInterface<LockedCase>
{
};

TEST_P (LockedSteps, FireOnTheFramesOfTheClockFormulas)
{
    const auto [swing, bpm] = GetParam();
    auto locked = load();
    auto reference = load();
    ASSERT_TRUE (locked != nullptr && reference != nullptr);
    for (auto* instance : { locked.get(), reference.get() })
        pluginhost::parameterNamed (*instance, "Swing")->setValueNotifyingHost ((swing - 50.0f) / 25.0f);

    // Two bars, or one at a slow tempo; a whole number of blocks.
    const int bars = bpm < 60 ? 1 : 2;
    const int frames = (stepFrame (bars, 0, 0.5, bpm) + block - 1) / block * block;
    const auto sequenced = bounce (*locked, frames, playingAt (bpm));
    const auto played =
        bounce (*reference, frames, stoppedAtZero, demoNotes (bars + 1, swing / 100.0, frames, bpm));
    EXPECT_GT (sequenced.getMagnitude (0, frames), 0.1f);
    EXPECT_TRUE (identical (sequenced, played));
}

INSTANTIATE_TEST_SUITE_P (Bundle, LockedSteps,
                          testing::Values (LockedCase{ 50.0f, 120 }, LockedCase{ 75.0f, 120 },
                                           LockedCase{ 50.0f, 30 }, LockedCase{ 75.0f, 30 },
                                           LockedCase{ 50.0f, 300 }, LockedCase{ 75.0f, 300 },
                                           LockedCase{ 50.0f, 999 }, LockedCase{ 75.0f, 999 }),
                          [] (const auto& p) {
                              return "Swing" + std::to_string ((int)p.param.swing) + "At" +
                                     std::to_string (p.param.bpm) + "Bpm";
                          });

// A pattern of one step plays its first step on every sixteenth, locked as on the internal clock.
TEST_F (Transport, ALockedPatternOfOneStepPlaysItOnEverySixteenth)
{
    auto locked = load();
    auto reference = load();
    ASSERT_TRUE (locked != nullptr && reference != nullptr);
    pluginhost::parameterNamed (*locked, "Pattern length")->setValueNotifyingHost (0.0f);

    std::vector<Note> notes;
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
        for (int track = 0; track < 8; ++track)
            if ((demoPattern[track] & 1) != 0)
                notes.push_back ({ stepFrame (0, sixteenth, 0.5), 36 + track });
    const auto sequenced = bounce (*locked, barFrames, playingFromZero);
    const auto played = bounce (*reference, barFrames, stoppedAtZero, notes);
    EXPECT_GT (sequenced.getMagnitude (0, barFrames - 6000, 6000), 0.1f) << "the last sixteenth sounds";
    EXPECT_TRUE (identical (sequenced, played));
}

TEST_F (Transport, BarsRepeatSampleForSampleFromTheSecondBar)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto audio = bounce (*instance, 4 * barFrames, playingFromZero);
    for (int bar = 2; bar < 4; ++bar)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (audio.getReadPointer (c, barFrames),
                                    audio.getReadPointer (c, bar * barFrames), sizeof (float) * barFrames),
                       0)
                << "bar " << bar + 1 << " channel " << c;
}

// A host stop lets one-shots finish and fires no more steps, whether the host keeps giving its
// position while stopped or leaves it out (hosts may): either way the host stopped the pattern it
// drove.
class HostStop : public Transport, public testing::WithParamInterface<bool>
{
};

TEST_P (HostStop, LetsOneShotsFinishAndFiresNoMoreSteps)
{
    const bool keepsPosition = GetParam();
    auto locked = load();
    auto reference = load();
    ASSERT_TRUE (locked != nullptr && reference != nullptr);
    const int stopFrame = 45000; // after step 7, before step 8
    const auto sequenced = bounce (*locked, barFrames,
                                   [stopFrame, keepsPosition] (int done, pluginhost::TestPlayHead& head)
                                   {
                                       head.ppq = std::min (done, stopFrame) / 24000.0;
                                       if (done >= stopFrame && !keepsPosition)
                                           head.ppq.reset();
                                       head.isPlaying = done < stopFrame;
                                   });
    const auto played = bounce (*reference, barFrames, stoppedAtZero, demoNotes (1, 0.5, stopFrame));
    EXPECT_TRUE (identical (sequenced, played));
    EXPECT_GT (sequenced.getMagnitude (0, stopFrame, 3000), 0.01f) << "the tails ring on";
}

INSTANTIATE_TEST_SUITE_P (Bundle, HostStop, testing::Bool(),
                          [] (const auto& p) { return p.param ? "KeepingItsPosition" : "WithoutAPosition"; });

TEST_F (Transport, AHostWithATempoButNoPositionDoesNotStartTheSequencer)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto audio = bounce (*instance, barFrames / 2,
                               [] (int, pluginhost::TestPlayHead& head)
                               {
                                   head.ppq.reset();
                                   head.bpm = 150.0;
                                   head.isPlaying = true;
                               });
    EXPECT_EQ (audio.getMagnitude (0, barFrames / 2), 0.0f);
}

TEST_F (Transport, WithSyncOffTheHostTransportDoesNotStartTheSequencer)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    pluginhost::parameterNamed (*instance, "Sync DAW")->setValueNotifyingHost (0.0f);
    const auto audio = bounce (*instance, barFrames / 2, playingFromZero);
    EXPECT_EQ (audio.getMagnitude (0, barFrames / 2), 0.0f);
}
TEST_F (Transport, AHostStopReleasesALoopingVoice)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    rawstate::set (
        *instance,
        rawstate::edited (
            *instance,
            [] (juce::ValueTree& document)
            {
                for (int pad = 0; pad < 8; ++pad)
                    rawstate::padNode (document, pad).setProperty ("pattern", pad == 0 ? 0x0001 : 0, nullptr);
                rawstate::padNode (document, 0).setProperty ("loop", true, nullptr);
            }));

    // The step's own gate (nine tenths of a sixteenth) would release it too: keep the host
    // playing only 1000 frames, far less than a sixteenth's 6000.
    const auto audio = bounce (*instance, 12000,
                               [] (int done, pluginhost::TestPlayHead& head)
                               {
                                   head.ppq = std::min (done, 1125) / 24000.0;
                                   head.isPlaying = done < 1125;
                               });
    EXPECT_GT (audio.getMagnitude (0, 1125), 0.01f);
    EXPECT_EQ (audio.getMagnitude (1125 + 4000, 12000 - 5125), 0.0f) << "released over 80 ms";
}

// A host whose positions are coarser than a frame (Ardour's beat time is rounded down to a tick of
// 1/1920 quarter note, 12.5 frames at 120 BPM and 48 kHz, afresh at each block) puts every step on
// the frame of the clock's formulas at any buffer size, so exports at different sizes null.
class CoarseBlocks : public Transport, public testing::WithParamInterface<int>
{
};

TEST_P (CoarseBlocks, PutEveryStepOnTheSameFrame)
{
    const int blockSize = GetParam();
    auto locked = load (blockSize);
    auto reference = load();
    ASSERT_TRUE (locked != nullptr && reference != nullptr);
    const int frames = 2 * barFrames / blockSize * blockSize;
    const auto sequenced = bounce (
        *locked, frames,
        [] (int done, pluginhost::TestPlayHead& head)
        {
            head.ppq = std::floor (done / 24000.0 * 1920.0) / 1920.0;
            head.isPlaying = true;
        },
        {}, blockSize);
    const auto played =
        bounce (*reference, frames / block * block, stoppedAtZero, demoNotes (2, 0.5, frames));
    EXPECT_GT (sequenced.getMagnitude (0, frames), 0.1f);
    juce::AudioBuffer<float> common (2, played.getNumSamples());
    for (int c = 0; c < 2; ++c)
        common.copyFrom (c, 0, sequenced, c, 0, played.getNumSamples());
    EXPECT_TRUE (identical (common, played));
}

INSTANTIATE_TEST_SUITE_P (Bundle, CoarseBlocks, testing::Values (64, 256, 1024, 2048),
                          [] (const auto& p) { return "Block" + std::to_string (p.param); });

// A host may write NaN to any parameter: the parameter keeps its value, so the output stays finite
// and the pattern plays on as before.
TEST_F (Transport, NotANumberFromTheHostLeavesTheParametersAsTheyWere)
{
    auto locked = load();
    auto reference = load();
    ASSERT_TRUE (locked != nullptr && reference != nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto* name : { "Master", "Tempo", "Swing", "Pattern length", "Sync DAW" })
    {
        auto* parameter = pluginhost::parameterNamed (*locked, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (nan);
    }

    const auto sequenced = bounce (*locked, barFrames, playingFromZero);
    const auto played = bounce (*reference, barFrames, stoppedAtZero, demoNotes (1, 0.5));
    EXPECT_TRUE (identical (sequenced, played));
}
} // namespace
