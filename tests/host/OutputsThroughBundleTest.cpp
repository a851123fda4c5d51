// The outputs as a host meets them through the built VST3 bundle: the main stereo output "Stereo",
// then "Pad 1" to "Pad 8", off until the host turns them on. A host that turns them on hears a pad
// set to its own output there, and the others on the main output; a host that does not hears every
// pad on the main output, as before there were outputs of the pads' own.
#include "HostState.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 10;

// Pads 0 and 1 hold tones of their own, the others silence; the pads in `routed` are set to their own
// outputs. No pad has a step.
juce::MemoryBlock document (std::initializer_list<int> routed)
{
    std::vector<hoststate::PadSpec> pads;
    for (int i = 0; i < 8; ++i)
    {
        hoststate::PadSpec pad;
        pad.audio.setSize (1, 24000);
        pad.audio.clear();
        if (i < 2)
            for (int f = 0; f < pad.audio.getNumSamples(); ++f)
                pad.audio.setSample (
                    0, f, (i == 0 ? 0.6f : 0.3f) * std::sin ((float)f * (0.01f + 0.02f * (float)i)));
        pad.settings.set ("rate", 0);
        pad.settings.set ("level", 1.4);
        if (std::find (routed.begin(), routed.end(), i) != routed.end())
            pad.settings.set ("output", 1);
        pads.push_back (std::move (pad));
    }
    return hoststate::document (pads, { { "master", 1.0 } });
}

// Plays the notes of `pads` at frame 5 of the first block, through an instance with `outputs` on.
juce::AudioBuffer<float> play (const juce::MemoryBlock& state, std::initializer_list<int> pads,
                               pluginhost::Outputs outputs)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), sampleRate, blockSize, error, outputs);
    EXPECT_NE (instance, nullptr) << error;
    if (instance == nullptr)
        return {};
    rawstate::set (*instance, state);
    const std::vector<int> notes (pads);
    return hoststate::render (*instance, 0, blocks, blockSize, sampleRate,
                              [&] (int block, juce::MidiBuffer& midi)
                              {
                                  if (block == 0)
                                      for (const int pad : notes)
                                          midi.addEvent (
                                              juce::MidiMessage::noteOn (1, 36 + pad, (juce::uint8)110), 5);
                              });
}

void expectSameChannels (const juce::AudioBuffer<float>& heard, int first,
                         const juce::AudioBuffer<float>& expected, const char* what)
{
    ASSERT_EQ (heard.getNumSamples(), expected.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < heard.getNumSamples(); ++f)
            ASSERT_EQ (heard.getSample (first + c, f), expected.getSample (c, f))
                << what << " " << c << " " << f;
}

TEST (OutputsThroughTheBundle, AHostTurningThemAllOnGetsNineStereoOutputs)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    instance->releaseResources();
    ASSERT_TRUE (instance->enableAllBuses());
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 18);
    for (int b = 0; b < 9; ++b)
        EXPECT_EQ (instance->getChannelLayoutOfBus (false, b), juce::AudioChannelSet::stereo()) << b;
}

TEST (OutputsThroughTheBundle, AHostThatTurnsThemOnHearsARoutedPadOnItsOwnOutputAlone)
{
    const auto routed = play (document ({ 0 }), { 0, 1 }, pluginhost::Outputs::all);
    ASSERT_EQ (routed.getNumChannels(), 18);
    const auto padZeroAlone = play (document ({}), { 0 }, pluginhost::Outputs::main);
    const auto padOneAlone = play (document ({}), { 1 }, pluginhost::Outputs::main);
    ASSERT_GT (padZeroAlone.getMagnitude (0, 0, padZeroAlone.getNumSamples()), 0.3f);
    ASSERT_GT (padOneAlone.getMagnitude (0, 0, padOneAlone.getNumSamples()), 0.0f);

    expectSameChannels (routed, 0, padOneAlone, "main output");
    expectSameChannels (routed, 2, padZeroAlone, "pad 1's output");
    for (int c = 4; c < 18; ++c)
        EXPECT_EQ (routed.getMagnitude (c, 0, routed.getNumSamples()), 0.0f) << c;
}

TEST (OutputsThroughTheBundle, AHostThatLeavesThemOffHearsEveryPadOnTheMainOutput)
{
    const auto routed = play (document ({ 0, 1 }), { 0, 1 }, pluginhost::Outputs::main);
    const auto unrouted = play (document ({}), { 0, 1 }, pluginhost::Outputs::main);
    ASSERT_EQ (routed.getNumChannels(), 2);
    ASSERT_GT (unrouted.getMagnitude (0, 0, unrouted.getNumSamples()), 0.0f);
    expectSameChannels (routed, 0, unrouted, "main output");
}

TEST (OutputsThroughTheBundle, ASavedDocumentNamesTheOutputOnlyOnRoutedPads)
{
    juce::String error;
    auto instance = pluginhost::load (pluginhost::builtBundle(), sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    rawstate::set (*instance, document ({ 2 }));

    const auto bytes = rawstate::get (*instance);
    EXPECT_EQ (hoststate::padsCarrying (bytes, "output"), std::vector<int> ({ 2 }));
    auto saved = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    EXPECT_EQ ((int)rawstate::padNode (saved, 2).getProperty ("output"), 1);
}
} // namespace
