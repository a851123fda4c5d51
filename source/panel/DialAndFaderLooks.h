#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How the panel's dials and its data-entry fader are drawn.

// Dark knob with a light rim and an ivory pointer; draws no text and ignores slider colours.
class DialLook : public juce::LookAndFeel_V4
{
public:
    ~DialLook() override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;
};

// Vertical fader over a patch of the panel's own surface: red scale, black slot, dark cap. Its
// geometry comes from the slider's bounds and value alone, whatever the framework passes.
class FaderLook : public juce::LookAndFeel_V4
{
public:
    ~FaderLook() override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    juce::Image panelPicture; // shares the window's decoded picture; empty until the panel is set up
};
