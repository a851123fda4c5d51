#pragma once

// The one skeleton of the frames that leave rules out, written once for one voice (float, double)
// or four side by side (lanes::Floats, FourDoubles): frames of voices that fold nothing and whose
// gain, pan and increment are settled or follow the look-ahead, each giving the bits the full frame
// (renderFrame) gives it, without the rules that would change nothing (FrameRules.h). What differs
// between its uses is chosen at compile time by the policies it is given, not by a second copy of
// the frame:
// - where it may render: FoldFree inside a loop, BeforeFade for a one-shot (FrameRules.h);
// - the amplitude: HeldAmplitude at rest, MovingEnvelope while a settled voice's envelope moves,
//   SmoothedAmplitude while the gain moves at the sustain level;
// - the pan gains: HeldPanGains when settled, PanGainsAhead from the look-ahead;
// - the increment: HeldIncrement when settled, IncrementAhead towards the look-ahead's targets.
// A settled voice (renderSettled) holds pan gains and increment, and its amplitude at rest; bending
// loops, one alone or four side by side in lanes (renderBending), follow the look-ahead at their
// sustain level. Each policy is a type, so every use compiles to a loop of its own with no branch on
// what it does not need.

#include "LookAhead.h"

// Voices.cpp is the one file that includes this: internal linkage lets the compiler see every
// call, as it needs to for the renderers' inlining.
namespace voicerender
{
namespace
{
// What every sustained frame changes: the read position and the filter's states, loaded from the
// voices and stored back.
template <int voices>
struct ReadState
{
    explicit ReadState (const Running* s)
        : position (doubleLanesOf<voices> ([&] (int l) { return s[l].position; })),
          ic1Left (floatLanesOf<voices> ([&] (int l) { return s[l].ic1[0]; })),
          ic2Left (floatLanesOf<voices> ([&] (int l) { return s[l].ic2[0]; })),
          ic1Right (floatLanesOf<voices> ([&] (int l) { return s[l].ic1[1]; })),
          ic2Right (floatLanesOf<voices> ([&] (int l) { return s[l].ic2[1]; }))
    {
    }

    void storeInto (Running* s) const
    {
        eachLane (position, [&] (int l, double x) { s[l].position = x; });
        eachLane (ic1Left, [&] (int l, float x) { s[l].ic1[0] = x; });
        eachLane (ic2Left, [&] (int l, float x) { s[l].ic2[0] = x; });
        eachLane (ic1Right, [&] (int l, float x) { s[l].ic1[1] = x; });
        eachLane (ic2Right, [&] (int l, float x) { s[l].ic2[1] = x; });
    }

    DoubleLanes<voices> position;
    FloatLanes<voices> ic1Left, ic2Left, ic1Right, ic2Right;
};

// The amplitude of a voice at rest: it stays as it is.
template <int voices>
struct HeldAmplitude
{
    FloatLanes<voices> amplitude;

    [[gnu::always_inline]] FloatLanes<voices> next() const
    {
        return amplitude;
    }
    static constexpr bool endsRun()
    {
        return false;
    }
    void storeInto (Running*, int) const {}
};

// The amplitude of a voice whose gain moves: a smoothing step a frame towards its target, at the
// envelope's sustain level.
template <int voices>
struct SmoothedAmplitude
{
    using F = FloatLanes<voices>;
    F gain;
    F target, factor, level;
    MaskLanes<voices> silent;

    [[gnu::always_inline]] F next()
    {
        gain = smoothed (gain, target, factor);
        return amplitudeOf (silent, gain, level);
    }
    static constexpr bool endsRun()
    {
        return false;
    }
    void storeInto (Running* s, int) const
    {
        eachLane (gain, [&] (int l, float x) { s[l].gain = x; });
        eachLane (level, [&] (int l, float x) { s[l].envelopeLevel = x; });
    }
};

// The amplitude of one settled voice whose envelope moves (attack, decay or release) at a gain that
// stays: the envelope's step a frame, held here in locals. The run ends after the frame that brings
// the sustain level, from where the voice is at rest, or that ends the voice.
struct MovingEnvelope
{
    explicit MovingEnvelope (const Running& s, const SpanSettings& settings, float sampleRate)
        : pad (&settings), rate (sampleRate), gain (s.gain), envelopeLevel (s.envelopeLevel),
          releaseStep (s.releaseStep), envelopeStage (s.envelopeStage), releaseRequested (s.releaseRequested),
          active (s.active)
    {
    }

    [[gnu::always_inline]] float next()
    {
        stepEnvelope (*this, *pad, rate);
        return amplitudeOf (pad->silent, gain, envelopeLevel);
    }
    [[gnu::always_inline]] bool endsRun() const
    {
        return !active || envelopeStage == EnvelopeStage::sustain;
    }
    void storeInto (Running* s, int) const
    {
        s->envelopeLevel = envelopeLevel;
        s->releaseStep = releaseStep;
        s->envelopeStage = envelopeStage;
        s->active = active;
    }

    const SpanSettings* pad;
    float rate, gain;
    float envelopeLevel, releaseStep;
    EnvelopeStage envelopeStage;
    bool releaseRequested, active;
};

// The pan gains of a voice at rest: they stay as they are.
template <int voices>
struct HeldPanGains
{
    FloatLanes<voices> left, right;

    [[gnu::always_inline]] FloatLanes<voices> leftAt (int) const
    {
        return left;
    }
    [[gnu::always_inline]] FloatLanes<voices> rightAt (int) const
    {
        return right;
    }
    void storeInto (Running*, int) const {}
};

// The pan gains of frame n from the look-ahead; the voices keep the pan and gains of the last frame.
template <int voices>
struct PanGainsAhead
{
    const FramesAhead<voices>* ahead;

    [[gnu::always_inline]] FloatLanes<voices> leftAt (int n) const
    {
        return loadRow<voices> (ahead->leftGains[n]);
    }
    [[gnu::always_inline]] FloatLanes<voices> rightAt (int n) const
    {
        return loadRow<voices> (ahead->rightGains[n]);
    }
    void storeInto (Running* s, int last) const
    {
        for (int l = 0; l < voices; ++l)
        {
            s[l].pan = s[l].panOfGains = ahead->pans[last][l];
            s[l].leftGain = ahead->leftGains[last][l];
            s[l].rightGain = ahead->rightGains[last][l];
        }
    }
};

// The increment of a voice at rest: it stays, and moves the read position on by itself.
template <int voices>
struct HeldIncrement
{
    DoubleLanes<voices> increment;

    [[gnu::always_inline]] void move (DoubleLanes<voices>& position, int) const
    {
        position = position + increment;
    }
    void storeInto (Running*, int) const {}
};

// The increment of a bending voice: a smoothing step a frame towards frame n's target from the
// look-ahead, which takes the increment's sign (nothing folds in the run, so the signs stay).
template <int voices>
struct IncrementAhead
{
    DoubleLanes<voices> increment;
    DoubleLanes<voices> signs, smoothing;
    const FramesAhead<voices>* ahead;

    [[gnu::always_inline]] void move (DoubleLanes<voices>& position, int n)
    {
        advance (position, increment, withSigns (loadRow<voices> (ahead->targets[n]), signs), smoothing);
    }
    void storeInto (Running* s, int) const
    {
        eachLane (increment, [&] (int l, double x) { s[l].increment = x; });
    }
};

// The skeleton: renders frames `from` on, up to `to`, of one voice or four side by side while
// `bounds` hold, each frame's sounds mixed into `left` and `right` (mixInto); returns the first
// frame it did not render, with `state`, `amplitude` and `increment` moved on to it. Not inlined:
// its loop then has the registers to itself instead of sharing them with the full frame's values
// around it, for the price of one call a run.
template <bool filtered, bool stereo, int voices, typename Bounds, typename Amplitude, typename PanGains,
          typename Increment, typename Sums>
[[gnu::noinline]] int sustainedFrames (ReadState<voices>& state, const Reader<voices> reader,
                                       const Bounds bounds, Amplitude& amplitudeState,
                                       const PanGains panGains, Increment& incrementState,
                                       Sums __restrict left, Sums __restrict right, int from, int to)
{
    using F = FloatLanes<voices>;
    // In locals, which the stores into the sums cannot reach.
    ReadState<voices> run = state;
    Amplitude amplitude = amplitudeState;
    Increment increment = incrementState;
    // A mono voice's right filter state follows its left one: it is set once, after the run.
    F& ic1Right = stereo ? run.ic1Right : run.ic1Left;
    F& ic2Right = stereo ? run.ic2Right : run.ic2Left;

    int n = from;
    for (; n < to && bounds.holds (run.position); ++n)
    {
        F xLeft, xRight;
        readSides<filtered, stereo, true> (reader, run.position, run.ic1Left, run.ic2Left, ic1Right, ic2Right,
                                           xLeft, xRight);
        const F a = amplitude.next();
        mixInto (left, n, panned (xLeft, a, panGains.leftAt (n)));
        mixInto (right, n, panned (xRight, a, panGains.rightAt (n)));
        increment.move (run.position, n);
        if (amplitude.endsRun())
        {
            ++n;
            break;
        }
    }

    if constexpr (filtered && !stereo)
    {
        run.ic1Right = run.ic1Left;
        run.ic2Right = run.ic2Left;
    }
    state = run;
    amplitudeState = amplitude;
    incrementState = increment;
    return n;
}

// Renders the sustained frames from `from` on (sustainedFrames) and moves the voices' state on by
// the frames rendered: what the read and the policies changed, the frame count and the gate's
// countdown, and a loop's re-entry at the last frame's end (which the next frame's bounds left out).
template <bool filtered, bool stereo, int voices, typename Bounds, typename Amplitude, typename PanGains,
          typename Increment, typename Sums>
[[gnu::always_inline]] inline int
renderSustained (Running* s, const Fixed* voice, const Reader<voices>& reader, Bounds bounds,
                 Amplitude amplitude, PanGains panGains, Increment increment, Sums left, Sums right, int from,
                 int to)
{
    ReadState<voices> run (s);
    const int n = sustainedFrames<filtered, stereo> (run, reader, bounds, amplitude, panGains, increment,
                                                     left, right, from, to);
    if (n == from)
        return n;
    run.storeInto (s);
    amplitude.storeInto (s, n - 1);
    panGains.storeInto (s, n - 1);
    increment.storeInto (s, n - 1);
    for (int l = 0; l < voices; ++l)
    {
        s[l].countFrames (n - from);
        if constexpr (Bounds::looping)
            reenterLoop (s[l], voice[l]);
    }
    return n;
}

// Renders the frames from `frame` on while a settled voice stays so: the sustained frames' skeleton
// with gain, pan gains and increment held, and the amplitude held too when the voice is at rest
// (`envelopeMoves` false), else taking the envelope's step each frame (MovingEnvelope). Stops before
// a frame that leaves the loop or region, enters the end fade or brings the gate's release. Returns
// the first frame it did not render.
template <bool looping, bool filtered, bool stereo, bool envelopeMoves>
[[gnu::always_inline]] inline int renderSettled (Running& s, const Fixed& voice, const SpanSettings& pad,
                                                 const SpanConstants& k, const Reader<1>& reader,
                                                 float* __restrict left, float* __restrict right, int frame,
                                                 int frames)
{
    const auto amplitude = [&]
    {
        if constexpr (envelopeMoves)
            return MovingEnvelope (s, pad, k.rate);
        else
            return HeldAmplitude<1>{ amplitudeOf (pad.silent, s.gain, s.envelopeLevel) };
    }();
    const HeldPanGains<1> panGains{ s.leftGain, s.rightGain };
    const HeldIncrement<1> increment{ s.increment };
    const int to = s.lastBeforeGate (frame, frames);
    // Settled, the increment stands, and with it a loop's fold-free part and a one-shot's fade bound.
    if constexpr (looping)
        return renderSustained<filtered, stereo> (
            &s, &voice, reader, FoldFree<1>{ foldFreeLow (s, voice), foldFreeHigh (s, voice) }, amplitude,
            panGains, increment, left, right, frame, to);
    else
        return renderSustained<filtered, stereo> (
            &s, &voice, reader,
            BeforeFade{ voice.start, voice.end, s.increment, fadeFrom (s.increment, k.fadeFrames) },
            amplitude, panGains, increment, left, right, frame, to);
}

// Renders frames `from` on of bending, looping voices (one, or four side by side in lanes) while
// every one plays on at its sustain level inside the part of its region where its frame folds
// nothing, and its gate stays open: the skeleton with the gain smoothed and the pan gains and the
// increment's targets from the look-ahead. Stops before `to` or the first frame where any of them
// would do more; returns the first frame it did not render. Frame n's sounds go to `left` and
// `right` at n (mixInto).
template <bool filtered, bool stereo, int voices, typename Sums>
int renderBending (Running* s, const Fixed* voice, const SpanSettings* const* pads, const SpanConstants& k,
                   const FramesAhead<voices>& ahead, const Reader<voices>& reader, int from, int to,
                   Sums left, Sums right)
{
    int last = to;
    for (int l = 0; l < voices; ++l)
    {
        // A run of an increment of 0 would not know which part of the loop folds nothing.
        if (!s[l].active || !holdsSustain (s[l]) || !unchoked (s[l]) ||
            !(s[l].increment > 0.0 || s[l].increment < 0.0))
            return from;
        last = s[l].lastBeforeGate (from, last);
    }

    // Where the read position may be for the frame to fold nothing. The region's last frame, whose
    // following frame is itself, is left to renderFrame, so that the two frames interpolated in
    // lanes always lie side by side.
    const FoldFree<voices> bounds{
        doubleLanesOf<voices> ([&] (int l) { return foldFreeLow (s[l], voice[l]); }),
        doubleLanesOf<voices> ([&] (int l)
                               { return std::min (foldFreeHigh (s[l], voice[l]), voice[l].end - 1.0); })
    };
    const SmoothedAmplitude<voices> amplitude{
        floatLanesOf<voices> ([&] (int l) { return s[l].gain; }),
        floatLanesOf<voices> ([&] (int l) { return pads[l]->targetGain; }), k.smoothingF,
        floatLanesOf<voices> ([&] (int l) { return pads[l]->sustain; }),
        maskLanesOf<voices> ([&] (int l) { return pads[l]->silent; })
    };
    const DoubleLanes<voices> increment = doubleLanesOf<voices> ([&] (int l) { return s[l].increment; });
    return renderSustained<filtered, stereo> (
        s, voice, reader, bounds, amplitude, PanGainsAhead<voices>{ &ahead },
        IncrementAhead<voices>{ increment, signsOf (increment), k.smoothing, &ahead }, left, right, from,
        last);
}
} // namespace
} // namespace voicerender
