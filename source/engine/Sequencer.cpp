#include "Processor.h"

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

// x modulo m, taken non-negative.
double wrapped (double x, int m)
{
    const double r = std::fmod (x, (double)m);
    return r < 0.0 ? r + m : r;
}
} // namespace

void TessaroProcessor::stop()
{
    paused = false;
    playing = false;
    stopRequested = true;
    currentStep = -1;
}

TessaroProcessor::BlockTransport TessaroProcessor::beginTransportBlock()
{
    const bool sync = parameters.getRawParameterValue ("sync")->load() > 0.5f;
    const double tempo = parameters.getRawParameterValue ("tempo")->load();
    const auto& tempoRange = parameters.getParameter ("tempo")->getNormalisableRange();
    const auto host = askHost (getPlayHead(), { tempoRange.start, tempoRange.end });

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
// The host-locked step of a frame: each eighth note holds an even step for the swing fraction of
// it and an odd step after.
int lockedStep (const TessaroProcessor::BlockTransport& transport, int frame, double sampleRate)
{
    const double beat = transport.ppq + frame * transport.bpm / (60.0 * sampleRate);
    const double eighth = std::floor (2.0 * beat);
    const double step = 2.0 * eighth + (beat - eighth / 2.0 >= transport.swing / 2.0 ? 1.0 : 0.0);
    return (int)wrapped (step, transport.length);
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
