#pragma once

#include "../engine/Engine.h"
#include "WaveformMarkers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The SOUND page's picture of the selected pad's sample: the waveform of the version the pad plays
// (both channels' envelope, from the sample's summary), the region outside start and end shaded,
// the markers for start and end (and for the loop when Loop is on), reverse and ping-pong, the
// sample's length in seconds and frames, and where each sounding voice of the pad is. Beneath it
// the time axis, which shows the part of the sample in view.
//
// The mouse drags a marker, snaps it to the nearest zero crossing on a double-click, zooms with the
// wheel and scrolls by dragging the time axis. The view stores nothing itself: it says what the
// player asked for through its callbacks, and shows what it is given. It repaints only what
// changed. Message thread only.
class WaveformView : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Marker = waveformmarkers::Marker;
    static constexpr int numVoices = TessaroEngine::numVoices;

    // What the view shows.
    struct Shown
    {
        std::shared_ptr<const TessaroEngine::Sample> sample;
        int rateMode = 0;
        std::array<float, waveformmarkers::count> marks{ 0.0f, 1.0f, 0.0f, 1.0f }; // fractions
        bool loop = false, reverse = false, pingPong = false;

        bool operator== (const Shown&) const = default;
    };

    WaveformView();

    // Shows `shown`; a new sample or version is shown whole.
    void show (Shown shown);
    const Shown& shownNow() const
    {
        return current;
    }
    // The frames of the version shown where the pad's sounding voices are, -1 for a voice that does
    // not sound; repaints only the strips where a playhead left or arrived.
    void showPlayheads (const std::array<int, numVoices>& frames);
    const std::array<int, numVoices>& playheadsShown() const
    {
        return playheads;
    }

    // A marker taken with the mouse, moved to a fraction of the sample, let go, and snapped by a
    // double-click to a fraction of the sample.
    std::function<void (Marker)> onGrab;
    std::function<void (Marker, double)> onMove;
    std::function<void (Marker)> onRelease;
    std::function<void (Marker, double)> onSnap;

    // The part of the sample in view, as fractions of it.
    double viewStart() const
    {
        return visibleStart;
    }
    double viewLength() const
    {
        return visibleLength;
    }
    // The fraction of the sample under x, and the x of a fraction (within the view's own bounds).
    double fractionAt (float x) const;
    float xOf (double fraction) const;
    // The waveform's lane and the time axis beneath it.
    juce::Rectangle<int> lane() const;
    juce::Rectangle<int> axis() const;
    // The marker a press at `position` takes, or none.
    Marker markerAt (juce::Point<float> position) const;
    // The frames of the version shown (0 with no sample).
    int frames() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    static constexpr int axisHeight = 10;
    static constexpr float grabDistance = 5.0f;

private:
    bool markerShown (Marker m) const;
    // `length` within what the view may span: at most the whole sample, at least a few frames.
    double allowedLength (double length) const;
    void setView (double start, double length);
    void drawWaves (juce::Graphics& g, juce::Rectangle<int> area);
    void drawRegion (juce::Graphics& g);
    void drawMarkers (juce::Graphics& g);
    void drawAxis (juce::Graphics& g);
    void drawTexts (juce::Graphics& g);
    juce::Rectangle<int> playheadStrip (int frame) const;

    Shown current;
    std::array<int, numVoices> playheads{};
    double visibleStart = 0.0, visibleLength = 1.0;
    Marker grabbed = waveformmarkers::none;
    bool scrolling = false;
    double scrollFrom = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
};
