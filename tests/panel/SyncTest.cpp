// The panel follows the engine on every tick, whoever changed it, except under the user's mouse.
#include "editor/EditorFixture.h"
#include "panel/ParameterTable.h"

namespace
{
// Fixture for tests that change the processor directly and then call tick() to let the panel catch
// up.
class Sync : public editortest::EditorTest
{
protected:
    // Maps a parameter index to the matching panel slider. parameters::Index values double as
    // positions in parameterSliders.
    juce::Slider& slider (parameters::Index i)
    {
        return panelControls().parameterSliders[(size_t)i];
    }
};

// Settings written straight into the pad's atomics must all appear after one tick. The fractions
// stored for start and loop end show as percentages, so 0.25 shows as 25.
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
    // Pan is mirrored on both the front-panel dial and the parts' pan slider.
    EXPECT_EQ (panelControls().panDial.getValue(), -0.5);
    EXPECT_EQ (parts().panSlider.getValue(), -0.5);
    EXPECT_EQ (panelControls().pitchDial.getValue(), 5.0);
    EXPECT_TRUE (panelControls().gateToggle.getToggleState());
}

// Values near the ends show as the slider's own figures, 99.9 and 0.1. The pad still holds the
// exact values, so the refresh must not send the shown value back to the pad.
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

// Only toggle 2 may light for mute and only toggle 5 for solo; every other index must stay off.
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
    // isHeld stands in for the mouse. The panel skips any component for which it returns true.
    parts().isHeld = [&attack] (juce::Component& c) { return &c == &attack; };
    // Sets the slider without a notification, so the drag position itself does not change the pad.
    attack.setValue (700.0, juce::dontSendNotification); // where the drag has got to
    processor->pads[0].attack = 2.0f;
    tick();
    EXPECT_EQ (attack.getValue(), 700.0);

    parts().isHeld = [] (juce::Component&) { return false; };
    tick();
    // Once the control is released, the next tick brings in the pad's value, 2.0.
    EXPECT_EQ (attack.getValue(), 2.0);
}

// The fader mirrors whichever slider has focus, showing 99 for level 1.5. While the fader itself
// is held, a change of level to 0 must leave it at 99.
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
    // 88200 silent frames at 44100 Hz give the "2.00 s" and "44.10 kHz" in the expected line.
    juce::AudioBuffer<float> audio (1, 88200);
    audio.clear();
    processor->install (0, TessaroProcessor::makeSample ("Loop me", std::move (audio), 44100.0));
    processor->pads[0].loop = true;
    tick();
    EXPECT_EQ (panelControls().padInfoLabel.getText(),
               "Pad 1 / Loop me  |  2.00 s  |  44.10 kHz  |  LOOP ON: sample repeats");
    // The label's text colour depends on loop mode; the one-shot case below expects a different
    // colour.
    EXPECT_EQ (panelControls().padInfoLabel.findColour (juce::Label::textColourId),
               juce::Colour (0xffffc36b));

    processor->pads[0].loop = false;
    tick();
    EXPECT_TRUE (panelControls().padInfoLabel.getText().endsWith ("  |  One-shot playback"));
    EXPECT_EQ (panelControls().padInfoLabel.findColour (juce::Label::textColourId),
               juce::Colour (0xffdfddca));
}

// The pad's choke group and output show at the end of its information line only when set; at none
// and the main output the line is as it was.
struct InformationCase
{
    const char* label;
    int pad;
    int chokeGroup, output;
    const char* ending; // after "One-shot playback"
};

void PrintTo (const InformationCase& c, std::ostream* out)
{
    *out << c.label;
}

class PadInformation : public Sync, public testing::WithParamInterface<InformationCase>
{
};

// selectPad refreshes the line at once, so the plain line is read before any tick. Setting the
// choke group back to 0 and the output back to the main output must restore that exact text.
TEST_P (PadInformation, NamesTheChokeGroupAndOutputOnlyWhenSet)
{
    const auto& c = GetParam();
    auto& pad = processor->pads[(size_t)c.pad];
    pad.loop = false;
    editor->selectPad (c.pad);
    const auto& line = panelControls().padInfoLabel;
    const auto plain = line.getText();
    ASSERT_TRUE (plain.endsWith ("  |  One-shot playback")) << plain;

    pad.chokeGroup = c.chokeGroup;
    pad.output = c.output;
    tick();
    // Pad indexes are shown one-based: in the "Both" case, pad 7 with choke group 8 and its own
    // output appends "Choke 8" and "-> Pad 8".
    EXPECT_EQ (line.getText(), plain + c.ending);

    pad.chokeGroup = 0;
    pad.output = TessaroProcessor::mainOutput;
    tick();
    EXPECT_EQ (line.getText(), plain);
}

// The name generator uses each case's label as the test name, so the three instances are named
// ChokeGroup, OwnOutput and Both.
INSTANTIATE_TEST_SUITE_P (
    Settings, PadInformation,
    testing::Values (InformationCase{ "ChokeGroup", 0, 3, TessaroProcessor::mainOutput, "  |  Choke 3" },
                     InformationCase{ "OwnOutput", 2, 0, TessaroProcessor::ownOutput, "  |  -> Pad 3" },
                     InformationCase{ "Both", 7, 8, TessaroProcessor::ownOutput,
                                      "  |  Choke 8  |  -> Pad 8" }),
    [] (const testing::TestParamInfo<InformationCase>& c) { return std::string (c.param.label); });

// While the processor plays, both play controls light and the pause button reads PAUSE. Pausing
// must dark both and relabel the button RESUME.
TEST_F (Sync, BothPlayButtonsLightWhileRunningAndNotWhilePaused)
{
    processor->playing = true;
    tick();
    EXPECT_TRUE (parts().playButton.getToggleState());
    EXPECT_TRUE (parts().playHotSpot.getToggleState());
    EXPECT_EQ (panelControls().pauseButton.getButtonText(), "PAUSE");

    panelControls().pauseButton.triggerClick();
    // The pause click is asynchronous, so the message loop must run before processor->paused can
    // be checked.
    editortest::runMessageLoop();
    EXPECT_TRUE (processor->paused);
    tick();
    EXPECT_FALSE (parts().playButton.getToggleState());
    EXPECT_FALSE (parts().playHotSpot.getToggleState());
    EXPECT_EQ (panelControls().pauseButton.getButtonText(), "RESUME");
}

// Selecting a pad refreshes the sliders and toggles without waiting for a tick.
TEST_F (Sync, SelectingAnotherPadShowsItsSettingsAtOnce)
{
    processor->pads[4].releaseMs = 1234.0f;
    processor->pads[4].filter = true;
    editor->selectPad (4);
    EXPECT_EQ (slider (parameters::release).getValue(), 1234.0);
    EXPECT_TRUE (panelControls().filterToggle.getToggleState());
}
// The strip mirrors pad 0 through ticks and another pad at once on selection. ComboBox IDs start
// at 1, so rate 3 shows as ID 4 and rate 0 as ID 1.
TEST_F (Sync, TheStripFollowsTheSelectedPad)
{
    auto& pad = processor->pads[0];
    pad.rate = 3;
    pad.reverse = true;
    pad.loop = true;
    pad.chokeGroup = 7;
    pad.output = TessaroProcessor::ownOutput;
    tick();
    EXPECT_EQ (parts().rateBox.getSelectedId(), 4);
    // A choke group of 0 shows as "Off", and a pad's own output shows one-based, as "Pad 1" for
    // pad 0.
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "7");
    EXPECT_EQ (panelControls().outputBox.getText(), "Pad 1");
    EXPECT_TRUE (parts().reverseToggle.getToggleState());
    EXPECT_TRUE (parts().loopToggle.getToggleState());

    pad.rate = 0;
    pad.chokeGroup = 0;
    pad.output = TessaroProcessor::mainOutput;
    tick();
    EXPECT_EQ (parts().rateBox.getSelectedId(), 1);
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "Off");
    EXPECT_EQ (panelControls().outputBox.getText(), "Main");

    processor->pads[6].chokeGroup = 2;
    processor->pads[6].output = TessaroProcessor::ownOutput;
    editor->selectPad (6);
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "2") << "another pad's group shows at once";
    EXPECT_EQ (panelControls().outputBox.getText(), "Pad 7") << "and its own output";

    // The output box offers the main output and the selected pad's own, whatever it shows.
    for (const int shown : { 6, 2 })
    {
        // The output box is rebuilt for each selected pad with exactly two items: "Main" and that
        // pad's own output.
        editor->selectPad (shown);
        auto& box = panelControls().outputBox;
        ASSERT_EQ (box.getNumItems(), 2);
        EXPECT_EQ (box.getItemText (0), "Main");
        EXPECT_EQ (box.getItemText (1), "Pad " + juce::String (shown + 1));
    }
    // Pad 2 was never routed to its own output, so the last selection shows "Main".
    EXPECT_EQ (panelControls().outputBox.getText(), "Main");
}

// A box reports a choice from its menu with a message of its own; a tick that comes first does not
// put the old value back.
struct ChoiceCase
{
    const char* label;
    // Returns the box to test from a given editor, so one case table can reach boxes in both the
    // parts and the panel.
    juce::ComboBox& (*box) (TessaroEditor& editor);
    // Pointer to the Pad member that the box edits, applied to pads[0] in the test.
    std::atomic<int32_t> TessaroProcessor::Pad::*setting;
    // Number of values the setting can take, from 0 upward; the test wraps the next choice with
    // it.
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
    // Picks the value after the current one, wrapping around. For example, rate 0 with 4 choices
    // gives 1, which is box ID 2.
    const int chosen = (setting.load() + 1) % c.choices;
    // setSelectedId's default notification is asynchronous in JUCE. The tick that follows sees the
    // box already changed but the pad not yet, and must not restore the old value.
    box.setSelectedId (chosen + 1); // as the menu does: the change is told later
    tick();
    editortest::runMessageLoop();
    EXPECT_EQ (setting.load(), chosen);
    // After the message loop has stored the choice, a further tick must leave the box on it.
    tick();
    EXPECT_EQ (box.getSelectedId(), chosen + 1);
}

// The choke group runs from 0 (off) up to maxChokeGroup. The output runs from 0 up to ownOutput,
// which is taken as the highest output value.
INSTANTIATE_TEST_SUITE_P (
    Boxes, ChoiceBoxes,
    testing::Values (
        ChoiceCase{ "Rate", [] (TessaroEditor& e) -> juce::ComboBox& { return partsOf (e).rateBox; },
                    &TessaroProcessor::Pad::rate, 4 },
        ChoiceCase{ "ChokeGroup",
                    [] (TessaroEditor& e) -> juce::ComboBox& { return panelOf (e).chokeGroupBox; },
                    &TessaroProcessor::Pad::chokeGroup, TessaroProcessor::maxChokeGroup + 1 },
        ChoiceCase{ "Output", [] (TessaroEditor& e) -> juce::ComboBox& { return panelOf (e).outputBox; },
                    &TessaroProcessor::Pad::output, TessaroProcessor::ownOutput + 1 }),
    [] (const testing::TestParamInfo<ChoiceCase>& choice) { return std::string (choice.param.label); });
} // namespace
