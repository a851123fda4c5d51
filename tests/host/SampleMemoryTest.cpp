// Samples replaced through the host's state calls are let go: an instance that takes the same
// eight-pad state again and again, as on every undo, preset recall or project load, stays at the
// memory of one, while its audio thread plays notes on the pads being replaced.
#include "HostState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

size_t residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (size_t)sysconf (_SC_PAGESIZE);
}

// Eight pads of five seconds of stereo audio, each with a sound of its own.
juce::MemoryBlock eightPadState()
{
    std::vector<hoststate::PadSpec> pads (8);
    for (int i = 0; i < 8; ++i)
    {
        auto& audio = pads[(size_t)i].audio;
        audio.setSize (2, 5 * (int)rate);
        for (int c = 0; c < 2; ++c)
            for (int f = 0; f < audio.getNumSamples(); ++f)
                audio.setSample (c, f, 0.5f * std::sin (0.001f * (float)(f * (i + 2)) + (float)c));
    }
    return rawstate::wrap (hoststate::document (pads, {}));
}

TEST (SampleMemory, TakingTheSameStateFortyTimesHoldsTheSamplesOfOne)
{
    const auto state = eightPadState();
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), rate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;

    // The audio thread plays every pad on every block while the states arrive, so voices hold
    // samples at the moment their pads take new ones.
    std::atomic<bool> done{ false };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            while (!done)
            {
                juce::MidiBuffer midi;
                for (int pad = 0; pad < 8; ++pad)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + pad, 1.0f), pad * 60);
                instance->processBlock (block, midi);
                ++blocks;
            }
        });

    std::vector<size_t> resident; // after each state
    for (int i = 0; i < 40; ++i)
    {
        instance->setStateInformation (state.getData(), (int)state.getSize());
        resident.push_back (residentBytes());
    }

    done = true;
    audio.join();
    EXPECT_GT (blocks.load(), 40);

    // One state's samples take about 43 MiB (four versions of 5 s of stereo on eight pads). The
    // voices may hold one set more than the pads, a restore stages a third, and the allocator
    // keeps some of what a restore used; kept for good, forty sets would take over 1.6 GiB.
    const auto growth = [&] (size_t from, size_t to)
    { return resident[to] > resident[from] ? (resident[to] - resident[from]) >> 20 : 0; };
    EXPECT_LT (growth (0, 39), 160u) << "MiB from the first state to the fortieth";
    EXPECT_LT (growth (9, 39), 96u) << "MiB from the tenth state to the fortieth";
}
} // namespace
