// Playing pads, programming steps and driving the transport from the window.
#include "EditorFixture.h"

namespace
{
using editortest::Note;

class PadsAndGrid : public editortest::EditorTest
{
};

// Pressing and releasing are driven through setState alone, with no click. Leaving buttonDown for
// buttonOver is how a release under the pointer looks, and it must count as a release. The two
// expected log entries differ only in their first field and their last value: the press is logged
// with true and 1.0f, the release with false and 0.0f.
TEST_F (PadsAndGrid, PressingPadThreeSelectsItAndPlaysNote38UntilReleased)
{
    // Pads are indexed from zero, so index 2 is the third pad. With the fixture's default first
    // note this gives 38.
    auto& pad = parts().padButtons[2];
    pad.setState (juce::Button::buttonDown);
    EXPECT_EQ (parts().selectedPad, 2);
    ASSERT_EQ (log.notes.size(), 1u);
    EXPECT_EQ (log.notes[0], (Note{ true, 1, 38, 1.0f }));

    pad.setState (juce::Button::buttonOver);
    ASSERT_EQ (log.notes.size(), 2u);
    EXPECT_EQ (log.notes[1], (Note{ false, 1, 38, 0.0f }));
}

// Hovering in and out never reaches buttonDown. No note may be logged, and the selection stays on
// pad 0, where the fixture starts.
TEST_F (PadsAndGrid, HoveringOverAPadPlaysNothing)
{
    auto& pad = parts().padButtons[4];
    pad.setState (juce::Button::buttonOver);
    pad.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (log.notes.empty());
    EXPECT_EQ (parts().selectedPad, 0);
}

TEST_F (PadsAndGrid, PadNotesFollowTheFirstNoteParameter)
{
    // setValueNotifyingHost takes a normalised value. The expected 67 for the eighth pad is 60 +
    // 7, so the normalised 0.5 must land on a first note of 60.
    processor->parameters.getParameter ("noteBase")->setValueNotifyingHost (60.0f / 120.0f);
    parts().padButtons[7].setState (juce::Button::buttonDown);
    ASSERT_FALSE (log.notes.empty());
    EXPECT_EQ (log.notes[0].number, 67);
}

// The expected 41 matches the first-note offset seen for pads: index 2 gives 38 and index 5 gives
// 41, a base of 36. The track button both selects the pad and logs a note-on and its note-off.
TEST_F (PadsAndGrid, TrackButtonSelectsAndAuditionsItsPad)
{
    parts().trackButtons[5].triggerClick();
    // Button::triggerClick posts the click rather than running it. The message loop must turn
    // before the handler's effects can be checked.
    editortest::runMessageLoop();
    EXPECT_EQ (parts().selectedPad, 5);
    EXPECT_EQ (log.notes, (std::vector<Note>{ { true, 1, 41, 1.0f }, { false, 1, 41, 0.0f } }));
}

TEST_F (PadsAndGrid, StepClickFlipsExactlyOneBitAndKeepsBitsSetElsewhere)
{
    // 0x1010 sets steps 4 and 12 of track 1. The button for track t, step s sits at index t * 16 +
    // s.
    processor->pattern[1] = 0x1010;
    auto& step = parts().stepButtons[1 * 16 + 4];
    // Refreshing first makes the button's toggle state match the word before it is clicked.
    EditorTestAccess::refresh (*editor);

    step.triggerClick();
    editortest::runMessageLoop();
    // Clearing step 4 leaves only bit 12.
    EXPECT_EQ (processor->pattern[1].load(), 0x1000);

    processor->pattern[1] |= 0x0001; // a hit recorded meanwhile
    // The second click must set step 4 on the live word, 0x1001, giving 0x1011. Writing back a
    // copy taken before the recorded hit would lose bit 0.
    step.triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (processor->pattern[1].load(), 0x1011);
}

TEST_F (PadsAndGrid, PatternChangedElsewhereShowsAfterOneTick)
{
    // 0x8001 sets steps 0 and 15 of track 3. Step 1 between them must stay off.
    processor->pattern[3] = 0x8001;
    tick();
    EXPECT_TRUE (parts().stepButtons[3 * 16].getToggleState());
    EXPECT_TRUE (parts().stepButtons[3 * 16 + 15].getToggleState());
    EXPECT_FALSE (parts().stepButtons[3 * 16 + 1].getToggleState());
}

TEST_F (PadsAndGrid, PlayTurnsSyncOffClearsPauseAndStarts)
{
    // The fixture starts with sync on. Play must turn it off, and the sync toggle must show the
    // new value.
    ASSERT_EQ (parameter ("sync"), 1.0f);
    processor->paused = true;
    parts().playButton.triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (parameter ("sync"), 0.0f);
    EXPECT_TRUE (processor->playing);
    EXPECT_FALSE (processor->paused);
    EXPECT_FALSE (parts().syncToggle.getToggleState());
}

TEST_F (PadsAndGrid, StopAndItsHotSpotTurnSyncOffAndStop)
{
    // Each control is checked from the same playing state. Sync is set to 1 and the step to 9
    // before every click, so the second control cannot pass on what the first left behind.
    for (auto* button : { &parts().stopButton, &parts().stopHotSpot })
    {
        processor->parameters.getParameter ("sync")->setValueNotifyingHost (1.0f);
        processor->playing = true;
        processor->currentStep = 9;
        button->triggerClick();
        editortest::runMessageLoop();
        EXPECT_EQ (parameter ("sync"), 0.0f);
        EXPECT_FALSE (processor->playing);
        // A current step of -1 is what a stop leaves.
        EXPECT_EQ (processor->currentStep.load(), -1);
    }
}

TEST_F (PadsAndGrid, PlayHotSpotStartsLikePlay)
{
    parts().playHotSpot.triggerClick();
    editortest::runMessageLoop();
    EXPECT_TRUE (processor->playing);
    EXPECT_EQ (parameter ("sync"), 0.0f);
}

TEST_F (PadsAndGrid, RecordHotSpotClicksRecOneMessageLoopTurnLater)
{
    // Calling onClick runs the hot spot's handler at once. The record button's own click arrives
    // only after the message loop turns, so nothing has changed yet on the next lines.
    parts().recordHotSpot.onClick();
    EXPECT_FALSE (parts().recordButton.getToggleState());
    EXPECT_FALSE (processor->recording);

    editortest::runMessageLoop();
    EXPECT_TRUE (parts().recordButton.getToggleState());
    EXPECT_TRUE (processor->recording);

    // A second click on the record button itself turns recording off again.
    parts().recordButton.triggerClick();
    editortest::runMessageLoop();
    EXPECT_FALSE (processor->recording);
}

TEST_F (PadsAndGrid, ClearEmptiesThePatternAndDemoRestoresIt)
{
    // The fixture starts with the demo pattern in the eight tracks. It is saved here so the demo
    // button can be compared against it later.
    std::array<uint16_t, 8> demo{};
    for (size_t t = 0; t < 8; ++t)
        demo[t] = processor->pattern[t];

    parts().clearButton.triggerClick();
    editortest::runMessageLoop();
    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (processor->pattern[t].load(), 0);
    for (auto& step : parts().stepButtons)
        EXPECT_FALSE (step.getToggleState());

    parts().demoButton.triggerClick();
    editortest::runMessageLoop();
    for (size_t t = 0; t < 8; ++t)
    {
        EXPECT_EQ (processor->pattern[t].load(), demo[t]);
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ (parts().stepButtons[t * 16 + (size_t)s].getToggleState(), ((demo[t] >> s) & 1) != 0);
    }
}

TEST_F (PadsAndGrid, EditingControlsWriteTheSelectedPad)
{
    // Every control below sends its change synchronously, so the selected pad's values can be read
    // right after. Pad 0 must keep its pitch, which shows the edits go only to pad 3.
    editor->selectPad (3);
    auto& pad = processor->pads[3];
    parts().pitchSlider.setValue (-5.0, juce::sendNotificationSync);
    parts().levelSlider.setValue (0.5, juce::sendNotificationSync);
    parts().panSlider.setValue (-0.25, juce::sendNotificationSync);
    // Combo item ids here are one more than the stored rate, so id 4 stores rate 3.
    parts().rateBox.setSelectedId (4, juce::sendNotificationSync);
    parts().reverseToggle.setToggleState (true, juce::sendNotification);
    parts().loopToggle.setToggleState (true, juce::sendNotification);

    EXPECT_EQ (pad.pitch.load(), -5.0f);
    EXPECT_EQ (pad.level.load(), 0.5f);
    EXPECT_EQ (pad.pan.load(), -0.25f);
    EXPECT_EQ (pad.rate.load(), 3);
    EXPECT_TRUE (pad.reverse);
    EXPECT_TRUE (pad.loop);
    EXPECT_EQ (processor->pads[0].pitch.load(), 0.0f);
}

TEST_F (PadsAndGrid, SelectingAPadLoadsItsSettingsWithoutWritingThem)
{
    // The values are written straight into pad 6. Selecting it must load them into the controls
    // without writing anything back.
    processor->pads[6].pitch = 12.0f;
    processor->pads[6].rate = 2;
    processor->pads[6].loop = true;
    editor->selectPad (6);
    EXPECT_EQ (parts().pitchSlider.getValue(), 12.0);
    // Rate 2 shows as item id 3, the same offset of one as when writing.
    EXPECT_EQ (parts().rateBox.getSelectedId(), 3);
    EXPECT_TRUE (parts().loopToggle.getToggleState());
    // The label numbers pads from one, so index 6 shows as 7.
    EXPECT_EQ (parts().selectedPadLabel.getText(), "7  /  Rim");
    EXPECT_EQ (processor->pads[0].pitch.load(), 0.0f);
}

TEST_F (PadsAndGrid, ButtonsShowShortenedSampleNames)
{
    // One channel of 100 silent samples. Only the name matters here.
    juce::AudioBuffer<float> audio (1, 100);
    audio.clear();
    processor->install (
        0, TessaroProcessor::makeSample ("Abcdefghijklmnopqrstuvwxyz", std::move (audio), 44100.0));
    EditorTestAccess::refresh (*editor);
    // The pad button keeps the first 11 characters of the name. The track button keeps 16 after
    // its one-based number.
    EXPECT_EQ (parts().padButtons[0].getButtonText(), "Abcdefghijk");
    EXPECT_EQ (parts().trackButtons[0].getButtonText(), "1 Abcdefghijklmnop");
    // Pad index 1 keeps its default name, so the install touched only pad 0.
    EXPECT_EQ (parts().trackButtons[1].getButtonText(), "2 Snare");
}

TEST_F (PadsAndGrid, ClosingTheWindowReleasesHeldPadKeys)
{
    // Holds pad 3 as a key, which plays note 39 (36 + 3).
    EditorTestAccess::trigger (*editor, 3, true);
    // Destroying the window must log the note-off and clear the note from the keyboard state on
    // channel 1.
    editor.reset();
    ASSERT_FALSE (log.notes.empty());
    EXPECT_EQ (log.notes.back(), (Note{ false, 1, 39, 0.0f }));
    EXPECT_FALSE (processor->keyboardState.isNoteOn (1, 39));
}
} // namespace
