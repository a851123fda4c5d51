// The pattern sequencer: internal clock, host-locked clock, jumps, stop, recording.
#include "SequencerFixture.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace
{
struct SwingCase
{
    float swing;
    int even, odd; // frames of the even and the odd steps at 120 BPM and 48 kHz
};

class InternalClock : public Sequencer, public testing::WithParamInterface<SwingCase>
{
};

TEST_P (InternalClock, FiresFromFrameZeroOfItsFirstBlockWithSwing)
{
    setParameter ("swing", GetParam().swing);
    play (1000, 500);
    processor.playing = true;
    const auto fires = framesOf (play (48000, 500));

    std::vector<int> expected;
    for (int frame = 1000, step = 0; frame < 49000;
         frame += step % 2 == 0 ? GetParam().even : GetParam().odd, ++step)
        expected.push_back (frame);
    EXPECT_EQ (fires, expected);
}

INSTANTIATE_TEST_SUITE_P (Sequencer, InternalClock,
                          testing::Values (SwingCase{ 50.0f, 6000, 6000 }, SwingCase{ 75.0f, 9000, 3000 },
                                           SwingCase{ 60.0f, 7200, 4800 }),
                          [] (const auto& p) { return "Swing" + std::to_string ((int)p.param.swing); });

TEST_F (Sequencer, TheInternalClockCarriesItsFractionSoItDoesNotDrift)
{
    setParameter ("tempo", 133.0f); // 48000 * 60 / 133 / 4 = 5413.53... frames a step
    processor.playing = true;
    const auto fires = framesOf (play (48000 * 4, 1000));
    const double stepFrames = 48000.0 * 60.0 / 133.0 * 0.25;
    ASSERT_GE (fires.size(), 35u);
    for (size_t k = 0; k < fires.size(); ++k)
        EXPECT_EQ (fires[k], (int)std::ceil (k * stepFrames - 1.0e-9)) << "step " << k;
}

TEST_F (Sequencer, LengthFourWrapsAndKeepsTheLaterBits)
{
    setParameter ("length", 4.0f);
    processor.playing = true;
    EXPECT_EQ (stepsOf (play (6000 * 6)), (std::vector<int>{ 0, 1, 2, 3, 0, 1 }));
    EXPECT_EQ (processor.pattern[0].load(), 0xffff);

    setParameter ("length", 16.0f);
    EXPECT_EQ (stepsOf (play (6000 * 4)), (std::vector<int>{ 2, 3, 4, 5 }));
}

TEST_F (Sequencer, ShorteningTheLengthFiresTheScheduledStepOnceThenWraps)
{
    processor.playing = true;
    EXPECT_EQ (stepsOf (play (6000 * 10)).back(), 9);
    setParameter ("length", 4.0f);
    EXPECT_EQ (stepsOf (play (6000 * 5)), (std::vector<int>{ 10, 3, 0, 1, 2 }));
}

TEST_F (Sequencer, PauseFreezesTheClockAndResumeContinuesWhereItStopped)
{
    processor.playing = true;
    play (6000 + 2000);
    processor.paused = true;
    EXPECT_TRUE (play (20000).empty());
    EXPECT_EQ (processor.currentStep.load(), 1);
    processor.paused = false;
    const auto fires = play (6000);
    ASSERT_EQ (fires.size(), 1u);
    EXPECT_EQ (fires[0], (Fire{ 8000 + 20000 + 4000, 2 }));
}

TEST_F (Sequencer, AJumpBeyondTheLengthContinuesAtItsRemainderAtOnce)
{
    processor.playing = true;
    play (6000 * 3 + 100);
    processor.requestedStep = 18;
    const auto fires = play (6001);
    ASSERT_EQ (fires.size(), 2u);
    EXPECT_EQ (fires[0], (Fire{ 18100, 2 }));
    EXPECT_EQ (fires[1], (Fire{ 24100, 3 }));
}

TEST_F (Sequencer, AJumpWhileStoppedIsLost)
{
    processor.requestedStep = 5;
    play (100);
    EXPECT_EQ (processor.requestedStep.load(), -1);
    processor.playing = true;
    EXPECT_EQ (stepsOf (play (1)), (std::vector<int>{ 0 }));
}

TEST_F (Sequencer, AJumpInTheStartingBlockIsWhereTheClockStarts)
{
    processor.playing = true;
    processor.requestedStep = 5;
    EXPECT_EQ (stepsOf (play (1)), (std::vector<int>{ 5 }));
}

TEST_F (Sequencer, StopSilencesWithoutATailAndShowsNoStep)
{
    pad (0).loop = true;
    load (std::vector<float> (4800, 0.5f), rate, 0);
    pad (0).loop = true;
    processor.playing = true;
    play (3000);
    ASSERT_TRUE (voice().active);
    processor.stop();
    EXPECT_TRUE (play (6000, 500).empty());
    EXPECT_FALSE (voice().active);
    EXPECT_EQ (processor.currentStep.load(), -1);
    EXPECT_FALSE (processor.playing.load());
}

TEST_F (Sequencer, PrepareToPlayRestartsAPlayingSequencerAtStepZero)
{
    processor.playing = true;
    play (6000 * 5 + 10);
    processor.prepareToPlay (rate, 512);
    const auto fires = play (1);
    ASSERT_EQ (fires.size(), 1u);
    EXPECT_EQ (fires[0].step, 0);
    EXPECT_TRUE (processor.playing.load());
}

struct PositionCase
{
    double ppq;
    int step;
};

class LockedPosition : public Sequencer, public testing::WithParamInterface<PositionCase>
{
};

TEST_P (LockedPosition, FiresTheHostsStepAtOnce)
{
    lockToHost (GetParam().ppq);
    EXPECT_EQ (stepsOf (play (1)), (std::vector<int>{ GetParam().step }));
    EXPECT_TRUE (processor.playing.load());
}

INSTANTIATE_TEST_SUITE_P (Sequencer, LockedPosition,
                          testing::Values (PositionCase{ 3.9, 15 }, PositionCase{ 4.0, 0 },
                                           PositionCase{ -0.25, 15 }, PositionCase{ -4.0, 0 },
                                           PositionCase{ 1.0, 4 }, PositionCase{ 1.24, 4 },
                                           PositionCase{ 1.25, 5 }, PositionCase{ 1000.5, 2 }));

TEST_F (Sequencer, LockedClockFollowsTheHostAcrossABarLine)
{
    lockToHost (3.875);
    const auto fires = play (6000, 375); // 375 frames are 1/64 of a beat: exact positions
    EXPECT_EQ (fires, (std::vector<Fire>{ { 0, 15 }, { 3000, 0 } }));
}

TEST_F (Sequencer, LockedClockWithSwingAndLengthWrapsItsSteps)
{
    setParameter ("swing", 75.0f);
    setParameter ("length", 3.0f);
    lockToHost (0.0);
    EXPECT_EQ (play (24000, 375), (std::vector<Fire>{ { 0, 0 }, { 9000, 1 }, { 12000, 2 }, { 21000, 0 } }));
}

TEST_F (Sequencer, HostStopReleasesLoopsLetsOneShotsFinishAndClearsTheStep)
{
    load (std::vector<float> (48000, 0.5f), rate, 0);
    load (std::vector<float> (48000, 0.5f), rate, 1);
    pad (0).loop = true;
    processor.pattern[1] = 0x0001;
    lockToHost (0.0);
    play (100);
    ASSERT_EQ (voice (0).pad, 0);
    ASSERT_EQ (voice (1).pad, 1);

    host.playing = false;
    play (1);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_EQ (processor.currentStep.load(), -1);
    EXPECT_EQ (voice (0).envelopeStage, 3);
    EXPECT_NE (voice (1).envelopeStage, 3);
    EXPECT_TRUE (voice (1).active);
}

TEST_F (Sequencer, StopWhileTheHostPlaysRestartsAtTheHostsStepInTheNextBlock)
{
    lockToHost (0.0);
    play (6000 * 4 + 100, 100);
    processor.stop();
    const auto fires = play (100, 100);
    ASSERT_EQ (fires.size(), 1u);
    EXPECT_EQ (fires[0], (Fire{ 24100, 4 }));
    EXPECT_TRUE (processor.playing.load());
}

TEST_F (Sequencer, AHostWithATempoButNoPositionLeavesTheInternalClockInCharge)
{
    setParameter ("sync", 1.0f);
    host.bpm = 150.0;
    host.playing = true;
    EXPECT_TRUE (play (10000).empty());
    EXPECT_FALSE (processor.playing.load());

    processor.playing = true;
    EXPECT_EQ (framesOf (play (9700, 100)), (std::vector<int>{ 10000, 14800, 19600 }));
    EXPECT_EQ (EngineTestAccess::currentTempo (processor), 150.0);
}

TEST_F (Sequencer, WithSyncOffTheHostIsIgnored)
{
    host.bpm = 90.0;
    host.ppq = 2.0;
    host.playing = true;
    EXPECT_TRUE (play (1000).empty());
    EXPECT_EQ (EngineTestAccess::currentTempo (processor), 120.0);
}

TEST_F (Sequencer, AHostThatDoesNotAnswerIsNoHost)
{
    setParameter ("sync", 1.0f);
    host.answers = false;
    processor.playing = true;
    EXPECT_EQ (framesOf (play (6001, 100)), (std::vector<int>{ 0, 6000 }));
}

TEST_F (Sequencer, AHostTempoOfZeroIsNotUsed)
{
    setParameter ("sync", 1.0f);
    host.bpm = 0.0;
    processor.playing = true;
    EXPECT_EQ (framesOf (play (6001, 100)), (std::vector<int>{ 0, 6000 }));
    EXPECT_EQ (EngineTestAccess::currentTempo (processor), 120.0);
}

// The host's tempo is used as it is, also far outside the tempo parameter's range: the internal
// clock's steps and a sequencer voice's gate follow it. Tempos whose lengths a countdown cannot
// hold give the longest finite ones.
struct HostTempoCase
{
    double hostBpm;
    int stepFrames; // frames from a step to the next at 48 kHz, as the clock rounds them up
    int gateFrames;
};

std::ostream& operator<< (std::ostream& os, const HostTempoCase& c)
{
    return os << "host tempo " << c.hostBpm;
}

class HostTempo : public Sequencer, public testing::WithParamInterface<HostTempoCase>
{
};

TEST_P (HostTempo, IsTheHostsOwnWithFiniteLengths)
{
    const auto& c = GetParam();
    setParameter ("sync", 1.0f);
    host.bpm = c.hostBpm;
    processor.playing = true;

    // Two steps and a frame or at most 60000 frames, in whole blocks of 100.
    const int frames = ((int)std::min (2 * (int64_t)c.stepFrames + 1, (int64_t)60000) + 99) / 100 * 100;
    std::vector<int> expected{ 0 };
    for (int64_t next = c.stepFrames; next < frames; next += c.stepFrames)
        expected.push_back ((int)next);
    EXPECT_EQ (framesOf (play (frames, 100)), expected);
    EXPECT_EQ (EngineTestAccess::currentTempo (processor), c.hostBpm);
    EXPECT_TRUE (std::isfinite (EngineTestAccess::stepCountdown (processor)));

    pad().gate = true; // sequencer voices of a gated pad count their gate length down
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, true);
    EXPECT_EQ (voice().gateCountdown, c.gateFrames);
}

// 48000 * 60 / bpm / 4 frames a sixteenth; the gate nine tenths of it.
INSTANTIATE_TEST_SUITE_P (
    Sequencer, HostTempo,
    testing::Values (HostTempoCase{ 30.0, 24000, 21600 }, HostTempoCase{ 39.5, 18228, 16405 },
                     HostTempoCase{ 150.0, 4800, 4320 }, HostTempoCase{ 300.0, 2400, 2160 },
                     HostTempoCase{ 999.0, 721, 648 }, HostTempoCase{ 1.0e-3, 720000000, 648000000 },
                     HostTempoCase{ 1.0e-300, INT_MAX, INT_MAX }, HostTempoCase{ 1.0e7, 1, 1 },
                     HostTempoCase{ 1.0e300, 1, 1 }));

// A host-locked pattern of one step plays it on every sixteenth, as the internal clock does.
TEST_F (Sequencer, LockedLengthOneFiresOnEverySixteenth)
{
    setParameter ("length", 1.0f);
    lockToHost (0.0);
    EXPECT_EQ (play (24000, 375), (std::vector<Fire>{ { 0, 0 }, { 6000, 0 }, { 12000, 0 }, { 18000, 0 } }));

    setParameter ("swing", 75.0f);
    EXPECT_EQ (play (24000, 375),
               (std::vector<Fire>{ { 24000, 0 }, { 33000, 0 }, { 36000, 0 }, { 45000, 0 } }));
}

// The clock's frames, against a plain clock that works out every frame on its own, for a table of
// random tempos, positions, swings, lengths, rates and block sizes: the callback skips the frames
// on which it can tell that nothing fires, and must skip no step by it.
class PlainClock
{
public:
    PlainClock (double sampleRate, double tempo, double swingFraction, int steps)
        : rate (sampleRate), bpm (tempo), swing (swingFraction), length (steps)
    {
    }

    // The host-locked clock at the frame i frames after one the host places at `ppq`.
    std::optional<int> lockedFrame (double ppq, int i)
    {
        const double b = ppq + i * bpm / (60.0 * rate);
        const double e = std::floor (2.0 * b);
        const double sixteenth = 2.0 * e + (b - e / 2.0 >= swing / 2.0 ? 1.0 : 0.0);
        const int step = (int)(sixteenth - length * std::floor (sixteenth / length));
        if (step == lastStep && (length > 1 || sixteenth == lastSixteenth))
            return {};
        lastStep = step;
        lastSixteenth = sixteenth;
        return step;
    }

    // The internal clock, one frame.
    std::optional<int> internalFrame()
    {
        std::optional<int> fired;
        if (countdown <= 0.0)
        {
            fired = next;
            countdown += rate * 60.0 / bpm * 0.25 * 2.0 * (next % 2 == 0 ? swing : 1.0 - swing);
            next = (next + 1) % length;
        }
        countdown -= 1.0;
        return fired;
    }

private:
    double rate, bpm, swing;
    int length;
    int lastStep = -1;
    double lastSixteenth = 0.0;
    double countdown = 0.0;
    int next = 0;
};

// A play head that gives a position but no tempo is followed at the tempo parameter's.
TEST_F (Sequencer, APositionWithoutATempoLocksAtTheTempoParameter)
{
    setParameter ("tempo", 150.0f);
    lockToHost (0.0);
    host.bpm.reset();
    // The fixture's host moves at 120 BPM without a tempo of its own: each block's position
    // disagrees with the clock's, so each is followed as it comes.
    EXPECT_EQ (framesOf (play (4800, 100)), (std::vector<int>{ 0 }));
    EXPECT_EQ (EngineTestAccess::currentTempo (processor), 150.0);
    EXPECT_TRUE (processor.playing.load());
}

// A host that stops and leaves its position out (VST3 hosts may, while stopped; an LV2 host with
// no bar and beat sends only its speed) stops the pattern it drove, as a locked stop does. A host
// that does not answer at all says nothing about its transport.
struct WithdrawnCase
{
    const char* name;
    bool answers;
    bool stops;
};

class HostWithdraws : public Sequencer, public testing::WithParamInterface<WithdrawnCase>
{
};

TEST_P (HostWithdraws, ItsPositionWhenItStops)
{
    load (std::vector<float> (48000, 0.5f), rate, 0);
    load (std::vector<float> (48000, 0.5f), rate, 1);
    pad (0).loop = true;
    processor.pattern[1] = 0x0001;
    lockToHost (0.0);
    play (100, 100);
    ASSERT_TRUE (processor.playing.load());

    host.playing = false;
    host.ppq.reset();
    host.answers = GetParam().answers;
    play (24000, 100);
    EXPECT_EQ (processor.playing.load(), !GetParam().stops);
    EXPECT_EQ (EngineTestAccess::sequencerRunning (processor), !GetParam().stops);
    if (GetParam().stops)
    {
        EXPECT_EQ (processor.currentStep.load(), -1);
        EXPECT_FALSE (voice (0).active) << "the loop was released";
        EXPECT_TRUE (voice (1).active) << "the one-shot plays on";
    }
    else
        EXPECT_GT (processor.currentStep.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Sequencer, HostWithdraws,
                          testing::Values (WithdrawnCase{ "StoppedWithoutPosition", true, true },
                                           WithdrawnCase{ "NoAnswer", false, false }),
                          [] (const auto& p) { return std::string (p.param.name); });

// Only a host that drove the pattern stops it: the instrument's own transport, started while the
// host gives no position, plays on when the host says it is stopped.
TEST_F (Sequencer, AHostStoppedWithoutPositionLeavesTheInstrumentsOwnTransport)
{
    setParameter ("sync", 1.0f);
    host.playing = false;
    processor.playing = true;
    EXPECT_EQ (framesOf (play (6001, 100)), (std::vector<int>{ 0, 6000 }));
    EXPECT_TRUE (processor.playing.load());
}

// A NaN written to the tempo or swing keeps their last values, so the instrument's own clock goes
// on as before.
TEST_F (Sequencer, NotANumberForTempoAndSwingLeavesTheClockRunning)
{
    processor.playing = true;
    EXPECT_EQ (framesOf (play (6001, 100)), (std::vector<int>{ 0, 6000 }));
    setParameter ("tempo", std::numeric_limits<float>::quiet_NaN());
    setParameter ("swing", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (framesOf (play (12000, 100)), (std::vector<int>{ 12000, 18000 }));
    EXPECT_TRUE (std::isfinite (EngineTestAccess::stepCountdown (processor)));
}

// Hosts give positions coarser than a frame: Ardour rounds its beat time down to a tick of 1/1920
// quarter note (12.5 frames at 120 BPM and 48 kHz) afresh at each block. The clock carries its own
// position between blocks while the host's agrees with it, so every step lands on the frame the
// exact positions give, whatever the block size.
struct CoarseCase
{
    int blockSize;
    double bpm;
    float swing;
};

std::ostream& operator<< (std::ostream& os, const CoarseCase& c)
{
    return os << c.blockSize << " frames at " << c.bpm << " BPM, swing " << c.swing;
}

class CoarseHostFixture : public Sequencer
{
protected:
    static double tick (double beat)
    {
        return std::floor (beat * 1920.0) / 1920.0;
    }

    // Plays `frames` frames in blocks of `blockSize`, the host placing each block at its exact
    // position `exactAt (frame)` rounded down to a tick.
    std::vector<Fire> playCoarse (int frames, int blockSize, const std::function<double (int)>& exactAt)
    {
        std::vector<Fire> fires;
        for (int done = 0; done < frames; done += blockSize)
        {
            host.ppq = tick (exactAt (elapsed));
            const auto block =
                play (std::min (blockSize, frames - done), std::min (blockSize, frames - done));
            fires.insert (fires.end(), block.begin(), block.end());
        }
        return fires;
    }
};

class CoarseHost : public CoarseHostFixture, public testing::WithParamInterface<CoarseCase>
{
};

TEST_P (CoarseHost, PutsEveryStepWhereTheExactPositionsDo)
{
    const auto& c = GetParam();
    setParameter ("swing", c.swing);
    lockToHost (0.0);
    host.bpm = c.bpm;
    const double start = 5.0 + 37.0 / 1920.0; // on a tick
    PlainClock plain (rate, c.bpm, c.swing / 100.0, 16);
    const int frames = (int)(8.0 * 60.0 / c.bpm * rate); // eight beats: two passes of the pattern
    std::vector<Fire> expected;
    for (int i = 0; i < frames; ++i)
        if (const auto step = plain.lockedFrame (start, i); step.has_value())
            expected.push_back ({ i, *step });

    const auto fires =
        playCoarse (frames, c.blockSize, [&] (int frame) { return start + frame * c.bpm / (60.0 * rate); });
    ASSERT_GT (expected.size(), 20u);
    EXPECT_EQ (fires, expected);
}

INSTANTIATE_TEST_SUITE_P (Sequencer, CoarseHost,
                          testing::Values (CoarseCase{ 64, 120.0, 50.0f }, CoarseCase{ 256, 120.0, 50.0f },
                                           CoarseCase{ 1024, 120.0, 50.0f }, CoarseCase{ 2048, 120.0, 50.0f },
                                           CoarseCase{ 64, 97.3, 63.0f }, CoarseCase{ 333, 97.3, 63.0f },
                                           CoarseCase{ 2048, 97.3, 63.0f }, CoarseCase{ 1000, 30.0, 75.0f }));

// A host's jump is followed on the frame it is told: a locate forward, a loop back, and a change of
// tempo, each from a coarse host, each put the step of the host's new position on the block's
// first frame and carry on from there.
struct JumpCase
{
    const char* name;
    double to;      // the host's position at frame 24000 (the tick below it is sent)
    double newBpm;  // the tempo from there
    int firstFrame; // the first frame that fires from there
};

class HostJumps : public CoarseHostFixture, public testing::WithParamInterface<JumpCase>
{
};

TEST_P (HostJumps, AreFollowedAtOnce)
{
    const auto& j = GetParam();
    lockToHost (0.0);
    const auto exactAt = [&] (int frame)
    {
        const double bpm = frame < 24000 ? 120.0 : j.newBpm;
        host.bpm = bpm;
        return frame < 24000 ? frame / 24000.0 : j.to + (frame - 24000) * bpm / (60.0 * rate);
    };
    ASSERT_EQ (playCoarse (24000, 1000, exactAt).size(), 4u);
    const auto fires = framesOf (playCoarse (24000, 1000, exactAt));
    ASSERT_FALSE (fires.empty());
    EXPECT_EQ (fires.front(), j.firstFrame);

    // From there the host's new position is the one the steps count from. (A jump that stays in
    // the step fired last fires nothing until the next step.)
    PlainClock plain (rate, j.newBpm, 0.5, 16);
    std::vector<int> expected;
    for (int i = 0; i < 24000; ++i)
        if (plain.lockedFrame (tick (j.to), i).has_value() && 24000 + i >= j.firstFrame)
            expected.push_back (24000 + i);
    EXPECT_EQ (fires, expected);
}

INSTANTIATE_TEST_SUITE_P (Sequencer, HostJumps,
                          testing::Values (JumpCase{ "LocateForward", 9.3, 120.0, 24000 },
                                           JumpCase{ "LoopBack", 0.0, 120.0, 24000 },
                                           // 37.5 frames back: step 4 comes again after them
                                           JumpCase{ "ThreeTicksBack", 1.0 - 3.0 / 1920.0, 120.0, 24038 },
                                           JumpCase{ "TempoChange", 1.0, 150.0, 24000 }),
                          [] (const auto& p) { return std::string (p.param.name); });

// At a tempo where the positions overflow to infinity within a block, the clock fires the one
// step it can tell and passes the rest of the block (it once searched each frame's run back frame
// by frame). The step shown stays the host's.
TEST_F (Sequencer, APositionThatOverflowsFiresOnceAndPassesTheBlock)
{
    lockToHost (1.0);
    host.bpm = 1.0e308;
    const auto fires = play (16384, 16384);
    ASSERT_FALSE (fires.empty());
    EXPECT_EQ (fires.front().frame, 0);
    EXPECT_LT (fires.back().frame, 3) << "from frame 2 on every position is infinite";
    EXPECT_EQ (processor.currentStep.load(), 0);
}

// Live hits while recording land in the step that sounds, even while paused, never a later one.
class Recording : public Sequencer
{
protected:
    void hit (int pad, int frame = 0)
    {
        juce::AudioBuffer<float> block (2, 1);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + pad, 1.0f), frame);
        processor.processBlock (block, midi);
        ++elapsed;
    }
};

TEST_F (Recording, WritesTheSoundingStepAlsoWhilePaused)
{
    processor.recording = true;
    processor.playing = true;
    play (6000 * 3 - 1); // step 2 sounds; step 3 is due on the next frame
    hit (3);
    EXPECT_EQ (processor.pattern[3].load(), 1u << 2);

    play (6000); // step 3 fires on the first of these frames
    processor.paused = true;
    play (20000);
    hit (4);
    EXPECT_EQ (processor.pattern[4].load(), 1u << 3);
}

TEST_F (Recording, NothingIsWrittenWhenStoppedOrNotRecording)
{
    processor.recording = true;
    hit (3);
    processor.recording = false;
    processor.playing = true;
    play (10);
    hit (3);
    EXPECT_EQ (processor.pattern[3].load(), 0u);
}

TEST_F (Recording, SequencerStepsAreNotRecorded)
{
    processor.recording = true;
    processor.playing = true;
    processor.pattern[2] = 0x0100;
    play (6000 * 12);
    EXPECT_EQ (processor.pattern[2].load(), 0x0100);
    EXPECT_EQ (processor.pattern[0].load(), 0xffff);
}
} // namespace

struct ClockCase
{
    uint32_t seed;
    bool locked;
};

std::ostream& operator<< (std::ostream& os, const ClockCase& c)
{
    return os << (c.locked ? "locked, seed " : "internal, seed ") << c.seed;
}

class ClockFrames : public Sequencer, public testing::WithParamInterface<ClockCase>
{
};

TEST_P (ClockFrames, AreThoseOfAPlainClockWorkingOutEveryFrame)
{
    juce::Random random ((juce::int64)GetParam().seed);
    // Half the cases at tempos whose steps last whole frames, where a countdown lands on zero.
    const double wholeFrameTempos[] = { 120.0, 96.0, 150.0, 100.0, 80.0 };
    const double bpm =
        GetParam().seed % 2 == 1 ? wholeFrameTempos[random.nextInt (5)] : 20.0 + random.nextDouble() * 400.0;
    const float swing = random.nextBool() ? 50.0f : 50.0f + (float)random.nextInt (26);
    const int length = 1 + random.nextInt (16);
    setParameter ("swing", swing);
    setParameter ("length", (float)length);
    // Without a position from the host, the internal clock runs at the host's tempo.
    setParameter ("sync", 1.0f);
    host.bpm = bpm;
    if (GetParam().locked)
        lockToHost ((random.nextDouble() - 0.3) * 1000.0);
    else
        processor.playing = true;

    PlainClock plain (rate, bpm, swing / 100.0, length);
    // The host's positions agree with its first one and the frames since: the clock counts from it.
    const double start = host.ppq.value_or (0.0);
    std::vector<Fire> expected, played;
    for (int block = 0; block < 400; ++block)
    {
        const int blockSize = 1 + random.nextInt (2048);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto step =
                GetParam().locked ? plain.lockedFrame (start, elapsed + i) : plain.internalFrame();
            if (step.has_value())
                expected.push_back ({ elapsed + i, *step });
        }
        const auto fires = play (blockSize, blockSize);
        played.insert (played.end(), fires.begin(), fires.end());
    }
    ASSERT_GT (expected.size(), 10u);
    EXPECT_EQ (framesOf (played), framesOf (expected));
}

INSTANTIATE_TEST_SUITE_P (Sequencer, ClockFrames,
                          testing::Values (ClockCase{ 1, true }, ClockCase{ 2, true }, ClockCase{ 3, true },
                                           ClockCase{ 4, true }, ClockCase{ 5, true }, ClockCase{ 6, true },
                                           ClockCase{ 7, false }, ClockCase{ 8, false },
                                           ClockCase{ 9, false }, ClockCase{ 10, false }));
