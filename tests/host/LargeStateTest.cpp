// Eight 120-second stereo 48 kHz pads through the host path of the built bundle: the component
// state the host stores (over 200 MiB, each pad's audio over 32 MiB) restores in a second
// instance. The state passes through the component's own state calls, as a host's project file
// keeps it, rather than through a text-encoded copy.
#include "HostState.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int frames = 120 * 48000;

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}

juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance)
{
    Steinberg::MemoryStream stream;
    if (componentOf (instance)->getState (&stream) != Steinberg::kResultOk)
        return {};
    return { stream.getData(), (size_t)stream.getSize() };
}

bool setComponentState (juce::AudioPluginInstance& instance, juce::MemoryBlock state)
{
    Steinberg::MemoryStream stream (state.getData(), (Steinberg::TSize)state.getSize());
    return componentOf (instance)->setState (&stream) == Steinberg::kResultOk;
}

TEST (LargeState, EightTwoMinuteStereoPadsRestoreInASecondInstance)
{
    juce::MemoryBlock saved;
    {
        std::vector<hoststate::PadSpec> pads (8);
        for (int i = 0; i < 8; ++i)
        {
            pads[(size_t)i].rate = rate;
            pads[(size_t)i].audio.setSize (2, frames);
            for (int c = 0; c < 2; ++c)
                for (int f = 0; f < frames; ++f)
                    pads[(size_t)i].audio.setSample (
                        c, f, 0.9f * std::sin (0.0007f * (float)(f * (i + 1)) + (float)c));
        }
        const auto document = hoststate::document (pads, {});
        pads.clear();

        juce::String error;
        auto first = pluginhost::load (pluginhost::builtBundle(), rate, 512, error);
        ASSERT_NE (first, nullptr) << error;
        ASSERT_TRUE (setComponentState (*first, document));
        saved = getComponentState (*first);
    }
    // Eight pads of 34,560,000 bytes of audio each, a third larger as text: the first instance
    // took the document (its own demo kit is a fraction of that).
    ASSERT_GT (saved.getSize(), 8u * 34560000u * 4 / 3);

    juce::String error;
    auto second = pluginhost::load (pluginhost::builtBundle(), rate, 512, error);
    ASSERT_NE (second, nullptr) << error;
    ASSERT_TRUE (setComponentState (*second, saved));
    EXPECT_EQ (getComponentState (*second), saved) << "the second instance did not take the state";
}
} // namespace
