// The SEQUENCE page's pattern row and the velocities of the grid's steps: selecting and copying
// patterns, editing the chain, dragging a step's velocity, and the undo of each.
#include "EditorFixture.h"

#include <vector>

namespace
{
using editortest::runMessageLoop;

// Each helper reads or drives the window through the fixture's parts(). The history lives on the
// processor, so it stays the same across windows.
class PatternsAndChain : public editortest::EditorTest
{
protected:
    // triggerClick posts the click, so the loop must turn before the click's effects exist.
    void click (juce::Button& button)
    {
        button.triggerClick();
        runMessageLoop();
    }

    EditHistory& history()
    {
        return ProcessorTestAccess::history (*processor);
    }

    juce::String status()
    {
        return parts().statusLine.getText();
    }

    // The button fill tells a pattern with steps from an empty one.
    juce::Colour fill (int pattern)
    {
        return parts().patternButtons[(size_t)pattern].findColour (juce::TextButton::buttonColourId);
    }

    // The text colour marks the pattern that is playing.
    juce::Colour text (int pattern)
    {
        return parts().patternButtons[(size_t)pattern].findColour (juce::TextButton::textColourOffId);
    }

    std::vector<bool> selectedButtons()
    {
        std::vector<bool> shown;
        for (auto& button : parts().patternButtons)
            shown.push_back (button.getToggleState());
        return shown;
    }

    // The expected toggle states, numPatterns long, with only `pattern` on. `pattern` must be
    // below numPatterns.
    static std::vector<bool> only (int pattern)
    {
        std::vector<bool> shown (TessaroProcessor::numPatterns, false);
        shown[(size_t)pattern] = true;
        return shown;
    }

    // Builds a left-button event with `at` as the position and `down` as the press position, both
    // on `step`. The last argument marks the event as dragged whenever the two positions differ.
    juce::MouseEvent mouse (StepButton& step, juce::Point<float> at, juce::Point<float> down) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &step,
                                 &step, now, down, now, 1, at != down);
    }

    // A press on `step`, moved through the vertical offsets `dys` and let go at the last.
    void dragStep (StepButton& step, std::initializer_list<float> dys)
    {
        const auto down = step.getLocalBounds().getCentre().toFloat();
        // The handlers are called directly on the button, without going through the desktop's
        // mouse dispatch.
        step.mouseDown (mouse (step, down, down));
        for (const float dy : dys)
            step.mouseDrag (mouse (step, down.translated (0.0f, dy), down));
        // With no offsets, the release lands on the press point and the event is not marked as
        // dragged. That makes it a plain click.
        const auto up = down.translated (0.0f, dys.size() > 0 ? *(dys.end() - 1) : 0.0f);
        step.mouseUp (mouse (step, up, down));
        runMessageLoop();
    }

    // The first set step of the selected pattern's track `track`.
    int firstSetStep (int track)
    {
        // Step s of a track is bit s of its word. An empty track returns -1.
        const auto word = processor->selected().words[(size_t)track].load();
        for (int s = 0; s < 16; ++s)
            if ((word >> s) & 1u)
                return s;
        return -1;
    }
};

TEST_F (PatternsAndChain, PatternButtonsSelectAndShowTheSelectedAndTheNonEmptyPatterns)
{
    tick();
    EXPECT_EQ (selectedButtons(), only (0));
    // Pattern 1 in the status line is index 0 here; numbers in the window start at one.
    ASSERT_NE (processor->patterns[0].words[0].load(), 0) << "pattern 1 holds the demo";
    EXPECT_NE (fill (0), fill (1)) << "a pattern with steps looks apart from an empty one";
    // Two empty patterns must look the same.
    EXPECT_EQ (fill (1), fill (15));

    click (parts().patternButtons[1]);
    EXPECT_EQ (processor->selectedPattern.load(), 1);
    EXPECT_EQ (selectedButtons(), only (1));
    EXPECT_EQ (status(), "Pattern 2 selected");
    for (auto& step : parts().stepButtons)
        ASSERT_FALSE (step.getToggleState()) << "the grid shows the empty pattern 2";

    // A step set in pattern 2 makes it one with steps.
    click (parts().stepButtons[3]);
    // Step button 3 is track 0, step 3, so the selected pattern 2 (index 1) gets the word 8.
    EXPECT_EQ (processor->patterns[1].words[0].load(), 1u << 3);
    tick();
    EXPECT_EQ (fill (1), fill (0));

    // A selection from elsewhere (a program change, a host's restore) shows at the next tick.
    processor->selectPattern (6);
    tick();
    EXPECT_EQ (selectedButtons(), only (6));
}

TEST_F (PatternsAndChain, WhileRunningASelectionIsQueuedAndThePlayingPatternShown)
{
    processor->playing = true;
    tick();
    // Pattern index 1 is neither selected nor playing, so its text colour is the plain one used
    // for comparison.
    const auto normalText = text (1);
    EXPECT_NE (text (0), normalText) << "pattern 1 plays";

    click (parts().patternButtons[2]);
    EXPECT_EQ (processor->selectedPattern.load(), 2);
    // While running, only the selection moves at once. The playing pattern stays until the pass
    // ends.
    EXPECT_EQ (processor->playingPattern.load(), 0) << "the playing pattern changes at the wrap";
    EXPECT_EQ (status(), "Pattern 3 plays from the next pass");
    tick();
    EXPECT_EQ (selectedButtons(), only (2));
    EXPECT_NE (text (0), normalText);
    EXPECT_EQ (text (2), normalText);

    // The wrap, as the audio thread publishes it.
    processor->playingPattern = 2;
    tick();
    EXPECT_EQ (text (0), normalText);
    EXPECT_NE (text (2), normalText);

    processor->playing = false;
    tick();
    EXPECT_EQ (text (2), normalText) << "nothing plays while stopped";
}

TEST_F (PatternsAndChain, CopyToCopiesTheSelectedPatternWithItsVelocitiesAndUndoes)
{
    // Every velocity starts at 127; undo later brings the target back to that value.
    processor->patterns[0].velocities[0][0] = 50;
    const auto before = history().size();

    // Copying takes two clicks: the first arms the copy button, the second picks the target.
    click (parts().copyPatternButton);
    EXPECT_TRUE (parts().copyPatternButton.getToggleState());
    EXPECT_EQ (status(), "Copy pattern 1 to: click the pattern to copy it to");
    click (parts().patternButtons[5]);
    EXPECT_FALSE (parts().copyPatternButton.getToggleState());
    EXPECT_EQ (processor->selectedPattern.load(), 0) << "the selection stays";
    EXPECT_EQ (status(), "Pattern 1 copied to 6");
    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (processor->patterns[5].words[t].load(), processor->patterns[0].words[t].load());
    EXPECT_EQ (processor->patterns[5].velocities[0][0].load(), 50);
    // The whole copy adds exactly one history step.
    EXPECT_EQ (history().size(), before + 1);

    editor->undoOrRedo (true);
    EXPECT_EQ (status(), "Undone: copy pattern");
    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (processor->patterns[5].words[t].load(), 0);
    EXPECT_EQ (processor->patterns[5].velocities[0][0].load(), 127);
    EXPECT_EQ (processor->patterns[0].velocities[0][0].load(), 50);

    // Copying a pattern onto itself changes nothing.
    click (parts().copyPatternButton);
    click (parts().patternButtons[0]);
    // A copy onto the selected pattern itself adds no step and cancels.
    EXPECT_EQ (history().size(), before + 1);
    EXPECT_TRUE (status().startsWith ("Copy cancelled"));
}

TEST_F (PatternsAndChain, ChainEditsInPlaceEachOneUndoableStep)
{
    using Control = juce::Button& (*)(EditorParts&);
    struct Case
    {
        // Patterns are given by zero-based index, but the chain label and status line count from
        // one.
        int select; // the pattern selected first, -1 to keep the selection
        Control control;
        std::vector<int> chain;
        bool on;
        const char* shown;
        const char* step;
    };
    const Control add = [] (EditorParts& p) -> juce::Button& { return p.chainAddButton; };
    const Control remove = [] (EditorParts& p) -> juce::Button& { return p.chainRemoveButton; };
    const Control clear = [] (EditorParts& p) -> juce::Button& { return p.chainClearButton; };
    const Control on = [] (EditorParts& p) -> juce::Button& { return p.chainToggle; };
    // The cases run in order on one chain, and each starts from what the one before left after its
    // redo. The chain grows 0, 0 1, 0 1 1, then loses its last entry. It is switched on, cleared
    // while still on, and switched off while empty.
    const Case cases[] = {
        { 0, add, { 0 }, false, "1", "chain add" },
        { 1, add, { 0, 1 }, false, "1 2", "chain add" },
        { -1, add, { 0, 1, 1 }, false, "1 2 2", "chain add" },
        { -1, remove, { 0, 1 }, false, "1 2", "chain remove" },
        { -1, on, { 0, 1 }, true, "1 2", "chain on/off" },
        { -1, clear, {}, true, "Chain empty", "chain clear" },
        { -1, on, {}, false, "Chain empty", "chain on/off" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        // A selection made here is not a chain step; only the control's click is checked against
        // the history.
        if (c.select >= 0)
            click (parts().patternButtons[(size_t)c.select]);
        const auto chainBefore = processor->chainIndices();
        const bool onBefore = processor->chainOn.load();

        click (c.control (parts()));
        EXPECT_EQ (processor->chainIndices(), c.chain);
        EXPECT_EQ (processor->chainOn.load(), c.on);
        tick();
        EXPECT_EQ (parts().chainLabel.getText(), c.shown);
        EXPECT_EQ (parts().chainToggle.getToggleState(), c.on);

        editor->undoOrRedo (true);
        EXPECT_EQ (status(), juce::String ("Undone: ") + c.step);
        EXPECT_EQ (processor->chainIndices(), chainBefore);
        EXPECT_EQ (processor->chainOn.load(), onBefore);
        tick();
        EXPECT_EQ (parts().chainToggle.getToggleState(), onBefore);

        // Redo restores the case's result, which is the starting point of the next case.
        editor->undoOrRedo (false);
        EXPECT_EQ (processor->chainIndices(), c.chain);
        EXPECT_EQ (processor->chainOn.load(), c.on);
    }
}

TEST_F (PatternsAndChain, ChainShowsTheEntryThatPlays)
{
    processor->setChain ({ 0, 1, 1, 2 });
    processor->chainOn = true;
    processor->playing = true;
    // Entry index 2 is the second 1, shown as "[2]" among the one-based numbers.
    processor->playingChainEntry = 2;
    tick();
    EXPECT_EQ (parts().chainLabel.getText(), "1 2 [2] 3");

    // A chain longer than the label shows the entries around the one that plays.
    std::vector<int> longChain (64);
    for (size_t i = 0; i < longChain.size(); ++i)
        longChain[i] = (int)i % 16;
    processor->setChain (longChain);
    // Entry 40 of the repeating 0..15 chain holds 40 % 16 = 8, shown one-based as "[9]". The same
    // marker string must open and close the shortened text.
    processor->playingChainEntry = 40;
    tick();
    const auto shown = parts().chainLabel.getText();
    EXPECT_TRUE (shown.contains ("[9]")) << shown;
    EXPECT_TRUE (shown.startsWith (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))) << shown;
    EXPECT_TRUE (shown.endsWith (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))) << shown;

    processor->playing = false;
    tick();
    // No entry is bracketed once the transport stops.
    EXPECT_FALSE (parts().chainLabel.getText().contains ("[")) << "nothing plays while stopped";
}

TEST_F (PatternsAndChain, AVerticalDragOnASetStepSetsItsVelocityInOneUndoableStep)
{
    const int step = firstSetStep (0);
    ASSERT_GE (step, 0);
    auto& button = parts().stepButtons[(size_t)step];
    tick();
    // The first set step of the demo still has velocity 127 here. That is the brightest fill, used
    // for comparison at the end.
    const auto fullFill = button.findColour (juce::TextButton::buttonOnColourId);

    struct Case
    {
        std::initializer_list<float> dys;
        int velocity;
    };
    // Offsets are measured from the press point, and only the last one decides. The expectations
    // fit velocity = start minus final offset, kept within 1..127. Traced: 127 - 27 = 100, then
    // 100 + 20 = 120, then 120 - 400 stops at 1, then 1 + 300 stops at 127. Each case starts where
    // the previous one's redo left it.
    const Case cases[] = {
        { { 2.0f, 10.0f, 27.0f }, 100 }, // down quieter, from 127
        { { -5.0f, -20.0f }, 120 },      // up louder, from 100
        { { 60.0f, 400.0f }, 1 },        // never below 1
        { { -300.0f }, 127 },            // nor above 127
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.velocity);
        const auto before = processor->selected().velocities[0][(size_t)step].load();
        const auto steps = history().size();
        // Every intermediate drag event may move the value, but the history must gain a single
        // step.
        dragStep (button, c.dys);
        EXPECT_EQ (processor->selected().velocities[0][(size_t)step].load(), c.velocity);
        EXPECT_EQ (status(),
                   "Track 1, step " + juce::String (step + 1) + ": velocity " + juce::String (c.velocity));
        EXPECT_TRUE (button.getToggleState()) << "a drag toggles nothing";
        EXPECT_EQ ((processor->selected().words[0].load() >> step) & 1u, 1u);
        EXPECT_EQ (history().size(), steps + 1) << "the whole drag is one step";

        editor->undoOrRedo (true);
        EXPECT_EQ (status(), "Undone: step velocity");
        EXPECT_EQ (processor->selected().velocities[0][(size_t)step].load(), before);
        editor->undoOrRedo (false);
        EXPECT_EQ (processor->selected().velocities[0][(size_t)step].load(), c.velocity);
    }

    // The fill shows the velocity: dimmer when quieter.
    dragStep (button, { 100.0f });
    tick();
    const auto quietFill = button.findColour (juce::TextButton::buttonOnColourId);
    EXPECT_LT (quietFill.getBrightness(), fullFill.getBrightness());
}

TEST_F (PatternsAndChain, APlainClickStillTogglesTheStep)
{
    const int step = firstSetStep (0);
    ASSERT_GE (step, 0);
    auto& button = parts().stepButtons[(size_t)step];
    const auto steps = history().size();

    // The first plain click clears the set step and the second sets it again. Each click adds one
    // history step, and neither changes the velocity.
    for (const bool set : { false, true })
    {
        dragStep (button, {});
        EXPECT_EQ (((processor->selected().words[0].load() >> step) & 1u) != 0, set);
        EXPECT_EQ (button.getToggleState(), set);
        EXPECT_EQ (history().size(), steps + (set ? 2u : 1u));
    }
    EXPECT_EQ (processor->selected().velocities[0][(size_t)step].load(), 127);

    // A vertical drag on an unset step sets no velocity.
    processor->selected().words[7] = 0;
    tick();
    dragStep (parts().stepButtons[7 * 16], { 10.0f, 30.0f });
    EXPECT_EQ (processor->selected().velocities[7][0].load(), 127);
}
} // namespace
