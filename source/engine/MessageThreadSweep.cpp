// A once-a-second timer on the message thread whose owner may go on any thread.
#include "MessageThreadSweep.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace
{
constexpr int sweepIntervalMs = 1000;
} // namespace

// What a sweep works on, shared by the ticker and the sweep: empty once the owner goes.
struct MessageThreadSweep::Target
{
    std::mutex lock;
    std::function<void()> work;
};

struct MessageThreadSweep::Ticker : juce::Timer
{
    explicit Ticker (std::shared_ptr<Target> sweepTarget) : target (std::move (sweepTarget)) {}
    ~Ticker() override
    {
        stopTimer();
    }

    void timerCallback() override
    {
        const std::scoped_lock hold (target->lock);
        if (target->work)
            target->work();
    }

    std::shared_ptr<Target> target;
};

MessageThreadSweep::MessageThreadSweep (std::function<void()> work)
    : target (std::make_shared<Target>()), ticker (std::make_unique<Ticker> (target))
{
    target->work = std::move (work);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        ticker->startTimer (sweepIntervalMs);
}

MessageThreadSweep::~MessageThreadSweep()
{
    ticker->stopTimer();
    {
        // Waits for a sweep under way on the message thread.
        const std::scoped_lock hold (target->lock);
        target->work = nullptr;
    }
    // The framework may still be about to call a timer it took off its list just before: only on
    // the message thread is no callback under way, so the timer object is deleted there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;
    auto* remaining = ticker.release();
    if (!juce::MessageManager::callAsync ([remaining] { delete remaining; }))
        delete remaining;
}
