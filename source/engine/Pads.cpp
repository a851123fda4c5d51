// Pads and their samples: publishing a sample on a pad, releasing the samples nothing reads any more
// (at once and in a once-a-second sweep), a pad's reset, and the sound clipboard's copy and paste.
#include "PadSettings.h"
#include "Processor.h"

#include <mutex>

namespace
{
bool isPadIndex (int pad)
{
    return pad >= 0 && pad < TessaroProcessor::numPads;
}

constexpr int sweepIntervalMs = 1000;
} // namespace

std::shared_ptr<const TessaroProcessor::Sample> TessaroProcessor::padSample (int pad) const
{
    jassert (isPadIndex (pad));
    return retainedSamples.onPad (pad);
}

void TessaroProcessor::install (int pad, std::shared_ptr<const Sample> sample)
{
    jassert (isPadIndex (pad));
    // The pad's previous reference goes only after the pad's pointer changed, and before the release.
    retainedSamples.publish (pad, pads[(size_t)pad].sample, std::move (sample)).reset();
    retainedSamples.release();
}

// What a sweep works on, shared by the ticker and the sweep: empty once the processor goes.
struct TessaroProcessor::SampleSweep::Target
{
    std::mutex lock;
    TessaroProcessor* owner = nullptr;
};

struct TessaroProcessor::SampleSweep::Ticker : juce::Timer
{
    explicit Ticker (std::shared_ptr<Target> sweepTarget) : target (std::move (sweepTarget)) {}
    ~Ticker() override
    {
        stopTimer();
    }

    void timerCallback() override
    {
        const std::scoped_lock hold (target->lock);
        if (target->owner != nullptr)
        {
            target->owner->retainedSamples.release();
            target->owner->history.tidy();
        }
    }

    std::shared_ptr<Target> target;
};

TessaroProcessor::SampleSweep::SampleSweep (TessaroProcessor& owner)
    : target (std::make_shared<Target>()), ticker (std::make_unique<Ticker> (target))
{
    target->owner = &owner;
    // With no message loop (a command-line host, a test) there is no timer; install() still
    // releases what it replaces.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        ticker->startTimer (sweepIntervalMs);
}

TessaroProcessor::SampleSweep::~SampleSweep()
{
    ticker->stopTimer();
    {
        // Waits for a sweep under way on the message thread.
        const std::scoped_lock hold (target->lock);
        target->owner = nullptr;
    }
    // The framework may still be about to call a timer it took off its list just before: only on
    // the message thread is no callback under way, so the timer object is deleted there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;
    auto* remaining = ticker.release();
    if (!juce::MessageManager::callAsync ([remaining] { delete remaining; }))
        delete remaining;
}

void TessaroProcessor::resetPadSettings (int pad)
{
    if (!isPadIndex (pad))
        return;

    for (const auto& setting : padsettings::table)
        setting.store (pads[(size_t)pad], setting.reset);
    resetPads.fetch_or (1u << pad);
}

TessaroProcessor::SoundSettings TessaroProcessor::copySound (int pad) const
{
    jassert (isPadIndex (pad));
    SoundSettings sound;
    sound.sample = padSample (pad);
    for (const auto& setting : padsettings::table)
        if (setting.inSound())
            setting.set (sound, setting.load (pads[(size_t)pad]));
    return sound;
}

void TessaroProcessor::pasteSound (int pad, const SoundSettings& s)
{
    if (s.sample == nullptr || !isPadIndex (pad))
        return;

    install (pad, s.sample);
    for (const auto& setting : padsettings::table)
        if (setting.inSound())
            setting.store (pads[(size_t)pad], setting.of (s));
}
