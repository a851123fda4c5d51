#pragma once

#include <cmath>

// When the host-locked clock fires its steps: the position of each frame and the step that position
// lies in. The sequencer plays by it; tools that must place steps where the sequencer fires them
// (the renderer's MIDI export) use the same functions. No JUCE, no processor: plain arithmetic.
namespace steptiming
{
// The position in quarter notes of frame `frame` of a block the host places at `blockBeat`.
inline double frameBeat (double blockBeat, int frame, double bpm, double sampleRate)
{
    return blockBeat + frame * bpm / (60.0 * sampleRate);
}

// The step that sounds at position `beat`: each eighth note holds an even step for the swing
// fraction (0.5 to 0.75) of it and an odd step after. Taken modulo `length`, non-negative, so
// positions before zero count backwards.
inline int lockedStep (double beat, double swing, int length)
{
    const double eighth = std::floor (2.0 * beat);
    const double step = 2.0 * eighth + (beat - eighth / 2.0 >= swing / 2.0 ? 1.0 : 0.0);
    const double wrapped = std::fmod (step, (double)length);
    return (int)(wrapped < 0.0 ? wrapped + length : wrapped);
}
} // namespace steptiming
