// The once-a-second sweep of samples nothing plays any more, against a host that destroys the
// processor on a thread of its own while the message thread runs sweeps.
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/DesktopApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Runs the message loop until `done` is set.
void runMessagesUntil (const std::atomic<bool>& done)
{
    while (!done)
        runMessageLoopFor (1);
}

TEST (SampleSweep, AProcessorDestroyedOnAHostThreadWhileSweepsRunLeavesNoSweepBehind)
{
    // Destructions spread over one sweep interval, so that some fall while a sweep runs.
    for (int i = 0; i < 6; ++i)
    {
        auto processor = std::make_unique<TessaroProcessor>();
        for (int pad = 0; pad < TessaroProcessor::numPads; ++pad)
            processor->install (pad,
                                TessaroProcessor::makeSample ("s", fixtures::makeBuffer (2, 4096), 44100.0));

        std::atomic<bool> destroyed{ false };
        std::thread host (
            [&]
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (900 + 40 * i));
                processor.reset();
                destroyed = true;
            });
        runMessagesUntil (destroyed);
        host.join();
    }
    // Whatever the destroyed processors' sweeps left to the message thread runs into nothing.
    runMessageLoopFor (1200);
}
} // namespace
