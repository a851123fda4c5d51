#pragma once

#include "PatternDocument.h"
#include "PatternRender.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The pattern as a Standard MIDI File: format 0, 960 ticks per quarter note, the render's tempo, one
// note per set step at the note that plays its pad (at the step's velocity, 127 unless set lower),
// lasting until the next step. Steps sit on the tick nearest the frame where the sequencer fires
// them in render(), so swing and pattern length come out as the audio plays them, and the file
// ends exactly at the end of the requested bars so that it loops cleanly.
namespace patternrender
{
constexpr int ticksPerQuarterNote = 960;

// A step the sequencer fires during render(): its first frame, that frame's position in quarter
// notes, and the step.
struct Firing
{
    juce::int64 frame;
    double beat;
    int step;
};

std::vector<Firing> firings (const Settings& settings, const PatternDocument& pattern);

// The tick of a position in quarter notes, the nearest one.
juce::int64 tickAt (double beat);

juce::MidiMessageSequence patternSequence (const Settings& settings, const PatternDocument& pattern);

// Why the MIDI file cannot hold `settings.bars`, or empty: at most 69905 bars fit.
juce::String midiLengthProblem (const Settings& settings);

// Writes the pattern of the instance that render(settings) would play.
bool writeMidi (const Settings& settings, const juce::File& file, juce::String& error);
} // namespace patternrender
