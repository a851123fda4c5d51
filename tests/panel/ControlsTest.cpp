// What the dials, the SOUND page's controls and the transport keys do.
#include "editor/EditorFixture.h"
#include "panel/PanelGeometry.h"
#include "panel/ParameterTable.h"

namespace
{
// Helpers over the editor fixture: sliders and transport keys are looked up by their enum index,
// and every click runs the message loop before returning, so the checks that follow see the
// click's effects.
class PanelControls : public editortest::EditorTest
{
protected:
    juce::Slider& slider (parameters::Index i)
    {
        return panelControls().parameterSliders[(size_t)i];
    }
    juce::TextButton& transportKey (panelGeometry::TransportKey k)
    {
        return panelControls().transportHotSpots[(size_t)k];
    }
    // Button::triggerClick only posts the click, so without the message loop run here none of the
    // click's handlers would have run before the test's checks.
    void click (juce::Button& button)
    {
        button.triggerClick();
        editortest::runMessageLoop();
    }
};

// Focus starts on LEVEL, so the checks show that turning the pitch dial moves the focus and the
// display to PITCH; 7.4 rounded to the main slider's step reaches both the pad and the slider as
// 7.0.
TEST_F (PanelControls, PitchDialRoundsToTheMainSlidersStep)
{
    frontPanel().focusParameter (parts().levelSlider, "LEVEL");
    panelControls().pitchDial.setValue (7.4, juce::sendNotificationSync);
    EXPECT_EQ (processor->pads[0].pitch.load(), 7.0f);
    EXPECT_EQ (parts().pitchSlider.getValue(), 7.0);
    EXPECT_EQ (panelControls().focusedSlider, &parts().pitchSlider);
    EXPECT_EQ (panelControls().parameterDisplay.getText(), "PITCH / st");
}

// Dial values arrive rounded to hundredths (-0.333 is stored as -0.33 and 1.234 as 1.23), and the
// display names whichever dial moved last.
TEST_F (PanelControls, PanAndLevelDialsDriveTheirSliders)
{
    panelControls().panDial.setValue (-0.333, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->pads[0].pan.load(), -0.33f);
    EXPECT_EQ (panelControls().parameterDisplay.getText(), "PAN");
    panelControls().levelDial.setValue (1.234, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->pads[0].level.load(), 1.23f);
    EXPECT_EQ (panelControls().parameterDisplay.getText(), "LEVEL");
}

// Unlike the pad dials, this dial writes the host parameter directly, so its value reads back
// unchanged through parameter().
TEST_F (PanelControls, MasterDialMovesTheHostParameter)
{
    panelControls().masterDial.setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter ("master"), 0.25f);
}

TEST_F (PanelControls, DoubleClickValues)
{
    auto& e = *editor;
    const std::pair<juce::Slider*, double> expected[] = {
        { &slider (parameters::release), 80.0 }, { &slider (parameters::sampleEnd), 100.0 },
        { &slider (parameters::attack), 2.0 },   { &slider (parameters::patternLength), 16.0 },
        { &panelOf (e).levelDial, 1.0 },         { &panelOf (e).masterDial, 0.7 },
        { &panelOf (e).panDial, 0.0 },           { &panelOf (e).pitchDial, 0.0 },
    };
    for (auto [s, value] : expected)
    {
        EXPECT_TRUE (s->isDoubleClickReturnEnabled());
        EXPECT_NEAR (s->getDoubleClickReturnValue(), value, 1e-6);
    }
}

// The arc spans 1.5π, from 1.25π to 2.75π, and stopAtEnd keeps a drag from wrapping past either
// end.
TEST_F (PanelControls, DialsTurnThroughTheirArc)
{
    const auto arc = panelControls().pitchDial.getRotaryParameters();
    EXPECT_FLOAT_EQ (arc.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (arc.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (arc.stopAtEnd);
    EXPECT_EQ (panelControls().pitchDial.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (&panelControls().pitchDial.getLookAndFeel(), &panelControls().dialLook);
    EXPECT_EQ (&panelControls().dataEntryFader.getLookAndFeel(), &panelControls().faderLook);
}

// Dragging the start to 60 past an end of 50 holds it one 0.1 step below, at 49.9, which is stored
// as the fraction 0.499; pulling the end down to 10 below that start leaves it at 50.
TEST_F (PanelControls, SampleStartIsHeldBelowTheEnd)
{
    slider (parameters::sampleEnd).setValue (50.0, juce::sendNotificationSync);
    slider (parameters::sampleStart).setValue (60.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider (parameters::sampleStart).getValue(), 49.9);
    EXPECT_FLOAT_EQ (processor->pads[0].start.load(), 0.499f);

    slider (parameters::sampleEnd).setValue (10.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider (parameters::sampleEnd).getValue(), 50.0);
    EXPECT_FLOAT_EQ (processor->pads[0].end.load(), 0.5f);
}

// The stored loop start is held below the end at once (0.399 against an end of 40), but the slider
// keeps showing 70 until the next tick() moves it to 39.9.
TEST_F (PanelControls, LoopStartIsStoredBelowTheEndButShownWhereDragged)
{
    slider (parameters::loopEnd).setValue (40.0, juce::sendNotificationSync);
    slider (parameters::loopStart).setValue (70.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->pads[0].loopStart.load(), 0.399f);
    EXPECT_DOUBLE_EQ (slider (parameters::loopStart).getValue(), 70.0);
    tick();
    EXPECT_NEAR (slider (parameters::loopStart).getValue(), 39.9, 1e-9);
}

// The SOUND sliders write only into the selected pad 6, so pad 0 keeps its fine tune of 0; the
// pattern length is a host parameter and belongs to no pad.
TEST_F (PanelControls, SoundSlidersStoreIntoTheSelectedPad)
{
    editor->selectPad (6);
    slider (parameters::fineTune).setValue (-12.0, juce::sendNotificationSync);
    slider (parameters::resonance).setValue (0.5, juce::sendNotificationSync);
    slider (parameters::bendTime).setValue (250.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->pads[6].fine.load(), -12.0f);
    EXPECT_EQ (processor->pads[6].resonance.load(), 0.5f);
    EXPECT_EQ (processor->pads[6].bendTime.load(), 250.0f);
    EXPECT_EQ (processor->pads[0].fine.load(), 0.0f);

    slider (parameters::patternLength).setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (parameter ("length"), 7.0f);
}

// The ping-pong and filter toggles act on the selected pad, while the mute and solo buttons act on
// the pad of their own column whatever is selected; the gate of pad 1 stays off because nothing
// here clicks it.
TEST_F (PanelControls, TogglesStoreFlags)
{
    editor->selectPad (1);
    click (panelControls().pingPongToggle);
    click (panelControls().filterToggle);
    click (parts().muteButtons[3]);
    click (parts().soloButtons[7]);
    EXPECT_TRUE (processor->pads[1].pingPong);
    EXPECT_TRUE (processor->pads[1].filter);
    EXPECT_FALSE (processor->pads[1].gate);
    EXPECT_TRUE (processor->pads[3].mute);
    EXPECT_TRUE (processor->pads[7].solo);
}

// The toggles are too narrow to show their own letters: the column heads and the tooltips name
// them.
TEST_F (PanelControls, MuteAndSoloColumnsAreNamed)
{
    // Each legend is lined up with the left edge of its first button and ends at or above that
    // button's top; the tooltips count tracks from 1.
    EXPECT_EQ (parts().muteLegend.getText(), "M");
    EXPECT_EQ (parts().soloLegend.getText(), "S");
    EXPECT_EQ (parts().muteLegend.getX(), parts().muteButtons[0].getX());
    EXPECT_EQ (parts().soloLegend.getX(), parts().soloButtons[0].getX());
    EXPECT_LT (parts().muteLegend.getBottom(), parts().muteButtons[0].getY() + 1);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (parts().muteButtons[(size_t)k].getTooltip(), "Mute track " + juce::String (k + 1));
        EXPECT_EQ (parts().soloButtons[(size_t)k].getTooltip(), "Solo track " + juce::String (k + 1));
    }
}

TEST_F (PanelControls, MidiChannelBoxIsTheParameter)
{
    // Index 0 means all channels and indices 1 to 16 are the channels themselves, so selecting
    // index 10 sets the parameter to 10.
    EXPECT_EQ (panelControls().midiChannelBox.getNumItems(), 17);
    EXPECT_EQ (panelControls().midiChannelBox.getItemText (0), "MIDI: all channels");
    EXPECT_EQ (panelControls().midiChannelBox.getItemText (16), "MIDI channel 16");
    panelControls().midiChannelBox.setSelectedItemIndex (10, juce::sendNotificationSync);
    EXPECT_EQ (parameter ("midiChannel"), 10.0f);
}

TEST_F (PanelControls, ResetSoundKeepsSampleAndPattern)
{
    // The pad's atomics are written directly, so tick() is needed for the boxes to show them; the
    // two ASSERTs confirm that before the reset, so the later "Off" and "Main" prove the reset
    // changed them.
    auto& pad = processor->pads[2];
    const auto sample = processor->padSample (2);
    const auto track = processor->pattern[2].load();
    editor->selectPad (2);
    pad.attack = 900.0f;
    pad.pitch = 4.0f;
    pad.loop = true;
    pad.chokeGroup = 4;
    pad.output = TessaroProcessor::ownOutput;
    tick();
    ASSERT_EQ (panelControls().chokeGroupBox.getText(), "4");
    ASSERT_EQ (panelControls().outputBox.getText(), "Pad 3");
    // Reset restores the sound defaults (attack 2, pitch 0, loop off, no choke group, main output)
    // and updates the controls, but leaves the pad's sample and its pattern row as they were.
    click (panelControls().resetSoundButton);
    EXPECT_EQ (processor->padSample (2), sample);
    EXPECT_EQ (processor->pattern[2].load(), track);
    EXPECT_EQ (pad.attack.load(), 2.0f);
    EXPECT_EQ (slider (parameters::attack).getValue(), 2.0);
    EXPECT_EQ (panelControls().pitchDial.getValue(), 0.0);
    EXPECT_FALSE (parts().loopToggle.getToggleState());
    EXPECT_EQ (pad.chokeGroup.load(), 0);
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "Off");
    EXPECT_EQ (pad.output.load(), TessaroProcessor::mainOutput);
    EXPECT_EQ (panelControls().outputBox.getText(), "Main");
}

TEST_F (PanelControls, ChokeGroupBoxSetsTheSelectedPadsGroup)
{
    // The box has nine items, "Off" and then groups 1 to 8, so the item index is the group number;
    // the last loop shows that only the selected pad 5 was changed.
    auto& box = panelControls().chokeGroupBox;
    ASSERT_EQ (box.getNumItems(), 9);
    EXPECT_EQ (box.getItemText (0), "Off");
    for (int group = 1; group <= 8; ++group)
        EXPECT_EQ (box.getItemText (group), juce::String (group));
    EXPECT_EQ (box.getText(), "Off");

    editor->selectPad (5);
    box.setSelectedItemIndex (8, juce::sendNotificationSync);
    EXPECT_EQ (processor->pads[5].chokeGroup.load(), 8);
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (processor->pads[5].chokeGroup.load(), 0);
    box.setSelectedItemIndex (2, juce::sendNotificationSync);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (processor->pads[(size_t)k].chokeGroup.load(), k == 5 ? 2 : 0) << "pad " << k;
}

struct JumpCase
{
    int currentStep;
    int requested;
};

// Gtest prints a parameter through this operator when a case fails; only the starting step is
// shown.
std::ostream& operator<< (std::ostream& out, const JumpCase& c)
{
    return out << "from step " << c.currentStep;
}

class ForwardKey : public PanelControls, public testing::WithParamInterface<JumpCase>
{
};

// The requested step is the current step plus four, modulo 16: 12 gives 0, 15 gives 3, and -1
// gives 3 by the same sum; the jump also turns sync off.
TEST_P (ForwardKey, JumpsFourStepsAheadAndTurnsSyncOff)
{
    processor->currentStep = GetParam().currentStep;
    click (transportKey (panelGeometry::forwardKey));
    EXPECT_EQ (processor->requestedStep.load(), GetParam().requested);
    EXPECT_EQ (parameter ("sync"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Steps, ForwardKey,
                          testing::Values (JumpCase{ -1, 3 }, JumpCase{ 12, 0 }, JumpCase{ 3, 7 },
                                           JumpCase{ 15, 3 }));

// Rewind asks for step 0, turns the sync parameter off and updates the sync toggle to match.
TEST_F (PanelControls, RewindAsksForTheFirstStep)
{
    processor->currentStep = 9;
    click (panelControls().rewindButton);
    EXPECT_EQ (processor->requestedStep.load(), 0);
    EXPECT_EQ (parameter ("sync"), 0.0f);
    EXPECT_FALSE (parts().syncToggle.getToggleState());
}

// The first press takes the tempo from 120 to 121; at 240 an up press and at 40 a down press leave
// it where it is.
TEST_F (PanelControls, TempoKeysStepByOneWithinTheRange)
{
    click (transportKey (panelGeometry::tempoUpKey));
    EXPECT_FLOAT_EQ (parameter ("tempo"), 121.0f);
    parts().tempoSlider.setValue (240.0, juce::sendNotificationSync);
    click (transportKey (panelGeometry::tempoUpKey));
    EXPECT_FLOAT_EQ (parameter ("tempo"), 240.0f);
    parts().tempoSlider.setValue (40.0, juce::sendNotificationSync);
    click (transportKey (panelGeometry::tempoDownKey));
    EXPECT_FLOAT_EQ (parameter ("tempo"), 40.0f);
}

// The pause key and the pause button flip the same flag, so two presses bring it back to not
// paused.
TEST_F (PanelControls, PauseKeyFlipsPause)
{
    click (transportKey (panelGeometry::pauseKey));
    EXPECT_TRUE (processor->paused);
    click (panelControls().pauseButton);
    EXPECT_FALSE (processor->paused);
}

// Hot spot 21 flips sync without running the message loop, so each check can follow its call
// directly.
TEST_F (PanelControls, ClocksHotSpotFlipsSyncAtOnce)
{
    ASSERT_EQ (parameter ("sync"), 1.0f);
    frontPanel().runHotSpot (21);
    EXPECT_EQ (parameter ("sync"), 0.0f);
    frontPanel().runHotSpot (21);
    EXPECT_EQ (parameter ("sync"), 1.0f);
}

// Hot spot 9 sets recording only once the message loop has run, as shown by the false check just
// before runMessageLoop.
TEST_F (PanelControls, RecordHotSpotClicksRec)
{
    frontPanel().runHotSpot (9);
    EXPECT_FALSE (processor->recording);
    editortest::runMessageLoop();
    EXPECT_TRUE (processor->recording);
}

// The status line starts with other text, so the check proves hot spot 3 replaced it with the
// SOUND page help; isVisible is accepted alongside isShowing, which stays false while the editor
// is not on screen.
TEST_F (PanelControls, HotSpotActionLaysOutAndWritesThePageHelp)
{
    parts().statusLine.setText ("old message", juce::dontSendNotification);
    frontPanel().runHotSpot (3);
    EXPECT_TRUE (parts().statusLine.getText().startsWith ("SOUND: edit the selected pad."));
    EXPECT_TRUE (panelControls().parameterSliders[0].isShowing() ||
                 panelControls().parameterSliders[0].isVisible());
}
} // namespace
