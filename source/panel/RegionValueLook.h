#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The SOUND page's stacked region value bars (sample start and end, loop start and end): the
// framework's own look with a text small enough for their rows beside the waveform.
class RegionValueLook : public juce::LookAndFeel_V4
{
public:
    static constexpr float textHeight = 11.0f;

    juce::Font getLabelFont (juce::Label&) override
    {
        return juce::Font (textHeight);
    }
};
