#include "ValueTexts.h"

#include <cmath>
#include <cstdio>

namespace valuetext
{
namespace
{
// The general number format of a standard stream: up to six significant digits.
juce::String general (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}
} // namespace

juce::String percent (double value)
{
    return general (value * 100.0) + " %";
}

double percentValue (const juce::String& text)
{
    return text.getDoubleValue() / 100.0;
}

juce::String pan (double value)
{
    if (std::abs (value) < 0.005)
        return "Center";
    return juce::String (value < 0.0 ? "Left " : "Right ") + general (std::abs (value) * 100.0) + " %";
}

double panValue (const juce::String& text)
{
    if (text.containsIgnoreCase ("center"))
        return 0.0;
    const double magnitude = text.retainCharacters ("0123456789.-").getDoubleValue() / 100.0;
    return text.containsIgnoreCase ("left") ? -magnitude : magnitude;
}

juce::String firstNote (double value)
{
    return "Pad 1: note " + juce::String ((int)value);
}

double firstNoteValue (const juce::String& text, juce::Range<double> range, double current)
{
    int end = text.length();
    while (end > 0 && !juce::CharacterFunctions::isDigit (text[end - 1]))
        --end;
    if (end == 0)
        return current;
    int start = end;
    while (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1]))
        --start;
    const bool negative = start > 0 && text[start - 1] == '-';
    const double number = text.substring (start, end).getDoubleValue();
    return range.clipValue (negative ? -number : number);
}
} // namespace valuetext
