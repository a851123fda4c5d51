// Setting a pad's name inside its button, and the font height the row of pads shares.

#include "PadNameFitting.h"

namespace padname
{
namespace
{
float widthOf (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

bool isSeparator (juce::juce_wchar c)
{
    return c == '_' || c == '-' || c == '.';
}

// Where a line may end in `name` (single-spaced): the index of the first character of the next
// line. Names break at spaces; after an underscore, hyphen or dot (not a decimal point); where a
// lower-case letter meets an upper-case one, or a run of capitals the capital that starts the
// next word ("HiHat|Closed", "HH|Open"); and where letters meet digits ("kick|01", "808|kick").
juce::Array<int> breakPlaces (const juce::String& name)
{
    using juce::CharacterFunctions;
    juce::Array<int> places;
    for (int i = 1; i < name.length(); ++i)
    {
        const auto before = name[i - 1], after = name[i];
        if (after == ' ')
            continue;
        const bool decimalPoint = before == '.' && i > 1 && CharacterFunctions::isDigit (name[i - 2]) &&
                                  CharacterFunctions::isDigit (after);
        const bool breaks =
            before == ' ' || (isSeparator (before) && !isSeparator (after) && !decimalPoint) ||
            (CharacterFunctions::isLowerCase (before) && CharacterFunctions::isUpperCase (after)) ||
            (CharacterFunctions::isUpperCase (before) && CharacterFunctions::isUpperCase (after) &&
             i + 1 < name.length() && CharacterFunctions::isLowerCase (name[i + 1])) ||
            (CharacterFunctions::isLetter (before) && CharacterFunctions::isDigit (after)) ||
            (CharacterFunctions::isDigit (before) && CharacterFunctions::isLetter (after));
        if (breaks)
            places.add (i);
    }
    return places;
}

// `name` broken at `place` into two lines, with no space left at the end of the first.
juce::StringArray splitAt (const juce::String& name, int place)
{
    return { name.substring (0, place).trimEnd(), name.substring (place) };
}

// `name` on at most `lines` lines no wider than `width`, choosing the break whose longest line is
// shortest; empty when no break fits.
juce::StringArray wrap (const juce::String& name, const juce::Array<int>& breaks, const juce::Font& font,
                        float width, int lines)
{
    if (widthOf (font, name) <= width)
        return { name };
    if (lines < 2)
        return {};

    juce::StringArray best;
    float bestWidth = 0.0f;
    for (const int place : breaks)
    {
        const auto split = splitAt (name, place);
        const float longest = juce::jmax (widthOf (font, split[0]), widthOf (font, split[1]));
        if (longest <= width && (best.isEmpty() || longest < bestWidth))
        {
            best = split;
            bestWidth = longest;
        }
    }
    return best;
}

// `text` cut at its end until it fits `width` with an ellipsis after it.
juce::String shorten (const juce::String& text, const juce::Font& font, float width)
{
    const juce::String ellipsis = juce::String::charToString (0x2026);
    auto kept = text;
    while (kept.isNotEmpty() && widthOf (font, kept + ellipsis) > width)
        kept = kept.dropLastCharacters (1);
    return kept.trimEnd() + ellipsis;
}

int linesFor (float height, float fontHeight)
{
    return juce::jmin (maxLines, juce::jmax (1, (int)(height / fontHeight)));
}
} // namespace

Fitted fit (const juce::String& text, float width, float height, float largest)
{
    juce::StringArray words;
    words.addTokens (text, " ", {});
    words.removeEmptyStrings();
    const auto name = words.joinIntoString (" ");
    if (name.isEmpty())
        return { {}, juce::jlimit (smallestFont, largestFont, largest), false };

    const auto breaks = breakPlaces (name);
    for (float size = juce::jmax (smallestFont, largest); size >= smallestFont; size -= fontStep)
    {
        const juce::Font font (size);
        if (font.getHeight() > height && size > smallestFont)
            continue;
        auto lines = wrap (name, breaks, font, width, linesFor (height, font.getHeight()));
        if (!lines.isEmpty())
            return { lines, size, false };
    }

    // Not even the smallest font fits: the first line takes as much as fits up to a break (at
    // least what comes before the first one) and the second the rest; a line still too wide is
    // shortened.
    const juce::Font font (smallestFont);
    juce::StringArray lines{ name };
    if (linesFor (height, font.getHeight()) > 1 && !breaks.isEmpty())
    {
        int place = breaks.getFirst();
        for (const int later : breaks)
            if (widthOf (font, name.substring (0, later).trimEnd()) <= width)
                place = later;
        lines = splitAt (name, place);
    }
    for (auto& line : lines)
        if (widthOf (font, line) > width)
            line = shorten (line, font, width);
    return { lines, smallestFont, true };
}

float commonFontHeight (const juce::StringArray& names, float width, float height)
{
    float common = largestFont;
    for (const auto& name : names)
        if (const float own = fit (name, width, height).fontHeight; own >= readableFont)
            common = juce::jmin (common, own);
    return common;
}
} // namespace padname
