// Playing pads from the computer keyboard and reaching the keypad and transport from it. The key
// state is a set the tests hold keys in; keypad clicks arrive through the message loop.
#include "EditorFixture.h"

#include <set>
#include <string>

namespace
{
using editortest::Note;

// Fixture whose pad keys are driven through `held`: the editor learns which keys are down only by
// asking parts().isKeyDown, so a test changes `held` and then calls keyStateChanged.
class KeyboardPlaying : public editortest::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The editor asks about each key code it cares about, and the answer comes from `held`. A
        // test can therefore hold keys, release them, or drop a key without a key event, as the
        // missed-release test does.
        parts().isKeyDown = [this] (int keyCode) { return held.count (keyCode) > 0; };
    }

    bool press (char letter)
    {
        // The key goes into `held` before the editor is told, so keyStateChanged already sees it
        // down; the return value says whether the editor used the event.
        held.insert (letter);
        return editor->keyStateChanged (true);
    }

    bool release (char letter)
    {
        // The key leaves `held` first, so the editor finds it up when it checks the key states.
        held.erase (letter);
        return editor->keyStateChanged (false);
    }

    // A key press as the framework delivers it, then every asynchronous click it caused.
    bool type (const juce::KeyPress& key)
    {
        const bool used = editor->keyPressed (key);
        // keyPressed only posts the keypad clicks it causes; without running the loop the typed
        // values would not reach the sliders yet.
        editortest::runMessageLoop();
        return used;
    }

    static juce::KeyPress character (char c)
    {
        // No modifiers, with the key code and the text character both set to `c`, as a plain typed
        // character.
        return juce::KeyPress (c, juce::ModifierKeys(), (juce::juce_wchar)c);
    }

    // Key codes currently down; the pad tests use capital letters, matching the 'A' to 'K' codes
    // the editor asks about.
    std::set<int> held;
};

//==================================================================================================
// Pad keys

TEST_F (KeyboardPlaying, HeldKeysPlayTheirPadsUntilReleased)
{
    EXPECT_TRUE (press ('A'));
    EXPECT_TRUE (press ('S'));
    EXPECT_TRUE (release ('A'));

    // A is pad 0 and starts note 36, S is pad 1 and starts 37, and releasing A ends only 36.
    EXPECT_EQ (log.notes,
               (std::vector<Note>{ { true, 1, 36, 1.0f }, { true, 1, 37, 1.0f }, { false, 1, 36, 0.0f } }));
    // S was the last key pressed, so pad 1 stays selected after A goes up.
    EXPECT_EQ (parts().selectedPad, 1) << "releasing a key selects nothing";
}

class PadKey : public KeyboardPlaying, public testing::WithParamInterface<int>
{
};

TEST_P (PadKey, LetterPlaysNoteBasePlusItsPlace)
{
    const int pad = GetParam();
    // The home-row letters map to pads in order, e.g. pad 3 is 'F', which plays 36 + 3 = 39.
    press ("ASDFGHJK"[pad]);
    ASSERT_EQ (log.notes.size(), 1u);
    EXPECT_EQ (log.notes[0], (Note{ true, 1, 36 + pad, 1.0f }));
    EXPECT_EQ (parts().selectedPad, pad);
}

// Range is half-open: pads 0 to 7.
INSTANTIATE_TEST_SUITE_P (Pads, PadKey, testing::Range (0, 8));

TEST_F (KeyboardPlaying, AutoRepeatOfAHeldKeyPlaysNoSecondNote)
{
    press ('K');
    // K is still held and unchanged, so a repeated state change is not used and no second note
    // starts.
    EXPECT_FALSE (editor->keyStateChanged (true));
    EXPECT_FALSE (editor->keyPressed (character ('k')));
    EXPECT_EQ (log.notes.size(), 1u);
}

TEST_F (KeyboardPlaying, OtherKeysLeaveThePadsAlone)
{
    // Z is held without press() to check that a non-pad key makes the editor report the event
    // unused.
    held.insert ('Z');
    EXPECT_FALSE (editor->keyStateChanged (true));
    EXPECT_TRUE (log.notes.empty());
}

TEST_F (KeyboardPlaying, AReleaseMissedElsewhereIsCaughtAtTheNextKeyEvent)
{
    press ('F');
    // The key leaves `held` with no event, so the editor still thinks F is down until the next key
    // event makes it check again.
    held.erase ('F'); // released while another window had the focus
    EXPECT_TRUE (press ('G'));
    EXPECT_EQ (log.notes,
               (std::vector<Note>{ { true, 1, 39, 1.0f }, { false, 1, 39, 0.0f }, { true, 1, 40, 1.0f } }));
}

TEST_F (KeyboardPlaying, ClosingTheWindowReleasesHeldPads)
{
    // Sets the first note to 60, as the expected 62 for D (pad 2) confirms.
    processor->parameters.getParameter ("noteBase")->setValueNotifyingHost (60.0f / 120.0f);
    press ('D');
    press ('J');
    release ('J');
    // Only D is still held; the log is cleared so that only what closing the window sends is
    // checked.
    log.notes.clear();

    // Destroying the editor ends the note of each pad still held.
    editor.reset();
    EXPECT_EQ (log.notes, (std::vector<Note>{ { false, 1, 62, 0.0f } }));
}

// The first note moves (a host restore or automation) while pads are held: each release, and the
// window's closing, ends the note its press started.
TEST_F (KeyboardPlaying, AReleaseEndsTheNoteItsPressStartedAfterTheFirstNoteMoves)
{
    press ('A');
    press ('S');
    // The first note moves while A and S are held, so their releases must end 36 and 37, not notes
    // counted from 60.
    processor->parameters.getParameter ("noteBase")->setValueNotifyingHost (60.0f / 120.0f);
    release ('A');
    log.notes.clear();

    editor.reset();
    // S is still held and ends the 37 it started.
    EXPECT_EQ (log.notes, (std::vector<Note>{ { false, 1, 37, 0.0f } }));
}

TEST_F (KeyboardPlaying, AHeldPadReleasedAfterTheFirstNoteMovesEndsItsOwnNote)
{
    press ('D');
    processor->parameters.getParameter ("noteBase")->setValueNotifyingHost (60.0f / 120.0f);
    release ('D');
    // The new press counts from the moved first note: 60 + 2 = 62.
    press ('D');
    EXPECT_EQ (log.notes,
               (std::vector<Note>{ { true, 1, 38, 1.0f }, { false, 1, 38, 0.0f }, { true, 1, 62, 1.0f } }));
}

//==================================================================================================
// Keypad keys

TEST_F (KeyboardPlaying, DigitsAndReturnApplyTheTypedValueAfterTheirClicks)
{
    // Typed digits go to the focused slider, which starts as the pitch slider.
    ASSERT_EQ (panelControls().focusedSlider, &parts().pitchSlider);
    EXPECT_TRUE (editor->keyPressed (character ('1')));
    EXPECT_TRUE (editor->keyPressed (character ('2')));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The keys were used, but their clicks are still queued.
    EXPECT_EQ (parts().pitchSlider.getValue(), 0.0) << "the clicks have not arrived yet";

    editortest::runMessageLoop();
    // Typing "12" then Return sets pitch to 12, in the slider and in pad 0's pitch.
    EXPECT_EQ (parts().pitchSlider.getValue(), 12.0);
    EXPECT_EQ (processor->pads[0].pitch.load(), 12.0f);
}

TEST_F (KeyboardPlaying, NumericKeypadDigitsAndModifiedDigitsType)
{
    // A numeric-keypad code carrying '7' and a Ctrl-held '3' both add their characters to the
    // entry.
    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::numberPad7, juce::ModifierKeys(), '7')));
    EXPECT_TRUE (type (juce::KeyPress ('3', juce::ModifierKeys::ctrlModifier, '3')));
    EXPECT_EQ (panelControls().entryBuffer, "73");
}

struct ArrowCase
{
    // Used as the instance name, through PrintTo and the naming lambda below.
    std::string name;
    int keyCode;
    double pitch;
    const char* focusName;
};

// Makes gtest print the case's name instead of its raw bytes.
void PrintTo (const ArrowCase& c, std::ostream* out)
{
    *out << c.name;
}

class ArrowKey : public KeyboardPlaying, public testing::WithParamInterface<ArrowCase>
{
};

TEST_P (ArrowKey, PressesItsKeypadKey)
{
    const auto& c = GetParam();
    EXPECT_TRUE (type (juce::KeyPress (c.keyCode)));
    // Up and Down step the pitch by one, while Right and Left move the focus and leave the pitch
    // at 0.
    EXPECT_EQ (parts().pitchSlider.getValue(), c.pitch);
    EXPECT_EQ (panelControls().parameterDisplay.getText(), c.focusName);
}

TEST_P (ArrowKey, DoesNothingWithAModifier)
{
    const auto& c = GetParam();
    for (auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                           juce::ModifierKeys::altModifier })
        EXPECT_FALSE (type (juce::KeyPress (c.keyCode, modifier, 0)));
    EXPECT_EQ (parts().pitchSlider.getValue(), 0.0);
    // No modified arrow changed the pitch or moved the focus away from the pitch parameter.
    EXPECT_EQ (panelControls().parameterDisplay.getText(), "PITCH / st");
}

INSTANTIATE_TEST_SUITE_P (Arrows, ArrowKey,
                          testing::Values (ArrowCase{ "Up", juce::KeyPress::upKey, 1.0, "PITCH / st" },
                                           ArrowCase{ "Down", juce::KeyPress::downKey, -1.0, "PITCH / st" },
                                           ArrowCase{ "Right", juce::KeyPress::rightKey, 0.0, "PARAMETER 2" },
                                           ArrowCase{ "Left", juce::KeyPress::leftKey, 0.0, "PARAMETER 20" }),
                          [] (const testing::TestParamInfo<ArrowCase>& arrow) { return arrow.param.name; });

TEST_F (KeyboardPlaying, BackspaceDropsTheTypedDigits)
{
    type (character ('4'));
    // Backspace removes the '4', leaving the entry empty, so the Return below has nothing to apply
    // and the pitch stays 0.
    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_TRUE (panelControls().entryBuffer.isEmpty());

    type (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (parts().pitchSlider.getValue(), 0.0);
}

TEST_F (KeyboardPlaying, BackspaceWithNothingTypedIsStillConsumed)
{
    const auto statusBefore = parts().statusLine.getText();
    // With nothing typed, Backspace is still used and the status line does not change.
    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (parts().statusLine.getText(), statusBefore);
}

TEST_F (KeyboardPlaying, UnusedKeysPassOn)
{
    // Keys the editor does not use return false, so they pass on to other handlers.
    EXPECT_FALSE (type (character ('x')));
    EXPECT_FALSE (type (juce::KeyPress (juce::KeyPress::escapeKey)));
}

//==================================================================================================
// Space bar

TEST_F (KeyboardPlaying, SpaceStartsTheInternalPatternWithSyncOff)
{
    // Sync starts on; Space turns it off so the internal pattern runs.
    ASSERT_EQ (parameter ("sync"), 1.0f);
    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (processor->playing.load());
    EXPECT_EQ (parameter ("sync"), 0.0f);
}

TEST_F (KeyboardPlaying, SpaceStopsAPlayingPattern)
{
    processor->playing = true;
    EXPECT_TRUE (type (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (processor->playing.load());
    // Stopping also raises stopRequested, besides clearing playing.
    EXPECT_TRUE (processor->stopRequested.load());
}

TEST_F (KeyboardPlaying, SpaceStopsAPausedPatternRatherThanResumingIt)
{
    processor->playing = true;
    // Paused while playing: Space stops and clears the pause, and does not resume.
    processor->paused = true;
    type (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (processor->playing.load());
    EXPECT_FALSE (processor->paused.load());
}

TEST_F (KeyboardPlaying, SpaceLeavesAPauseSetWhileStopped)
{
    // A pause set while stopped survives the start.
    processor->paused = true;
    type (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (processor->playing.load());
    EXPECT_TRUE (processor->paused.load());
}

TEST_F (KeyboardPlaying, SpaceWithAModifierDoesNothing)
{
    // Shift+Space is not used, so playback and sync stay as they were.
    EXPECT_FALSE (type (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    EXPECT_FALSE (processor->playing.load());
    EXPECT_EQ (parameter ("sync"), 1.0f);
}
} // namespace
