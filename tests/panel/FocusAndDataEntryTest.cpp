// Parameter focus, the keypad, the arrows and the data-entry fader.
#include "editor/EditorFixture.h"
#include "panel/PanelGeometry.h"
#include "panel/ParameterTable.h"

namespace
{
// Fixture shared by every test in this file. It adds helpers over the editor fixture for looking
// up a slider by parameter index, pressing keypad keys, checking which slider holds focus together
// with the display text, and reading the first pad's stored values.
class DataEntry : public editortest::EditorTest
{
protected:
    // Indexes the panel's parameter sliders by a parameters::Index value, so a table entry such as
    // parameters::filterCutoff reaches its slider directly.
    juce::Slider& slider (parameters::Index i)
    {
        return panelControls().parameterSliders[(size_t)i];
    }

    // Presses the keys in the order given, one pressKeypad call each. Digits and key constants
    // such as panelGeometry::enterKey go through the same call, so a whole entry including ENTER
    // fits in one list.
    void type (std::initializer_list<int> keys)
    {
        for (int key : keys)
            frontPanel().pressKeypad (key);
    }

    // Checks two things. The focused slider must be the very object expected, by address and not
    // by value, and the parameter display must show the given name.
    void expectFocus (const juce::Slider& expected, const juce::String& name)
    {
        EXPECT_EQ (panelControls().focusedSlider, &expected);
        EXPECT_EQ (panelControls().parameterDisplay.getText(), name);
    }

    // Returns pad 0 of the processor. The tests that read stored values through this expect
    // entries made without choosing a pad to land there.
    TessaroProcessor::Pad& pad()
    {
        return processor->pads[0];
    }
};

// One row of the hot-spot table: which hot spot to run, which slider should then hold focus, and
// the name the display should show.
struct HotSpotFocus
{
    int hotSpot;
    int slider; // index into the parameter sliders, or -1 for the first-note slider
    const char* name;
};

// Gives gtest a readable label for each parameter row in failure messages. Only the hot-spot
// number is printed.
std::ostream& operator<< (std::ostream& out, const HotSpotFocus& c)
{
    return out << "hot spot " << c.hotSpot;
}

class HotSpotFocusing : public DataEntry, public testing::WithParamInterface<HotSpotFocus>
{
};

// Running the hot spot must open the sound page and focus the row's slider. It must also show the
// first parameter slider, which the sound page makes visible.
TEST_P (HotSpotFocusing, OpensTheSoundPageOnItsParameter)
{
    const auto c = GetParam();
    frontPanel().runHotSpot (c.hotSpot);
    EXPECT_TRUE (panelControls().soundPage);
    // A negative slider index in the row stands for the first-note slider, which is not one of the
    // parameter sliders.
    expectFocus (c.slider < 0 ? panelControls().noteBaseSlider
                              : panelControls().parameterSliders[(size_t)c.slider],
                 c.name);
    EXPECT_TRUE (panelControls().parameterSliders[0].isVisible());
}

// Hot spots 1 to 8 each focus one sound parameter. Hot spots 16 and 17 both land on the first-note
// slider with the same name.
INSTANTIATE_TEST_SUITE_P (Table, HotSpotFocusing,
                          testing::Values (HotSpotFocus{ 1, parameters::sampleStart, "START / %" },
                                           HotSpotFocus{ 2, parameters::sampleEnd, "END / %" },
                                           HotSpotFocus{ 3, parameters::filterCutoff, "FILTER / Hz" },
                                           HotSpotFocus{ 4, parameters::attack, "ATTACK / ms" },
                                           HotSpotFocus{ 5, parameters::sustain, "SUSTAIN" },
                                           HotSpotFocus{ 6, parameters::release, "RELEASE / ms" },
                                           HotSpotFocus{ 7, parameters::pitchEnvelope, "BEND / st" },
                                           HotSpotFocus{ 8, parameters::patternLength, "LENGTH / steps" },
                                           HotSpotFocus{ 16, -1, "FIRST MIDI NOTE" },
                                           HotSpotFocus{ 17, -1, "FIRST MIDI NOTE" }));

// A fresh editor focuses pitch. Hot spot 11 moves focus to tempo but leaves the sequencer page up,
// so the step buttons stay visible.
TEST_F (DataEntry, SetupFocusesPitchAndTempoHotSpotKeepsThePage)
{
    expectFocus (parts().pitchSlider, "PITCH / st");
    frontPanel().runHotSpot (11);
    expectFocus (parts().tempoSlider, "TEMPO / BPM");
    EXPECT_FALSE (panelControls().soundPage);
    EXPECT_TRUE (parts().stepButtons[0].isVisible());
}

// Drives the real buttons rather than the front-panel calls. Hot spot 8 focuses pattern length,
// keypad button 7 types the digit 7, and ENTER then applies 7 steps.
TEST_F (DataEntry, ClickingPictureKeysRunsTheirActions)
{
    panelControls().hotSpots[8].triggerClick();
    panelControls().keypad[7].triggerClick();
    // The clicks are delivered through the message queue, so the loop has to run before the
    // effects can be seen.
    editortest::runMessageLoop();
    expectFocus (slider (parameters::patternLength), "LENGTH / steps");
    EXPECT_TRUE (panelControls().soundPage);
    EXPECT_EQ (panelControls().entryBuffer, "7");

    panelControls().keypad[panelGeometry::enterKey].triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (parameter ("length"), 7.0f);
}

// Each pass first opens the sound page with hot spot 1. That way, finding the page closed proves
// that hot spot 10 or 15 switched it away.
TEST_F (DataEntry, SequencerHotSpotsShowTheGrid)
{
    for (int spot : { 10, 15 })
    {
        frontPanel().runHotSpot (1);
        frontPanel().runHotSpot (spot);
        EXPECT_FALSE (panelControls().soundPage) << spot;
    }
}

// Of the 24 hot spots, only index 18 is disabled, and the loop checks every index.
TEST_F (DataEntry, InputsHotSpotIsDisabled)
{
    EXPECT_FALSE (panelControls().hotSpots[18].isEnabled());
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (panelControls().hotSpots[(size_t)i].isEnabled(), i != 18) << i;
}

// The buffer holds up to five digits. A sixth digit does not extend "12045" but starts over with
// just "6". Moving focus to another parameter empties the buffer.
TEST_F (DataEntry, DigitsCollectAtMostFiveAndReportTheValue)
{
    type ({ 1, 2, 0 });
    EXPECT_EQ (panelControls().entryBuffer, "120");
    EXPECT_EQ (parts().statusLine.getText(), "Value: 120 / ENTER to apply");
    type ({ 4, 5 });
    EXPECT_EQ (panelControls().entryBuffer, "12045");
    type ({ 6 });
    EXPECT_EQ (panelControls().entryBuffer, "6");
    frontPanel().focusParameter (parts().panSlider, "PAN");
    EXPECT_TRUE (panelControls().entryBuffer.isEmpty());
}

// One ENTER case: the parameter slider, the digits typed and the value the slider should end up
// with.
struct EnterCase
{
    int slider;
    std::vector<int> digits;
    double expected;
};

std::ostream& operator<< (std::ostream& out, const EnterCase& c)
{
    return out << "slider " << c.slider << " to " << c.expected;
}

class EnterKey : public DataEntry, public testing::WithParamInterface<EnterCase>
{
};

// ENTER takes the typed number in the slider's own units and the slider limits it.
TEST_P (EnterKey, AppliesTheTypedNumber)
{
    // A reference is enough here because GetParam returns the stored parameter, which lives for
    // the whole test.
    const auto& c = GetParam();
    auto& target = slider ((parameters::Index)c.slider);
    // The display name given here is arbitrary. Only the focused slider matters to this test.
    frontPanel().focusParameter (target, "x");
    for (int d : c.digits)
        frontPanel().pressKeypad (d);
    frontPanel().pressKeypad (panelGeometry::enterKey);
    EXPECT_DOUBLE_EQ (target.getValue(), c.expected);
    EXPECT_TRUE (panelControls().entryBuffer.isEmpty());
}

// The 440 Hz cutoff is taken as typed. Typing 0 for sample end gives 0.1, 50 for sustain gives
// 1.0, and 9999 for release gives 3000; each is held to the slider's limit.
INSTANTIATE_TEST_SUITE_P (Values, EnterKey,
                          testing::Values (EnterCase{ parameters::filterCutoff, { 4, 4, 0 }, 440.0 },
                                           EnterCase{ parameters::sampleEnd, { 0 }, 0.1 },
                                           EnterCase{ parameters::sustain, { 5, 0 }, 1.0 },
                                           EnterCase{ parameters::release, { 9, 9, 9, 9 }, 3000.0 }));

// The pad holds values in its own units. The cutoff arrives as 440 Hz unchanged, while a sample
// end of 0.1 on the slider is stored as 0.001, that is the percentage divided by 100.
TEST_F (DataEntry, EnterStoresIntoThePad)
{
    frontPanel().focusParameter (slider (parameters::filterCutoff), "FILTER / Hz");
    type ({ 4, 4, 0, panelGeometry::enterKey });
    EXPECT_EQ (pad().cutoff.load(), 440.0f);
    frontPanel().focusParameter (slider (parameters::sampleEnd), "END / %");
    type ({ 0, panelGeometry::enterKey });
    EXPECT_FLOAT_EQ (pad().end.load(), 0.001f);
}

// Once the typed value is applied or thrown away, the status line stops asking for ENTER.
TEST_F (DataEntry, StatusLineShowsThePageHelpOnceTheTypedValueIsGone)
{
    // There are three ways to finish an entry: ENTER applies it, backspace through the editor's
    // key handler throws it away, and the next arrow moves focus. Each ending must clear the
    // buffer and restore the page help.
    const std::function<void()> endings[] = {
        [this] { frontPanel().pressKeypad (panelGeometry::enterKey); },
        [this] { editor->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)); },
        [this] { frontPanel().pressKeypad (panelGeometry::nextKey); },
    };
    for (size_t e = 0; e < std::size (endings); ++e)
    {
        type ({ 1, 5 });
        // ASSERT stops the test if typing did not produce the prompt, since the ending would then
        // prove nothing.
        ASSERT_EQ (parts().statusLine.getText(), "Value: 15 / ENTER to apply");
        endings[e]();
        EXPECT_TRUE (panelControls().entryBuffer.isEmpty()) << e;
        EXPECT_EQ (parts().statusLine.getText(), frontPanel().pageHelpText()) << e;
    }
}

// The status line is set to a marker first, so that any write by an empty ENTER would show. The
// focused pitch slider must also stay at 0.
TEST_F (DataEntry, EnterWithNothingTypedChangesNothing)
{
    parts().statusLine.setText ("before", juce::dontSendNotification);
    frontPanel().pressKeypad (panelGeometry::enterKey);
    EXPECT_EQ (parts().pitchSlider.getValue(), 0.0);
    EXPECT_EQ (parts().statusLine.getText(), "before");
}

TEST_F (DataEntry, IncAndDecStepBySliderStep)
{
    frontPanel().focusParameter (parts().tempoSlider, "TEMPO / BPM");
    frontPanel().pressKeypad (panelGeometry::incKey);
    EXPECT_NEAR (parameter ("tempo"), 120.01f, 1e-4f);

    frontPanel().focusParameter (slider (parameters::pitchEnvelope), "BEND / st");
    frontPanel().pressKeypad (panelGeometry::incKey);
    EXPECT_FLOAT_EQ (pad().bend.load(), 0.1f);

    frontPanel().focusParameter (slider (parameters::decay), "Decay");
    frontPanel().pressKeypad (panelGeometry::decKey);
    EXPECT_EQ (slider (parameters::decay).getValue(), 0.0);

    frontPanel().focusParameter (parts().pitchSlider, "PITCH / st");
    frontPanel().pressKeypad (panelGeometry::decKey);
    EXPECT_EQ (pad().pitch.load(), -1.0f);
}

// The arrows walk 20 places and show "PARAMETER n" instead of the parameter's name. From place 1
// (pitch), previous wraps to place 20 (pattern length) and next wraps back to 1. Fifteen nexts
// from place 2 reach place 17, which is tempo.
TEST_F (DataEntry, ArrowsWalkTheTwentyPlacesAndWrap)
{
    frontPanel().pressKeypad (panelGeometry::previousKey);
    expectFocus (slider (parameters::patternLength), "PARAMETER 20");
    frontPanel().pressKeypad (panelGeometry::nextKey);
    expectFocus (parts().pitchSlider, "PARAMETER 1");
    frontPanel().pressKeypad (panelGeometry::nextKey);
    expectFocus (slider (parameters::fineTune), "PARAMETER 2");
    for (int i = 0; i < 15; ++i)
        frontPanel().pressKeypad (panelGeometry::nextKey);
    expectFocus (parts().tempoSlider, "PARAMETER 17");
}

// The first-note slider, reached by hot spot 16, is not one of the 20 places. The arrows act as if
// focus were on place 1: next gives place 2 and previous wraps to place 20.
TEST_F (DataEntry, ArrowsFromOutsideTheListStartAtTheFirstPlace)
{
    frontPanel().runHotSpot (16);
    frontPanel().pressKeypad (panelGeometry::nextKey);
    expectFocus (slider (parameters::fineTune), "PARAMETER 2");
    frontPanel().runHotSpot (16);
    frontPanel().pressKeypad (panelGeometry::previousKey);
    expectFocus (slider (parameters::patternLength), "PARAMETER 20");
}

// One fader case: the target slider, the fader position and the value the slider should take.
struct FaderCase
{
    int slider;
    double faderValue;
    double expected;
};

std::ostream& operator<< (std::ostream& out, const FaderCase& c)
{
    return out << "slider " << c.slider << " at " << c.faderValue;
}

class Fader : public DataEntry, public testing::WithParamInterface<FaderCase>
{
};

// The fader position is turned into a proportion of the focused slider's travel. That is why a
// skewed slider such as the cutoff reads 2000 at mid-travel rather than the arithmetic middle of
// 20 to 20000.
TEST_P (Fader, SetsTheFocusedSliderByPositionAlongItsTravel)
{
    const auto c = GetParam();
    auto& target = slider ((parameters::Index)c.slider);
    frontPanel().focusParameter (target, "x");
    // The synchronous notification makes the fader's listener run before the check below.
    panelControls().dataEntryFader.setValue (c.faderValue, juce::sendNotificationSync);
    EXPECT_NEAR (target.getValue(), c.expected, 1e-9);
}

// On a travel of 0 to 99, position 49.5 is the middle. The cutoff ends map to 20 and 20000, and
// fine tune is centred on 0.
INSTANTIATE_TEST_SUITE_P (Travel, Fader,
                          testing::Values (FaderCase{ parameters::attack, 49.5, 100.0 },
                                           FaderCase{ parameters::filterCutoff, 49.5, 2000.0 },
                                           FaderCase{ parameters::filterCutoff, 99.0, 20000.0 },
                                           FaderCase{ parameters::filterCutoff, 0.0, 20.0 },
                                           FaderCase{ parameters::fineTune, 49.5, 0.0 }));

// Focusing a slider only places the fader; it writes no value. Twenty nexts starting from release
// go round all the places back to release, and every checked parameter keeps its starting value.
TEST_F (DataEntry, FocusingMovesTheFaderButNeverAValue)
{
    auto& release = slider (parameters::release);
    frontPanel().focusParameter (release, "RELEASE / ms");
    // The fader position is the slider's proportion for 80 ms times the 99-step travel, rounded to
    // one decimal.
    const double expected = std::round (release.valueToProportionOfLength (80.0) * 99.0 * 10.0) / 10.0;
    EXPECT_NEAR (panelControls().dataEntryFader.getValue(), expected, 1e-9);
    EXPECT_EQ (pad().releaseMs.load(), 80.0f);

    for (int i = 0; i < 20; ++i)
        frontPanel().pressKeypad (panelGeometry::nextKey);
    // The checks come after tick(), so anything tick() passes on to the pad is covered as well.
    tick();
    EXPECT_EQ (pad().releaseMs.load(), 80.0f);
    EXPECT_EQ (pad().attack.load(), 2.0f);
    EXPECT_EQ (pad().cutoff.load(), 20000.0f);
    EXPECT_EQ (parameter ("tempo"), 120.0f);
    EXPECT_EQ (parameter ("length"), 16.0f);
}

// Pad index 1 is shown as "02 Snare". After tick(), typing "12" shows up as "INPUT 12" on the
// display's second line.
TEST_F (DataEntry, DisplayFollowsTheTypedValue)
{
    editor->selectPad (1);
    type ({ 1, 2 });
    tick();
    EXPECT_EQ (parts().displayLabel.getText(), "02 Snare\nINPUT 12");
}
} // namespace
