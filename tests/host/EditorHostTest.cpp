// The plug-in's window as a DAW opens and closes it.
#include "PluginHost.h"
#include "support/DesktopApplication.h"

#include <gtest/gtest.h>

namespace
{
// A DAW is an application of its own.
const bool hostIsAnApplication = []
{
    actAsDesktopApplication();
    return true;
}();

class EditorInHost : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = pluginhost::load (pluginhost::builtBundle(), 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    // Opens the plug-in's window on the desktop, as a host's editor window does.
    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->setVisible (true);
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        }
        return editor;
    }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (EditorInHost, OpensAtItsInitialSize)
{
    ASSERT_TRUE (instance->hasEditor());
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    runMessageLoopFor (100);
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 800);
}

TEST_F (EditorInHost, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);

    for (int round = 0; round < 12; ++round)
    {
        auto editor = open();
        ASSERT_NE (editor, nullptr) << round;
        instance->processBlock (buffer, midi);
        runMessageLoopFor (40);
        editor.reset();
        runMessageLoopFor (5);
    }
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

TEST_F (EditorInHost, NothingRunsAfterTheInstanceIsGone)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    runMessageLoopFor (60);
    editor.reset();
    instance.reset();
    // A timer or asynchronous click left behind by the window would now reach freed memory.
    runMessageLoopFor (100);
    SUCCEED();
}
} // namespace
