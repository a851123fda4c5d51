// Pads: install, reset, copy and paste of sounds, retention of samples.
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

namespace
{
using Processor = TessaroProcessor;

// Each call builds a new one-channel, 64-frame sample at 48 kHz from the fixture buffer. Tests
// tell samples apart by pointer, not by name.
std::shared_ptr<const Processor::Sample> smallSample (const char* name)
{
    return Processor::makeSample (name, fixtures::makeBuffer (1, 64), 48000.0);
}

// Every value differs from the defaults that expectDefaults checks. A reset or paste that skips a
// field therefore fails a comparison. Mute and solo are set too, so tests can see whether they are
// carried.
void setEveryField (Processor::Pad& p)
{
    p.pitch = 3.0f;
    p.level = 0.5f;
    p.pan = -0.25f;
    p.fine = 12.0f;
    p.start = 0.1f;
    p.end = 0.9f;
    p.loopStart = 0.2f;
    p.loopEnd = 0.8f;
    p.attack = 10.0f;
    p.decay = 20.0f;
    p.sustain = 0.5f;
    p.releaseMs = 300.0f;
    p.cutoff = 1000.0f;
    p.resonance = 0.7f;
    p.bend = -5.0f;
    p.bendTime = 40.0f;
    p.rate = 2;
    p.reverse = true;
    p.loop = true;
    p.pingPong = true;
    p.gate = true;
    p.filter = true;
    p.mute = true;
    p.solo = true;
}

// The rate mode is a parameter because a fresh pad starts in mode 1 while a reset pad gets mode 0.
// The fields are atomics, so each is read with load().
void expectDefaults (const Processor::Pad& p, int rate)
{
    EXPECT_EQ (p.pitch.load(), 0.0f);
    EXPECT_EQ (p.level.load(), 1.0f);
    EXPECT_EQ (p.pan.load(), 0.0f);
    EXPECT_EQ (p.fine.load(), 0.0f);
    EXPECT_EQ (p.start.load(), 0.0f);
    EXPECT_EQ (p.end.load(), 1.0f);
    EXPECT_EQ (p.loopStart.load(), 0.0f);
    EXPECT_EQ (p.loopEnd.load(), 1.0f);
    EXPECT_EQ (p.attack.load(), 2.0f);
    EXPECT_EQ (p.decay.load(), 0.0f);
    EXPECT_EQ (p.sustain.load(), 1.0f);
    EXPECT_EQ (p.releaseMs.load(), 80.0f);
    EXPECT_EQ (p.cutoff.load(), 20000.0f);
    EXPECT_EQ (p.resonance.load(), 0.0f);
    EXPECT_EQ (p.bend.load(), 0.0f);
    EXPECT_EQ (p.bendTime.load(), 100.0f);
    EXPECT_EQ (p.rate.load(), rate);
    EXPECT_FALSE (p.reverse.load());
    EXPECT_FALSE (p.loop.load());
    EXPECT_FALSE (p.pingPong.load());
    EXPECT_FALSE (p.gate.load());
    EXPECT_FALSE (p.filter.load());
    EXPECT_FALSE (p.mute.load());
    EXPECT_FALSE (p.solo.load());
}

TEST (Pads, AFreshInstanceHasInitialSettingsInRateMode1)
{
    Processor processor;
    for (const auto& pad : processor.pads)
        expectDefaults (pad, 1);
}

// Resetting pad 3 restores its settings and sets only bit 3 in resetPads. The audio thread then
// silences that pad's voices at its next block. The pad's sample pointer and its pattern word are
// left as they were.
TEST (Pads, ResetRestoresDefaultsWithRateMode0AndAsksForSilence)
{
    Processor processor;
    auto sample = processor.padSample (3);
    const auto word = processor.pattern[3].load();
    setEveryField (processor.pads[3]);

    processor.resetPadSettings (3);

    expectDefaults (processor.pads[3], 0);
    EXPECT_EQ (processor.resetPads.load(), 1u << 3);
    EXPECT_EQ (processor.padSample (3), sample);
    EXPECT_EQ (processor.pattern[3].load(), word);
}

// Indices −1, 8 and 100 lie outside pads 0..7 and are ignored. No request bit is set, pad 7 keeps
// its solo, and pad 0 keeps its initial settings.
TEST (Pads, ResetOutsideThePadsChangesNothing)
{
    Processor processor;
    setEveryField (processor.pads[7]);
    for (int pad : { -1, 8, 100 })
        processor.resetPadSettings (pad);
    EXPECT_EQ (processor.resetPads.load(), 0u);
    EXPECT_TRUE (processor.pads[7].solo.load());
    expectDefaults (processor.pads[0], 1);
}

// Installing `a` on pads 2 and 3, then on pad 2 again, keeps a single entry for it. The count is
// the starting set, less the two samples it replaced, plus one.
TEST (Pads, InstallPublishesAndHoldsASampleOnce)
{
    Processor processor;
    auto a = smallSample ("a");
    processor.install (2, a);
    processor.install (3, a);
    processor.install (2, a);
    EXPECT_EQ (processor.padSample (2), a);
    EXPECT_TRUE (EngineTestAccess::retainedSamples (processor).holds (a));
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), 7u)
        << "the demo sounds of pads 2 and 3 went; a is held once";
}

// Who still holds a replaced sample decides whether the processor lets it go.
TEST (Pads, AReplacedSampleGoesOnlyWhenNothingElseHoldsIt)
{
    // The samples are made in an inner scope, so after it closes only the processor and the
    // clipboard can hold them. The weak pointers show whether each was freed.
    Processor processor;
    std::weak_ptr<const Processor::Sample> dropped, copied, onAnotherPad;
    {
        auto a = smallSample ("a"), b = smallSample ("b"), c = smallSample ("c");
        dropped = a;
        copied = b;
        onAnotherPad = c;
        processor.install (1, a);
        processor.install (2, b);
        processor.install (3, c);
        processor.install (4, c);
    }
    // The copy is taken before pads 1..3 are replaced, so the clipboard keeps b alive. c survives
    // its replacement on pad 3 because pad 4 still holds it. a has no other holder and is freed
    // during install, without any render.
    const auto clipboard = processor.copySound (2);
    for (int pad = 1; pad <= 3; ++pad)
        processor.install (pad, smallSample ("new"));

    EXPECT_TRUE (dropped.expired());
    EXPECT_FALSE (copied.expired()) << "the clipboard holds it";
    EXPECT_FALSE (onAnotherPad.expired()) << "pad 4 holds it";
    EXPECT_TRUE (EngineTestAccess::retainedSamples (processor).holds (clipboard.sample));
}

// The order matters. Clearing the voice's active flag alone frees nothing, and release() returns
// 0. render on the audio thread drops its hold but frees nothing itself. Only the release() after
// it frees the sample, returning 1.
TEST (Pads, ASampleAVoicePlaysOutlivesItsPadUntilTheVoiceLetsGo)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    std::weak_ptr<const Processor::Sample> watch;
    {
        auto a = smallSample ("a");
        watch = a;
        processor.install (1, a);
    }
    // Triggering pad 1 directly makes voice 0 read sample a while pad 1 is given b.
    EngineTestAccess::trigger (processor, 1, 37, 1.0f, false);
    processor.install (1, smallSample ("b"));
    EXPECT_FALSE (watch.expired()) << "the voice still reads it";

    EngineTestAccess::voices (processor)[0].active = false; // the voice ends
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).release(), 0u)
        << "the audio thread has not let go yet";
    EXPECT_FALSE (watch.expired());
    juce::AudioBuffer<float> buffer (2, 16);
    EngineTestAccess::render (processor, buffer, 0); // the audio thread's next span lets go of what ended
    EXPECT_FALSE (watch.expired()) << "the audio thread never frees a sample";
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).release(), 1u);
    EXPECT_TRUE (watch.expired());
}

// Each field set by setEveryField is checked here except mute and solo. The copied sample is the
// pad's current sample pointer.
TEST (Pads, CopyTakesEverySoundFieldButMuteAndSolo)
{
    Processor processor;
    setEveryField (processor.pads[4]);
    const auto s = processor.copySound (4);
    EXPECT_EQ (s.sample, processor.padSample (4));
    EXPECT_EQ (s.pitch, 3.0f);
    EXPECT_EQ (s.level, 0.5f);
    EXPECT_EQ (s.pan, -0.25f);
    EXPECT_EQ (s.fine, 12.0f);
    EXPECT_EQ (s.start, 0.1f);
    EXPECT_EQ (s.end, 0.9f);
    EXPECT_EQ (s.loopStart, 0.2f);
    EXPECT_EQ (s.loopEnd, 0.8f);
    EXPECT_EQ (s.attack, 10.0f);
    EXPECT_EQ (s.decay, 20.0f);
    EXPECT_EQ (s.sustain, 0.5f);
    EXPECT_EQ (s.releaseMs, 300.0f);
    EXPECT_EQ (s.cutoff, 1000.0f);
    EXPECT_EQ (s.resonance, 0.7f);
    EXPECT_EQ (s.bend, -5.0f);
    EXPECT_EQ (s.bendTime, 40.0f);
    EXPECT_EQ (s.rate, 2);
    EXPECT_TRUE (s.reverse && s.loop && s.pingPong && s.gate && s.filter);
}

// Pad 5 ends up sharing pad 2's sample, and its own former sample leaves the retained set, one
// fewer. Mute, solo and the pattern word of pad 5 are kept. resetPads stays 0, so a paste requests
// no voice reset.
TEST (Pads, PasteCopiesTheSoundAndLeavesMuteSoloAndPattern)
{
    Processor processor;
    setEveryField (processor.pads[2]);
    processor.pads[2].mute = false;
    processor.pads[2].solo = false;
    processor.pads[5].mute = true;
    processor.pattern[5] = 0x00ff;
    const auto retainedBefore = EngineTestAccess::retainedSamples (processor).size();

    processor.pasteSound (5, processor.copySound (2));

    EXPECT_EQ (processor.padSample (5), processor.padSample (2));
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), retainedBefore - 1)
        << "pad 5's own sample went";
    const auto a = processor.copySound (2), b = processor.copySound (5);
    EXPECT_EQ (b.pitch, a.pitch);
    EXPECT_EQ (b.bendTime, a.bendTime);
    EXPECT_EQ (b.rate, a.rate);
    EXPECT_EQ (b.filter, a.filter);
    EXPECT_TRUE (processor.pads[5].mute.load());
    EXPECT_FALSE (processor.pads[5].solo.load());
    EXPECT_EQ (processor.pattern[5].load(), 0x00ff);
    EXPECT_EQ (processor.resetPads.load(), 0u);
}

// A default SoundSettings has a null sample. Pasting it leaves the whole pad alone: sample, pitch
// and rate mode stay, and the retained count is unchanged.
TEST (Pads, ADefaultSoundPastesNothing)
{
    Processor processor;
    setEveryField (processor.pads[1]);
    auto sample = processor.padSample (1);
    const auto retainedBefore = EngineTestAccess::retainedSamples (processor).size();

    processor.pasteSound (1, Processor::SoundSettings{});

    EXPECT_EQ (processor.padSample (1), sample);
    EXPECT_EQ (processor.pads[1].pitch.load(), 3.0f);
    EXPECT_EQ (processor.pads[1].rate.load(), 2);
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), retainedBefore);
}

// Pasting a pad's own copy back keeps the retained count and sample the same. Mute, which is not
// part of a paste, stays set.
TEST (Pads, PastingAPadOntoItselfChangesNothing)
{
    Processor processor;
    setEveryField (processor.pads[6]);
    const auto before = processor.copySound (6);
    const auto retainedBefore = EngineTestAccess::retainedSamples (processor).size();

    processor.pasteSound (6, before);

    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), retainedBefore);
    EXPECT_TRUE (EngineTestAccess::retainedSamples (processor).holds (before.sample));
    const auto after = processor.copySound (6);
    EXPECT_EQ (after.sample, before.sample);
    EXPECT_EQ (after.resonance, before.resonance);
    EXPECT_EQ (after.rate, before.rate);
    EXPECT_TRUE (processor.pads[6].mute.load());
}

// A default SoundSettings is zero throughout, with level 0 and release 0. A pad's defaults differ
// (level 1, release 80 ms), so such settings are not a pad's initial sound.
TEST (Pads, ADefaultSoundSettingsIsEmptyAndZero)
{
    const Processor::SoundSettings s;
    EXPECT_EQ (s.sample, nullptr);
    EXPECT_EQ (s.level, 0.0f);
    EXPECT_EQ (s.releaseMs, 0.0f);
    EXPECT_EQ (s.rate, 0);
    EXPECT_FALSE (s.loop);
}
} // namespace
