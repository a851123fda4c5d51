// The panel follows the engine on every tick, whoever changed it, except under the user's mouse.
#include "editor/EditorFixture.h"
#include "panel/ParameterTable.h"

namespace
{
class Sync : public editortest::EditorTest
{
protected:
    juce::Slider& slider (parameters::Index i)
    {
        return panelControls().parameterSliders[(size_t)i];
    }
};

TEST_F (Sync, SettingsChangedElsewhereShowWithinOneTick)
{
    auto& pad = processor->pads[0];
    pad.attack = 500.0f;
    pad.start = 0.25f;
    pad.loopEnd = 0.5f;
    pad.cutoff = 440.0f;
    pad.pan = -0.5f;
    pad.pitch = 5.0f;
    pad.gate = true;
    tick();
    EXPECT_EQ (slider (parameters::attack).getValue(), 500.0);
    EXPECT_DOUBLE_EQ (slider (parameters::sampleStart).getValue(), 25.0);
    EXPECT_DOUBLE_EQ (slider (parameters::loopEnd).getValue(), 50.0);
    EXPECT_EQ (slider (parameters::filterCutoff).getValue(), 440.0);
    EXPECT_EQ (panelControls().panDial.getValue(), -0.5);
    EXPECT_EQ (parts().panSlider.getValue(), -0.5);
    EXPECT_EQ (panelControls().pitchDial.getValue(), 5.0);
    EXPECT_TRUE (panelControls().gateToggle.getToggleState());
}

TEST_F (Sync, RestoredStateShowsWithoutWritingBack)
{
    processor->pads[0].start = 0.9999f;
    processor->pads[0].end = 0.0001f;
    tick();
    EXPECT_DOUBLE_EQ (slider (parameters::sampleStart).getValue(), 99.9);
    EXPECT_DOUBLE_EQ (slider (parameters::sampleEnd).getValue(), 0.1);
    // Showing a value never stores the slider's rounding of it.
    EXPECT_EQ (processor->pads[0].start.load(), 0.9999f);
    EXPECT_EQ (processor->pads[0].end.load(), 0.0001f);
}

TEST_F (Sync, MuteAndSoloFromAnywhereLightTheirToggles)
{
    processor->pads[2].mute = true;
    processor->pads[5].solo = true;
    tick();
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ (parts().muteButtons[k].getToggleState(), k == 2) << k;
        EXPECT_EQ (parts().soloButtons[k].getToggleState(), k == 5) << k;
    }
}

TEST_F (Sync, ControlUnderTheMouseIsNotMoved)
{
    auto& attack = slider (parameters::attack);
    parts().isHeld = [&attack] (juce::Component& c) { return &c == &attack; };
    attack.setValue (700.0, juce::dontSendNotification); // where the drag has got to
    processor->pads[0].attack = 2.0f;
    tick();
    EXPECT_EQ (attack.getValue(), 700.0);

    parts().isHeld = [] (juce::Component&) { return false; };
    tick();
    EXPECT_EQ (attack.getValue(), 2.0);
}

TEST_F (Sync, FaderFollowsTheFocusedSliderUnlessHeld)
{
    frontPanel().focusParameter (parts().levelSlider, "LEVEL");
    processor->pads[0].level = 1.5f;
    tick();
    EXPECT_DOUBLE_EQ (panelControls().dataEntryFader.getValue(), 99.0);

    parts().isHeld = [this] (juce::Component& c) { return &c == &panelControls().dataEntryFader; };
    processor->pads[0].level = 0.0f;
    tick();
    EXPECT_DOUBLE_EQ (panelControls().dataEntryFader.getValue(), 99.0);
}

TEST_F (Sync, PadInformationNamesTheSampleAndItsLoop)
{
    juce::AudioBuffer<float> audio (1, 88200);
    audio.clear();
    processor->install (0, TessaroProcessor::makeSample ("Loop me", std::move (audio), 44100.0));
    processor->pads[0].loop = true;
    tick();
    EXPECT_EQ (panelControls().padInfoLabel.getText(),
               "Pad 1 / Loop me  |  2.00 s  |  44.10 kHz  |  LOOP ON: sample repeats");
    EXPECT_EQ (panelControls().padInfoLabel.findColour (juce::Label::textColourId),
               juce::Colour (0xffffc36b));

    processor->pads[0].loop = false;
    tick();
    EXPECT_TRUE (panelControls().padInfoLabel.getText().endsWith ("  |  One-shot playback"));
    EXPECT_EQ (panelControls().padInfoLabel.findColour (juce::Label::textColourId),
               juce::Colour (0xffdfddca));
}

TEST_F (Sync, PadInformationNamesTheChokeGroupOnlyWhenSet)
{
    processor->pads[0].loop = false;
    processor->pads[0].chokeGroup = 3;
    tick();
    EXPECT_TRUE (panelControls().padInfoLabel.getText().endsWith ("  |  One-shot playback  |  Choke 3"))
        << panelControls().padInfoLabel.getText();

    processor->pads[0].chokeGroup = 0;
    tick();
    EXPECT_TRUE (panelControls().padInfoLabel.getText().endsWith ("  |  One-shot playback"));
    EXPECT_FALSE (panelControls().padInfoLabel.getText().contains ("Choke"));
}

TEST_F (Sync, BothPlayButtonsLightWhileRunningAndNotWhilePaused)
{
    processor->playing = true;
    tick();
    EXPECT_TRUE (parts().playButton.getToggleState());
    EXPECT_TRUE (parts().playHotSpot.getToggleState());
    EXPECT_EQ (panelControls().pauseButton.getButtonText(), "PAUSE");

    panelControls().pauseButton.triggerClick();
    editortest::runMessageLoop();
    EXPECT_TRUE (processor->paused);
    tick();
    EXPECT_FALSE (parts().playButton.getToggleState());
    EXPECT_FALSE (parts().playHotSpot.getToggleState());
    EXPECT_EQ (panelControls().pauseButton.getButtonText(), "RESUME");
}

TEST_F (Sync, SelectingAnotherPadShowsItsSettingsAtOnce)
{
    processor->pads[4].releaseMs = 1234.0f;
    processor->pads[4].filter = true;
    editor->selectPad (4);
    EXPECT_EQ (slider (parameters::release).getValue(), 1234.0);
    EXPECT_TRUE (panelControls().filterToggle.getToggleState());
}
TEST_F (Sync, TheStripFollowsTheSelectedPad)
{
    auto& pad = processor->pads[0];
    pad.rate = 3;
    pad.reverse = true;
    pad.loop = true;
    pad.chokeGroup = 7;
    tick();
    EXPECT_EQ (parts().rateBox.getSelectedId(), 4);
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "7");
    EXPECT_TRUE (parts().reverseToggle.getToggleState());
    EXPECT_TRUE (parts().loopToggle.getToggleState());

    pad.rate = 0;
    pad.chokeGroup = 0;
    tick();
    EXPECT_EQ (parts().rateBox.getSelectedId(), 1);
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "Off");

    processor->pads[6].chokeGroup = 2;
    editor->selectPad (6);
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "2") << "another pad's group shows at once";
}

// A box reports a choice from its menu with a message of its own; a tick that comes first does not
// put the old value back.
struct ChoiceCase
{
    const char* label;
    juce::ComboBox& (*box) (TessaroEditor& editor);
    std::atomic<int32_t> TessaroProcessor::Pad::*setting;
    int choices;
};

void PrintTo (const ChoiceCase& c, std::ostream* out)
{
    *out << c.label;
}

class ChoiceBoxes : public Sync, public testing::WithParamInterface<ChoiceCase>
{
};

TEST_P (ChoiceBoxes, AChoiceFromTheMenuSurvivesATickBeforeItIsReported)
{
    const auto& c = GetParam();
    auto& box = c.box (*editor);
    auto& setting = processor->pads[0].*c.setting;
    const int chosen = (setting.load() + 2) % c.choices;
    box.setSelectedId (chosen + 1); // as the menu does: the change is told later
    tick();
    editortest::runMessageLoop();
    EXPECT_EQ (setting.load(), chosen);
    tick();
    EXPECT_EQ (box.getSelectedId(), chosen + 1);
}

INSTANTIATE_TEST_SUITE_P (
    Boxes, ChoiceBoxes,
    testing::Values (ChoiceCase{ "Rate",
                                 [] (TessaroEditor& e) -> juce::ComboBox& { return partsOf (e).rateBox; },
                                 &TessaroProcessor::Pad::rate, 4 },
                     ChoiceCase{ "ChokeGroup",
                                 [] (TessaroEditor& e) -> juce::ComboBox&
                                 { return panelOf (e).chokeGroupBox; },
                                 &TessaroProcessor::Pad::chokeGroup, TessaroProcessor::maxChokeGroup + 1 }),
    [] (const testing::TestParamInfo<ChoiceCase>& choice) { return std::string (choice.param.label); });
} // namespace
