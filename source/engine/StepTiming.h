#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// When the sequencer's clocks fire their steps and how long a sequencer voice's gate stays open:
// the position of each frame, the step that position lies in, and the lengths in frames that a
// tempo gives. The sequencer plays by it; tools that must place steps where the sequencer fires
// them (the renderer's MIDI export) use the same functions. No JUCE, no processor: plain arithmetic.
//
// Any positive tempo a host may send is used as it is. Only the lengths are held to what a
// countdown can count (longestCount frames, over twelve hours at 48 kHz), so that a tempo near
// zero gives a long but finite step, and a position the arithmetic cannot reach plays step 0.
namespace steptiming
{
constexpr double longestCount = (double)INT_MAX;

// The position in quarter notes of the frame `frame` frames after one the host places at
// `blockBeat`.
inline double frameBeat (double blockBeat, int64_t frame, double bpm, double sampleRate)
{
    return blockBeat + (double)frame * bpm / (60.0 * sampleRate);
}

// The sixteenth of the song that sounds at position `beat`, counted from its start without the
// pattern's length: each eighth note holds an even sixteenth for the swing fraction (0.5 to 0.75)
// of it and an odd one after. 0 for a position that is not a finite number.
inline double sixteenthAt (double beat, double swing)
{
    if (!std::isfinite (beat))
        return 0.0;
    const double eighth = std::floor (2.0 * beat);
    return 2.0 * eighth + (beat - eighth / 2.0 >= swing / 2.0 ? 1.0 : 0.0);
}

// The step that sounds at position `beat`: its sixteenth modulo `length`, non-negative, so
// positions before zero count backwards. Whole passes of the pattern (length / 2 quarter notes)
// come off first, exactly, so that any finite position stays within the arithmetic's reach.
inline int lockedStep (double beat, double swing, int length)
{
    const double pass = std::isfinite (beat) ? std::fmod (beat, length / 2.0) : 0.0;
    const double wrapped = std::fmod (sixteenthAt (pass, swing), (double)length);
    return (int)(wrapped < 0.0 ? wrapped + length : wrapped);
}

// The pass of a pattern of `length` steps that sounds at position `beat`: whole passes since
// position 0 (negative before it), each `length` sixteenths as sixteenthAt() counts them, so that
// lockedStep() is the step within it. Whole double passes (length / 2 quarter notes) come off first,
// as there. 0 for a position that is not a finite number.
inline double lockedCycle (double beat, double swing, int length)
{
    if (!std::isfinite (beat))
        return 0.0;
    const double doublePass = length / 2.0;
    const double within = std::fmod (beat, doublePass);
    const double doublePasses = std::round ((beat - within) / doublePass);
    return 2.0 * doublePasses + std::floor (sixteenthAt (within, swing) / length);
}

// The entry of a chain of `entries` entries that plays in pass `cycle`: the cycle modulo the chain,
// non-negative.
inline int chainEntry (double cycle, int entries)
{
    const double entry = std::fmod (cycle, (double)entries);
    return std::clamp ((int)(entry < 0.0 ? entry + entries : entry), 0, entries - 1);
}

// A position past `beat` below which every position has beat's step and sixteenth, with a pattern
// of any length at `swing`: the next line of an eighth note or swing point after `beat`, less a
// margin far wider than the rounding of lockedStep() and sixteenthAt(). (Passes of the pattern
// begin on eighth-note lines too.) `beat` itself when no wider span is certain.
inline double placeHoldsBelow (double beat, double swing)
{
    if (!std::isfinite (beat))
        return beat;
    const double line = std::floor (2.0 * beat) / 2.0;
    const double next = beat - line < swing / 2.0 ? line + swing / 2.0 : line + 0.5;
    return std::max (beat, next - 1.0e-9 * (1.0 + std::abs (beat)));
}

// Whether the host-locked clock fires at a frame whose step is `step` and sixteenth `sixteenth`,
// when it fired `lastStep` (-1: none since it started) in sixteenth `lastSixteenth`: on every
// change of step and, with a pattern of one step, on every new sixteenth.
inline bool lockedFires (int step, double sixteenth, int length, int lastStep, double lastSixteenth)
{
    return step != lastStep || (length == 1 && sixteenth != lastSixteenth);
}

// Frames from a step to the next at `bpm`: the step's share of an eighth note (the swing fraction
// for an even step, the rest for an odd one), at most longestCount.
inline double stepFrames (double sampleRate, double bpm, double share)
{
    return std::min (sampleRate * 60.0 / bpm * 0.25 * 2.0 * share, longestCount);
}

// Frames a sequencer voice of a looping or gated pad sounds before its release: nine tenths of a
// sixteenth at `bpm`, at least one and at most longestCount.
inline int gateFrames (double sampleRate, double bpm)
{
    return (int)std::clamp (sampleRate * 60.0 / bpm * 0.25 * 0.9, 1.0, longestCount);
}
} // namespace steptiming
