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

    static constexpr bool admits()
    {
        return true;
    }
    static constexpr int framesKept()
    {
        return chunk;
    }
    static void step() {}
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

    static constexpr bool admits()
    {
        return true;
    }
    static constexpr int framesKept()
    {
        return chunk;
    }
    static void step() {}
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

// The amplitude of voices whose envelopes move, each in a stage of its own that the run keeps
// (EnvelopeRun, FrameRules.h), at a gain that stays (`gainMoves` false) or takes a smoothing step a
// frame towards its target. The run stops before the frame whose step would change any voice's
// stage (admits), which the full frame then renders.
template <int voices, bool gainMoves>
struct SteppedEnvelope
{
    using F = FloatLanes<voices>;
    F gain, target, factor;
    F level, steps, direction, bound;
    MaskLanes<voices> silent;
    F stepped = F (0.0f);

    [[gnu::always_inline]] void step()
    {
        stepped = level + steps;
    }
    [[gnu::always_inline]] bool admits()
    {
        step();
        return !reachesBound (stepped * direction, bound);
    }
    // The frames from here on whose levels surely stay short of their bounds (framesBeforeBound).
    int framesKept() const
    {
        return framesBeforeBound (level, steps, direction, bound);
    }
    [[gnu::always_inline]] F next()
    {
        level = stepped;
        if constexpr (gainMoves)
            gain = smoothed (gain, target, factor);
        return amplitudeOf (silent, gain, level);
    }
    static constexpr bool endsRun()
    {
        return false;
    }
    void storeInto (Running* s, int) const
    {
        if constexpr (gainMoves)
            eachLane (gain, [&] (int l, float x) { s[l].gain = x; });
        eachLane (level, [&] (int l, float x) { s[l].envelopeLevel = x; });
    }
};

// The stepped envelope of every voice from where it is, or false when any has no run (envelopeRun).
template <int voices, bool gainMoves>
[[gnu::always_inline]] inline bool steppedEnvelopeOf (const Running* s, const SpanSettings* const* pads,
                                                      const SpanConstants& k,
                                                      SteppedEnvelope<voices, gainMoves>& envelope)
{
    EnvelopeRun runs[voices];
    for (int l = 0; l < voices; ++l)
        if (!envelopeRun (s[l], *pads[l], runs[l]))
            return false;
    envelope.gain = floatLanesOf<voices> ([&] (int l) { return s[l].gain; });
    envelope.target = floatLanesOf<voices> ([&] (int l) { return pads[l]->targetGain; });
    envelope.factor = k.smoothingF;
    envelope.level = floatLanesOf<voices> ([&] (int l) { return runs[l].level; });
    envelope.steps = floatLanesOf<voices> ([&] (int l) { return runs[l].step; });
    envelope.direction = floatLanesOf<voices> ([&] (int l) { return runs[l].direction; });
    envelope.bound = floatLanesOf<voices> ([&] (int l) { return runs[l].bound; });
    envelope.silent = maskLanesOf<voices> ([&] (int l) { return pads[l]->silent; });
    return true;
}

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

    static constexpr bool admits()
    {
        return true;
    }
    static constexpr int framesKept()
    {
        return 0; // the run asks endsRun after every frame
    }
    static void step() {}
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
    // The frames from `position` on whose read positions surely stay inside `bounds`, worked out for
    // four voices inside their loops' fold-free parts (framesInside); one voice asks every frame.
    static constexpr bool countsFrames = voices == laneCount;
    template <typename Bounds>
    int framesWithin (const Bounds& bounds, DoubleLanes<voices> position) const
    {
        return framesInside (bounds.low, position, bounds.high, increment);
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
    // The increment moves: every frame asks its bounds.
    static constexpr bool countsFrames = false;
    void storeInto (Running* s, int) const
    {
        eachLane (increment, [&] (int l, double x) { s[l].increment = x; });
    }
};

// Where frames known beforehand to fold nothing may render: anywhere.
struct Anywhere
{
    template <typename Position>
    static constexpr bool holds (Position)
    {
        return true;
    }
};

// An amplitude whose frames are known beforehand to keep their envelopes' stages: it steps without
// asking.
template <typename Amplitude>
struct Unasked : Amplitude
{
    [[gnu::always_inline]] bool admits()
    {
        Amplitude::step();
        return true;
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
    for (; n < to && bounds.holds (run.position) && amplitude.admits(); ++n)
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
    int n = from;
    // With a held increment, four voices first take the frames that no bound can stop, worked out once
    // (framesWithin, framesKept), without asking (Anywhere, Unasked); then the rest, each asking.
    if constexpr (Increment::countsFrames)
    {
        Unasked<Amplitude> unasked{ amplitude };
        n = sustainedFrames<filtered, stereo> (
            run, reader, Anywhere{}, unasked, panGains, increment, left, right, from,
            from + std::min (
                       { to - from, increment.framesWithin (bounds, run.position), amplitude.framesKept() }));
        amplitude = unasked;
    }
    n = sustainedFrames<filtered, stereo> (run, reader, bounds, amplitude, panGains, increment, left, right,
                                           n, to);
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

// Whether a voice may render in a run of sustained frames among others: it sounds, no choke fades
// it, and it moves (a run of an increment of 0 would not know which part of the loop folds nothing).
[[gnu::always_inline]] inline bool mayRunAlongside (const Running& s)
{
    return s.active && unchoked (s) && (s.increment > 0.0 || s.increment < 0.0);
}

// Where each voice's read position may be for its frame to fold nothing. The region's last frame,
// whose following frame is itself, is left to renderFrame, so that the two frames interpolated in
// lanes always lie side by side.
template <int voices>
[[gnu::always_inline]] inline FoldFree<voices> foldFreeAlongside (const Running* s, const Fixed* voice)
{
    return { doubleLanesOf<voices> ([&] (int l) { return foldFreeLow (s[l], voice[l]); }),
             doubleLanesOf<voices> (
                 [&] (int l) { return std::min (foldFreeHigh (s[l], voice[l]), voice[l].end - 1.0); }) };
}

// Renders frames `from` on of bending, looping voices (one, or four side by side in lanes) while
// every one plays on inside the part of its region where its frame folds nothing, its envelope keeps
// its stage (at the sustain level, or for four, stepping through its attack, decay or release:
// SteppedEnvelope) and its gate stays open: the skeleton with the gain smoothed and the pan gains and the
// increment's targets from the look-ahead. Stops before `to` or the first frame where any of them would do
// more; returns the first frame it did not render. Frame n's sounds go to `left` and `right` at n (mixInto).
template <bool filtered, bool stereo, int voices, typename Sums>
int renderBending (Running* s, const Fixed* voice, const SpanSettings* const* pads, const SpanConstants& k,
                   const FramesAhead<voices>& ahead, const Reader<voices>& reader, int from, int to,
                   Sums left, Sums right)
{
    int last = to;
    bool sustained = true;
    for (int l = 0; l < voices; ++l)
    {
        // One voice alone runs only at its sustain level: its moving envelope's frames are few
        // enough that a second run loop would cost it more than it saves.
        if (!s[l].active || (voices == 1 && !holdsSustain (s[l])) || !unchoked (s[l]) ||
            !(s[l].increment > 0.0 || s[l].increment < 0.0))
            return from;
        sustained = voices == 1 || (sustained && holdsSustain (s[l]));
        last = s[l].lastBeforeGate (from, last);
    }

    const FoldFree<voices> bounds = foldFreeAlongside<voices> (s, voice);
    const SmoothedAmplitude<voices> amplitude{
        floatLanesOf<voices> ([&] (int l) { return s[l].gain; }),
        floatLanesOf<voices> ([&] (int l) { return pads[l]->targetGain; }), k.smoothingF,
        floatLanesOf<voices> ([&] (int l) { return pads[l]->sustain; }),
        maskLanesOf<voices> ([&] (int l) { return pads[l]->silent; })
    };
    const DoubleLanes<voices> increment = doubleLanesOf<voices> ([&] (int l) { return s[l].increment; });
    if (sustained)
        return renderSustained<filtered, stereo> (
            s, voice, reader, bounds, amplitude, PanGainsAhead<voices>{ &ahead },
            IncrementAhead<voices>{ increment, signsOf (increment), k.smoothing, &ahead }, left, right, from,
            last);
    const IncrementAhead<voices> incrementAhead{ increment, signsOf (increment), k.smoothing, &ahead };
    const PanGainsAhead<voices> panGains{ &ahead };

    if constexpr (voices == laneCount)
    {
        SteppedEnvelope<voices, true> envelope{};
        if (steppedEnvelopeOf (s, pads, k, envelope))
            return renderSustained<filtered, stereo> (s, voice, reader, bounds, envelope, panGains,
                                                      incrementAhead, left, right, from, last);
    }
    return from;
}

// Renders frames `from` on of four settled, looping voices side by side in lanes (their increments'
// targets in `targets`) while every one stays settled, plays on inside the part of its region where
// its frame folds nothing, and keeps its gate open: the skeleton with gain, pan gains and increment
// held, and each voice's envelope held at rest or stepping through its stage (SteppedEnvelope).
// Returns the first frame it did not render; frame n's sounds go to row n of `left` and `right`.
template <bool filtered, bool stereo>
int renderSettledAlongside (Running* s, const Fixed* voice, const SpanSettings* const* pads,
                            const SpanConstants& k, const double* targets, const Reader<laneCount>& reader,
                            int from, int to, float (*left)[laneCount], float (*right)[laneCount])
{
    int last = to;
    bool rest = true;
    for (int l = 0; l < laneCount; ++l)
    {
        if (!mayRunAlongside (s[l]) || !settled (s[l], *pads[l], k, targets[l]))
            return from;
        rest = rest && atRest (s[l], *pads[l]);
        last = s[l].lastBeforeGate (from, last);
    }

    const FoldFree<laneCount> bounds = foldFreeAlongside<laneCount> (s, voice);
    const HeldPanGains<laneCount> panGains{ floatsOf ([&] (int l) { return s[l].leftGain; }),
                                            floatsOf ([&] (int l) { return s[l].rightGain; }) };
    const HeldIncrement<laneCount> increment{ doubleLanesOf<laneCount> ([&] (int l)
                                                                        { return s[l].increment; }) };
    if (rest)
        return renderSustained<filtered, stereo> (
            s, voice, reader, bounds,
            HeldAmplitude<laneCount>{ floatsOf (
                [&] (int l) { return amplitudeOf (pads[l]->silent, s[l].gain, s[l].envelopeLevel); }) },
            panGains, increment, left, right, from, last);

    SteppedEnvelope<laneCount, false> envelope{};
    if (!steppedEnvelopeOf (s, pads, k, envelope))
        return from;
    return renderSustained<filtered, stereo> (s, voice, reader, bounds, envelope, panGains, increment, left,
                                              right, from, last);
}
} // namespace
} // namespace voicerender
