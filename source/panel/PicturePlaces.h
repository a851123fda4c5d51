#pragma once

#include "PanelGeometry.h"

#include <juce_graphics/juce_graphics.h>

// Regions of the picture as the window's pixel rectangles, for a picture drawn `width` wide and
// `height` high.
namespace pictureplaces
{
inline juce::Rectangle<int> toRectangle (panelGeometry::PixelRect r)
{
    return { r.x, r.y, r.width, r.height };
}

// Front-panel controls are placed in single precision.
inline juce::Rectangle<int> control (const panelGeometry::Region& region, int width, float height)
{
    return toRectangle (panelGeometry::toPixels<float> (region.box, width, height));
}
} // namespace pictureplaces
