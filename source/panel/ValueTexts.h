#pragma once

#include <juce_core/juce_core.h>

// The value texts the panel's sliders show and accept (percent, pan position and first MIDI note),
// and the names of a pad's outputs.
namespace valuetext
{
// 1 -> "100 %", 0.333 -> "33.3 %": six significant digits, no trailing zeros.
juce::String percent (double value);
// The leading number of the text, divided by 100; no number gives 0.
double percentValue (const juce::String& text);

// "Center" within half a percent of the middle, otherwise "Left 30 %" or "Right 50 %".
juce::String pan (double value);
// "center" in any case gives 0; otherwise the digits, point and minus signs of the text divided
// by 100, negated when the text says "left".
double panValue (const juce::String& text);

// "Pad 1: note 36".
juce::String firstNote (double value);
// The note the player typed: the last number in the text after the box's own "Pad 1:" (so
// "Pad 1: note 40" and "40" both read 40), rounded to the nearest whole note ("36.7" reads 37)
// and limited to `range`; `current` when the text holds no number, as when the number is deleted.
double firstNoteValue (const juce::String& text, juce::Range<double> range, double current);

// Where pad `pad` (0-based) sounds, by its output setting: "Main", or its own output, "Pad 3" for
// pad 2 (any setting but the main output names the pad's own).
juce::String output (int output, int pad);
} // namespace valuetext
