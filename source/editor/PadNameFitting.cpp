#include "PadNameFitting.h"

namespace padname
{
namespace
{
float widthOf (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

// The words split into at most `lines` lines no wider than `width`, choosing the split whose
// longest line is shortest; empty when no split fits.
juce::StringArray wrap (const juce::StringArray& words, const juce::Font& font, float width, int lines)
{
    const auto whole = words.joinIntoString (" ");
    if (widthOf (font, whole) <= width)
        return { whole };
    if (lines < 2)
        return {};

    juce::StringArray best;
    float bestWidth = 0.0f;
    for (int split = 1; split < words.size(); ++split)
    {
        const auto first = juce::StringArray (words.begin(), split).joinIntoString (" ");
        const auto second =
            juce::StringArray (words.begin() + split, words.size() - split).joinIntoString (" ");
        const float longest = juce::jmax (widthOf (font, first), widthOf (font, second));
        if (longest <= width && (best.isEmpty() || longest < bestWidth))
        {
            best = { first, second };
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

Fitted fit (const juce::String& name, float width, float height, float largest)
{
    juce::StringArray words;
    words.addTokens (name, " ", {});
    words.removeEmptyStrings();
    if (words.isEmpty())
        return { {}, juce::jlimit (smallestFont, largestFont, largest), false };

    for (float size = juce::jmax (smallestFont, largest); size >= smallestFont; size -= fontStep)
    {
        const juce::Font font (size);
        if (font.getHeight() > height && size > smallestFont)
            continue;
        auto lines = wrap (words, font, width, linesFor (height, font.getHeight()));
        if (!lines.isEmpty())
            return { lines, size, false };
    }

    // Not even the smallest font fits: fill the lines word by word, shortening a word too long for
    // a line of its own and the last line when words are left over.
    const juce::Font font (smallestFont);
    const int lineCount = linesFor (height, font.getHeight());
    juce::StringArray lines;
    int next = 0;
    while (next < words.size() && lines.size() < lineCount)
    {
        juce::String line = words[next++];
        while (next < words.size() && widthOf (font, line + " " + words[next]) <= width)
            line << " " << words[next++];
        lines.add (line);
    }
    auto& last = lines.getReference (lines.size() - 1);
    for (; next < words.size(); ++next)
        last << " " << words[next];
    for (auto& line : lines)
        if (widthOf (font, line) > width)
            line = shorten (line, font, width);
    return { lines, smallestFont, true };
}

float commonFontHeight (const juce::StringArray& names, float width, float height)
{
    float common = largestFont;
    for (const auto& name : names)
        common = juce::jmin (common, fit (name, width, height, common).fontHeight);
    return common;
}
} // namespace padname
