// How the pad buttons show their samples' names.

#include "PadLook.h"

PadLook::~PadLook() = default;

void PadLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // fit's font height, not the shared `fontHeight`, sets the font, because a name that does not
    // fit in the shared height comes back smaller.
    const auto box = button.getLocalBounds().toFloat().reduced (padname::margin);
    const auto fitted = padname::fit (button.getButtonText(), box.getWidth(), box.getHeight(), fontHeight);
    const juce::Font font (fitted.fontHeight);
    const float lineHeight = font.getHeight();

    g.setFont (font);
    // A toggled-on pad takes the "on" text colour; a disabled pad draws its text at half opacity.
    g.setColour (button
                     .findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                          : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // Centres the block of lines vertically: two lines of height 14 in a box centred at y = 40
    // start at 40 - 14 = 26.
    float y = box.getCentreY() - lineHeight * (float)fitted.lines.size() / 2.0f;
    for (const auto& line : fitted.lines)
    {
        g.drawText (line, juce::Rectangle<float> (box.getX(), y, box.getWidth(), lineHeight),
                    juce::Justification::centred, false);
        y += lineHeight;
    }
}
