// The audio callback's MIDI handling: note ranges, channel filter, releases, sample accuracy and
// the per-block requests (pad resets, stop, filter refresh, editor notes).
#include "EngineFixture.h"
#include "support/EngineAccess.h"

namespace
{
// Every test here starts with each pad holding a one-second sample of constant 0.5 at 48 kHz, in
// rate mode 0 with the quickest attack. Any voice that sounds therefore gives a nonzero frame from
// its first frame on. No voice runs out of sample within the 64-frame blocks used below.
class MidiInput : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Each pad gets its own 48000-frame buffer, so a note in any pad's range has something to
        // play.
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
            load (std::vector<float> (48000, 0.5f), rate, p);
    }

    // Runs one block of `frames` frames with `midi`; returns the block.
    juce::AudioBuffer<float> run (juce::MidiBuffer midi, int frames = 64)
    {
        juce::AudioBuffer<float> block (2, frames);
        processor.processBlock (block, midi);
        // This check runs on every block of every test. Any test fails if processBlock leaves
        // events in the MIDI buffer.
        EXPECT_TRUE (midi.isEmpty());
        return block;
    }

    // Stamps a single message at `frame`. The frame is not clamped to the block, which lets a test
    // place an event at or past the block's end.
    juce::AudioBuffer<float> run (const juce::MidiMessage& message, int frame = 0, int frames = 64)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, frame);
        return run (midi, frames);
    }

    // Counts the voices whose active flag is set, across the whole pool that EngineTestAccess
    // exposes.
    int activeVoices() const
    {
        int count = 0;
        for (const auto& v : EngineTestAccess::voices (processor))
            count += v.active ? 1 : 0;
        return count;
    }
};

struct NoteCase
{
    int noteBase, note, pad; // pad -1: nothing plays
};

class NoteMapping : public MidiInput, public testing::WithParamInterface<NoteCase>
{
};

// Exchanging triggeredPads with 0 reads the bitmask of triggered pads and clears it in one step.
// One hit on pad p gives 1 << p, and a note outside every range gives 0. The notes are sent on
// channel 3 without setting midiChannel.
TEST_P (NoteMapping, PlaysThePadOfTheNoteRange)
{
    const auto& c = GetParam();
    setParameter ("noteBase", (float)c.noteBase);
    run (juce::MidiMessage::noteOn (3, c.note, (juce::uint8)127));
    EXPECT_EQ (processor.triggeredPads.exchange (0), c.pad < 0 ? 0u : 1u << c.pad);
    if (c.pad >= 0)
    {
        EXPECT_EQ (voice().note, c.note);
        EXPECT_EQ (voice().velocity, 1.0f);
    }
}

// With base 36, notes 36..43 play pads 0..7, and notes 60..67 play them again as a second range 24
// above the base. Notes 35, 44..59 and 68 play nothing. With base 37 the second range starts at
// 61, so note 60 misses. Base 120 reaches note 127 on pad 7. Base 0 plays note 0 but not 60.
INSTANTIATE_TEST_SUITE_P (
    Midi, NoteMapping,
    testing::Values (NoteCase{ 36, 36, 0 }, NoteCase{ 36, 43, 7 }, NoteCase{ 36, 60, 0 },
                     NoteCase{ 36, 67, 7 }, NoteCase{ 36, 44, -1 }, NoteCase{ 36, 59, -1 },
                     NoteCase{ 36, 68, -1 }, NoteCase{ 36, 35, -1 }, NoteCase{ 37, 60, -1 },
                     NoteCase{ 37, 37, 0 }, NoteCase{ 37, 36, -1 }, NoteCase{ 120, 120, 0 },
                     NoteCase{ 120, 127, 7 }, NoteCase{ 0, 0, 0 }, NoteCase{ 0, 60, -1 }));

// Velocity 64 gives 64 / 127 ≈ 0.504 on the voice. Its gain here equals that scaled velocity.
TEST_F (MidiInput, VelocityIsScaledTo0To1)
{
    run (juce::MidiMessage::noteOn (1, 36, (juce::uint8)64));
    EXPECT_FLOAT_EQ (voice().velocity, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (voice().gain, 64.0f / 127.0f);
}

// With the filter on channel 10, a host note on channel 1 and an editor keyboard note on channel 1
// are both ignored. Note 38 on channel 10 plays pad 2, since 38 − 36 = 2.
TEST_F (MidiInput, ChannelFilterIgnoresOtherChannelsAndTheEditorsChannelOne)
{
    setParameter ("midiChannel", 10.0f);
    run (juce::MidiMessage::noteOn (1, 36, 1.0f));
    processor.keyboardState.noteOn (1, 37, 1.0f);
    run (juce::MidiBuffer{});
    EXPECT_EQ (activeVoices(), 0);

    run (juce::MidiMessage::noteOn (10, 38, 1.0f));
    EXPECT_EQ (processor.triggeredPads.exchange (0), 1u << 2);
}

// Both messages are honoured even though their channels (1 and 16) differ from the filter's
// channel 10. Every voice moves to envelope stage 3. The 5000-frame block outlasts the pads' 80 ms
// release, which is 3840 frames at 48 kHz, so every voice ends.
TEST_F (MidiInput, AllNotesOffAndAllSoundOffReleaseEveryVoiceOnAnyChannel)
{
    for (const auto& message : { juce::MidiMessage::allNotesOff (1), juce::MidiMessage::allSoundOff (16) })
    {
        setParameter ("midiChannel", 10.0f);
        juce::MidiBuffer notes;
        for (int p = 0; p < 8; ++p)
            notes.addEvent (juce::MidiMessage::noteOn (10, 36 + p, 1.0f), 0);
        run (notes);
        ASSERT_EQ (activeVoices(), 8);

        run (message, 10);
        for (const auto& v : EngineTestAccess::voices (processor))
            EXPECT_EQ (v.envelopeStage, 3);
        run (juce::MidiBuffer{}, 5000);
        EXPECT_EQ (activeVoices(), 0);
    }
}

struct ReleaseCase
{
    bool loop, gate;
    juce::MidiMessage message;
    bool released;
};

class NoteOff : public MidiInput, public testing::WithParamInterface<ReleaseCase>
{
};

// Pad 1 is reached through note 61 in the second range. The last case sends note 37, which is also
// pad 1, yet releases nothing. So a note-off matches the voice's note, not its pad. A note-on with
// velocity 0 counts as a note-off.
TEST_P (NoteOff, ReleasesOnlyLoopingOrGatedVoicesOfThatNote)
{
    const auto& c = GetParam();
    pad (1).loop = c.loop;
    pad (1).gate = c.gate;
    run (juce::MidiMessage::noteOn (1, 61, 1.0f));
    run (c.message);
    EXPECT_EQ (voice().envelopeStage == 3, c.released);
}

INSTANTIATE_TEST_SUITE_P (
    Midi, NoteOff,
    testing::Values (ReleaseCase{ true, false, juce::MidiMessage::noteOff (1, 61), true },
                     ReleaseCase{ false, true, juce::MidiMessage::noteOff (1, 61), true },
                     ReleaseCase{ false, false, juce::MidiMessage::noteOff (1, 61), false },
                     ReleaseCase{ true, false, juce::MidiMessage::noteOn (1, 61, (juce::uint8)0), true },
                     ReleaseCase{ true, false, juce::MidiMessage::noteOff (1, 37), false }));

class SampleAccuracy : public MidiInput, public testing::WithParamInterface<int>
{
};

// Frames before the stamp must be exactly zero, and every frame from it on must be nonzero. The
// constant sample and the one-frame attack step make the onset frame visible.
TEST_P (SampleAccuracy, ANoteStartsOnTheFrameItIsStampedWith)
{
    const int k = GetParam();
    const auto block = run (juce::MidiMessage::noteOn (1, 36, 1.0f), k);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (block.getSample (0, i) != 0.0f, i >= k) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P (Midi, SampleAccuracy, testing::Values (0, 1, 31, 63));

// The stamp 64 equals the block length. Neither this block nor the next sounds, so the event is
// discarded rather than carried into the next block.
TEST_F (MidiInput, EventsAtOrBeyondTheBlockEndAreDropped)
{
    const auto block = run (juce::MidiMessage::noteOn (1, 36, 1.0f), 64);
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
    run (juce::MidiBuffer{});
    EXPECT_EQ (activeVoices(), 0);
}

// Both notes share frame 7. They take voices 0 and 1 in the order they sit in the buffer.
TEST_F (MidiInput, TwoNotesOnOneFrameStartInBufferOrder)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 41, 1.0f), 7);
    midi.addEvent (juce::MidiMessage::noteOn (1, 39, 1.0f), 7);
    run (midi);
    EXPECT_EQ (voice (0).note, 41);
    EXPECT_EQ (voice (1).note, 39);
    EXPECT_LT (voice (0).age, voice (1).age);
}

// Nothing sets midiChannel here. A note from the editor keyboard is merged into the block as
// channel 1 and plays pad 2 at full velocity.
TEST_F (MidiInput, EditorNotesReachTheEngineOnChannelOne)
{
    processor.keyboardState.noteOn (1, 38, 1.0f);
    run (juce::MidiBuffer{});
    EXPECT_EQ (processor.triggeredPads.exchange (0), 1u << 2);
    EXPECT_EQ (voice().velocity, 1.0f);
}

// A zero-frame block must leave the keyboard's queued note pending. The note then plays on the
// following 64-frame block.
TEST_F (MidiInput, ABlockWithoutFramesKeepsTheEditorsQueuedNotes)
{
    processor.keyboardState.noteOn (1, 38, 1.0f);
    run (juce::MidiBuffer{}, 0);
    EXPECT_EQ (activeVoices(), 0);
    run (juce::MidiBuffer{});
    EXPECT_EQ (processor.triggeredPads.exchange (0), 1u << 2);
}

// Pad 1 is panned hard left, so the right channel can only carry pad 0. resetPadSettings (0) sets
// a request bit. The next block ends voice 0 at once rather than releasing it, so the right
// channel stays at zero for all 64 frames, while pad 1's voice keeps going.
TEST_F (MidiInput, PadResetSilencesOnlyThatPadAtTheNextBlockWithoutATail)
{
    pad (1).pan = -1.0f;
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 37, 1.0f), 0);
    run (notes);
    processor.resetPadSettings (0);
    const auto block = run (juce::MidiBuffer{});
    EXPECT_FALSE (voice (0).active);
    EXPECT_TRUE (voice (1).active);
    EXPECT_EQ (block.getMagnitude (1, 0, 64), 0.0f); // pad 1 sounds on the left only
}

// Looping keeps the voice alive indefinitely on its own. stop() takes effect at the next block,
// which is silent from its first frame.
TEST_F (MidiInput, StopSilencesEveryVoiceAtTheNextBlock)
{
    pad (0).loop = true;
    run (juce::MidiMessage::noteOn (1, 36, 1.0f));
    processor.stop();
    const auto block = run (juce::MidiBuffer{});
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
}

// Changing the pad's cutoff leaves the voice's filter coefficient a1 untouched until the next
// block recomputes it from the pad.
TEST_F (MidiInput, FilterCoefficientsFollowThePadOncePerBlock)
{
    pad (0).filter = true;
    run (juce::MidiMessage::noteOn (1, 36, 1.0f));
    const float before = voice().a1;
    pad (0).cutoff = 500.0f;
    EXPECT_EQ (voice().a1, before);
    run (juce::MidiBuffer{});
    EXPECT_GT (voice().a1, before); // a lower cutoff, a smaller tangent
}
} // namespace
