// The texts sliders show for their values and read back from what is typed, and the names of a
// pad's outputs.

#include "ValueTexts.h"

#include "../engine/Engine.h"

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
    // The box's own label, "Pad 1:", names the pad, not the note.
    auto rest = text.trimStart();
    if (rest.startsWithIgnoreCase ("pad"))
    {
        const auto afterWord = rest.substring (3).trimStart();
        const auto afterNumber = afterWord.trimCharactersAtStart ("0123456789").trimStart();
        if (afterNumber.length() < afterWord.length() && afterNumber.startsWithChar (':'))
            rest = afterNumber.substring (1);
    }

    // The last number in what is left, with its decimals and sign.
    const auto isDigit = [&rest] (int i) { return juce::CharacterFunctions::isDigit (rest[i]); };
    int end = rest.length();
    while (end > 0 && !isDigit (end - 1))
        --end;
    if (end == 0)
        return current;
    int start = end;
    while (start > 0 && isDigit (start - 1))
        --start;
    if (start > 0 && rest[start - 1] == '.')
    {
        --start;
        while (start > 0 && isDigit (start - 1))
            --start;
    }
    if (start > 0 && rest[start - 1] == '-')
        --start;

    return range.clipValue (std::round (rest.substring (start, end).getDoubleValue()));
}

juce::String output (int output, int pad)
{
    return output == TessaroEngine::mainOutput ? juce::String ("Main") : "Pad " + juce::String (pad + 1);
}
} // namespace valuetext
