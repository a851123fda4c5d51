// A host restoring its saved state while the window is open: the window shows the restored
// instrument, and the player's next click acts on what is restored, not on what was shown before.
#include "RealWindow.h"
#include "panel/ParameterTable.h"
#include "support/ProcessorAccess.h"

#include <atomic>
#include <thread>

namespace
{
class RestoreAtTheWindow : public realwindow::RealWindow
{
protected:
    // The state a host saved from another instance whose first pad differs from the demo kit's in
    // everything the strip and the display show.
    static juce::MemoryBlock savedState()
    {
        TessaroProcessor other;
        juce::AudioBuffer<float> audio (1, 4410);
        audio.clear();
        other.install (0, TessaroProcessor::makeSample ("Restored snare", std::move (audio), 44100.0));
        auto& pad = other.pads[0];
        pad.rate = 2;
        pad.reverse = true;
        pad.loop = true;
        pad.pitch = 7.0f;
        pad.attack = 250.0f;
        pad.gate = true;
        pad.chokeGroup = 5;
        pad.output = TessaroProcessor::ownOutput;
        other.pads[3].mute = true;
        other.pattern[0] = 0x0f0f;
        other.parameters.getParameter ("tempo")->setValueNotifyingHost (
            other.parameters.getParameter ("tempo")->convertTo0to1 (90.0f));
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    }

    void restore (const juce::MemoryBlock& state)
    {
        processor->setStateInformation (state.getData(), (int)state.getSize());
        settle (realwindow::settleMs);
    }

    // A host may restore from a thread of its own while the window runs.
    void restoreFromAnotherThread (const juce::MemoryBlock& state)
    {
        std::atomic<bool> done{ false };
        std::thread host (
            [&]
            {
                processor->setStateInformation (state.getData(), (int)state.getSize());
                done = true;
            });
        while (!done)
            settle (realwindow::restMs);
        host.join();
        settle (realwindow::settleMs);
    }
};

class RestoreAtTheWindowFrom : public RestoreAtTheWindow, public testing::WithParamInterface<bool>
{
};

TEST_P (RestoreAtTheWindowFrom, EverythingTheRestoreChangedShows)
{
    ASSERT_FALSE (processor->pads[0].loop.load());
    ASSERT_FALSE (processor->pads[0].reverse.load());
    ASSERT_NE (processor->pads[0].rate.load(), 2);
    if (GetParam())
        restoreFromAnotherThread (savedState());
    else
        restore (savedState());

    EXPECT_EQ (partsOf (*editor).rateBox.getSelectedId(), 3);
    EXPECT_TRUE (partsOf (*editor).reverseToggle.getToggleState());
    EXPECT_TRUE (partsOf (*editor).loopToggle.getToggleState());
    EXPECT_EQ (partsOf (*editor).selectedPadLabel.getText(), "1  /  Restored snare");
    EXPECT_EQ (partsOf (*editor).displayLabel.getText().upToFirstOccurrenceOf ("\n", false, false),
               "01 Restored sn");
    EXPECT_EQ (partsOf (*editor).padButtons[0].getButtonText(), "Restored sn");
    EXPECT_TRUE (panelOf (*editor).padInfoLabel.getText().startsWith ("Pad 1 / Restored snare"));
    EXPECT_TRUE (panelOf (*editor).padInfoLabel.getText().endsWith ("  |  Choke 5  |  -> Pad 1"))
        << panelOf (*editor).padInfoLabel.getText();
    EXPECT_EQ (panelOf (*editor).chokeGroupBox.getText(), "5");
    EXPECT_EQ (panelOf (*editor).outputBox.getText(), "Pad 1");
    EXPECT_EQ (partsOf (*editor).pitchSlider.getValue(), 7.0);
    EXPECT_EQ (panelOf (*editor).pitchDial.getValue(), 7.0);
    EXPECT_EQ (panelOf (*editor).parameterSliders[parameters::attack].getValue(), 250.0);
    EXPECT_TRUE (panelOf (*editor).gateToggle.getToggleState());
    EXPECT_TRUE (partsOf (*editor).muteButtons[3].getToggleState());
    EXPECT_TRUE (partsOf (*editor).stepButtons[0].getToggleState());
    EXPECT_FALSE (partsOf (*editor).stepButtons[4].getToggleState());
    EXPECT_DOUBLE_EQ (partsOf (*editor).tempoSlider.getValue(), 90.0);
}

INSTANTIATE_TEST_SUITE_P (Threads, RestoreAtTheWindowFrom, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& thread)
                          { return thread.param ? "AnotherThread" : "TheMessageThread"; });

// Each toggle of the strip, clicked once after the restore, turns off what the restore turned on,
// as one step that undo takes back.
TEST_F (RestoreAtTheWindow, AClickedToggleChangesTheRestoredValue)
{
    const std::pair<juce::ToggleButton*, std::atomic<bool> TessaroProcessor::Pad::*> toggles[] = {
        { &partsOf (*editor).loopToggle, &TessaroProcessor::Pad::loop },
        { &partsOf (*editor).reverseToggle, &TessaroProcessor::Pad::reverse },
    };
    const auto state = savedState();
    for (const auto& [toggle, flag] : toggles)
    {
        restore (state);
        auto& restored = processor->pads[0].*flag;
        ASSERT_TRUE (restored.load()) << toggle->getButtonText();
        ASSERT_EQ (ProcessorTestAccess::history (*processor).size(), 0u);

        click (*toggle);
        EXPECT_FALSE (restored.load()) << toggle->getButtonText();
        EXPECT_FALSE (toggle->getToggleState()) << toggle->getButtonText();
        EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 1u) << toggle->getButtonText();

        press (XK_z, { XK_Control_L });
        EXPECT_TRUE (restored.load()) << toggle->getButtonText();
        EXPECT_TRUE (toggle->getToggleState()) << toggle->getButtonText();
    }
}

// Choosing the rate, choke group or output the window showed before the restore stores it: each box
// offers the restored value, not the old one, which the box would take as no change at all.
TEST_F (RestoreAtTheWindow, TheChoiceShownBeforeTheRestoreCanBeChosenAgain)
{
    click (panelOf (*editor).soundPageButton);
    struct Box
    {
        juce::ComboBox& box;
        std::atomic<int32_t>& setting;
        int choices;
        int shownBefore;
    };
    auto& pad = processor->pads[0];
    Box boxes[] = {
        { partsOf (*editor).rateBox, pad.rate, 4, pad.rate.load() },
        { panelOf (*editor).chokeGroupBox, pad.chokeGroup, TessaroProcessor::maxChokeGroup + 1,
          pad.chokeGroup.load() },
        { panelOf (*editor).outputBox, pad.output, TessaroProcessor::ownOutput + 1, pad.output.load() },
    };
    restore (savedState());
    size_t steps = 0;
    for (auto& b : boxes)
    {
        ASSERT_NE (b.setting.load(), b.shownBefore);
        choose (b.box, b.shownBefore, b.choices);
        EXPECT_EQ (b.setting.load(), b.shownBefore);
        EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), ++steps);
    }
}
} // namespace
