#include "Processor.h"
#include "StepTiming.h"

#include <cmath>

namespace
{
// What the host's play head said for this block; empty fields are what it did not give.
struct HostTransport
{
    std::optional<double> bpm, ppq;
    bool playing = false;
};

// A tempo or position that is not a finite number (or a tempo that is not positive) would stop
// the clock for ever or divide by zero; such a value counts as not given. A positive tempo is held
// within `tempoRange`, the range of the tempo parameter, so that step and gate lengths stay
// finite and within an integer's reach.
HostTransport askHost (juce::AudioPlayHead* head, juce::Range<double> tempoRange)
{
    HostTransport host;
    if (head == nullptr)
        return host;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return host;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        host.bpm = tempoRange.clipValue (*bpm);
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        host.ppq = *ppq;
    host.playing = position->getIsPlaying();
    return host;
}

// An LV2 block without the host's position continues the last one given, as the host's clock has
// run on; a block with one replaces it. The carried position then moves past this block's frames.
HostTransport carryOver (HostTransport host, TessaroProcessor::CarriedPosition& carried, int frames,
                         double sampleRate)
{
    if (host.ppq.has_value() && host.bpm.has_value())
        carried = { true, host.playing, *host.bpm, *host.ppq };
    else if (host.ppq.has_value() || host.bpm.has_value())
        carried.valid = false;
    else if (carried.valid)
        host = { carried.bpm, carried.ppq, carried.playing };

    if (carried.valid && carried.playing)
        carried.ppq = steptiming::frameBeat (carried.ppq, frames, carried.bpm, sampleRate);
    return host;
}
} // namespace

void TessaroProcessor::stop()
{
    paused = false;
    playing = false;
    stopRequested = true;
    currentStep = -1;
}

TessaroProcessor::BlockTransport TessaroProcessor::beginTransportBlock (int frames)
{
    const bool sync = parameters.getRawParameterValue ("sync")->load() > 0.5f;
    const double tempo = parameters.getRawParameterValue ("tempo")->load();
    auto host = askHost (getPlayHead(), tempoRange);
    if (wrapperType == wrapperType_LV2)
        host = carryOver (host, carriedPosition, frames, sampleRate);

    BlockTransport transport;
    transport.bpm = sync && host.bpm.has_value() ? *host.bpm : tempo;
    transport.ppq = host.ppq.value_or (0.0);
    transport.length = juce::jlimit (1, numSteps, (int)parameters.getRawParameterValue ("length")->load());
    transport.locked = sync && host.ppq.has_value();
    currentTempo = transport.bpm;

    if (transport.locked)
    {
        playing = host.playing;
        if (hostWasPlaying && !host.playing)
        {
            // The host stopped: loops end with their release, one-shots play out.
            for (auto& voice : voices)
                if (voice.looping)
                    voice.releaseRequested = true;
            currentStep = -1;
        }
        hostWasPlaying = host.playing;
        transport.clockRuns = host.playing;
    }
    else
        transport.clockRuns = playing;

    if (!transport.clockRuns)
    {
        if (sequencerRunning)
            currentStep = -1;
        sequencerRunning = false;
    }
    else if (!sequencerRunning)
    {
        stepCountdown = 0.0;
        nextStep = 0;
        lastFiredStep = -1;
        sequencerRunning = true;
    }

    if (const int jump = requestedStep.exchange (-1); jump >= 0)
    {
        nextStep = jump % transport.length;
        stepCountdown = 0.0;
        lastFiredStep = -1;
    }

    transport.swing = (double)parameters.getRawParameterValue ("swing")->load() / 100.0;
    return transport;
}

namespace
{
int lockedStep (const TessaroProcessor::BlockTransport& transport, int frame, double sampleRate)
{
    const double beat = steptiming::frameBeat (transport.ppq, frame, transport.bpm, sampleRate);
    return steptiming::lockedStep (beat, transport.swing, transport.length);
}
} // namespace

bool TessaroProcessor::clockFiresAt (const BlockTransport& transport, int frame) const
{
    return transport.locked ? lockedStep (transport, frame, sampleRate) != lastFiredStep
                            : stepCountdown <= 0.0;
}

void TessaroProcessor::advanceClock (const BlockTransport& transport, int frame)
{
    if (transport.locked)
    {
        if (const int step = lockedStep (transport, frame, sampleRate); step != lastFiredStep)
        {
            fireStep (step);
            lastFiredStep = step;
        }
        return;
    }

    if (stepCountdown <= 0.0)
    {
        fireStep (nextStep);
        const double share = nextStep % 2 == 0 ? transport.swing : 1.0 - transport.swing;
        // The fractional remainder carries over, so the clock keeps to the tempo.
        stepCountdown += sampleRate * 60.0 / transport.bpm * 0.25 * 2.0 * share;
        nextStep = (nextStep + 1) % transport.length;
    }
    stepCountdown -= 1.0;
}

void TessaroProcessor::fireStep (int step)
{
    currentStep = step;
    for (int track = 0; track < numPads; ++track)
        if ((pattern[(size_t)track].load() >> step) & 1u)
            trigger (track, 36 + track, 1.0f, true);
}
