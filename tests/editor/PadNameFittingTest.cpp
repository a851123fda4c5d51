// Pad names set inside their buttons: whole words on at most two lines, one size for the row.
#include "editor/PadNameFitting.h"
#include "EditorFixture.h"

namespace
{
struct NameCase
{
    const char* name;
    float width, height;
    std::vector<const char*> lines;
    bool shortened;
};

std::ostream& operator<< (std::ostream& out, const NameCase& c)
{
    return out << "\"" << c.name << "\" in " << c.width << "x" << c.height;
}

class PadNameFit : public testing::TestWithParam<NameCase>
{
};

// Every line fits the box, the lines stay within the box's height, and the font stays within its
// limits; the words come out whole and in order unless one alone cannot fit.
TEST_P (PadNameFit, BreaksBetweenWordsAndShrinksWithinLimits)
{
    const auto& c = GetParam();
    const auto fitted = padname::fit (c.name, c.width, c.height);
    ASSERT_EQ (fitted.lines.size(), (int)c.lines.size()) << fitted.lines.joinIntoString ("|");
    for (size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ (fitted.lines[(int)i], c.lines[i]);
    EXPECT_EQ (fitted.shortened, c.shortened);

    const juce::Font font (fitted.fontHeight);
    EXPECT_GE (fitted.fontHeight, padname::smallestFont);
    EXPECT_LE (fitted.fontHeight, padname::largestFont);
    for (const auto& line : fitted.lines)
        EXPECT_LE (font.getStringWidthFloat (line), c.width) << line;
    if (!c.shortened)
    {
        EXPECT_LE (font.getHeight() * (float)fitted.lines.size(), c.height);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Names, PadNameFit,
    testing::Values (NameCase{ "Kick", 44, 35, { "Kick" }, false },
                     NameCase{ "Closed Hat", 44, 35, { "Closed", "Hat" }, false },
                     NameCase{ "Open Hat", 44, 35, { "Open", "Hat" }, false },
                     NameCase{ "Closed Hat", 200, 35, { "Closed Hat" }, false },
                     // Three words on two lines: the split that keeps the longer line shortest.
                     NameCase{ "Low Tom Deep", 60, 35, { "Low Tom", "Deep" }, false },
                     // Too low for two lines: one line in a smaller font.
                     NameCase{ "Open Hat", 60, 14, { "Open Hat" }, false },
                     // One word too long even for the smallest font: the only case for an ellipsis.
                     NameCase{ "Abcdefghijk", 30, 35, { "Abcd\u2026" }, true },
                     NameCase{ "", 44, 35, {}, false }));

TEST (PadNameFitCommon, TheRowSharesTheSizeOfItsTightestName)
{
    const float alone = padname::fit ("Kick", 44, 35).fontHeight;
    const float tight = padname::fit ("Closed Hat", 44, 35).fontHeight;
    ASSERT_LT (tight, alone);
    EXPECT_EQ (padname::commonFontHeight ({ "Kick", "Closed Hat", "Tom" }, 44, 35), tight);
    EXPECT_EQ (padname::commonFontHeight ({ "Kick", "Tom" }, 44, 35), alone);
}

class PadNamesInTheWindow : public editortest::EditorTest
{
};

// The demo kit's names come out whole at every window size, all in one font height.
TEST_F (PadNamesInTheWindow, DemoKitNamesFitWholeAtEverySize)
{
    for (auto [width, height] : { std::pair{ 960, 760 }, std::pair{ 1000, 800 }, std::pair{ 1550, 1200 } })
    {
        resize (width, height);
        tick();
        for (const auto& pad : editor->padButtons)
        {
            const auto box = pad.getLocalBounds().toFloat().reduced (padname::margin);
            const auto fitted = padname::fit (pad.getButtonText(), box.getWidth(), box.getHeight(),
                                              editor->padLook.fontHeight);
            EXPECT_FALSE (fitted.shortened) << pad.getButtonText();
            EXPECT_EQ (fitted.fontHeight, editor->padLook.fontHeight) << pad.getButtonText();
            EXPECT_EQ (fitted.lines.joinIntoString (" "), pad.getButtonText());
        }
    }
}
} // namespace
