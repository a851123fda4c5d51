// What a DAW sees when it scans and loads the built bundle.
#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
// Each TEST_F starts from a fresh instance at 48 kHz with 512-frame blocks; the ASSERT in SetUp
// ends the test when loading fails.
class PluginIdentity : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Only scans the bundle and never instantiates it, so these checks are on the factory's
// description as a DAW's scan reads it.
TEST (PluginScan, DescribesOneInstrumentClass)
{
    auto descriptions = pluginhost::describe (pluginhost::builtBundle());
    ASSERT_EQ (descriptions.size(), 1);
    const auto& d = *descriptions[0];
    EXPECT_EQ (d.name, "Tessaro");
    EXPECT_EQ (d.manufacturerName, "Tessaro");
    EXPECT_EQ (d.version, "0.2.2");
    EXPECT_EQ (d.category, "Instrument|Sampler");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (PluginIdentity, TakesMidiAndGivesNone)
{
    EXPECT_EQ (instance->getName(), "Tessaro");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

// The main stereo output first, then one per pad that stays off until the host turns it on.
TEST_F (PluginIdentity, HasAStereoMainOutputThenOnePerPadOff)
{
    // load() with its default Outputs::main has turned buses 1 to 8 off, so only bus 0's two
    // channels count in the total.
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 9);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Stereo");
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    for (int p = 0; p < 8; ++p)
    {
        EXPECT_EQ (instance->getBus (false, 1 + p)->getName(), "Pad " + juce::String (p + 1));
        EXPECT_FALSE (instance->getBus (false, 1 + p)->isEnabled()) << p;
    }
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
}

TEST_F (PluginIdentity, RefusesMonoAndSurroundOutputs)
{
    // Each layout names a single output bus; after both are refused, bus 0 must still be stereo.
    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::create5point1() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_FALSE (instance->setBusesLayout (layout)) << set.getDescription();
    }
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

struct ExpectedParameter
{
    const char* name;
    float defaultNormalised;
    const char* defaultText;
};

TEST_F (PluginIdentity, ShowsTheSevenHostParametersWithTheirDefaults)
{
    // The normalised defaults are worked from each range: a tempo of 120 in a span of 200 starting
    // at 40 gives (120 − 40) / 200 = 0.4, and first note 36 over 120 gives 0.3. The parameters are
    // matched by index, so their order in the host's list is part of what is tested.
    const ExpectedParameter expected[] = {
        { "Tempo", (120.0f - 40.0f) / 200.0f, "120.00" },
        { "Swing", 0.0f, "50.00" },
        { "Master", 0.7f, "0.70" },
        { "Sync DAW", 1.0f, "On" },
        { "Pattern length", 1.0f, "16" },
        { "MIDI channel (0 = all)", 0.0f, "0" },
        { "MIDI first pad note", 36.0f / 120.0f, "36" },
    };

    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        const auto& e = expected[i];
        auto* p = params[i];
        EXPECT_EQ (p->getName (200), e.name);
        EXPECT_NEAR (p->getDefaultValue(), e.defaultNormalised, 1.0e-6f) << e.name;
        EXPECT_NEAR (p->getValue(), e.defaultNormalised, 1.0e-6f) << e.name;
        // The text form checks the display formatting too: Swing shows "50.00" at normalised 0,
        // and Sync DAW shows "On" at 1.
        EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText) << e.name;
        EXPECT_TRUE (p->isAutomatable()) << e.name;
    }
}
} // namespace
