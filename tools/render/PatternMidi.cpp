#include "PatternMidi.h"

#include "engine/StepTiming.h"

#include <cmath>

namespace patternrender
{
std::vector<Firing> firings (const Settings& settings, const PatternDocument& pattern)
{
    // The host-locked clock of the sequencer, over the blocks and host positions render() gives it:
    // a step fires on the first frame whose step differs from the one fired last (with a one-step
    // pattern, on the first frame of each new sixteenth). The step changes
    // only where a sixteenth begins, so only the frames next to each sixteenth's start are looked
    // at, each at the position the sequencer works out for it; the frames between lie a frame or
    // more inside one sixteenth, far beyond the rounding of those positions.
    std::vector<Firing> result;
    int last = -1;
    double lastSixteenth = -1.0;
    const auto total = totalFrames (settings);
    juce::int64 next = 0; // the first frame not looked at yet
    const auto lookAt = [&] (juce::int64 from, juce::int64 to)
    {
        for (auto frame = std::max (from, next); frame < std::min (to, total); ++frame)
        {
            // The host's positions agree from block to block: the sequencer counts every frame's
            // from the first.
            const double beat =
                steptiming::frameBeat (hostBeat (settings, 0), frame, settings.tempo, settings.sampleRate);
            const int step = steptiming::lockedStep (beat, pattern.swing, pattern.length);
            const double sixteenth = steptiming::sixteenthAt (beat, pattern.swing);
            if (steptiming::lockedFires (step, sixteenth, pattern.length, last, lastSixteenth))
            {
                result.push_back ({ frame, beat, step });
                last = step;
                lastSixteenth = sixteenth;
            }
        }
        next = std::max (next, to);
    };

    constexpr juce::int64 margin = 2;
    lookAt (0, margin);
    for (juce::int64 sixteenth = 1;; ++sixteenth)
    {
        // An even sixteenth starts its eighth note, an odd one the swing's share into it.
        const double start = (double)(sixteenth / 2) / 2.0 + (sixteenth % 2 != 0 ? pattern.swing / 2.0 : 0.0);
        const auto frame = (juce::int64)std::ceil (start * framesPerBeat (settings));
        if (frame - margin >= total)
            break;
        lookAt (frame - margin, frame + margin + 1);
    }
    return result;
}

juce::int64 tickAt (double beat)
{
    return std::llround (beat * ticksPerQuarterNote);
}

juce::MidiMessageSequence patternSequence (const Settings& settings, const PatternDocument& pattern)
{
    const auto tick = [] (double beat) { return (double)tickAt (beat); };
    const double end = tick (settings.bars * 4.0);
    // The channel the instance listens on, so the file plays the same pads back through it.
    const int channel = pattern.midiChannel == 0 ? 1 : pattern.midiChannel;

    juce::MidiMessageSequence sequence;
    auto add = [&sequence] (juce::MidiMessage message, double at)
    {
        message.setTimeStamp (at);
        sequence.addEvent (message);
    };
    add (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / settings.tempo)), 0.0);
    add (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    const auto fired = firings (settings, pattern);
    for (size_t k = 0; k < fired.size(); ++k)
    {
        const double on = tick (fired[k].beat);
        const double off = k + 1 < fired.size() ? std::min (end, tick (fired[k + 1].beat)) : end;
        if (on >= off)
            continue;
        // Each step's note-offs go in before the next step's note-ons at the same tick.
        // The pattern that plays the step: the chain's entry for its pass, or the selected one.
        const int playing =
            pattern.patternIn (steptiming::lockedCycle (fired[k].beat, pattern.swing, pattern.length));
        const auto& words = pattern.wordsOf (playing);
        for (int pad = 0; pad < 8; ++pad)
            if ((words[(size_t)pad] >> fired[k].step) & 1u)
            {
                const auto velocity = pattern.velocities[(size_t)playing][(size_t)pad][(size_t)fired[k].step];
                add (juce::MidiMessage::noteOn (channel, pattern.noteBase + pad, (juce::uint8)velocity), on);
                add (juce::MidiMessage::noteOff (channel, pattern.noteBase + pad), off);
            }
    }
    add (juce::MidiMessage::endOfTrack(), end);
    return sequence;
}

juce::String midiLengthProblem (const Settings& settings)
{
    // A MIDI file's delays count at most 28 bits of ticks; keeping the whole file within them
    // keeps every delay within them too, also the end's after a silent pattern.
    constexpr juce::int64 mostTicks = 0x0fffffff;
    if (tickAt (settings.bars * 4.0) <= mostTicks)
        return {};
    return "A MIDI file counts at most " + juce::String (mostTicks) + " ticks: at most " +
           juce::String (mostTicks / (4 * ticksPerQuarterNote)) + " bars fit.";
}

bool writeMidi (const Settings& settings, const juce::File& file, juce::String& error)
{
    if (error = midiLengthProblem (settings); error.isNotEmpty())
        return false;
    const auto pattern = readDocument (settings, error);
    if (!pattern.document.isValid())
        return false;

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);
    midi.addTrack (patternSequence (settings, pattern));

    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (!stream.openedOk() || !midi.writeTo (stream, 0))
    {
        error = "Unable to write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace patternrender
