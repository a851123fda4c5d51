#pragma once

#include <juce_graphics/juce_graphics.h>

// Silkscreen print on the panel: the typefaces and the ways legends are set.
namespace facade
{
enum class Face
{
    legend,   // condensed bold sans: key legends and headings
    wordmark, // wide bold sans: the brand
    lcd       // monospaced: the display's characters
};

// The typeface is read from the Debian font files, so the print never depends on what fontconfig
// happens to pick; a missing file falls back to the default sans.
juce::Font font (Face face, float height, float tracking = 0.0f);

// Prints text centred on (cx, baseline-centre cy) in the given colour.
void printCentred (juce::Graphics& g, const juce::String& text, juce::Font f, juce::Colour ink, float cx,
                   float cy);

// Prints text with its left edge at x, centred vertically on cy.
void printLeft (juce::Graphics& g, const juce::String& text, juce::Font f, juce::Colour ink, float x,
                float cy);

float textWidth (const juce::String& text, const juce::Font& f);

// The face at this height with the letter spacing that sets `text` exactly `width` wide.
juce::Font fittedFont (Face face, float height, const juce::String& text, float width);
} // namespace facade
