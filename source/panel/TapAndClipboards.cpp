// Tap tempo, the sound clipboard and the pattern clipboard.

#include "FrontPanel.h"

#include <cstdio>

namespace
{
// A tap series: intervals strictly between these bounds count, the latest few are averaged and the
// tempo they give is held within the host parameter's range.
namespace tap
{
// Only intervals strictly between 200 ms and 2000 ms count. After averaging, the tempo is clamped
// to 40–240 BPM.
constexpr double shortestMs = 200.0;
constexpr double longestMs = 2000.0;
constexpr int intervalsAveraged = 5;
constexpr double slowestBpm = 40.0;
constexpr double fastestBpm = 240.0;
} // namespace tap

// Up to six significant digits without trailing zeros: 120, 123.46, 98.5.
juce::String generalNumber (double value)
{
    // %g gives six significant digits, so a tempo of 123.456 prints as 123.456 and 120.0 prints as
    // 120.
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}
} // namespace

void FrontPanel::doTap()
{
    const double now = tapClock();
    const double interval = now - lastTapTime;

    // The very first tap (lastTapTime still 0) and any interval out of range only start a new
    // series, so a pause between taps forgets the old intervals.
    if (lastTapTime > 0.0 && interval > tap::shortestMs && interval < tap::longestMs)
    {
        tapIntervals.add (interval);
        // Only the latest five intervals are kept.
        if (tapIntervals.size() > tap::intervalsAveraged)
            tapIntervals.remove (0);

        double sum = 0.0;
        for (auto d : tapIntervals)
            sum += d;
        // Intervals of 500, 520 and 480 ms average 500 ms, which gives 120 BPM. A mean of 1800 ms
        // would give 33.3 BPM, clamped to 40.
        const double bpm = 60000.0 / (sum / tapIntervals.size());
        // The tempo's listeners run synchronously, before the status line below reads the value
        // back.
        window.tempo.setValue (juce::jlimit (tap::slowestBpm, tap::fastestBpm, bpm),
                               juce::sendNotificationSync);
    }
    else
    {
        tapIntervals.clear();
    }

    lastTapTime = now;
    // Reads back whatever the tempo control now holds, so a tap that only started a series shows
    // the unchanged tempo.
    window.statusLine.setText ("TAP : " + generalNumber (window.tempo.getValue()) + " BPM",
                               juce::dontSendNotification);
}

void FrontPanel::copyPad()
{
    soundClipboard = processor.copySound (window.selectedPad());
    hasSoundClipboard = true;
    window.statusLine.setText ("Sound copied: " + window.selectedPadLabel.getText() +
                                   " / Select a pad, then Paste",
                               juce::dontSendNotification);
}

void FrontPanel::pastePad()
{
    if (!hasSoundClipboard)
    {
        window.statusLine.setText ("Copy a sound first.", juce::dontSendNotification);
        return;
    }

    // Goes through history.edit, so the paste can be undone as "paste sound".
    history.edit ("paste sound", [this] { processor.pasteSound (window.selectedPad(), soundClipboard); });
    window.showPadAgain();
    window.tellOfUndoGivenUp (true);
}

void FrontPanel::clearTrack()
{
    // Writing the word 0 through history clears the selected pad's track in one undoable step.
    history.edit ("clear track", [this] { history.writePattern (window.selectedPad(), 0); });
}

void FrontPanel::copyOrPastePattern()
{
    // Shift pastes only when a pattern has been copied. Shift with an empty clipboard falls
    // through and copies instead.
    if (juce::ModifierKeys::currentModifiers.isShiftDown() && hasPatternClipboard)
    {
        history.edit ("paste pattern",
                      [this]
                      {
                          auto& into = processor.selected();
                          // For each track, the velocities are written before the pattern word.
                          for (size_t t = 0; t < patternClipboard.size(); ++t)
                          {
                              for (size_t s = 0; s < velocityClipboard[t].size(); ++s)
                                  into.velocities[t][s].store (velocityClipboard[t][s]);
                              history.writePattern ((int)t, patternClipboard[t]);
                          }
                      });
        return;
    }

    // Takes every track of the selected pattern: its step word and each step's velocity.
    const auto& from = processor.selected();
    for (size_t t = 0; t < patternClipboard.size(); ++t)
    {
        patternClipboard[t] = from.words[t].load();
        for (size_t s = 0; s < velocityClipboard[t].size(); ++s)
            velocityClipboard[t][s] = from.velocities[t][s].load();
    }
    hasPatternClipboard = true;
    window.statusLine.setText ("Pattern copied / Shift + EDIT 2 to paste", juce::dontSendNotification);
}
