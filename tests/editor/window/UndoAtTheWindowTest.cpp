// Undo and redo at the real window: the player's own clicks, drags and Ctrl+Z through the X server.
#include "RealWindow.h"
#include "support/EngineAccess.h"
#include "support/ProcessorAccess.h"

#include <array>

namespace
{
using realwindow::RealWindow;
using realwindow::restMs;
using realwindow::settleMs;

// Copies each track's step word into a plain array, so a whole pattern compares with == and a
// value-initialised array of the same type stands for a cleared pattern.
std::array<uint16_t, TessaroProcessor::numPads> patternOf (const TessaroProcessor& p)
{
    std::array<uint16_t, TessaroProcessor::numPads> words{};
    for (size_t t = 0; t < words.size(); ++t)
        words[t] = p.pattern[t].load();
    return words;
}

TEST_F (RealWindow, CtrlZAfterClearBringsThePatternBack)
{
    const auto pattern = patternOf (*processor);
    // A fresh processor holds a non-empty pattern. Without this check, clear and undo could both
    // leave zeros and the test would still pass.
    ASSERT_NE (pattern, decltype (pattern){});

    click (partsOf (*editor).clearButton);
    ASSERT_EQ (patternOf (*processor), decltype (pattern){});

    // Ctrl+Z goes through the X server as the z key with Control held, just as a player types it.
    press (XK_z, { XK_Control_L });
    EXPECT_EQ (patternOf (*processor), pattern);
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Undone: clear pattern");
    // The first step button must show bit 0 of track 0 from the restored word, so the editor
    // repaints its toggles after an undo, not only the processor's state.
    EXPECT_EQ (partsOf (*editor).stepButtons[0].getToggleState(), (pattern[0] & 1u) != 0);

    // Ctrl+Shift+Z is redo.
    press (XK_z, { XK_Control_L, XK_Shift_L });
    EXPECT_EQ (patternOf (*processor), decltype (pattern){});
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Redone: clear pattern");
}

TEST_F (RealWindow, CtrlZAfterAFaderDragRestoresTheSettingInOneStep)
{
    // The fader sets the parameter in focus: the selected pad's pitch.
    const auto before = processor->pads[0].pitch.load();
    const auto fader = panelOf (*editor).dataEntryFader.getScreenBounds();
    const auto x = fader.getCentreX();
    // Four points upward, from the centre to a sixth of the height below the top, so the fader
    // gets several mouse moves; all of them must still make one history step.
    drag ({ { x, fader.getCentreY() },
            { x, fader.getCentreY() - fader.getHeight() / 8 },
            { x, fader.getCentreY() - fader.getHeight() / 4 },
            { x, fader.getY() + fader.getHeight() / 6 } });
    // More than 6 up, so the drag clearly moved the pitch beyond any rounding.
    ASSERT_GT (processor->pads[0].pitch.load(), before + 6.0f) << "the drag moved the pitch up";
    // Exactly one step for the whole drag, whatever the number of moves.
    ASSERT_EQ (ProcessorTestAccess::history (*processor).size(), 1u);

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (processor->pads[0].pitch.load(), before);
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Undone: pitch");

    // A second Ctrl+Z finds the history empty and leaves the pitch where the first one put it.
    press (XK_z, { XK_Control_L });
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Nothing to undo");
    EXPECT_EQ (processor->pads[0].pitch.load(), before);
}

TEST_F (RealWindow, CtrlYRedoesTheDrag)
{
    // The track lies above the slider's text box.
    const auto slider = partsOf (*editor).levelSlider.getScreenBounds();
    const juce::Point<int> track{ slider.getCentreX(), slider.getY() + 7 };
    drag ({ track, track.translated (-20, 0), track.translated (-40, 0) });
    const auto dragged = processor->pads[0].level.load();
    // A fresh pad's level is 1.0, as the undo below expects, so a drag to the left must have
    // changed it.
    ASSERT_NE (dragged, 1.0f);

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (processor->pads[0].level.load(), 1.0f);
    // Ctrl+Y redoes, like Ctrl+Shift+Z.
    press (XK_y, { XK_Control_L });
    EXPECT_EQ (processor->pads[0].level.load(), dragged);
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Redone: pad volume");
}
} // namespace

namespace
{
// The level slider's track, above its text box.
juce::Point<int> levelTrack (TessaroEditor& editor)
{
    // Screen coordinates, as moveTo and drag take them.
    const auto slider = partsOf (editor).levelSlider.getScreenBounds();
    return { slider.getCentreX(), slider.getY() + 7 };
}

// Adds reopening the window and a short read of pad 1's level to the real-window fixture.
class UndoAtTheWindow : public RealWindow
{
protected:
    // The window again, as a host opens it after closing it.
    void reopen()
    {
        // Used after `editor.reset()`, so anything the test checks afterwards must have lived in
        // the processor, not in the closed editor.
        openWindow();
    }

    float level() const
    {
        // Index 0 is the pad shown as pad 1. Its level starts at 1.0.
        return processor->pads[0].level.load();
    }
};

TEST_F (UndoAtTheWindow, CtrlZInTheMiddleOfADragLeavesTheRestOfItOneStep)
{
    click (partsOf (*editor).clearButton); // an earlier edit, which the drag must not push out
    // The clear is step one, so the step counts below can tell the drag's steps apart from it.
    ASSERT_EQ (ProcessorTestAccess::history (*processor).size(), 1u);

    const auto track = levelTrack (*editor);
    moveTo (track);
    // Pressing and pausing for restMs before moving makes the movement a drag that has already
    // changed the level when Ctrl+Z arrives.
    button (true, restMs);
    moveTo (track.translated (-20, 0));
    ASSERT_NE (level(), 1.0f);
    // Undo while the button is still down closes the open gesture and takes it back.
    press (XK_z, { XK_Control_L });
    EXPECT_EQ (level(), 1.0f);
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Undone: pad volume");
    // Moves go on leftward, 5 px at a time, to -70. They must form a new step of their own and
    // must not revive the undone one.
    for (int dx = -25; dx >= -70; dx -= 5)
        moveTo (track.translated (dx, 0));
    button (false, settleMs);
    ASSERT_NE (level(), 1.0f);

    // Two steps are left. The first Ctrl+Z returns only the level to 1.0, and the next one reaches
    // the clear, so the drag's remainder was a single step.
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 2u) << "the clear and the rest of the drag";
    press (XK_z, { XK_Control_L });
    EXPECT_EQ (level(), 1.0f);
    press (XK_z, { XK_Control_L });
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Undone: clear pattern");
}

TEST_F (UndoAtTheWindow, AWindowClosedInTheMiddleOfADragLeavesNoEditOpen)
{
    const auto pattern = patternOf (*processor);
    const auto track = levelTrack (*editor);
    moveTo (track);
    button (true, restMs);
    moveTo (track.translated (-20, 0));
    moveTo (track.translated (-40, 0));
    const auto dragged = level();
    ASSERT_NE (dragged, 1.0f);

    editor.reset(); // the host closes the window while the mouse is still down
    // The button comes up with no editor to receive it, so no mouse-up ends the gesture. Closing
    // the editor must have ended it.
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    // Lets the release be delivered before the window opens again.
    runMessageLoopFor (settleMs);
    reopen();
    click (partsOf (*editor).clearButton);
    // Two steps: the drag, closed when the window went, and the clear. Had the gesture stayed
    // open, the clear would have been folded into it.
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 2u);

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Undone: clear pattern");
    // Undoing the clear restores only the pattern, and the level stays at the dragged value.
    EXPECT_EQ (patternOf (*processor), pattern);
    EXPECT_EQ (level(), dragged);
    press (XK_z, { XK_Control_L });
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Undone: pad volume");
    EXPECT_EQ (level(), 1.0f);
}

TEST_F (UndoAtTheWindow, ADialHeldStillWhileAHitIsRecordedMakesNoStepAndUndoKeepsTheHit)
{
    for (auto& word : processor->pattern)
        word = 0;
    processor->recording = true;
    processor->playing = true;
    processor->currentStep = 6;

    // Pressing on the pitch dial starts a gesture, but the mouse never moves, so the dial sets
    // nothing.
    moveTo (panelOf (*editor).pitchDial.getScreenBounds().getCentre());
    button (true, restMs);
    // Pad index 2, note 38, full velocity. With recording on and the step at 6, the hit lands on
    // track index 2 at step 6.
    EngineTestAccess::trigger (*processor, 2, 38, 1.0f, false); // played live, as the audio thread records it
    button (false, settleMs);
    ASSERT_EQ (processor->pattern[2].load(), 1u << 6);
    // No step: the gesture changed nothing itself, and the recorded hit does not count as an edit.
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 0u);

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (partsOf (*editor).statusLine.getText(), "Nothing to undo");
    // The empty undo leaves the recorded hit in place.
    EXPECT_EQ (processor->pattern[2].load(), 1u << 6);
}
} // namespace
