#pragma once

#include "../panel/PanelGeometry.h"
#include "../panel/PicturePlaces.h"

#include <juce_graphics/juce_graphics.h>

// The window's sizes and the pixel arithmetic of its layout, shared by resized(), paint() and the
// tests. Everything over the picture is a fraction of the drawn picture; everything beneath it is
// whole pixels from the picture's bottom edge.
namespace editorlayout
{
inline constexpr int initialWidth = 1000, initialHeight = 800;
inline constexpr int minWidth = 960, minHeight = 760;
inline constexpr int maxWidth = 1550, maxHeight = 1200;

// Below the picture the window always keeps this many pixels for the editing area.
inline constexpr int editingAreaHeight = 350;

// The picture spans the full width and keeps its proportions when the window is tall enough;
// otherwise it is squeezed to leave the editing area.
inline float panelHeight (int width, int height)
{
    return juce::jmin ((float)(height - editingAreaHeight), (float)width * panelGeometry::heightPerWidth);
}

// Width of one step column of the grid (and of its step numbers).
inline float stepColumnWidth (int width)
{
    return (float)(width - 166) * 0.0625f;
}

// Row pitch of the grid and of the track rows beside it.
inline int gridRowPitch (int height, int panelTop)
{
    return juce::jmax (17, (height - panelTop - 216) / 8);
}

// Lit width of the 140-pixel level meter.
inline int meterWidth (float level)
{
    return (int)(140.0f * juce::jlimit (0.0f, 1.0f, level));
}

using pictureplaces::toRectangle;

// The regions of the picture that the editor's own widgets cover, for a picture drawn `width`
// wide and `height` high.
struct Picture
{
    int width;
    float height;

    // The pad row's lefts are the single-precision sums 0.1745 + 0.0545 k; the rest of the
    // arithmetic is double.
    juce::Rectangle<int> pad (int k) const
    {
        auto box = panelGeometry::pads[(size_t)k].box;
        box.left = (double)(float)box.left;
        return toRectangle (panelGeometry::toPixels<double> (box, width, height));
    }

    juce::Rectangle<int> key (panelGeometry::RecordPlayStopKey k) const
    {
        return toRectangle (panelGeometry::toPixels<double> (panelGeometry::recordPlayStopKeys[(size_t)k].box,
                                                             width, height));
    }

    juce::Rectangle<int> displayWindow() const
    {
        return toRectangle (
            panelGeometry::toPixels<double> (panelGeometry::displayWindow.box, width, height));
    }

    juce::Rectangle<int> control (const panelGeometry::Region& region) const
    {
        return pictureplaces::control (region, width, height);
    }
};
} // namespace editorlayout
