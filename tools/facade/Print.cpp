/*
 * Sets panel text from DejaVu font files read once per process, sized and letter-spaced on demand,
 * measured with glyph arrangements and drawn from a computed left edge. fittedFont searches the
 * letter spacing with textWidth until the text fills a given width. printCentred moves the start
 * left by half of textWidth. Both print functions go through printAt, which puts the baseline
 * below cy.
 */
#include "Print.h"

namespace facade
{
namespace
{
// Reads the whole file and builds a typeface from its bytes; an unreadable file gives null, which
// font() turns into the default sans.
juce::Typeface::Ptr loadFace (const char* fileName)
{
    juce::MemoryBlock data;
    if (juce::File (juce::String ("/usr/share/fonts/truetype/dejavu/") + fileName).loadFileAsData (data))
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    return nullptr;
}

juce::Typeface::Ptr typefaceFor (Face face)
{
    // Function-local statics: each file is read on the first call only and shared afterwards, so a
    // face that failed to load stays null for the rest of the run.
    static const juce::Typeface::Ptr legend = loadFace ("DejaVuSansCondensed-Bold.ttf");
    static const juce::Typeface::Ptr wordmark = loadFace ("DejaVuSans-Bold.ttf");
    static const juce::Typeface::Ptr lcd = loadFace ("DejaVuSansMono-Bold.ttf");
    switch (face)
    {
        case Face::legend:
            return legend;
        case Face::wordmark:
            return wordmark;
        case Face::lcd:
            return lcd;
    }
    // Reached only for a value outside the enum, which font() then treats like a missing file.
    return nullptr;
}

void printAt (juce::Graphics& g, const juce::String& text, const juce::Font& f, juce::Colour ink, float x,
              float cy)
{
    juce::GlyphArrangement glyphs;
    // Legends are capitals: centre the cap height, not the ascent and descent.
    glyphs.addLineOfText (f, text, x, cy + 0.313f * f.getHeight());
    g.setColour (ink);
    glyphs.draw (g);
}
} // namespace

juce::Font font (Face face, float height, float tracking)
{
    auto typeface = typefaceFor (face);
    // The fallback's 12-point size does not matter, because withHeight below replaces it.
    juce::Font f = typeface != nullptr
                       ? juce::Font (typeface)
                       : juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold);
    return f.withHeight (height).withExtraKerningFactor (tracking);
}

float textWidth (const juce::String& text, const juce::Font& f)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    // The width is the right edge of all glyphs laid out from x = 0, with whitespace left out of
    // the box.
    return glyphs.getBoundingBox (0, -1, false).getRight();
}

juce::Font fittedFont (Face face, float height, const juce::String& text, float width)
{
    // Bisection on the tracking factor between -0.2 and 2.0. After 40 halvings, lo is the largest
    // spacing found whose width stays below `width`. If even -0.2 is too wide, lo stays -0.2.
    float lo = -0.2f, hi = 2.0f;
    for (int i = 0; i < 40; ++i)
    {
        const float mid = 0.5f * (lo + hi);
        (textWidth (text, font (face, height, mid)) < width ? lo : hi) = mid;
    }
    return font (face, height, lo);
}

void printCentred (juce::Graphics& g, const juce::String& text, juce::Font f, juce::Colour ink, float cx,
                   float cy)
{
    // Starts half the measured width left of cx, so the text's glyph box is centred on cx.
    printAt (g, text, f, ink, cx - textWidth (text, f) * 0.5f, cy);
}

void printLeft (juce::Graphics& g, const juce::String& text, juce::Font f, juce::Colour ink, float x,
                float cy)
{
    printAt (g, text, f, ink, x, cy);
}
} // namespace facade
