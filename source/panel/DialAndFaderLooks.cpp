// How the panel's dials and its data-entry fader are drawn.

#include "DialAndFaderLooks.h"

#include "PanelGeometry.h"

DialLook::~DialLook() = default;

void DialLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                 float startAngle, float endAngle, juce::Slider&)
{
    // The area is inset by 2 px on every side and clamped, so its size is never negative.
    const juce::Rectangle<float> area ((float)(x + 2), (float)(y + 2), (float)juce::jmax (0, width - 4),
                                       (float)juce::jmax (0, height - 4));
    // The radius comes from the shorter side. A 40 by 60 slider gives a 36 by 56 area and r = 18.
    const float r = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();

    g.setColour (juce::Colour (0xff0b0d0c));
    // A shadow 2 px wider than the knob on every side, drawn before the early return, so even a
    // zero-size knob leaves a dot.
    g.fillEllipse (cx - r - 2.0f, cy - r - 2.0f, 2.0f * r + 4.0f, 2.0f * r + 4.0f);
    if (r <= 0.0f)
        return; // a stroked empty rim would still leave a speck inside the shadow

    // The gradient runs from light at the top left to dark at the bottom right.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4b4e48), cx - r, cy - r,
                                             juce::Colour (0xff111310), cx + r, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colour (0xffd5d5c9));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.3f);

    juce::Path pointer;
    // The pointer starts 4 px inside the rim and runs 64% of the radius toward the centre. It is
    // built pointing straight up from the origin and then rotated and moved onto the knob's
    // centre.
    pointer.addRoundedRectangle (-1.4f, 4.0f - r, 2.8f, 0.64f * r, 1.0f);
    // With the panel's arc of 1.25π to 2.75π, position 0.5 gives 2π, so the pointer points
    // straight up.
    const float angle = startAngle + position * (endAngle - startAngle);
    g.setColour (juce::Colours::ivory);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}

FaderLook::~FaderLook() = default;

void FaderLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                  juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The x, y, size and position arguments are ignored; everything comes from the slider's own
    // bounds and value.
    const auto bounds = slider.getLocalBounds();
    const float w = (float)bounds.getWidth();
    const float h = (float)bounds.getHeight();

    // Until the panel picture is set, the fader draws on a flat dark fill instead of the panel's
    // surface.
    if (panelPicture.isValid())
    {
        const auto patch = panelGeometry::faderBackdrop;
        // The picture's patch is stretched to fill the whole slider.
        g.drawImage (panelPicture, 0, 0, (int)w, (int)h, patch.x, patch.y, patch.width, patch.height);
    }
    else
    {
        g.fillAll (juce::Colour (0xff171918));
    }

    const float cx = w / 2.0f;
    // The cap is 38% of the width and 14% of the height.
    const float tw = 0.38f * w;
    const float th = 0.14f * h;
    // The cap's centre travels between these limits: half a cap height plus 3 px in from each end,
    // so the cap never leaves the slider.
    const float top = th / 2.0f + 3.0f;
    const float bottom = h - th / 2.0f - 3.0f;
    const float travel = bottom - top;

    g.setColour (juce::Colour (0xffdf282b));
    // There are 13 ticks spaced evenly over the travel. Every third one is longer, so i = 0, 3, 6,
    // 9, 12 give five long ticks.
    for (int i = 0; i <= 12; ++i)
    {
        const bool longTick = i % 3 == 0;
        const float halfWidth = (longTick ? 0.29f : 0.23f) * w;
        g.fillRect (juce::Rectangle<float> (cx - halfWidth, top + travel * (float)i / 12.0f - 0.7f,
                                            2.0f * halfWidth, 1.4f));
    }

    g.setColour (juce::Colour (0xff080909));
    g.fillRoundedRectangle (cx - 0.045f * w, th / 2.0f, 0.09f * w, travel + 6.0f, 1.5f);
    g.setColour (juce::Colour (0xff444642));
    g.drawVerticalLine ((int)(cx + 0.045f * w), th / 2.0f, h - th / 2.0f);

    // The proportion honours any skew. A p of 1 puts the cap at `top`, and 0 puts it at `bottom`.
    const float p = (float)slider.valueToProportionOfLength (slider.getValue());
    const float c = bottom - p * travel;
    const juce::Rectangle<float> cap (cx - tw / 2.0f, c - th / 2.0f, tw, th);

    g.setColour (juce::Colour (0x99000000));
    // The shadow sits offset down and to the right of the cap.
    g.fillRoundedRectangle (cap.translated (1.5f, 2.0f), 1.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4b4d48), cx, cap.getY(),
                                             juce::Colour (0xff0a0b0a), cx, cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 1.5f);
    g.setColour (juce::Colour (0xff050605));
    g.drawRoundedRectangle (cap, 1.5f, 1.0f);
    g.setColour (juce::Colour (0xff82847b));
    g.drawHorizontalLine ((int)(cap.getY() + 2.0f), cap.getX() + 2.0f, cap.getRight() - 2.0f);
    g.setColour (juce::Colour (0xffececdd));
    // A light line across the cap's middle marks the exact value position.
    g.fillRect (juce::Rectangle<float> (cap.getX() + 2.0f, c - 1.4f, tw - 4.0f, 2.8f));
}
