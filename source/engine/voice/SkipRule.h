#pragma once

// What may be skipped. A frame may leave out a step only when the step would change nothing, bit
// for bit: a voice "at rest" (sustain level held, gain, pan and increment exactly on their targets,
// no release asked for) changes nothing but its read position and filter from frame to frame; a
// settled pan keeps the gains it has. The renderers test these and stop skipping at the first frame
// where a fold, the end fade, the gate or an event could do more.

#include "Step.h"

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace kernel
{
namespace
{
// Whether a frame would change nothing of the voice but its read position and filter: the
// envelope holds the sustain level, gain, pan and increment sit exactly on their targets (a
// smoothing step leaves them as they are), and no release has been asked for.
inline bool atRest (const Running& s, const SpanSettings& pad, const SpanConstants& k, double target)
{
    return s.envelopeStage == 2 && !s.releaseRequested && s.envelopeLevel == pad.sustain &&
           s.gain + (pad.targetGain - s.gain) * k.smoothingF == s.gain &&
           s.pan + (pad.pan - s.pan) * k.smoothingF == s.pan && s.pan == s.panOfGains &&
           s.increment + (std::copysign (target, s.increment) - s.increment) * k.smoothing == s.increment;
}

// Whether four voices' pans have settled: a smoothing step leaves each as it is, bit for bit, and
// the gains a voice holds are those of its pan. Their gains then stay as they are.
[[gnu::always_inline]] inline bool panSettled (lanes::Floats pan, lanes::Floats panOfGains,
                                               lanes::Floats target, const SpanConstants& k)
{
    return lanes::sameBits (smoothed (pan, target, lanes::Floats (k.smoothingF)), pan) &&
           lanes::sameBits (panOfGains, pan);
}
} // namespace
} // namespace kernel
