// The pattern sequencer: the transport of each span of a block (the host's, carried from block to
// block, or the instrument's own), both clocks, the frames on which neither can fire, and the firing
// of a step. Audio thread only, except stop().
#include "Engine.h"
#include "StepTiming.h"

#include <algorithm>
#include <cmath>

namespace
{
// What the play head says for this block. A tempo or position that is not a finite number, or a
// tempo that is not positive, counts as not given: it would stop the clock or divide by zero. Any
// other tempo is the host's and is used as it is.
HostTransport askHost (juce::AudioPlayHead* head)
{
    HostTransport host;
    if (head == nullptr)
        return host;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return host;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        host.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        host.ppq = *ppq;
    host.playing = position->getIsPlaying();
    host.answered = true;
    return host;
}
} // namespace

void TessaroEngine::stop()
{
    paused = false;
    playing = false;
    stopRequested = true;
    currentStep = -1;
}

bool TessaroEngine::followsHostTimeline() const
{
    return wrapperType == wrapperType_LV2;
}

void TessaroEngine::askHostForBlock()
{
    // The LV2 entry point has put the block's messages in already; other hosts answer once for the
    // whole block through the play head.
    if (followsHostTimeline())
        return;
    auto host = askHost (getPlayHead());
    // A position without a tempo runs at the tempo parameter's.
    if (host.ppq.has_value() && !host.bpm.has_value())
        host.bpm = (double)values.tempo->load();
    hostTimeline.clearMessages();
    hostTimeline.add ({ 0, host });
}

int TessaroEngine::nextTransportChange (int frame, int frames) const
{
    return hostTimeline.nextChange (frame, frames);
}

void TessaroEngine::endTransportSpan (const BlockTransport& transport, int frame)
{
    hostTimeline.advance (frame - transport.firstFrame);
}

void TessaroEngine::endTransportBlock (const BlockTransport& transport, int frames)
{
    endTransportSpan (transport, frames);
    hostTimeline.finishBlock (sampleRate);
}

void TessaroEngine::followHostWithoutPlaying (int frames)
{
    askHostForBlock();
    for (int frame = 0; frame < frames;)
    {
        hostTimeline.at (frame, sampleRate);
        const int next = hostTimeline.nextChange (frame, frames);
        hostTimeline.advance (next - frame);
        frame = next;
    }
    hostTimeline.finishBlock (sampleRate);
}

void TessaroEngine::releaseLoopsForHostStop()
{
    // The host stopped: loops end with their release, one-shots play out.
    for (auto& voice : voices)
        if (voice.looping)
            voice.releaseRequested = true;
    currentStep = -1;
}

TessaroEngine::BlockTransport TessaroEngine::beginTransport (int frame)
{
    const bool sync = values.sync->load() > 0.5f;
    const double tempo = values.tempo->load();
    const auto place = hostTimeline.at (frame, sampleRate);
    const auto& host = place.transport;

    BlockTransport transport;
    transport.firstFrame = frame;
    transport.bpm = sync && host.bpm.has_value() ? *host.bpm : tempo;
    transport.ppq = host.ppq.value_or (0.0);
    transport.anchorFrames = place.sinceAnchor;
    transport.length = juce::jlimit (1, numSteps, (int)values.length->load());
    transport.locked = sync && host.ppq.has_value();
    currentTempo = transport.bpm;

    if (transport.locked)
    {
        playing = host.playing;
        if (hostWasPlaying && !host.playing)
            releaseLoopsForHostStop();
        hostWasPlaying = host.playing;
        transport.clockRuns = host.playing;
    }
    else
    {
        // A host that drove the pattern and now says it has stopped, without a position (hosts may
        // leave the position out while stopped), stops it as a locked stop does.
        if (sync && hostWasPlaying && host.answered && !host.playing)
        {
            playing = false;
            releaseLoopsForHostStop();
            hostWasPlaying = false;
        }
        transport.clockRuns = playing;
    }

    if (!transport.clockRuns)
    {
        if (sequencerRunning)
            currentStep = -1;
        sequencerRunning = false;
        // Stopped, a selection takes effect at once.
        chainPosition = 0;
        playingPattern.store (patternAtWrap (std::nullopt));
    }
    else if (!sequencerRunning)
    {
        stepCountdown = 0.0;
        nextStep = 0;
        lastFiredStep = -1;
        sequencerRunning = true;
        firstFire = true;
    }

    if (const int jump = requestedStep.exchange (-1); jump >= 0)
    {
        nextStep = jump % transport.length;
        stepCountdown = 0.0;
        lastFiredStep = -1;
    }

    transport.swing = (double)values.swing->load() / 100.0;
    return transport;
}

namespace
{
struct LockedPlace
{
    int step;
    double sixteenth;
};

// The position of frame `frame` of the block: counted from the host's anchor, so that it is the
// same however the host cuts its blocks.
double beatAt (const TessaroEngine::BlockTransport& transport, int frame, double sampleRate)
{
    return steptiming::frameBeat (transport.ppq, transport.anchorFrames + (frame - transport.firstFrame),
                                  transport.bpm, sampleRate);
}

LockedPlace lockedPlace (const TessaroEngine::BlockTransport& transport, int frame, double sampleRate)
{
    const double beat = beatAt (transport, frame, sampleRate);
    return { steptiming::lockedStep (beat, transport.swing, transport.length),
             steptiming::sixteenthAt (beat, transport.swing) };
}
} // namespace

bool TessaroEngine::clockFiresAt (const BlockTransport& transport, int frame) const
{
    if (!transport.locked)
        return stepCountdown <= 0.0;
    const auto place = lockedPlace (transport, frame, sampleRate);
    return steptiming::lockedFires (place.step, place.sixteenth, transport.length, lastFiredStep,
                                    lastFiredSixteenth);
}

void TessaroEngine::advanceClock (const BlockTransport& transport, int frame)
{
    if (transport.locked)
    {
        const auto place = lockedPlace (transport, frame, sampleRate);
        if (steptiming::lockedFires (place.step, place.sixteenth, transport.length, lastFiredStep,
                                     lastFiredSixteenth))
        {
            fireStep (place.step, steptiming::lockedCycle (beatAt (transport, frame, sampleRate),
                                                           transport.swing, transport.length));
            lastFiredStep = place.step;
            lastFiredSixteenth = place.sixteenth;
        }
        return;
    }

    if (stepCountdown <= 0.0)
    {
        fireStep (nextStep);
        const double share = nextStep % 2 == 0 ? transport.swing : 1.0 - transport.swing;
        // The fractional remainder carries over, so the clock keeps to the tempo.
        stepCountdown += steptiming::stepFrames (sampleRate, transport.bpm, share);
        nextStep = (nextStep + 1) % transport.length;
    }
    stepCountdown -= 1.0;
}

int TessaroEngine::passQuietClock (const BlockTransport& transport, int frame, int limit)
{
    if (frame >= limit)
        return frame;
    if (!transport.locked)
    {
        // While the countdown is at least 1 it stays above zero, and taking 1 off it is exact, so n
        // frames take n off at once.
        if (!(stepCountdown >= 1.0))
            return frame;
        const int quiet = (int)std::min ((double)(limit - frame), std::floor (stepCountdown));
        stepCountdown -= quiet;
        return frame + quiet;
    }

    if (clockFiresAt (transport, frame))
        return frame;
    // Positions rise with the frame. Past a position the arithmetic cannot reach (an infinite one,
    // at tempos near the largest double) every frame keeps the place that has just fired.
    const double beat = beatAt (transport, frame, sampleRate);
    if (!std::isfinite (beat))
        return limit;
    // The frames whose positions lie below `below` keep this frame's step: the last of them is
    // estimated from the tempo and checked with the clock's own arithmetic, searching back from the
    // estimate in halves when it is more than a frame off, so a run costs at most a logarithm of
    // the block.
    const double below = steptiming::placeHoldsBelow (beat, transport.swing);
    const auto quietAt = [&] (int f) { return beatAt (transport, f, sampleRate) < below; };
    const double fromAnchor = (double)(transport.anchorFrames + (frame - transport.firstFrame));
    const double reach = (below - transport.ppq) * (60.0 * sampleRate) / transport.bpm - fromAnchor;
    int end = frame + (reach > 0.0 ? (int)std::min (std::floor (reach), (double)(limit - frame)) : 0);
    if (end > frame && !quietAt (end - 1))
    {
        // The last quiet frame lies before end - 1; frame - 1 stands for "none", quiet by default.
        int low = frame - 1, high = end - 1;
        while (high - low > 1)
        {
            const int middle = low + (high - low) / 2;
            (quietAt (middle) ? low : high) = middle;
        }
        end = low + 1;
    }
    return end;
}

int TessaroEngine::patternAtWrap (std::optional<double> cycle)
{
    const int entries = std::clamp (chainLength.load(), 0, maxChainLength);
    if (!chainOn.load() || entries == 0)
    {
        playingChainEntry.store (-1);
        return std::clamp (selectedPattern.load(), 0, numPatterns - 1);
    }
    // The own clock starts from the first entry and moves on one entry a pass.
    if (cycle.has_value())
        chainPosition = steptiming::chainEntry (*cycle, entries);
    else if (sequencerRunning && !firstFire)
        chainPosition = (chainPosition + 1) % entries;
    else
        chainPosition = std::clamp (chainPosition, 0, entries - 1);
    playingChainEntry.store (chainPosition);
    return std::min ((int)chain[(size_t)chainPosition].load(), numPatterns - 1);
}

void TessaroEngine::fireStep (int step, std::optional<double> cycle)
{
    // The pattern changes on the wrap; the first step after a start plays the pattern chosen at
    // once; locked to the host with the chain on, the song position picks the entry on every step,
    // so that a locate lands in its pattern at once.
    if (step == 0 || firstFire || (cycle.has_value() && chainOn.load()))
        playingPattern.store (patternAtWrap (cycle));
    firstFire = false;

    currentStep = step;
    const auto& sounding = patterns[(size_t)playingPattern.load()];
    for (int track = 0; track < numPads; ++track)
        if ((sounding.words[(size_t)track].load() >> step) & 1u)
        {
            const int velocity = sounding.velocities[(size_t)track][(size_t)step].load();
            trigger (track, 36 + track, (float)std::clamp (velocity, 1, fullVelocity) / (float)fullVelocity,
                     true);
        }
}
