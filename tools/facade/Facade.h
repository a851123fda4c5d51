#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel picture: the instrument's front panel with every key, pad, dial well, the fader slot
// and the display window at the places of panel/PanelGeometry.h.
namespace facade
{
juce::Image paintFacade();
} // namespace facade
