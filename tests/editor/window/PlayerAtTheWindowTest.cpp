// The editor as a player uses it: a real window on the test's private X display, driven by real
// mouse clicks and key presses sent through the X server (XTest), then the instrument's state
// checked. Without a window manager a new window has no keyboard focus, so every case starts with
// a click into the window.
#include "RealWindow.h"
#include "editor/EditorFixture.h"

namespace
{
class PlayerAtTheWindow : public realwindow::RealWindow
{
protected:
    const TessaroProcessor::Pad& pad (int index) const
    {
        return processor->pads[(size_t)index];
    }
};

TEST_F (PlayerAtTheWindow, KeypadClicksThenReturnApplyTheTypedValue)
{
    click (panelOf (*editor).keypad[1]);
    click (panelOf (*editor).keypad[2]);
    press (XK_Return);
    EXPECT_EQ (pad (0).pitch.load(), 12.0f);
    EXPECT_TRUE (panelOf (*editor).entryBuffer.isEmpty());
}

// Steps edited after Demo survive a Return, whether clicked on the grid or recorded from the
// pads (which clicks nothing, so the last click is still Demo's).
TEST_F (PlayerAtTheWindow, ReturnAfterDemoKeepsTheStepsEditedSince)
{
    constexpr int track = 1, step = 1;
    const std::function<void()> edits[] = {
        [this]
        { click (partsOf (*editor).stepButtons[(size_t)(track * TessaroProcessor::numSteps + step)]); },
        [this] { processor->pattern[track].fetch_or ((uint16_t)(1u << step)); },
    };
    for (size_t e = 0; e < std::size (edits); ++e)
    {
        click (partsOf (*editor).demoButton);
        const auto demoTrack = processor->pattern[track].load();
        ASSERT_EQ ((demoTrack >> step) & 1u, 0u);
        edits[e]();
        press (XK_Return);
        EXPECT_EQ (processor->pattern[track].load(), (uint16_t)(demoTrack | (1u << step))) << "edit " << e;
    }
}

TEST_F (PlayerAtTheWindow, DownAfterARateChoiceByMouseActsAsDecrease)
{
    choose (partsOf (*editor).rateBox, 2, 4);
    ASSERT_EQ (pad (0).rate.load(), 2);

    press (XK_Down);
    EXPECT_EQ (pad (0).rate.load(), 2);
    EXPECT_EQ (pad (0).pitch.load(), -1.0f);
}

TEST_F (PlayerAtTheWindow, DigitsAndReturnTypedAfterAHotSpotApplyTheDigits)
{
    click (panelOf (*editor).hotSpots[4]); // ATTACK: the SOUND page, focused on Attack
    type ("250");
    press (XK_Return);
    EXPECT_EQ (pad (0).attack.load(), 250.0f);
}

TEST_F (PlayerAtTheWindow, AnEditedTextBoxGivesTheKeysBackWhenTheEditEnds)
{
    // A slider's text box takes the keys while it is typed into...
    auto* box = editortest::textBoxOf (partsOf (*editor).levelSlider);
    ASSERT_NE (box, nullptr);
    click (*box);
    press (XK_BackSpace);
    press (XK_BackSpace);
    press (XK_BackSpace);
    press (XK_BackSpace);
    press (XK_BackSpace);
    type ("50");
    press (XK_Return);
    EXPECT_FLOAT_EQ (pad (0).level.load(), 0.5f);

    // ...and once it is done, the keys reach the window again: the keypad types into the focused
    // parameter, the pitch.
    type ("7");
    press (XK_Return);
    EXPECT_EQ (pad (0).pitch.load(), 7.0f);
}
// The first-note box read as the player means what they type: a decimal is the nearest note, and
// a box left without a number keeps the note it had.
TEST_F (PlayerAtTheWindow, TheFirstNoteBoxReadsTheNoteTyped)
{
    click (panelOf (*editor).soundPageButton);
    auto* box = editortest::textBoxOf (panelOf (*editor).noteBaseSlider);
    ASSERT_NE (box, nullptr);
    const auto noteBase = [this] { return processor->parameters.getRawParameterValue ("noteBase")->load(); };

    const auto replaceWith = [this, box] (const char* typed)
    {
        click (*box);
        press (XK_a, { XK_Control_L });
        press (XK_BackSpace);
        for (const char* c = typed; *c != 0; ++c)
            press (*c == '.' ? (KeySym)XK_period : (KeySym)(XK_0 + (*c - '0')));
        press (XK_Return);
    };
    replaceWith ("40.0");
    EXPECT_EQ (noteBase(), 40.0f);
    replaceWith ("36.7");
    EXPECT_EQ (noteBase(), 37.0f);
    replaceWith ("");
    EXPECT_EQ (noteBase(), 37.0f);
    EXPECT_EQ (box->getText(), "Pad 1: note 37");

    // Only the number deleted, the box's own "Pad 1:" left in it.
    click (*box);
    press (XK_End);
    press (XK_BackSpace);
    press (XK_BackSpace);
    press (XK_Return);
    EXPECT_EQ (noteBase(), 37.0f);
    EXPECT_EQ (box->getText(), "Pad 1: note 37");
}
} // namespace
