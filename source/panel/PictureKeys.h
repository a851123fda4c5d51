#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button over a key of the picture: the picture shows, with the framework's hover and press
// shading over it.
inline void showPictureThrough (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // The default look frames every button; over the picture the frame would sit beside the key's
    // own edge, so only the hover and press shading is kept.
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}
