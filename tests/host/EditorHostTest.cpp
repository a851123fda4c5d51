// The plug-in's window as a DAW opens and closes it.
#include "PluginHost.h"

#include <gtest/gtest.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// A DAW is an application of its own. Saying so makes the host side of JUCE set up X the way an
// application does (thread support, an error handler that tolerates a display without a window
// manager, as under Xvfb); without it the first window property the server lacks ends the process.
const bool hostIsAnApplication = []
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    return true;
}();

// Runs the host's message loop for a while, so the plug-in's window gets its events and its
// 30-per-second timer fires a few times.
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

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
