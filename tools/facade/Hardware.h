#pragma once

#include <juce_graphics/juce_graphics.h>

// The physical parts of the panel, drawn with light falling from above: key caps, rubber pads,
// screws, LEDs, knob wells, the fader slot and the display bezel. Sizes are picture pixels.
namespace facade
{
enum class Icon
{
    record,
    play,
    stop,
    pause,
    rewind,
    forward,
    up,
    down,
    left,
    right
};

// A soft shadow cast by `shape`, offset downward.
void castShadow (juce::Graphics& g, const juce::Path& shape, float alpha, int radius,
                 juce::Point<int> offset);

// Darkens the inside edges of `shape` as if it were sunk into the panel.
void innerShadow (juce::Graphics& g, const juce::Path& shape, float alpha, int radius,
                  juce::Point<int> offset);

// The opening in the panel a key or pad sits in, with the lit lower lip of the cut.
void opening (juce::Graphics& g, juce::Rectangle<float> area, float corner);

// A square key cap filling `area`.
void keyCap (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour cap, float corner);

// A soft rubber performance pad filling `area`.
void rubberPad (juce::Graphics& g, juce::Rectangle<float> area);

void screw (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

// A rocker switch in its bezel, pressed in on the "I" side.
void rockerSwitch (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink);

void led (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

// A knob well with its scale of ticks (from 7:30 to 4:30) and a knob turned to `position` (0..1).
void knobWell (juce::Graphics& g, juce::Rectangle<float> region, float position, juce::Colour ink);

// The data-entry fader's slot, scale and cap, in the same geometry as the live fader.
void faderSlot (juce::Graphics& g, juce::Rectangle<float> region, float position);

// The bezel around the display glass, and the glass itself.
void displayBezel (juce::Graphics& g, juce::Rectangle<float> glass);

void icon (juce::Graphics& g, Icon kind, juce::Point<float> centre, float size, juce::Colour colour);
} // namespace facade
