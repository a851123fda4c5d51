// One voice rendered frame by frame against the playback arithmetic: reading, pitch, region, loops.
#include "EngineFixture.h"
#include "support/EngineAccess.h"

namespace
{
using Playback = EngineFixture;

float expectedOut (float x, float amplitude, float side = EngineFixture::centre)
{
    return std::tanh (x * amplitude * side);
}

// The test models the output as tanh of the sample value times the voice's amplitude times the
// side's pan weight. The side defaults to the fixture's centre weight, which the tests use for a
// pad left unpanned.
TEST_F (Playback, PlainOneShotFollowsTheSampleAndFadesOverItsLast3Ms)
{
    const int n = 400;
    const auto frames = rampFrames (n);
    load (frames);
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);

    const double fadeFrames = 0.003 * rate; // 144
    for (int k = 0; k < n; ++k)
    {
        // This is the linear end fade over the last fadeFrames frames. With n = 400, frame 256
        // gets (400 - 256) / 144 = 1 and frame 399 gets 1 / 144; every earlier frame clamps to 1.
        const float fade = (float)juce::jlimit (0.0, 1.0, (n - k) / 1.0 / fadeFrames);
        // attackLevel is the fixture's attack ramp for frame k, so the voice's first frames are
        // checked as well as its fade.
        ASSERT_NEAR (renderFrame(), expectedOut (frames[(size_t)k], fade * 1.0f * attackLevel (k)), 1.0e-7f)
            << "frame " << k;
    }
    // One frame past the sample's end the output is exactly 0 and the voice has freed itself.
    EXPECT_EQ (renderFrame(), 0.0f);
    EXPECT_FALSE (voice().active);
}

struct PitchCase
{
    // pitch is in semitones and fine in hundredths of one, combined as in the increment formula
    // below.
    float pitch, fine;
    // This is the rate the sample is loaded with; a rate unequal to the fixture's scales the
    // increment in proportion.
    double sourceRate;
};

class Pitch : public EngineFixture, public testing::WithParamInterface<PitchCase>
{
};

TEST_P (Pitch, ReadsAtTheTransposedRate)
{
    const auto& c = GetParam();
    const int n = 4000;
    load (rampFrames (n), c.sourceRate);
    pad().pitch = c.pitch;
    pad().fine = c.fine;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);

    // The increment counts frames read per output frame. PitchCase{ 12, 0, 48000 } gives 2^(12 /
    // 12) * 48000 / 48000 = 2 at the fixture's 48 kHz, and { 0, 100, 48000 } equals a one-semitone
    // pitch.
    const double increment = std::exp2 ((c.pitch + c.fine / 100.0) / 12.0) * c.sourceRate / rate;
    EXPECT_NEAR (voice().increment, increment, 1.0e-12);

    // The loop stops once fewer than 150 output frames of sample remain, clear of the 144-frame
    // fade. With increment 2 and n = 4000 it checks k up to 1849.
    for (int k = 0; (n - k * increment) / increment > 150.0; ++k) // before the end fade
    {
        // The ramp is expected to read as 0.5 * position / n at the fractional position k *
        // increment, so a read between two frames must land on that line too.
        const float x = 0.5f * (float)(k * increment / n);
        ASSERT_NEAR (renderFrame(), expectedOut (x, attackLevel (k)), 2.0e-6f) << "frame " << k;
    }
    // With pitch and fine constant, rendering leaves the increment where the trigger set it.
    EXPECT_NEAR (voice().increment, increment, 1.0e-12);
}

// The cases cover octaves up and down, a fifth less 50 cents, 100 cents as one semitone, two
// octaves down, and sample rates other than the fixture's.
INSTANTIATE_TEST_SUITE_P (Voice, Pitch,
                          testing::Values (PitchCase{ 0, 0, 48000 }, PitchCase{ 12, 0, 48000 },
                                           PitchCase{ -12, 0, 48000 }, PitchCase{ 7, -50, 48000 },
                                           PitchCase{ 0, 100, 48000 }, PitchCase{ -24, 0, 48000 },
                                           PitchCase{ 0, 0, 44100 }, PitchCase{ 3, 25, 96000 }));

TEST_F (Playback, RateModeReadsItsOwnVersionAtItsOwnRate)
{
    load (rampFrames (4800));
    // Rate mode 1 reads a version at 31250 Hz. 4800 frames at 48 kHz become 4800 * 31250 / 48000 =
    // 3125, read at 31250 / 48000, about 0.651, per output frame.
    pad().rate = 1;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    EXPECT_EQ (voice().rateMode, 1);
    EXPECT_EQ (voice().end, 3125);
    EXPECT_DOUBLE_EQ (voice().increment, 31250.0 / 48000.0);
}

TEST_F (Playback, ReverseStartsAtTheLastFrameAndStopsBelowTheStart)
{
    const int n = 300;
    const auto frames = rampFrames (n);
    load (frames);
    pad().reverse = true;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    // Reverse starts on the last frame, 299 here, and steps back one frame per output frame.
    EXPECT_EQ (voice().position, n - 1);
    EXPECT_EQ (voice().increment, -1.0);

    for (int k = 0; k < n; ++k)
    {
        const float fade = (float)juce::jlimit (0.0, 1.0, (n - k) / 1.0 / (0.003 * rate));
        // Output frame k reads frame n - 1 - k, so the end fade falls on the sample's first
        // frames. Frame 0 is read last, at 1 / 144.
        ASSERT_NEAR (renderFrame(), expectedOut (frames[(size_t)(n - 1 - k)], fade * attackLevel (k)),
                     1.0e-7f)
            << "frame " << k;
    }
    EXPECT_EQ (renderFrame(), 0.0f);
    EXPECT_FALSE (voice().active);
}

struct RegionCase
{
    // These are the pad settings, as fractions of the sample's length.
    float start, end, loopStart, loopEnd;
    // These are the expected voice bounds in frames; end and loopEnd are exclusive, one past the
    // last frame read.
    int startFrame, endFrame, loopStartFrame, loopEndFrame;
};

class Region : public EngineFixture, public testing::WithParamInterface<RegionCase>
{
};

TEST_P (Region, TruncatesFractionsAndKeepsEveryBoundOneFrameWide)
{
    const auto& c = GetParam();
    load (rampFrames (10));
    pad().start = c.start;
    pad().end = c.end;
    pad().loopStart = c.loopStart;
    pad().loopEnd = c.loopEnd;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    EXPECT_EQ (voice().start, c.startFrame);
    EXPECT_EQ (voice().end, c.endFrame);
    EXPECT_EQ (voice().loopStart, c.loopStartFrame);
    EXPECT_EQ (voice().loopEnd, c.loopEndFrame);
}

// With 10 frames, fractions are truncated: 0.25 becomes 2 and 0.75 becomes 7. An end at or before
// the start becomes start + 1, so 0.9999 and 0.0001 give 9 and 10. Loop points are held inside the
// region, so 0.2 and 0.3 become 9 and 10, and a loop end below its start becomes loopStart + 1,
// giving 6 and 7.
INSTANTIATE_TEST_SUITE_P (Voice, Region,
                          testing::Values (RegionCase{ 0, 1, 0, 1, 0, 10, 0, 10 },
                                           RegionCase{ 0.25f, 0.75f, 0, 1, 2, 7, 2, 7 },
                                           RegionCase{ 0.5f, 0.5f, 0, 1, 5, 6, 5, 6 },
                                           RegionCase{ 0.9999f, 0.0001f, 0.2f, 0.3f, 9, 10, 9, 10 },
                                           RegionCase{ 0, 1, 0.6f, 0.4f, 0, 10, 6, 7 }));

TEST_F (Playback, AnEmptyRegionPlaysOneFrame)
{
    load (rampFrames (10));
    pad().start = 0.5f;
    pad().end = 0.5f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    // Start and end 0.5 make frame 5 the whole region, so one nonzero frame is followed by
    // silence.
    EXPECT_NE (renderFrame(), 0.0f);
    EXPECT_EQ (renderFrame(), 0.0f);
    EXPECT_FALSE (voice().active);
}

// Eight distinct frames, (i + 1) / 16, looped over frames 2 to 5.
class Loop : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        std::vector<float> frames (8);
        for (int i = 0; i < 8; ++i)
            frames[(size_t)i] = (float)(i + 1) / 16.0f;
        load (frames);
        pad().loop = true;
        // loopStart 0.25 and loopEnd 0.75 of 8 frames are frames 2 and 6, with the end exclusive.
        pad().loopStart = 0.25f;
        pad().loopEnd = 0.75f;
    }

    // The frame index a fully attacked, centred voice played.
    int playedFrame()
    {
        // This undoes the clip and the centre weight, which holds only at full attack and unit
        // amplitude. It then inverts (i + 1) / 16, so an output of tanh(0.25 * centre) gives 4 - 1
        // = frame 3.
        const float x = std::atanh (renderFrame()) / centre;
        return (int)std::lround (x * 16.0f) - 1;
    }
};

TEST_F (Loop, ForwardLoopWrapsToItsStart)
{
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int k = 0; k < 2000; ++k)
    {
        const int played = playedFrame();
        if (k >= attackFrames)
        {
            // Frames 0 and 1 play once, then 2, 3, 4, 5 repeat. At k = 6 the expression gives 2 +
            // 4 % 4 = 2, the wrap back from 5.
            ASSERT_EQ (played, k < 2 ? k : 2 + (k - 2) % 4) << "frame " << k;
        }
    }
    // The looping voice is still active after 2000 frames, long past its 8-frame sample.
    EXPECT_TRUE (voice().active);
}

TEST_F (Loop, PingPongBouncesBetweenTheLoopPointsAndNeverLeaves)
{
    pad().pingPong = true;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    // The sequence starts at the first full-level frame. Frame 5 plays twice where the voice turns
    // at the loop end, while frame 2 plays once at the turn at the loop start.
    const int expected[] = { 5, 5, 4, 3, 2, 3, 4, 5, 5, 4, 3, 2, 3 };
    // Attack frames are rendered unchecked, because playedFrame needs full level.
    for (int k = 0; k < attackFrames; ++k)
        renderFrame();
    for (int k = attackFrames; k < 2000; ++k)
    {
        const int played = playedFrame();
        if (k - attackFrames < (int)std::size (expected))
        {
            ASSERT_EQ (played, expected[k - attackFrames]) << "frame " << k;
        }
        // Every later frame up to 2000 stays within frames 2 to 5.
        ASSERT_GE (played, 2);
        ASSERT_LE (played, 5);
    }
}

// Below the loop start a reversed loop folds to loopEnd - 1 - the distance, so it cycles through
// frames 4, 3, 2 here: 7, 6, 5, 4, 3, 2, 4, 3, 2, ...
TEST_F (Loop, ReversedLoopFoldsBackFromBelowItsStart)
{
    pad().reverse = true;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int k = 0; k < 200; ++k)
    {
        const int played = playedFrame();
        if (k >= attackFrames)
        {
            // Reading back from frame 7 reaches frame 2 at k = 5. Position 1 is then one frame
            // below the start and folds to 6 - 1 - 1 = 4, hence the formula from k = 3.
            ASSERT_EQ (played, 4 - (k - 3) % 3) << "frame " << k;
        }
    }
}

// A loop ending at the region's end with an increment below 1 (rate mode 1 at 48 kHz) must keep
// cycling instead of holding its last frame.
class SlowLoop : public EngineFixture, public testing::WithParamInterface<bool>
{
};

TEST_P (SlowLoop, KeepsCyclingThroughTheWholeLoop)
{
    load (rampFrames (480));
    pad().rate = 1;
    pad().loop = true;
    pad().pingPong = GetParam();
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    // 480 frames in rate mode 1 read about 0.651 frames per output frame.
    ASSERT_NEAR (voice().increment, 0.651, 0.001);
    // n is the end of the rate-mode version, in the same frames as the position.
    const int n = voice().end;

    int turns = 0;
    double previous = voice().position;
    double previousIncrement = voice().increment;
    float lowest = 1.0f, highest = -1.0f;
    for (int k = 0; k < 10 * n; ++k)
    {
        const float value = renderFrame();
        const double position = voice().position;
        // For ping-pong a turn is a sign change of the increment; for a forward loop it is the
        // position moving back, which is a wrap.
        turns += GetParam() ? (voice().increment * previousIncrement < 0.0) : (position < previous);
        // The position may stray at most one frame outside 0 to n.
        ASSERT_GE (position, -1.0);
        ASSERT_LE (position, n + 1.0);
        previous = position;
        previousIncrement = voice().increment;
        // Only the last fifth of the run is measured, well after the first turns.
        if (k > 8 * n)
        {
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        }
    }
    // 10 * n output frames cover about 6.5 passes of n frames at 0.651, so 5 turns leave room for
    // partial first and last passes.
    EXPECT_GE (turns, 5);
    EXPECT_GT (highest - lowest, 0.2f); // still sweeping through the ramp, not a held level
}

// This names the two instances Forward and PingPong instead of by index.
INSTANTIATE_TEST_SUITE_P (Voice, SlowLoop, testing::Bool(),
                          [] (const auto& p) { return p.param ? "PingPong" : "Forward"; });

// A ping-pong loop of 1 to 64 frames that the voice enters from below, moving more than the loop's
// length less half a frame per frame: the voice turns at both ends within a frame if need be and
// stays in the loop, reading only the loop's frames and the one after it.
class ShortPingPong : public EngineFixture, public testing::WithParamInterface<int>
{
};

TEST_P (ShortPingPong, StaysInTheLoop)
{
    const int length = GetParam(), frames = 512, loopStart = 128;
    // Loading at rate * (length + 0.5) makes the increment length + 0.5, for example 3.5 frames
    // per output frame over a 3-frame loop.
    load (rampFrames (frames), rate * (length + 0.5)); // an increment of length + 1/2
    pad().loop = pad().pingPong = true;
    // The loop runs from frame 128 to 128 + length, and the next assertion checks that the
    // fractions convert back exactly.
    pad().loopStart = (float)loopStart / (float)frames;
    pad().loopEnd = (float)(loopStart + length) / (float)frames;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    ASSERT_EQ (voice().loopEnd - voice().loopStart, length);

    // These are the ramp's values at the loop start and at the frame just after the loop, which
    // bound the output.
    const float lowest = 0.5f * (float)loopStart / (float)frames;
    const float highest = 0.5f * (float)(loopStart + length) / (float)frames;
    // Reaching the loop from frame 0 at about length frames per step takes roughly 128 / length
    // steps plus 2: 130 for length 1 and 4 for length 64. Checks also wait out the attack, since
    // the attack breaks the inversion.
    const int inLoop = std::max (attackFrames, loopStart / length + 2);
    for (int k = 0; k < 2000; ++k)
    {
        const float x = std::atanh (renderFrame()) / centre;
        if (k >= inLoop)
        {
            ASSERT_GE (x, lowest - 1.0e-6f) << "frame " << k;
            ASSERT_LE (x, highest + 1.0e-6f) << "frame " << k;
        }
    }
    // The stored position may lie up to length + 1 frames beyond either loop point, which is one
    // step of length + 0.5 at most.
    EXPECT_GE (voice().position, loopStart - length - 1.0);
    EXPECT_LE (voice().position, loopStart + 2.0 * length + 1.0);
}

// The cases are loop lengths 1 to 64 inclusive.
INSTANTIATE_TEST_SUITE_P (Voice, ShortPingPong, testing::Range (1, 65));

// A sound pasted over a pad leaves the voice that plays the pad's old sample to finish it; the old
// sample, a megabyte of memory, stays until that voice lets it go.
TEST_F (Playback, AVoiceFinishesASampleItsPadNoLongerHolds)
{
    const int n = 96000;
    const auto frames = rampFrames (n);
    load (frames);
    // The weak pointer watches the pad's sample without owning it, so its expiry shows the last
    // owner let go.
    std::weak_ptr<const TessaroProcessor::Sample> played = processor.padSample (0);
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);

    int k = 0;
    for (; k < 1000; ++k)
        renderFrame();
    auto other = processor.copySound (1);
    processor.pasteSound (0, other);
    // Dropping the copy leaves the voice as the holder the weak pointer still sees.
    other = {};
    ASSERT_FALSE (played.expired());

    const double fadeFrames = 0.003 * rate;
    for (; k < n; ++k)
    {
        const float fade = (float)juce::jlimit (0.0, 1.0, (n - k) / 1.0 / fadeFrames);
        // From frame 1000 the test treats the attack as finished, so only the end fade scales the
        // old sample, which plays to its end despite the paste.
        ASSERT_NEAR (renderFrame(), expectedOut (frames[(size_t)k], fade), 1.0e-7f) << "frame " << k;
    }
    EXPECT_EQ (renderFrame(), 0.0f);
    EXPECT_FALSE (voice().active);

    EngineTestAccess::trigger (processor, 1, 37, 1.0f, false); // the audio thread reuses the voice
    // The old sample expires only after the voice takes pad 1 and the retained samples are
    // released.
    EngineTestAccess::retainedSamples (processor).release();
    EXPECT_TRUE (played.expired());
}

TEST_F (Playback, NineTriggersInOneBlockTakeOverTheOldestVoice)
{
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, 1.0f), i);
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, 1.0f), 8);
    processor.processBlock (block, midi);

    // Voice 0, which holds the earliest note, is taken. Note 38 maps to pad 2, since note 36 is
    // pad 0, and its age reads 9, while voices 1 to 7 keep their notes.
    EXPECT_EQ (voice (0).note, 38);
    EXPECT_EQ (voice (0).pad, 2);
    EXPECT_EQ (voice (0).age, 9u);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ (voice (i).note, 36 + i);
}

// A voice of each kind, rendered in one long block, gives the same bits as rendered frame by frame:
// the block's renderer skips only work that changes nothing.
struct BlockCase
{
    const char* name;
    // stereo loads a two-channel sample, and fromSequencer is passed to both triggers.
    bool stereo, fromSequencer;
    // This adjusts the pad and is applied identically to both processors.
    void (*set) (TessaroProcessor::Pad&);
};

// This lets gtest print a failing case by its name.
std::ostream& operator<< (std::ostream& os, const BlockCase& c)
{
    return os << c.name;
}

class BlockRendering : public EngineFixture, public testing::WithParamInterface<BlockCase>
{
};

TEST_P (BlockRendering, GivesTheFramesOfFrameByFrameRendering)
{
    const auto& c = GetParam();
    const int frames = 6000;
    juce::AudioBuffer<float> audio (c.stereo ? 2 : 1, 3000);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, 0.8f * std::sin (0.031f * (float)(i * (ch + 1))));
    // At 44100 Hz against the fixture's rate, reads fall between frames.
    const auto sample = TessaroProcessor::makeSample ("s", std::move (audio), 44100.0);

    // The second processor renders the whole run in one processBlock call, while the fixture's
    // processor renders frame by frame.
    TessaroProcessor blocks;
    blocks.prepareToPlay (rate, 512);
    blocks.parameters.getParameter ("master")->setValueNotifyingHost (1.0f);
    for (auto* p : { &processor, &blocks })
    {
        p->install (0, sample);
        p->pads[0].rate = 0;
        c.set (p->pads[0]);
        // Tempo sets the countdown of sequencer triggers on gated or looping pads, which is 2700
        // frames at 240.
        EngineTestAccess::currentTempo (*p) = 240.0;
        EngineTestAccess::trigger (*p, 0, 36, 1.0f, c.fromSequencer);
        // A second trigger on the same pad takes another voice, at velocity 0.6, so two voices
        // overlap.
        EngineTestAccess::trigger (*p, 0, 36, 0.6f, c.fromSequencer);
    }

    // 6000 frames against a 3000-frame sample also compare the frames after the one-shot voices
    // end.
    juce::AudioBuffer<float> block (2, frames);
    juce::MidiBuffer midi;
    blocks.processBlock (block, midi);
    for (int k = 0; k < frames; ++k)
    {
        // The comparison is exact: both renderers must give the same bits.
        ASSERT_EQ (renderFrame(), block.getSample (0, k)) << "frame " << k;
        ASSERT_EQ (lastRight, block.getSample (1, k)) << "frame " << k;
    }
}

// GatedSequencerLoop counts down 2700 frames and then releases over 20 ms, 960 frames, well inside
// the 6000. Muted compares silence on both sides.
INSTANTIATE_TEST_SUITE_P (
    Voice, BlockRendering,
    testing::Values (BlockCase{ "OneShot", false, false, [] (TessaroProcessor::Pad& p) { p.pitch = 0.37f; } },
                     BlockCase{ "StereoOneShotPanned", true, false,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.pan = -0.4f;
                                    p.level = 0.8f;
                                } },
                     BlockCase{ "ReversedWithDecay", false, false,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.reverse = true;
                                    p.attack = 5.0f;
                                    p.decay = 10.0f;
                                    p.sustain = 0.5f;
                                } },
                     BlockCase{ "Loop", false, false,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.loop = true;
                                    p.loopStart = 0.3f;
                                    p.loopEnd = 0.7f;
                                    p.pitch = 7.0f;
                                } },
                     BlockCase{ "ReversedLoopToTheRegionEnd", false, false,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.loop = true;
                                    p.reverse = true;
                                    p.loopStart = 0.5f;
                                } },
                     BlockCase{ "StereoPingPongWithFilter", true, false,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.loop = p.pingPong = p.filter = true;
                                    p.loopStart = 0.2f;
                                    p.loopEnd = 0.5f;
                                    p.cutoff = 3000.0f;
                                    p.resonance = 0.5f;
                                } },
                     BlockCase{ "MonoFilter", false, false,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.filter = true;
                                    p.cutoff = 800.0f;
                                } },
                     BlockCase{ "Bend", true, false,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.bend = -5.0f;
                                    p.bendTime = 30.0f;
                                } },
                     BlockCase{ "GatedSequencerLoop", false, true,
                                [] (TessaroProcessor::Pad& p)
                                {
                                    p.loop = true;
                                    p.releaseMs = 20.0f;
                                } },
                     BlockCase{ "Muted", false, false, [] (TessaroProcessor::Pad& p) { p.mute = true; } }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
