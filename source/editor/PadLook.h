#pragma once

#include "PadNameFitting.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Pad buttons: the sample's name fitted by padname::fit, on at most two lines, in the font
// height all eight pads share (smaller only for a name that does not fit in it).
class PadLook : public juce::LookAndFeel_V4
{
public:
    ~PadLook() override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted,
                         bool isDown) override;

    float fontHeight = padname::largestFont;
};
