// One voice's envelope, filter, pan, smoothing, bend and gate, and the mix's mute, solo and master.
#include "EngineFixture.h"
#include "support/EngineAccess.h"

namespace
{
std::vector<float> constantFrames (int frames, float value)
{
    // A constant sample lets the output follow only the gains and the envelope.
    return std::vector<float> ((size_t)frames, value);
}

// This is the per-frame coefficient of a one-pole glide with a 10 ms time constant; at 48 kHz it
// is 1 - exp(-1 / 480), about 0.00208.
const double smoothing = 1.0 - std::exp (-1.0 / (0.01 * EngineFixture::rate));

struct EnvelopeCase
{
    // attack and decay are in milliseconds, and sustain is a level from 0 to 1.
    float attack, decay, sustain;
};

class Envelope : public EngineFixture, public testing::WithParamInterface<EnvelopeCase>
{
};

TEST_P (Envelope, RisesDecaysAndHoldsTheSustainLevel)
{
    const auto& c = GetParam();
    load (constantFrames (4800, 0.5f));
    pad().attack = c.attack;
    pad().decay = c.decay;
    pad().sustain = c.sustain;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);

    const float r = (float)rate;
    float level = 0.0f;
    int stage = 0;
    for (int k = 0; k < 2000; ++k)
    {
        if (stage == 0)
        {
            // The attack adds 1 / (rate * attack ms / 1000) per frame, with at least 0.1 ms. A 1
            // ms attack at 48 kHz adds 1 / 48 per frame, and 0 ms adds 1 / 4.8.
            level += 1.0f / (r * std::max (c.attack, 0.1f) * 0.001f);
            if (level >= 1.0f)
                level = 1.0f, stage = 1;
        }
        else if (stage == 1)
        {
            // The decay falls by 1 - sustain over the decay time. A decay of 0 lands on sustain at
            // once, and the assignment keeps the level exactly at sustain.
            level -= (1.0f - c.sustain) / (r * std::max (c.decay, 0.1f) * 0.001f);
            if (c.sustain >= level || c.decay <= 0.0f)
                level = c.sustain, stage = 2;
        }
        renderFrame();
        // The stages are 0 attack, 1 decay and 2 sustain; the model steps before each render so
        // both count the same frames.
        ASSERT_EQ (voice().envelopeStage, stage) << "frame " << k;
        ASSERT_FLOAT_EQ (voice().envelopeLevel, level) << "frame " << k;
    }
    EXPECT_EQ (voice().envelopeLevel, c.sustain);
}

// The cases are an ordinary envelope, no decay, an instant attack with full sustain, and a sustain
// of 0.
INSTANTIATE_TEST_SUITE_P (Voice, Envelope,
                          testing::Values (EnvelopeCase{ 1.0f, 2.0f, 0.5f }, EnvelopeCase{ 1.0f, 0.0f, 0.5f },
                                           EnvelopeCase{ 0.0f, 0.0f, 1.0f },
                                           EnvelopeCase{ 10.0f, 5.0f, 0.0f }));

TEST_F (EngineFixture, WithoutDecayTheEnvelopeGoesFromTheAttackPeakToTheSustainLevel)
{
    load (constantFrames (480, 0.5f));
    pad().sustain = 0.25f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int k = 0; k < attackFrames; ++k)
        renderFrame();
    EXPECT_EQ (voice().envelopeLevel, 1.0f);
    // After attackFrames frames the level is 1, and with no decay the very next frame holds the
    // 0.25 sustain in stage 2.
    renderFrame();
    EXPECT_EQ (voice().envelopeLevel, 0.25f);
    EXPECT_EQ (voice().envelopeStage, 2);
}

// Release requested during the attack, the decay and the sustain: a straight line from wherever
// the envelope is to 0 in releaseMs, then the voice ends.
class Release : public EngineFixture, public testing::WithParamInterface<int>
{
};

TEST_P (Release, FallsLinearlyToZeroInTheReleaseTime)
{
    load (constantFrames (48000, 0.5f));
    pad().attack = 1.0f; // 48 frames
    pad().decay = 2.0f;  // 96 frames
    pad().sustain = 0.5f;
    // gate makes a note-off release the voice; without it the note-off is ignored, as a later test
    // shows.
    pad().gate = true;
    pad().releaseMs = 10.0f; // 480 frames
    EngineTestAccess::trigger (processor, 0, 40, 1.0f, false);

    // Frame 10 is inside the 48-frame attack, 100 is inside the 96-frame decay that follows, and
    // 400 is in the sustain.
    for (int k = 0; k < GetParam(); ++k)
        renderFrame();
    const int stageBefore = voice().envelopeStage;
    const float from = voice().envelopeLevel;
    EngineTestAccess::noteOff (processor, 40);

    // The step is fixed by the level at note-off: from a 0.5 sustain it is 0.5 / 480 per frame.
    const float step = from / 480.0f;
    float level = from;
    int frames = 0;
    // The frame cap keeps a voice that never ends from looping forever.
    while (voice().active && frames < 1000)
    {
        renderFrame();
        level = std::max (0.0f, level - step);
        ++frames;
        ASSERT_EQ (voice().envelopeStage, 3);
        ASSERT_NEAR (voice().envelopeLevel, level, 1.0e-6f) << "frame " << frames;
    }
    // Rounding of the step may add or drop one frame around the 480.
    EXPECT_GE (frames, 479) << "from stage " << stageBefore;
    EXPECT_LE (frames, 481) << "from stage " << stageBefore;
}

INSTANTIATE_TEST_SUITE_P (Voice, Release, testing::Values (10, 100, 400));

TEST_F (EngineFixture, ANoteOffLeavesAOneShotWithoutGatePlaying)
{
    load (constantFrames (4800, 0.5f));
    EngineTestAccess::trigger (processor, 0, 40, 1.0f, false);
    EngineTestAccess::noteOff (processor, 40);
    for (int k = 0; k < 100; ++k)
        renderFrame();
    // Without gate the note-off never reaches stage 3, and the one-shot plays on.
    EXPECT_NE (voice().envelopeStage, 3);
    EXPECT_TRUE (voice().active);
}

TEST_F (EngineFixture, FilterIsTheStateVariableLowPassOfTheCutoffAndResonance)
{
    const auto frames = rampFrames (4800);
    load (frames);
    pad().filter = true;
    pad().cutoff = 1000.0f;
    pad().resonance = 0.5f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);

    // The model is a trapezoidal state-variable filter with g = tan(pi * cutoff / rate) and
    // damping k = 2 - 1.9 * resonance. Resonance 0.5 gives 1.05, and resonance 1 gives 0.1.
    const float g = std::tan ((float)(1000.0 * juce::MathConstants<double>::pi / rate));
    const float k = 2.0f - 1.9f * 0.5f;
    const float a1 = 1.0f / (1.0f + g * (g + k)), a2 = a1 * g, a3 = a2 * g;
    // These are the two integrator states, each updated as 2 * output - state after every frame.
    float ic1 = 0.0f, ic2 = 0.0f;
    for (int i = 0; i < 3000; ++i)
    {
        const float t = frames[(size_t)i] - ic2;
        const float band = a1 * ic1 + a2 * t;
        const float low = ic2 + a2 * ic1 + a3 * t;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        // The low-pass output, scaled by the attack and the centre weight, must match within 1e-6.
        ASSERT_NEAR (renderFrame(), std::tanh (low * attackLevel (i) * centre), 1.0e-6f) << "frame " << i;
    }
}

TEST_F (EngineFixture, CutoffAbove45PercentOfTheRateIsHeldThere)
{
    // At 32 kHz, 45 % is 14400 Hz, while a 20000 Hz cutoff would lie above the 16000 Hz Nyquist
    // limit.
    processor.prepareToPlay (32000.0, 512);
    load (constantFrames (100, 0.5f), 32000.0);
    pad().cutoff = 20000.0f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    const float a1 = voice().a1;
    EXPECT_TRUE (std::isfinite (a1));

    const float g = std::tan ((float)(14400.0 * juce::MathConstants<double>::pi / 32000.0));
    // k = 2 in the formula above means resonance 0, so a1 must be the coefficient for exactly
    // 14400 Hz.
    EXPECT_FLOAT_EQ (a1, 1.0f / (1.0f + g * (g + 2.0f)));
    pad().cutoff = 14400.0f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    // A second trigger with cutoff 14400 takes voice 1 and must get the same a1 bit for bit.
    EXPECT_EQ (voice (1).a1, a1);
}

class Pan : public EngineFixture, public testing::WithParamInterface<float>
{
};

TEST_P (Pan, WeighsTheSidesWithConstantPower)
{
    load (constantFrames (4800, 0.5f));
    pad().pan = GetParam();
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int k = 0; k < attackFrames; ++k)
        renderFrame();

    // theta runs from 0 at pan -1 to pi / 2 at pan 1. Cos weighs the left and sin the right, so
    // their squares sum to 1; pan 0 gives about 0.707 on each side.
    const float theta = (GetParam() + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    EXPECT_FLOAT_EQ (renderFrame(), std::tanh (0.5f * std::cos (theta)));
    EXPECT_FLOAT_EQ (lastRight, std::tanh (0.5f * std::sin (theta)));
}

INSTANTIATE_TEST_SUITE_P (Voice, Pan, testing::Values (-1.0f, -0.5f, 0.0f, 0.5f, 1.0f));

TEST_F (EngineFixture, HardLeftPanSilencesTheRightSideExactly)
{
    load (constantFrames (4800, 0.5f));
    pad().pan = -1.0f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int k = 0; k < 100; ++k)
    {
        renderFrame();
        // sin(0) is exactly 0, so the right side stays exactly 0 even during the attack.
        ASSERT_EQ (lastRight, 0.0f);
    }
}

TEST_F (EngineFixture, AStereoSampleKeepsItsChannels)
{
    // The last argument is the right channel, and each side plays its own channel with the centre
    // weight.
    load (constantFrames (4800, 0.5f), rate, 0, constantFrames (4800, -0.25f));
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    for (int k = 0; k < attackFrames; ++k)
        renderFrame();
    EXPECT_FLOAT_EQ (renderFrame(), std::tanh (0.5f * centre));
    EXPECT_FLOAT_EQ (lastRight, std::tanh (-0.25f * centre));
}

TEST_F (EngineFixture, LevelAndPanGlideWithTheTenMillisecondSmoothing)
{
    load (constantFrames (48000, 0.5f));
    EngineTestAccess::trigger (processor, 0, 36, 0.8f, false);
    EXPECT_FLOAT_EQ (voice().gain, 0.8f);
    renderFrame();

    pad().level = 0.5f;
    pad().pan = 1.0f;
    const float c = (float)smoothing;
    float gain = voice().gain, pan = voice().pan;
    // 10000 frames are about 21 time constants of 480 frames, so both glides end within the
    // tolerances below.
    for (int k = 0; k < 10000; ++k)
    {
        // The gain glides toward level times velocity: 0.8 at trigger, then 0.5 * 0.8 = 0.4 once
        // the level drops.
        gain += (0.5f * 0.8f - gain) * c;
        pan += (1.0f - pan) * c;
        renderFrame();
        ASSERT_FLOAT_EQ (voice().gain, gain) << "frame " << k;
        ASSERT_FLOAT_EQ (voice().pan, pan) << "frame " << k;
    }
    EXPECT_NEAR (voice().gain, 0.4f, 1.0e-5f);
    EXPECT_NEAR (voice().pan, 1.0f, 1.0e-4f);
}

TEST_F (EngineFixture, BendDecaysExponentiallyIntoTheSmoothedIncrement)
{
    load (constantFrames (48000, 0.5f));
    pad().bend = 12.0f;
    pad().bendTime = 10.0f;
    pad().pitch = -5.0f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);

    // At trigger the increment holds the pitch alone, 2^(-5 / 12), without the bend.
    double increment = std::exp2 (-5.0 / 12.0);
    EXPECT_DOUBLE_EQ (voice().increment, increment);
    double pitch = -5.0;
    for (int k = 0; k < 6000; ++k)
    {
        if (k == 4000) // a pitch change glides to the new ratio with the same smoothing
            pad().pitch = (float)(pitch = 7.0);
        // The bend decays from 12 semitones with a 10 ms time constant, so frame 480 leaves 12 /
        // e, about 4.4 semitones.
        const double b = 12.0 * std::exp (-(double)k / rate / 0.01);
        // The increment glides toward the bent ratio with the same coefficient as the level.
        increment += (std::exp2 ((pitch + b) / 12.0) - increment) * smoothing;
        renderFrame();
        ASSERT_NEAR (voice().increment, increment, 1.0e-12) << "frame " << k;
    }
    // 2000 frames after the change to 7, about e^(-2000 / 480), 1.5 %, of the glide remains, which
    // puts the increment past 2^(6.5 / 12).
    EXPECT_GT (voice().increment, std::exp2 (6.5 / 12.0));
}

// The bend set to exactly 0 from frame `zeroAt` and back to 12 semitones from frame `backAt`, while
// the note sounds: on its return the bend carries on from where its decay has reached by then.
struct BendGapCase
{
    // These are the frames at which the bend becomes 0 and returns to 12.
    int zeroAt, backAt;
};

std::ostream& operator<< (std::ostream& os, const BendGapCase& c)
{
    return os << "bend 0 from frame " << c.zeroAt << " to " << c.backAt;
}

class BendGap : public EngineFixture, public testing::WithParamInterface<BendGapCase>
{
};

TEST_P (BendGap, ThroughZeroAndBackFollowsTheDecayFrameByFrame)
{
    const auto& c = GetParam();
    load (constantFrames (48000, 0.5f));
    pad().bend = 12.0f;
    pad().bendTime = 10.0f;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);

    // The increment starts at 1, the ratio for pitch 0 without bend.
    double increment = 1.0;
    for (int k = 0; k < c.backAt + 200; ++k)
    {
        const double bend = k >= c.zeroAt && k < c.backAt ? 0.0 : 12.0;
        pad().bend = (float)bend;
        // The decay clock is k, counting frames since the trigger, and it keeps running through
        // the gap. A bend returning at frame 130 is 12 * exp(-130 / 480), about 9.2 semitones, not
        // 12.
        increment += (std::exp2 (bend * std::exp (-(double)k / rate / 0.01) / 12.0) - increment) * smoothing;
        renderFrame();
        ASSERT_NEAR (voice().increment, increment, 1.0e-12) << "frame " << k;
    }
}

// The cases move the gap and vary its length from 1 frame to 290.
INSTANTIATE_TEST_SUITE_P (Voice, BendGap,
                          testing::Values (BendGapCase{ 100, 130 }, BendGapCase{ 1, 2 },
                                           BendGapCase{ 63, 65 }, BendGapCase{ 64, 127 },
                                           BendGapCase{ 10, 300 }));

TEST_F (EngineFixture, SequencerStepOnALoopingPadReleasesAfterNineTenthsOfASixteenth)
{
    load (constantFrames (4800, 0.5f));
    pad().loop = true;
    EngineTestAccess::currentTempo (processor) = 120.0;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, true);
    // At 120 a sixteenth is 0.125 s, which is 6000 frames at 48 kHz; nine tenths of that is 5400.
    EXPECT_EQ (voice().gateCountdown, 5400);

    // The 5399 renders here leave the voice short of release, and the 5400th starts it.
    for (int k = 1; k < 5400; ++k)
        renderFrame();
    EXPECT_NE (voice().envelopeStage, 3);
    renderFrame();
    EXPECT_EQ (voice().envelopeStage, 3);
}

TEST_F (EngineFixture, OnlySequencerVoicesOfLoopingOrGatedPadsCountDown)
{
    load (constantFrames (100, 0.5f));
    // Successive triggers take voices 0, 1 and 2. A sequencer trigger on a pad neither looping nor
    // gated gets no countdown, -1.
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, true);
    EXPECT_EQ (voice (0).gateCountdown, -1);
    pad().gate = true;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, false);
    // A gated pad triggered by hand gets no countdown either.
    EXPECT_EQ (voice (1).gateCountdown, -1);
    EngineTestAccess::currentTempo (processor) = 240.0;
    EngineTestAccess::trigger (processor, 0, 36, 1.0f, true);
    // Gated and from the sequencer at 240, the voice counts 2700, half the 5400 of 120.
    EXPECT_EQ (voice (2).gateCountdown, 2700);
}

// Pad 0 panned hard right, pad 1 hard left: each output side tells whether one pad sounds.
struct SoloCase
{
    bool mute0, solo0, solo1;
    bool hear0, hear1;
};

class MuteAndSolo : public EngineFixture, public testing::WithParamInterface<SoloCase>
{
};

TEST_P (MuteAndSolo, DecideWhichPadsSound)
{
    const auto& c = GetParam();
    load (constantFrames (4800, 0.5f), rate, 0);
    load (constantFrames (4800, 0.5f), rate, 1);
    pad (0).pan = 1.0f;
    pad (1).pan = -1.0f;
    pad (0).mute = c.mute0;
    pad (0).solo = c.solo0;
    pad (1).solo = c.solo1;

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 37, 1.0f), 0);
    processor.processBlock (block, midi);

    // Pad 0, panned hard right, shows on channel 1 and pad 1 on channel 0; a value above 0.1 at
    // frame 32 counts as sounding.
    EXPECT_EQ (block.getSample (1, 32) > 0.1f, c.hear0);
    EXPECT_EQ (block.getSample (0, 32) > 0.1f, c.hear1);
}

// Any solo silences the unsoloed pads, and a mute silences its pad even when that pad is soloed.
INSTANTIATE_TEST_SUITE_P (
    Mix, MuteAndSolo,
    testing::Values (SoloCase{ false, false, false, true, true }, SoloCase{ true, false, false, false, true },
                     SoloCase{ false, true, false, true, false }, SoloCase{ true, true, false, false, false },
                     SoloCase{ false, true, true, true, true }, SoloCase{ false, false, true, false, true }));

class LoudMix : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
        {
            // Every pad plays a full-scale sample at level 1.5, even pads +1 hard left and odd
            // pads -1 hard right, so each side sums far past full scale.
            load (constantFrames (4800, p % 2 == 0 ? 1.0f : -1.0f), rate, p);
            pad (p).level = 1.5f;
            pad (p).pan = p % 2 == 0 ? -1.0f : 1.0f;
            EngineTestAccess::trigger (processor, p, 36 + p, 1.0f, false);
        }
    }
};

TEST_F (LoudMix, MasterZeroGivesExactSilence)
{
    // Master 0 must give exactly 0 on both sides, not merely a small value.
    setParameter ("master", 0.0f);
    for (int k = 0; k < 1000; ++k)
    {
        ASSERT_EQ (renderFrame(), 0.0f);
        ASSERT_EQ (lastRight, 0.0f);
    }
}

TEST_F (LoudMix, SaturatesSmoothlyAndNeverBeyondFullScale)
{
    float peak = 0.0f;
    for (int k = 0; k < 4000; ++k)
    {
        const float left = renderFrame();
        ASSERT_LE (std::abs (left), 1.0f);
        ASSERT_LE (std::abs (lastRight), 1.0f);
        peak = std::max ({ peak, std::abs (left), std::abs (lastRight) });
    }
    // A peak above 0.999 shows the mix was driven into saturation.
    EXPECT_GT (peak, 0.999f);
    // peakLevel must equal the largest absolute output of both sides, which is measured after the
    // clip.
    EXPECT_EQ (processor.peakLevel.load(), peak);
}
} // namespace
