#pragma once

#include <juce_graphics/juce_graphics.h>

// How a pad's name is set inside its button: on one or two lines, broken between words and within
// the words of names written without spaces ("808_kick_01", "HiHatClosed"), in the largest font
// that lets it fit, within limits that keep it legible. A name that cannot fit even in the
// smallest font is the only thing ever shortened with an ellipsis.
namespace padname
{
inline constexpr float smallestFont = 9.0f;
// The smallest font a name may make the whole row of pads share: a name that needs a smaller one
// gets it on its own pad.
inline constexpr float readableFont = 12.0f;
inline constexpr float largestFont = 16.0f;
inline constexpr float fontStep = 0.5f;
inline constexpr int maxLines = 2;
// Free space kept between the text and the button's edges, on each side.
inline constexpr float margin = 3.0f;

struct Fitted
{
    juce::StringArray lines;
    float fontHeight = smallestFont;
    bool shortened = false;
};

// The name set in a box of `width` by `height` pixels, in a font of at most `largest` points.
Fitted fit (const juce::String& name, float width, float height, float largest = largestFont);

// The one font height at which every name of `names` that fits a box of `width` by `height` in
// `readableFont` or larger fits it: pads side by side read as a row when their names share a size,
// and a name that would need a smaller font does not make the others hard to read.
float commonFontHeight (const juce::StringArray& names, float width, float height);
} // namespace padname
