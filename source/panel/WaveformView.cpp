// The waveform of the selected pad's sample: drawing it with its markers and playheads, and what the
// mouse does over it.

#include "WaveformView.h"

#include <algorithm>
#include <cmath>

namespace
{
using waveformmarkers::Marker;

constexpr juce::uint32 backgroundColour = 0xff10140f;
constexpr juce::uint32 waveColour = 0xffa6d37d;
constexpr juce::uint32 outsideShade = 0xa0000000;
constexpr juce::uint32 loopTint = 0x30ffc36b;
constexpr juce::uint32 regionMarkerColour = 0xfff2d79e;
constexpr juce::uint32 loopMarkerColour = 0xffffc36b;
constexpr juce::uint32 playheadColour = 0xffffffff;
constexpr juce::uint32 axisColour = 0xff262d24;
constexpr juce::uint32 axisThumbColour = 0xff56644f;
constexpr juce::uint32 textColour = 0xffdfddca;

// The fewest frames the view spans, however far it is zoomed in.
constexpr int fewestFramesInView = 32;
// Each wheel notch multiplies the span in view by this (zooming in) or divides by it (zooming out,
// 1.25 times).
constexpr double zoomStep = 0.8;

// Both loop markers read "L"; the side of the line their tab is on tells them apart.
constexpr std::array<const char*, waveformmarkers::count> markerLetters{ "S", "E", "L", "L" };
} // namespace

// A playhead of -1 marks a voice that is not sounding. The view is opaque because paint fills all
// of it, and mouse movement alone never repaints it.
WaveformView::WaveformView()
{
    playheads.fill (-1);
    setOpaque (true);
    setRepaintsOnMouseActivity (false);
    setTooltip ("Drag a marker to move it, double-click it to snap it to a zero crossing. The wheel "
                "zooms; drag the time axis to scroll.");
}

int WaveformView::frames() const
{
    // The rate mode picks which version of the sample the view measures and draws.
    return current.sample != nullptr ? current.sample->buffers[(size_t)current.rateMode].getNumSamples() : 0;
}

void WaveformView::show (Shown shown)
{
    // An unchanged picture costs no repaint.
    if (shown == current)
        return;
    // Zoom and playheads are reset only for a new sample or version, whose frames no longer match
    // the old ones; moving a marker or toggling loop keeps the view where it is.
    if (shown.sample != current.sample || shown.rateMode != current.rateMode)
    {
        visibleStart = 0.0;
        visibleLength = 1.0;
        playheads.fill (-1);
    }
    current = std::move (shown);
    repaint();
}

juce::Rectangle<int> WaveformView::lane() const
{
    return getLocalBounds().withTrimmedBottom (axisHeight);
}

juce::Rectangle<int> WaveformView::axis() const
{
    return getLocalBounds().removeFromBottom (axisHeight);
}

double WaveformView::fractionAt (float x) const
{
    // The width is taken as at least 1 so a zero-width view does not divide by zero. For example,
    // width 400, view from 0.25 spanning 0.5, x = 200 gives 0.25 + 0.5 × 0.5 = 0.5.
    const float width = (float)juce::jmax (1, getWidth());
    return visibleStart + (double)(x / width) * visibleLength;
}

float WaveformView::xOf (double fraction) const
{
    // Not clamped: a fraction outside the view gives an x outside the bounds, which callers test
    // or limit.
    return (float)((fraction - visibleStart) / visibleLength * (double)getWidth());
}

bool WaveformView::markerShown (Marker m) const
{
    // The loop's markers exist only while Loop is on.
    return current.sample != nullptr && (current.loop || m == Marker::start || m == Marker::end);
}

Marker WaveformView::markerAt (juce::Point<float> position) const
{
    if (!lane().toFloat().contains (position))
        return waveformmarkers::none;
    // Of two markers as near, the region's wins in the upper half of the lane, the loop's in the
    // lower, where their tabs are.
    const bool upper = position.y < (float)lane().getCentreY();
    Marker best = waveformmarkers::none;
    float bestDistance = grabDistance;
    // Only markers within grabDistance pixels qualify; the nearest wins, and a tie goes to the
    // preferred marker for this half of the lane.
    for (int i = 0; i < waveformmarkers::count; ++i)
    {
        const auto m = (Marker)i;
        if (!markerShown (m))
            continue;
        const float distance = std::abs (xOf (current.marks[(size_t)i]) - position.x);
        const bool preferred = upper == (m == Marker::start || m == Marker::end);
        if (distance > grabDistance)
            continue;
        if (best == waveformmarkers::none || distance < bestDistance ||
            (distance == bestDistance && preferred))
        {
            best = m;
            bestDistance = distance;
        }
    }
    return best;
}

double WaveformView::allowedLength (double length) const
{
    const int n = frames();
    // At most the whole sample and at least 32 frames of it: with 1000 frames the shortest span is
    // 0.032, and a sample under 32 frames cannot be zoomed at all.
    const double shortest = n > 0 ? juce::jmin (1.0, (double)fewestFramesInView / n) : 1.0;
    return juce::jlimit (shortest, 1.0, length);
}

void WaveformView::setView (double start, double length)
{
    // The length is limited first so that the start can then be kept within 0 to 1 − length,
    // keeping the whole view inside the sample.
    visibleLength = allowedLength (length);
    visibleStart = juce::jlimit (0.0, 1.0 - visibleLength, start);
    repaint();
}

//==================================================================================================
// The mouse

void WaveformView::mouseDown (const juce::MouseEvent& e)
{
    // Both modes are cleared first so nothing from an earlier press carries into this one.
    grabbed = waveformmarkers::none;
    scrolling = false;
    if (current.sample == nullptr)
        return;
    // A press on the axis scrolls and never grabs a marker; the view's start is kept so the drag
    // moves relative to it.
    if (axis().contains (e.getPosition()))
    {
        scrolling = true;
        scrollFrom = visibleStart;
        return;
    }
    grabbed = markerAt (e.position);
    if (grabbed != waveformmarkers::none && onGrab)
        onGrab (grabbed);
}

void WaveformView::mouseDrag (const juce::MouseEvent& e)
{
    if (scrolling)
    {
        // The axis spans the whole sample: the view moves as far as the mouse along it.
        const double moved = (double)e.getDistanceFromDragStartX() / juce::jmax (1, getWidth());
        // For example, a 500-pixel view dragged 50 pixels right moves the start by 0.1 of the
        // sample.
        setView (scrollFrom + moved, visibleLength);
        return;
    }
    // The fraction is not limited here and may fall below 0 or above 1 when the mouse leaves the
    // view; placing the marker within its rules is up to the receiver.
    if (grabbed != waveformmarkers::none && onMove)
        onMove (grabbed, fractionAt (e.position.x));
}

void WaveformView::mouseUp (const juce::MouseEvent&)
{
    // The grab is cleared before onRelease runs, so the callback sees the view already released.
    const auto released = std::exchange (grabbed, waveformmarkers::none);
    scrolling = false;
    if (released != waveformmarkers::none && onRelease)
        onRelease (released);
}

void WaveformView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto marker = markerAt (e.position);
    if (marker == waveformmarkers::none || !onSnap)
        return;
    const auto& audio = current.sample->buffers[(size_t)current.rateMode];
    const int n = audio.getNumSamples();
    // The marker's fraction becomes a frame by truncation, and the crossing found is turned back
    // into a fraction of the same version.
    const int frame = (int)((double)current.marks[(size_t)marker] * n);
    onSnap (marker, (double)waveformmarkers::nearestZeroCrossing (audio, frame) / n);
}

void WaveformView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (current.sample == nullptr)
        return;
    if (wheel.deltaY != 0.0f)
    {
        // The fraction under the mouse stays where it is.
        const double under = fractionAt (e.position.x);
        const double length =
            allowedLength (visibleLength * (wheel.deltaY > 0.0f ? zoomStep : 1.0 / zoomStep));
        // The start is chosen so the fraction under the mouse stays at the same x: with width 400,
        // x = 100 and under = 0.5, a new length of 0.4 gives a start of 0.5 − 0.25 × 0.4 = 0.4.
        setView (under - (double)e.position.x / juce::jmax (1, getWidth()) * length, length);
    }
    else if (wheel.deltaX != 0.0f)
        setView (visibleStart - (double)wheel.deltaX * visibleLength, visibleLength);
}

//==================================================================================================
// Playheads

juce::Rectangle<int> WaveformView::playheadStrip (int frame) const
{
    const int n = frames();
    const float x = xOf (n > 0 ? (double)frame / n : 0.0);
    // Three pixels starting one left of the line's pixel, wide enough to cover the 1-pixel
    // playhead paint draws at x.
    return lane().withX ((int)std::floor (x) - 1).withWidth (3);
}

void WaveformView::showPlayheads (const std::array<int, numVoices>& framesNow)
{
    // Only voices whose frame changed repaint: the old strip to erase its line, the new one to
    // draw it.
    for (size_t v = 0; v < playheads.size(); ++v)
        if (framesNow[v] != playheads[v])
        {
            if (playheads[v] >= 0)
                repaint (playheadStrip (playheads[v]));
            playheads[v] = framesNow[v];
            if (playheads[v] >= 0)
                repaint (playheadStrip (playheads[v]));
        }
}

//==================================================================================================
// Painting

void WaveformView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    // With no sample only the prompt and the empty axis are drawn.
    if (current.sample == nullptr)
    {
        g.setColour (juce::Colour (textColour).withAlpha (0.6f));
        g.setFont (11.0f);
        g.drawText ("No sample: drop a file here", lane(), juce::Justification::centred, false);
        drawAxis (g);
        return;
    }
    // The waves are drawn only within the clip, so a playhead's small repaint computes just those
    // few columns. Region shading goes over them, then texts, markers and playheads, and the axis
    // last.
    drawWaves (g, lane().getIntersection (g.getClipBounds()));
    drawRegion (g);
    // The markers and playheads over the texts: they are what the mouse takes and follows.
    drawTexts (g);
    drawMarkers (g);

    g.setColour (juce::Colour (playheadColour));
    const int n = frames();
    for (const int frame : playheads)
        if (frame >= 0 && frame < n)
        {
            const float x = xOf ((double)frame / n);
            g.fillRect (juce::Rectangle<float> (x, (float)lane().getY(), 1.0f, (float)lane().getHeight()));
        }

    drawAxis (g);
}

void WaveformView::drawWaves (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    const auto& audio = current.sample->buffers[(size_t)current.rateMode];
    const auto& summary = current.sample->summaries[(size_t)current.rateMode];
    const int n = audio.getNumSamples();
    const auto box = lane().toFloat().reduced (0.0f, 1.0f);
    const float middle = box.getCentreY();
    const float half = box.getHeight() * 0.5f;

    // One column of the physical pixels the context draws to, so the picture is as sharp at 2x.
    const float scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // On a scale of 2 each column is half a logical pixel; first and last cover the area in
    // physical columns.
    const float column = 1.0f / scale;
    const int first = (int)std::floor ((float)area.getX() * scale);
    const int last = (int)std::ceil ((float)area.getRight() * scale);
    // Frames per logical pixel at the current zoom; a column covers that times its width, and at
    // least one frame, so a close zoom still reads a frame for each column.
    const double framesPerX = visibleLength * n / juce::jmax (1, getWidth());

    g.setColour (juce::Colour (waveColour));
    for (int px = first; px < last; ++px)
    {
        const float x = (float)px * column;
        const double from = visibleStart * n + (double)x * framesPerX;
        const int firstFrame = (int)std::floor (from);
        const int endFrame = juce::jmax (firstFrame + 1, (int)std::floor (from + framesPerX * column));
        // Columns wholly before or after the sample are skipped.
        if (firstFrame >= n || endFrame <= 0)
            continue;
        // The peaks of all channels are joined into one range, so the picture is the envelope
        // across them.
        WaveformSummary::Range range = summary.peak (audio, 0, firstFrame, endFrame);
        for (int c = 1; c < summary.numChannels(); ++c)
            range = range.joined (summary.peak (audio, c, firstFrame, endFrame));
        // Peaks are held to ±1 so a clipping sample stays within the lane.
        const float top = middle - juce::jlimit (-1.0f, 1.0f, range.high) * half;
        const float bottom = middle - juce::jlimit (-1.0f, 1.0f, range.low) * half;
        // At least one column tall, so silence still shows as a line.
        g.fillRect (juce::Rectangle<float> (x, top, column, juce::jmax (column, bottom - top)));
    }
}

void WaveformView::drawRegion (juce::Graphics& g)
{
    const auto box = lane().toFloat();
    // Marker x values are held to the lane so shading and tint never reach outside it.
    const float startX = juce::jlimit (box.getX(), box.getRight(), xOf (current.marks[Marker::start]));
    const float endX = juce::jlimit (box.getX(), box.getRight(), xOf (current.marks[Marker::end]));

    if (current.loop)
    {
        const float loopFrom =
            juce::jlimit (box.getX(), box.getRight(), xOf (current.marks[Marker::loopStart]));
        const float loopTo = juce::jlimit (box.getX(), box.getRight(), xOf (current.marks[Marker::loopEnd]));
        g.setColour (juce::Colour (loopTint));
        // The width is at least zero, so a loop end left of its start draws nothing.
        g.fillRect (juce::Rectangle<float> (loopFrom, box.getY(), juce::jmax (0.0f, loopTo - loopFrom),
                                            box.getHeight()));
    }

    // The shade is drawn after the tint, so any loop outside start and end is dimmed too.
    g.setColour (juce::Colour (outsideShade));
    g.fillRect (box.withRight (startX));
    g.fillRect (box.withLeft (endX));
}

void WaveformView::drawMarkers (juce::Graphics& g)
{
    const auto box = lane().toFloat();
    g.setFont (9.0f);
    for (int i = 0; i < waveformmarkers::count; ++i)
    {
        const auto m = (Marker)i;
        if (!markerShown (m))
            continue;
        const float x = xOf (current.marks[(size_t)i]);
        // Markers more than a pixel outside the lane are not drawn.
        if (x < box.getX() - 1.0f || x > box.getRight() + 1.0f)
            continue;
        const bool region = m == Marker::start || m == Marker::end;
        const auto colour = juce::Colour (region ? regionMarkerColour : loopMarkerColour);
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (x - 0.5f, box.getY(), 1.0f, box.getHeight()));

        // A tab on the region's side of the line: at the top for start and end, at the foot for the
        // loop's.
        const float tabWidth = 9.0f, tabHeight = 10.0f;
        // A start's tab extends right of its line and an end's left, both into the region they
        // bound.
        const float tabX = waveformmarkers::opens (m) ? x : x - tabWidth;
        const float tabY = region ? box.getY() : box.getBottom() - tabHeight;
        const juce::Rectangle<float> tab (tabX, tabY, tabWidth, tabHeight);
        g.fillRect (tab);
        g.setColour (juce::Colour (backgroundColour));
        g.drawText (markerLetters[(size_t)i], tab, juce::Justification::centred, false);
    }
}

void WaveformView::drawTexts (juce::Graphics& g)
{
    const int n = frames();
    const double rate = current.sample->rates[(size_t)current.rateMode];
    // The length in seconds uses the version's own rate, so it agrees with the frame count shown
    // beside it.
    const auto length = juce::String ((double)n / rate, 3) + " s  /  " + juce::String (n) + " frames";
    g.setFont (10.0f);
    // Clear of the marker tabs at the lane's two ends, as the playing mode's line below.
    auto box = lane().reduced (12, 1);
    const int width = g.getCurrentFont().getStringWidth (length) + 6;
    // The length sits at the top right of the lane, on a dark backing so it reads over the wave.
    const auto place = box.removeFromTop (12).removeFromRight (width);
    g.setColour (juce::Colour (backgroundColour).withAlpha (0.75f));
    g.fillRect (place);
    g.setColour (juce::Colour (textColour));
    g.drawText (length, place, juce::Justification::centred, false);

    juce::String play;
    if (current.reverse)
        play << "< REVERSE";
    // The two parts are separated only when both are present.
    if (current.loop)
        play << (play.isEmpty() ? "" : "  ") << (current.pingPong ? "<> PING-PONG LOOP" : "LOOP");
    if (play.isNotEmpty())
    {
        const auto bottom = lane().reduced (12, 1).removeFromBottom (12);
        const int playWidth = g.getCurrentFont().getStringWidth (play) + 6;
        const auto playPlace = bottom.withX (bottom.getRight() - playWidth).withWidth (playWidth);
        g.setColour (juce::Colour (backgroundColour).withAlpha (0.75f));
        g.fillRect (playPlace);
        g.setColour (juce::Colour (loopMarkerColour));
        g.drawText (play, playPlace, juce::Justification::centred, false);
    }
}

void WaveformView::drawAxis (juce::Graphics& g)
{
    const auto box = axis().toFloat();
    g.setColour (juce::Colour (axisColour));
    g.fillRect (box);
    // The part in view, over the whole sample.
    g.setColour (juce::Colour (axisThumbColour));
    // The thumb is at least 2 pixels wide so a deep zoom still shows where the view is.
    g.fillRect (juce::Rectangle<float> (box.getX() + (float)visibleStart * box.getWidth(), box.getY() + 2.0f,
                                        juce::jmax (2.0f, (float)visibleLength * box.getWidth()),
                                        box.getHeight() - 4.0f));
    if (current.sample == nullptr)
        return;

    // Ticks at tenths of the span in view, each a round time.
    const double rate = current.sample->rates[(size_t)current.rateMode];
    const double seconds = (double)frames() / rate;
    const double span = visibleLength * seconds;
    // The tick starts as the largest power of ten not above a tenth of the span, leaving 10 to 100
    // ticks, then grows fivefold above 20 or twofold above 10. For example, a 2.5 s span gives
    // 0.1, 25 ticks, then 0.5 s ticks, 5 in all. The floor of 1e-6 keeps log10 away from zero.
    double tick = std::pow (10.0, std::floor (std::log10 (juce::jmax (1.0e-6, span / 10.0))));
    if (span / tick > 20.0)
        tick *= 5.0;
    else if (span / tick > 10.0)
        tick *= 2.0;
    g.setColour (juce::Colour (textColour).withAlpha (0.5f));
    const double from = visibleStart * seconds;
    // Ticks start at the first multiple of the tick at or after the view's start, so each falls on
    // a round time.
    for (double t = std::ceil (from / tick) * tick; t <= from + span; t += tick)
    {
        const float x = xOf (t / seconds);
        g.fillRect (juce::Rectangle<float> (x, box.getY(), 1.0f, 3.0f));
    }
}
