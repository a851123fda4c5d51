// Playing pads, programming steps and driving the transport from the window.
#include "EditorFixture.h"

namespace
{
using editortest::Note;

class PadsAndGrid : public editortest::EditorTest
{
};

TEST_F (PadsAndGrid, PressingPadThreeSelectsItAndPlaysNote38UntilReleased)
{
    auto& pad = editor->padButtons[2];
    pad.setState (juce::Button::buttonDown);
    EXPECT_EQ (editor->selectedPad, 2);
    ASSERT_EQ (log.notes.size(), 1u);
    EXPECT_EQ (log.notes[0], (Note{ true, 1, 38, 1.0f }));

    pad.setState (juce::Button::buttonOver);
    ASSERT_EQ (log.notes.size(), 2u);
    EXPECT_EQ (log.notes[1], (Note{ false, 1, 38, 0.0f }));
}

TEST_F (PadsAndGrid, HoveringOverAPadPlaysNothing)
{
    auto& pad = editor->padButtons[4];
    pad.setState (juce::Button::buttonOver);
    pad.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (log.notes.empty());
    EXPECT_EQ (editor->selectedPad, 0);
}

TEST_F (PadsAndGrid, PadNotesFollowTheFirstNoteParameter)
{
    processor->parameters.getParameter ("noteBase")->setValueNotifyingHost (60.0f / 120.0f);
    editor->padButtons[7].setState (juce::Button::buttonDown);
    ASSERT_FALSE (log.notes.empty());
    EXPECT_EQ (log.notes[0].number, 67);
}

TEST_F (PadsAndGrid, TrackButtonSelectsAndAuditionsItsPad)
{
    editor->trackButtons[5].triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (editor->selectedPad, 5);
    EXPECT_EQ (log.notes, (std::vector<Note>{ { true, 1, 41, 1.0f }, { false, 1, 41, 0.0f } }));
}

TEST_F (PadsAndGrid, StepClickFlipsExactlyOneBitAndKeepsBitsSetElsewhere)
{
    processor->pattern[1] = 0x1010;
    auto& step = editor->stepButtons[1 * 16 + 4];
    editor->refresh();

    step.triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (processor->pattern[1].load(), 0x1000);

    processor->pattern[1] |= 0x0001; // a hit recorded meanwhile
    step.triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (processor->pattern[1].load(), 0x1011);
}

TEST_F (PadsAndGrid, PatternChangedElsewhereShowsAfterOneTick)
{
    processor->pattern[3] = 0x8001;
    tick();
    EXPECT_TRUE (editor->stepButtons[3 * 16].getToggleState());
    EXPECT_TRUE (editor->stepButtons[3 * 16 + 15].getToggleState());
    EXPECT_FALSE (editor->stepButtons[3 * 16 + 1].getToggleState());
}

TEST_F (PadsAndGrid, PlayTurnsSyncOffClearsPauseAndStarts)
{
    ASSERT_EQ (parameter ("sync"), 1.0f);
    processor->paused = true;
    editor->playButton.triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (parameter ("sync"), 0.0f);
    EXPECT_TRUE (processor->playing);
    EXPECT_FALSE (processor->paused);
    EXPECT_FALSE (editor->syncToggle.getToggleState());
}

TEST_F (PadsAndGrid, StopAndItsHotSpotTurnSyncOffAndStop)
{
    for (auto* button : { &editor->stopButton, &editor->stopHotSpot })
    {
        processor->parameters.getParameter ("sync")->setValueNotifyingHost (1.0f);
        processor->playing = true;
        processor->currentStep = 9;
        button->triggerClick();
        editortest::runMessageLoop();
        EXPECT_EQ (parameter ("sync"), 0.0f);
        EXPECT_FALSE (processor->playing);
        EXPECT_EQ (processor->currentStep.load(), -1);
    }
}

TEST_F (PadsAndGrid, PlayHotSpotStartsLikePlay)
{
    editor->playHotSpot.triggerClick();
    editortest::runMessageLoop();
    EXPECT_TRUE (processor->playing);
    EXPECT_EQ (parameter ("sync"), 0.0f);
}

TEST_F (PadsAndGrid, RecordHotSpotClicksRecOneMessageLoopTurnLater)
{
    editor->recordHotSpot.onClick();
    EXPECT_FALSE (editor->recordButton.getToggleState());
    EXPECT_FALSE (processor->recording);

    editortest::runMessageLoop();
    EXPECT_TRUE (editor->recordButton.getToggleState());
    EXPECT_TRUE (processor->recording);

    editor->recordButton.triggerClick();
    editortest::runMessageLoop();
    EXPECT_FALSE (processor->recording);
}

TEST_F (PadsAndGrid, ClearEmptiesThePatternAndDemoRestoresIt)
{
    std::array<uint16_t, 8> demo{};
    for (size_t t = 0; t < 8; ++t)
        demo[t] = processor->pattern[t];

    editor->clearButton.triggerClick();
    editortest::runMessageLoop();
    for (size_t t = 0; t < 8; ++t)
        EXPECT_EQ (processor->pattern[t].load(), 0);
    for (auto& step : editor->stepButtons)
        EXPECT_FALSE (step.getToggleState());

    editor->demoButton.triggerClick();
    editortest::runMessageLoop();
    for (size_t t = 0; t < 8; ++t)
    {
        EXPECT_EQ (processor->pattern[t].load(), demo[t]);
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ (editor->stepButtons[t * 16 + (size_t)s].getToggleState(), ((demo[t] >> s) & 1) != 0);
    }
}

TEST_F (PadsAndGrid, EditingControlsWriteTheSelectedPad)
{
    editor->selectPad (3);
    auto& pad = processor->pads[3];
    editor->pitchSlider.setValue (-5.0, juce::sendNotificationSync);
    editor->levelSlider.setValue (0.5, juce::sendNotificationSync);
    editor->panSlider.setValue (-0.25, juce::sendNotificationSync);
    editor->rateBox.setSelectedId (4, juce::sendNotificationSync);
    editor->reverseToggle.setToggleState (true, juce::sendNotification);
    editor->loopToggle.setToggleState (true, juce::sendNotification);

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
    processor->pads[6].pitch = 12.0f;
    processor->pads[6].rate = 2;
    processor->pads[6].loop = true;
    editor->selectPad (6);
    EXPECT_EQ (editor->pitchSlider.getValue(), 12.0);
    EXPECT_EQ (editor->rateBox.getSelectedId(), 3);
    EXPECT_TRUE (editor->loopToggle.getToggleState());
    EXPECT_EQ (editor->selectedPadLabel.getText(), "7  /  Rim");
    EXPECT_EQ (processor->pads[0].pitch.load(), 0.0f);
}

TEST_F (PadsAndGrid, ButtonsShowShortenedSampleNames)
{
    juce::AudioBuffer<float> audio (1, 100);
    audio.clear();
    processor->install (
        0, TessaroProcessor::makeSample ("Abcdefghijklmnopqrstuvwxyz", std::move (audio), 44100.0));
    editor->refresh();
    EXPECT_EQ (editor->padButtons[0].getButtonText(), "Abcdefghijk");
    EXPECT_EQ (editor->trackButtons[0].getButtonText(), "1 Abcdefghijklmnop");
    EXPECT_EQ (editor->trackButtons[1].getButtonText(), "2 Snare");
}

TEST_F (PadsAndGrid, ClosingTheWindowReleasesHeldPadKeys)
{
    editor->trigger (3, true);
    editor.reset();
    ASSERT_FALSE (log.notes.empty());
    EXPECT_EQ (log.notes.back(), (Note{ false, 1, 39, 0.0f }));
    EXPECT_FALSE (processor->keyboardState.isNoteOn (1, 39));
}
} // namespace
