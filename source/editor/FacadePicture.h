#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel picture compiled into the plug-in.
namespace facade
{
// True when this build embeds the picture; the editor then requires it.
bool isEmbedded();

// The decoded picture from the framework's image cache, so windows open together share one copy.
// Empty when the build embeds none.
juce::Image loadPicture();
} // namespace facade
