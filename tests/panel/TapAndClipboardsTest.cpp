// Tap tempo on a clock the tests move by hand, the sound clipboard between pads and the pattern
// clipboard behind hot spots 13 and 14.
#include "editor/EditorFixture.h"
#include "support/AudioFixtures.h"

#include <string>
#include <vector>

namespace
{
// Hot spot that clears the selected pad's track.
constexpr int clearTrackHotSpot = 13;
// Hot spot that copies the pattern, or pastes it when shift is held.
constexpr int patternHotSpot = 14;

class TapAndClipboards : public editortest::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Replaces the panel's clock with the fixture's now, so tap intervals are exact and the
        // tests need no waiting.
        panelControls().tapClock = [this] { return now; };
    }

    // Moves the clock forward by the given interval, then taps.
    void tapAfter (double milliseconds)
    {
        now += milliseconds;
        frontPanel().doTap();
    }

    void setTempo (float bpm)
    {
        auto* tempo = processor->parameters.getParameter ("tempo");
        // The parameter takes a normalised value, so the tempo in BPM is converted through the
        // parameter's own range.
        tempo->setValueNotifyingHost (tempo->convertTo0to1 (bpm));
    }

    juce::String status() const
    {
        return parts().statusLine.getText();
    }

    // The clock's starting value; only tapAfter and the tests themselves move it forward.
    double now = 50000.0;
};

//==================================================================================================
// Tap tempo

struct TapCase
{
    std::string name;
    // The first tap only starts a series, so each case taps once before these intervals.
    std::vector<double> intervals; // between consecutive taps, after a first tap
    float expectedBpm;
    const char* status;
};

void PrintTo (const TapCase& c, std::ostream* out)
{
    *out << c.name;
}

class TapSeries : public TapAndClipboards, public testing::WithParamInterface<TapCase>
{
};

// The tempo is 60000 ms divided by the mean of the latest intervals, up to five of them. An
// interval of 200 ms or less, or 2000 ms or more, restarts the series and leaves the tempo alone.
// The result is held between 40 and 240 BPM. For example, the last five of 500, 500, 500, 500,
// 500, 1000 average 600, giving 100 BPM.
TEST_P (TapSeries, SetsTheTempoFromTheLatestIntervals)
{
    const auto& c = GetParam();
    setTempo (97.0f);
    frontPanel().doTap();
    for (double interval : c.intervals)
        tapAfter (interval);

    EXPECT_NEAR (parameter ("tempo"), c.expectedBpm, 0.005f);
    EXPECT_EQ (status(), c.status);
}

// More worked cases: 600 and 400 average 500, which gives 120. After 500, 200, 1000 only the 1000
// counts, giving 60. 1800 gives 33.3, held at 40. 486 gives 123.456, kept to two places as 123.46.
INSTANTIATE_TEST_SUITE_P (
    Intervals, TapSeries,
    testing::Values (TapCase{ "SecondTapOf500ms", { 500 }, 120.0f, "TAP : 120 BPM" },
                     TapCase{ "MeanOf600And400", { 600, 400 }, 120.0f, "TAP : 120 BPM" },
                     TapCase{ "LatestFiveOfSix", { 500, 500, 500, 500, 500, 1000 }, 100.0f, "TAP : 100 BPM" },
                     TapCase{ "Exactly200RestartsAndKeepsTempo", { 200 }, 97.0f, "TAP : 97 BPM" },
                     TapCase{ "Exactly2000RestartsAndKeepsTempo", { 2000 }, 97.0f, "TAP : 97 BPM" },
                     TapCase{ "RestartForgetsEarlierIntervals", { 500, 200, 1000 }, 60.0f, "TAP : 60 BPM" },
                     TapCase{ "PauseRestartsThenSeriesGoesOn", { 2500, 600 }, 100.0f, "TAP : 100 BPM" },
                     TapCase{ "SlowTapsHeldAt40", { 1800 }, 40.0f, "TAP : 40 BPM" },
                     TapCase{ "FastTapsHeldAt240", { 210 }, 240.0f, "TAP : 240 BPM" },
                     TapCase{ "HundredthsKept", { 486 }, 123.46f, "TAP : 123.46 BPM" }),
    [] (const testing::TestParamInfo<TapCase>& tapCase) { return tapCase.param.name; });

// A lone tap shows the current tempo in the status line, trimmed to "97.5", without changing it.
TEST_F (TapAndClipboards, FirstTapShowsTheTempoWithoutChangingIt)
{
    setTempo (97.5f);
    frontPanel().doTap();
    EXPECT_FLOAT_EQ (parameter ("tempo"), 97.5f);
    EXPECT_EQ (status(), "TAP : 97.5 BPM");
}

// The tap key and hot spot 23 feed the same series: the click starts it, and the hot spot 500 ms
// later sets 120 BPM.
TEST_F (TapAndClipboards, TapKeyAndTapHotSpotBothTap)
{
    panelControls().tapButton.triggerClick();
    editortest::runMessageLoop();
    now += 500.0;
    frontPanel().runHotSpot (23);
    EXPECT_FLOAT_EQ (parameter ("tempo"), 120.0f);
    EXPECT_EQ (status(), "TAP : 120 BPM") << "the hot spot's own message survives the layout after it";
}

//==================================================================================================
// Sound clipboard

TEST_F (TapAndClipboards, PasteCopiesSampleAndSettingsButNotMuteSoloOrPattern)
{
    // Pad 3 gets settings that differ from their defaults, so every copied field can be seen to
    // arrive on pad 5.
    auto& source = processor->pads[3];
    source.pitch = 5.0f;
    source.cutoff = 1000.0f;
    source.filter = true;
    source.reverse = true;
    source.rate = 2;
    source.chokeGroup = 6;
    source.output = TessaroProcessor::ownOutput;
    auto& target = processor->pads[5];
    target.mute = true;
    target.solo = true;
    // A marker word on pad 5's track; the paste must leave the pattern alone.
    processor->pattern[5] = 0x0f0f;
    const auto sourceSample = processor->padSample (3);

    editor->selectPad (3);
    frontPanel().copyPad();
    editor->selectPad (5);
    frontPanel().pastePad();

    EXPECT_EQ (processor->padSample (5), sourceSample) << "shared, not duplicated";
    EXPECT_EQ (target.pitch.load(), 5.0f);
    EXPECT_EQ (target.cutoff.load(), 1000.0f);
    EXPECT_TRUE (target.filter.load());
    EXPECT_TRUE (target.reverse.load());
    EXPECT_EQ (target.rate.load(), 2);
    EXPECT_EQ (target.chokeGroup.load(), 6);
    EXPECT_EQ (target.output.load(), TessaroProcessor::ownOutput);
    // Mute and solo stay as the target pad had them, since they belong to the pad, not to the
    // sound.
    EXPECT_TRUE (target.mute.load());
    EXPECT_TRUE (target.solo.load());
    EXPECT_EQ (processor->pattern[5].load(), 0x0f0f);
    EXPECT_EQ (parts().pitchSlider.getValue(), 5.0) << "the window shows the pasted sound at once";
    EXPECT_EQ (panelControls().chokeGroupBox.getText(), "6");
    EXPECT_EQ (panelControls().outputBox.getText(), "Pad 6") << "the pad's own output, not the copied pad's";

    EXPECT_EQ (processor->padSample (3), sourceSample);
    EXPECT_EQ (source.pitch.load(), 5.0f);
    // Pasting keeps the paste target selected and leaves the source pad unchanged.
    EXPECT_EQ (parts().selectedPad, 5);
}

TEST_F (TapAndClipboards, CopyNamesThePadAndSample)
{
    editor->selectPad (3);
    frontPanel().copyPad();
    // The status line repeats the selected pad's label, which is one-based: pad index 3 shows as
    // 4.
    EXPECT_EQ (status(),
               "Sound copied: " + parts().selectedPadLabel.getText() + " / Select a pad, then Paste");
    EXPECT_TRUE (status().startsWith ("Sound copied: 4  /  "));
}

// The clipboard keeps the sample that was copied even after pad 3 gets a new one. Pasting twice
// shows that a paste does not use up the clipboard.
TEST_F (TapAndClipboards, ClipboardKeepsItsSampleAfterTheSourcePadChanges)
{
    const auto copied = processor->padSample (3);
    editor->selectPad (3);
    frontPanel().copyPad();
    processor->install (3, TessaroProcessor::makeSample ("other", fixtures::makeBuffer (1, 100), 44100.0));

    for (int pad : { 5, 6 })
    {
        editor->selectPad (pad);
        frontPanel().pastePad();
        EXPECT_EQ (processor->padSample (pad), copied) << "pad " << pad;
    }
}

// With nothing copied, a paste only shows a hint and changes neither the sample nor the settings
// of the target pad.
TEST_F (TapAndClipboards, PasteBeforeAnyCopyChangesNothing)
{
    const auto before = processor->padSample (5);
    processor->pads[5].pitch = 3.0f;
    editor->selectPad (5);
    frontPanel().pastePad();
    EXPECT_EQ (status(), "Copy a sound first.");
    EXPECT_EQ (processor->padSample (5), before);
    EXPECT_EQ (processor->pads[5].pitch.load(), 3.0f);
}

TEST_F (TapAndClipboards, CopyAndPasteButtonsReachTheClipboard)
{
    editor->selectPad (1);
    // The buttons' clicks are asynchronous, so the message loop runs after each one before the
    // next step.
    panelControls().copySoundButton.triggerClick();
    editortest::runMessageLoop();
    editor->selectPad (6);
    panelControls().pasteSoundButton.triggerClick();
    editortest::runMessageLoop();
    EXPECT_EQ (processor->padSample (6), processor->padSample (1));
}

//==================================================================================================
// Pattern clipboard

std::vector<uint16_t> patternOf (const TessaroProcessor& p)
{
    std::vector<uint16_t> words;
    for (const auto& word : p.pattern)
        words.push_back (word.load());
    return words;
}

// Copy, then clear only pad 2's track, then Shift + the pattern hot spot must restore every track
// exactly as copied.
TEST_F (TapAndClipboards, CopyThenClearTrackThenShiftPasteBringsTheTrackBack)
{
    const auto copied = patternOf (*processor);
    ASSERT_NE (copied[2], 0) << "the demo pattern plays track 2";

    frontPanel().runHotSpot (patternHotSpot);
    EXPECT_EQ (status(), "Pattern copied / Shift + EDIT 2 to paste");

    editor->selectPad (2);
    frontPanel().runHotSpot (clearTrackHotSpot);
    auto cleared = copied;
    cleared[2] = 0;
    EXPECT_EQ (patternOf (*processor), cleared) << "only the selected pad's track is cleared";

    // Shift stays held while this object is in scope, so the following hot spot pastes instead of
    // copying.
    editortest::ShiftHeld shift;
    frontPanel().runHotSpot (patternHotSpot);
    EXPECT_EQ (patternOf (*processor), copied);
}

// With an empty clipboard, shift still makes the hot spot copy rather than paste. The inner block
// ends the shift before the pattern is zeroed. A second shifted press then pastes the copy back.
TEST_F (TapAndClipboards, ShiftWithAnEmptyClipboardCopies)
{
    const auto before = patternOf (*processor);
    {
        editortest::ShiftHeld shift;
        frontPanel().runHotSpot (patternHotSpot);
    }
    EXPECT_TRUE (panelControls().hasPatternClipboard);
    EXPECT_EQ (status(), "Pattern copied / Shift + EDIT 2 to paste");
    EXPECT_EQ (patternOf (*processor), before);

    for (auto& word : processor->pattern)
        word = 0;
    editortest::ShiftHeld shift;
    frontPanel().runHotSpot (patternHotSpot);
    EXPECT_EQ (patternOf (*processor), before);
}

// A plain press always copies, so the second copy replaces the first. The paste therefore brings
// back the eight 0x1111 words, not the earlier pattern.
TEST_F (TapAndClipboards, CopyWithoutShiftReplacesTheClipboard)
{
    frontPanel().runHotSpot (patternHotSpot);
    for (auto& word : processor->pattern)
        word = 0x1111;
    frontPanel().runHotSpot (patternHotSpot);
    for (auto& word : processor->pattern)
        word = 0;

    editortest::ShiftHeld shift;
    frontPanel().runHotSpot (patternHotSpot);
    EXPECT_EQ (patternOf (*processor), std::vector<uint16_t> (8, 0x1111));
}
} // namespace
