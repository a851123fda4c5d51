// MIDI through the real VST3 bundle: sample-accurate notes, note ranges, channel filter, releases.
#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
// A failed load records a non-fatal failure carrying the loader's message and returns nullptr, so
// every caller still checks the pointer before using it.
std::unique_ptr<juce::AudioPluginInstance> loadInstance (int blockSize)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// The stereo buffer is cleared first, so any non-zero sample after processBlock came from the
// instrument; `midi` is taken by value, so the caller's buffer is left as it was.
juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance, int frames, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, frames);
    buffer.clear();
    instance.processBlock (buffer, midi);
    return buffer;
}

// A full-velocity note-on at `frame`; note 36 on channel 1 is the default first pad note, so it
// plays the first pad.
juce::MidiBuffer noteAt (int frame, int note = 36, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (channel, note, 1.0f), frame);
    return midi;
}

// Returns -1 for a buffer that is silent on both channels, and also for one of zero frames.
int firstSoundingFrame (const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (0, i) != 0.0f || buffer.getSample (1, i) != 0.0f)
            return i;
    return -1;
}

// ASSERT_NE inside a void helper returns from this helper only, so the calling test keeps running
// after a missing parameter.
void setParameter (juce::AudioPluginInstance& instance, const char* name, float normalised)
{
    auto* parameter = pluginhost::parameterNamed (instance, name);
    ASSERT_NE (parameter, nullptr) << name;
    parameter->setValueNotifyingHost (normalised);
}

struct AccuracyCase
{
    int blockSize, frame;
};

class SampleAccuracy : public testing::TestWithParam<AccuracyCase>
{
};

// The silent first block shows the instance starts quiet; the note at frame k must first sound at
// exactly k, and the third block checks that it keeps sounding past the block it started in.
TEST_P (SampleAccuracy, ANoteSoundsFromTheFrameItIsStampedWith)
{
    const auto [blockSize, k] = GetParam();
    auto instance = loadInstance (blockSize);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (firstSoundingFrame (process (*instance, blockSize)), -1);

    const auto block = process (*instance, blockSize, noteAt (k));
    EXPECT_EQ (firstSoundingFrame (block), k);
    EXPECT_NE (firstSoundingFrame (process (*instance, blockSize)), -1);
}

// The cases cover one-frame blocks and the first, a middle and the last frame of larger blocks;
// the generator names them like "Block64Frame17".
INSTANTIATE_TEST_SUITE_P (Bundle, SampleAccuracy,
                          testing::Values (AccuracyCase{ 1, 0 }, AccuracyCase{ 64, 0 },
                                           AccuracyCase{ 64, 17 }, AccuracyCase{ 64, 63 },
                                           AccuracyCase{ 480, 0 }, AccuracyCase{ 480, 479 },
                                           AccuracyCase{ 4096, 1 }, AccuracyCase{ 4096, 4095 }),
                          [] (const auto& p) {
                              return "Block" + std::to_string (p.param.blockSize) + "Frame" +
                                     std::to_string (p.param.frame);
                          });

// A note stamped into a zero-frame block must not carry into the next block, and a later note must
// still start on its exact frame, here 5.
TEST (Bundle, ABlockWithoutFramesPlaysNothingAndTheNextBlockStillPlays)
{
    auto instance = loadInstance (64);
    ASSERT_NE (instance, nullptr);
    process (*instance, 0, noteAt (0));
    EXPECT_EQ (firstSoundingFrame (process (*instance, 64)), -1);
    EXPECT_EQ (firstSoundingFrame (process (*instance, 64, noteAt (5))), 5);
}

struct RangeCase
{
    int note;
    bool sounds;
};

class NoteRanges : public testing::TestWithParam<RangeCase>
{
};

TEST_P (NoteRanges, BothRangesPlayWithTheDefaultFirstNote)
{
    auto instance = loadInstance (256);
    ASSERT_NE (instance, nullptr);
    // The note arrives at frame 3; the check allows up to frame 10 for its first non-zero sample.
    const int first = firstSoundingFrame (process (*instance, 256, noteAt (3, GetParam().note)));
    if (GetParam().sounds)
    {
        EXPECT_GE (first, 3); // the Bass (pad 8) rises from 0 over its first frames
        EXPECT_LE (first, 10);
    }
    else
        EXPECT_EQ (first, -1);
}

// With the first pad note at 36, the cases hold the edges of the two sounding ranges (36 to 43 and
// 60 to 67) and the notes just outside each of them.
INSTANTIATE_TEST_SUITE_P (Bundle, NoteRanges,
                          testing::Values (RangeCase{ 36, true }, RangeCase{ 43, true },
                                           RangeCase{ 60, true }, RangeCase{ 67, true },
                                           RangeCase{ 44, false }, RangeCase{ 59, false },
                                           RangeCase{ 68, false }, RangeCase{ 35, false }),
                          [] (const auto& p) { return "Note" + std::to_string (p.param.note); });

TEST (Bundle, TheChannelFilterPassesOnlyItsChannel)
{
    auto instance = loadInstance (256);
    ASSERT_NE (instance, nullptr);
    // 10.0f / 16.0f is meant to select channel 10, which the last check confirms.
    setParameter (*instance, "MIDI channel (0 = all)", 10.0f / 16.0f);
    // One empty block runs first, so the notes below come only in blocks after the parameter
    // change.
    process (*instance, 256);
    EXPECT_EQ (firstSoundingFrame (process (*instance, 256, noteAt (0, 36, 1))), -1);
    EXPECT_EQ (firstSoundingFrame (process (*instance, 256, noteAt (9, 36, 10))), 9);
}

// The Kick runs about 0.95 s in its 12-bit version; an all-notes-off releases it over 80 ms.
TEST (Bundle, AllNotesOffReleasesWhatIsSounding)
{
    auto instance = loadInstance (480);
    ASSERT_NE (instance, nullptr);
    process (*instance, 480, noteAt (0));
    juce::MidiBuffer off;
    // The all-notes-off is on channel 7 while the note was on channel 1; it still gets through
    // because the channel filter is at its default of 0, all channels.
    off.addEvent (juce::MidiMessage::allNotesOff (7), 0);
    process (*instance, 480, off);

    float late = 0.0f;
    for (int block = 0; block < 20; ++block) // 90 to 200 ms after the release
    {
        const auto buffer = process (*instance, 480);
        // Each block is 10 ms (480 frames at 48 kHz) and loop block b starts (b + 2) × 10 ms after
        // the note; from b = 9 on, the window starts 100 ms after the note and 90 ms after the
        // all-notes-off, past its 80 ms release.
        if (block >= 9)
            late = std::max (late, buffer.getMagnitude (0, 480));
    }
    EXPECT_EQ (late, 0.0f);

    // This instance plays the same note with no all-notes-off and has one block fewer before its
    // loop, so its blocks 10 to 20 cover the same times after the note as blocks 9 to 19 above;
    // sound there shows the silence above comes from the release, not from the Kick ending.
    auto reference = loadInstance (480);
    process (*reference, 480, noteAt (0));
    float ringing = 0.0f;
    for (int block = 0; block < 21; ++block)
    {
        const auto buffer = process (*reference, 480);
        if (block >= 10)
            ringing = std::max (ringing, buffer.getMagnitude (0, 480));
    }
    EXPECT_GT (ringing, 0.01f);
}
} // namespace

#include "RawState.h"

namespace
{
// Pad 1 set to loop through the instrument's state, as a restored song would.
TEST (Bundle, AllNotesOffReleasesALoopingPad)
{
    auto instance = loadInstance (480);
    ASSERT_NE (instance, nullptr);
    // edited() reads the instance's current state, sets "loop" on pad index 0 (Pad 1), and set()
    // wraps the result and restores it through the host's state call.
    rawstate::set (*instance, rawstate::edited (
                                  *instance, [] (juce::ValueTree& document)
                                  { rawstate::padNode (document, 0).setProperty ("loop", true, nullptr); }));

    process (*instance, 480, noteAt (0));
    for (int block = 0; block < 300; ++block) // 3 s, far beyond the Kick's one-shot length
        process (*instance, 480);
    // Block 302 after the note must still be loud, proving the loop holds the pad on.
    EXPECT_GT (process (*instance, 480).getMagnitude (0, 480), 0.01f) << "the loop still sounds";

    juce::MidiBuffer off;
    // The all-notes-off is on channel 3, which the default channel filter of 0 lets through.
    off.addEvent (juce::MidiMessage::allNotesOff (3), 0);
    process (*instance, 480, off);
    for (int block = 0; block < 9; ++block) // the 80 ms release
        process (*instance, 480);
    // The all-notes-off block and the nine that follow take 100 ms, so this block starts 100 ms
    // after the release began, past its 80 ms.
    EXPECT_EQ (process (*instance, 480).getMagnitude (0, 480), 0.0f);
}
} // namespace
