// Pad names set inside their buttons: on at most two lines broken between words or within names
// written without spaces, one readable size for the row.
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
// limits; the name comes out whole and in order, only its breaking spaces left out, unless it
// cannot fit even in the smallest font.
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
        EXPECT_EQ (fitted.lines.joinIntoString ("").removeCharacters (" "),
                   juce::String (c.name).removeCharacters (" "));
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
                     // Names without spaces break after an underscore, hyphen or dot, where a
                     // small letter meets a capital and where letters meet digits: at the default
                     // window size these fit on two lines.
                     NameCase{ "808_kick_01", 44, 35, { "808_", "kick_01" }, false },
                     NameCase{ "HiHatClosed", 44, 35, { "HiHat", "Closed" }, false },
                     NameCase{ "crash_cymb", 44, 35, { "crash_", "cymb" }, false },
                     NameCase{ "ride-bell", 30, 35, { "ride-", "bell" }, false },
                     NameCase{ "tom.low", 30, 35, { "tom.", "low" }, false },
                     NameCase{ "kick01", 30, 35, { "kick", "01" }, false },
                     NameCase{ "909clap", 30, 35, { "909", "clap" }, false },
                     // A run of capitals ends before the capital that starts the next word.
                     NameCase{ "HHOpen", 30, 35, { "HH", "Open" }, false },
                     // A run of separators stays together; a decimal point is no break.
                     NameCase{ "tom__low", 34, 35, { "tom__", "low" }, false },
                     NameCase{ "Kick 1.5", 30, 35, { "Kick", "1.5" }, false },
                     NameCase{ "snare1.5", 30, 35, { "snare", "1.5" }, false },
                     // Too long for two lines even in the smallest font: the first line takes what
                     // fits up to a break, the second the rest, shortened; a name without a break
                     // is the one line shortened.
                     NameCase{ "kick_drum_deep_and_long", 44, 35, { "kick_drum_", "deep_an\u2026" }, true },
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

// A name that fits only below the readable size takes its smaller font on its own pad; the row
// keeps the size of the others.
TEST (PadNameFitCommon, ANameNeedingAnUnreadableSizeLeavesTheRowAlone)
{
    const juce::StringArray kit{ "Kick", "Snare", "Closed Hat", "808_kick_01" };
    const float kitHeight = padname::commonFontHeight (kit, 44, 35);
    ASSERT_GE (kitHeight, padname::readableFont);

    for (const auto* tight : { "Abcdefghijk", "Abcdefgh" })
    {
        ASSERT_LT (padname::fit (tight, 44, 35).fontHeight, padname::readableFont) << tight;
        auto crowded = kit;
        crowded.add (tight);
        EXPECT_EQ (padname::commonFontHeight (crowded, 44, 35), kitHeight) << tight;
    }
}

class PadNamesInTheWindow : public editortest::EditorTest
{
protected:
    // What pad button `pad` draws: its name fitted to its box in the row's font.
    padname::Fitted drawn (size_t pad) const
    {
        const auto& button = parts().padButtons[pad];
        const auto box = button.getLocalBounds().toFloat().reduced (padname::margin);
        return padname::fit (button.getButtonText(), box.getWidth(), box.getHeight(),
                             parts().padLook.fontHeight);
    }

    void name (int pad, const juce::String& sampleName)
    {
        juce::AudioBuffer<float> audio (1, 441);
        audio.clear();
        processor->install (pad, TessaroProcessor::makeSample (sampleName, std::move (audio), 44100.0));
    }
};

// Names written without spaces come out whole on two lines at the default size; one name that
// cannot fit is shortened on its own pad while the others keep a readable size.
TEST_F (PadNamesInTheWindow, NamesWithoutSpacesFitAndALongOneShrinksOnlyItself)
{
    name (0, "808_kick_01");
    name (1, "HiHatClosed");
    name (2, "crash_cymb");
    tick();
    for (size_t p = 0; p < 3; ++p)
    {
        const auto fitted = drawn (p);
        EXPECT_FALSE (fitted.shortened) << parts().padButtons[p].getButtonText();
        EXPECT_EQ (fitted.lines.size(), 2) << parts().padButtons[p].getButtonText();
    }
    const float rowFont = parts().padLook.fontHeight;
    EXPECT_GE (rowFont, padname::readableFont);

    name (3, "WWWWWWWWWWWWWW");
    tick();
    EXPECT_TRUE (drawn (3).shortened);
    EXPECT_EQ (parts().padLook.fontHeight, rowFont);
    for (size_t p : { 0u, 1u, 2u, 4u, 5u, 6u, 7u })
    {
        const auto fitted = drawn (p);
        EXPECT_FALSE (fitted.shortened) << parts().padButtons[p].getButtonText();
        EXPECT_EQ (fitted.fontHeight, rowFont) << parts().padButtons[p].getButtonText();
    }
}

// The demo kit's names come out whole at every window size, all in one font height.
TEST_F (PadNamesInTheWindow, DemoKitNamesFitWholeAtEverySize)
{
    for (auto [width, height] : { std::pair{ 960, 760 }, std::pair{ 1000, 800 }, std::pair{ 1550, 1200 } })
    {
        resize (width, height);
        tick();
        for (const auto& pad : parts().padButtons)
        {
            const auto box = pad.getLocalBounds().toFloat().reduced (padname::margin);
            const auto fitted = padname::fit (pad.getButtonText(), box.getWidth(), box.getHeight(),
                                              parts().padLook.fontHeight);
            EXPECT_FALSE (fitted.shortened) << pad.getButtonText();
            EXPECT_EQ (fitted.fontHeight, parts().padLook.fontHeight) << pad.getButtonText();
            EXPECT_EQ (fitted.lines.joinIntoString (" "), pad.getButtonText());
        }
    }
}
} // namespace
