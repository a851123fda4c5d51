#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Collects the areas that a window (and every child under it) asks to have repainted, as the
// window's peer on screen would, so tests and benchmarks can paint exactly those areas without a
// display. The window must be visible: hidden components ask for nothing.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // The window owns the recorder from then on.
    static RepaintRecorder& attachTo (juce::Component& window)
    {
        auto* recorder = new RepaintRecorder (window);
        window.setCachedComponentImage (recorder);
        return *recorder;
    }

    // The areas asked for since the last call, within the window, and forgets them.
    juce::RectangleList<int> take()
    {
        auto result = whole ? juce::RectangleList<int> (window.getLocalBounds()) : areas;
        result.clipTo (window.getLocalBounds());
        areas.clear();
        whole = false;
        return result;
    }

    // Paints the window into `canvas`, clipped to `region`, as the peer paints a damaged region.
    static void paintRegion (juce::Component& window, juce::Image& canvas,
                             const juce::RectangleList<int>& region, float scale = 1.0f)
    {
        if (region.isEmpty())
            return;
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (region);
        window.paintEntireComponent (g, true);
    }

    // The whole window painted afresh, as a peer paints it when it first shows.
    static juce::Image paintWhole (juce::Component& window)
    {
        juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true,
                           juce::SoftwareImageType());
        paintRegion (window, image, juce::RectangleList<int> (window.getLocalBounds()));
        return image;
    }

    // A top-level window paints itself directly; this is only reached for a child, which the
    // recorder is never attached to.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        whole = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& w) : window (w) {}

    juce::Component& window;
    juce::RectangleList<int> areas;
    bool whole = false;
};
