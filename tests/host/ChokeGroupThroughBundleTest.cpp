// Choke groups as a host meets them through the built VST3 bundle: a state document whose two pads
// share a group plays the cut, and a saved document names the group only on pads that have one.
#include "HostState.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 12;
constexpr int cutAt = 4 * blockSize + 10; // where pad 1's note is stamped
constexpr int fadeFrames = 240;           // 5 ms

// Pad 0 holds a steady tone, the others silence; pads 0 and 1 are in groups `first` and `second`
// (0: no attribute). No pad has a step.
juce::MemoryBlock document (int first, int second)
{
    std::vector<hoststate::PadSpec> pads;
    for (int i = 0; i < 8; ++i)
    {
        hoststate::PadSpec pad;
        pad.audio.setSize (1, 24000);
        pad.audio.clear();
        if (i == 0)
            for (int f = 0; f < pad.audio.getNumSamples(); ++f)
                pad.audio.setSample (0, f, 0.4f);
        if (const int group = i == 0 ? first : i == 1 ? second : 0; group != 0)
            pad.settings.set ("chokeGroup", group);
        pad.settings.set ("rate", 0);
        pad.settings.set ("level", 1.0);
        pads.push_back (std::move (pad));
    }
    return hoststate::document (pads, {});
}

juce::AudioBuffer<float> play (const juce::MemoryBlock& state)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    if (instance == nullptr)
        return {};
    rawstate::set (*instance, state);
    return hoststate::render (*instance, 0, blocks, blockSize, sampleRate,
                              [] (int block, juce::MidiBuffer& midi)
                              {
                                  if (block == 0)
                                      midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)127), 0);
                                  if (block == cutAt / blockSize)
                                      midi.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8)127),
                                                     cutAt % blockSize);
                              });
}

TEST (ChokeGroupThroughTheBundle, TwoPadsOfOneGroupPlayTheCut)
{
    const auto cut = play (document (1, 1));
    const auto whole = play (document (1, 2));
    ASSERT_EQ (cut.getNumSamples(), blocks * blockSize);
    ASSERT_EQ (whole.getNumSamples(), blocks * blockSize);

    for (int f = 0; f < cutAt; ++f)
        ASSERT_EQ (cut.getSample (0, f), whole.getSample (0, f)) << f;
    ASSERT_GT (whole.getSample (0, cutAt - 1), 0.0f);
    for (int f = cutAt; f < cutAt + fadeFrames - 1; ++f)
    {
        ASSERT_LT (cut.getSample (0, f), whole.getSample (0, f)) << f;
        ASSERT_GT (cut.getSample (0, f), 0.0f) << f;
    }
    for (int f = cutAt + fadeFrames - 1; f < cut.getNumSamples(); ++f)
        ASSERT_EQ (cut.getSample (0, f), 0.0f) << f;
    EXPECT_GT (whole.getSample (0, cut.getNumSamples() - 1), 0.0f);
}

TEST (ChokeGroupThroughTheBundle, ASavedDocumentNamesTheGroupOnlyOnPadsThatHaveOne)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    rawstate::set (*instance, document (3, 0));

    const auto bytes = rawstate::get (*instance);
    EXPECT_EQ (hoststate::padsCarrying (bytes, "chokeGroup"), std::vector<int> ({ 0 }));
    auto saved = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    EXPECT_EQ ((int)rawstate::padNode (saved, 0).getProperty ("chokeGroup"), 3);
}
} // namespace
