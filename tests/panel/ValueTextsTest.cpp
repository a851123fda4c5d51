// Percent, pan and first-note texts, alone and as the sliders show and read them.
#include "panel/ValueTexts.h"
#include "editor/EditorFixture.h"
#include "panel/ParameterTable.h"

namespace
{
struct TextCase
{
    double value;
    const char* text;
};

// Lets googletest print a case as its input value.
std::ostream& operator<< (std::ostream& out, const TextCase& c)
{
    return out << c.value;
}

class PercentText : public testing::TestWithParam<TextCase>
{
};

// The value is a fraction shown as a percentage, to six significant digits with trailing zeros
// dropped: 0.123456789 shows as "12.3457 %".
TEST_P (PercentText, WritesSixSignificantDigitsWithoutTrailingZeros)
{
    EXPECT_EQ (valuetext::percent (GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Examples, PercentText,
                          testing::Values (TextCase{ 1.0, "100 %" }, TextCase{ 0.07, "7 %" },
                                           TextCase{ 0.0, "0 %" }, TextCase{ 0.333, "33.3 %" },
                                           TextCase{ 1.5, "150 %" }, TextCase{ 0.123456789, "12.3457 %" }));

class PanText : public testing::TestWithParam<TextCase>
{
};

// Values whose magnitude is below 0.005 read "Center". From 0.005 on, the side is named with a
// percentage, so 0.005 reads "Right 0.5 %".
TEST_P (PanText, NamesTheSideAndTheCentre)
{
    EXPECT_EQ (valuetext::pan (GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Examples, PanText,
                          testing::Values (TextCase{ 0.004, "Center" }, TextCase{ -0.004, "Center" },
                                           TextCase{ 0.005, "Right 0.5 %" }, TextCase{ -0.3, "Left 30 %" },
                                           TextCase{ 1.0, "Right 100 %" }));

struct ParseCase
{
    const char* text;
    double value;
};

// Quotes the text, so an empty or blank input is visible in failure output.
std::ostream& operator<< (std::ostream& out, const ParseCase& c)
{
    return out << "\"" << c.text << "\"";
}

class PanParsing : public testing::TestWithParam<ParseCase>
{
};

// A bare number keeps the sign it was typed with, as a percentage. "Left" negates the number, so
// "left -25" gives +0.25.
TEST_P (PanParsing, ReadsWordsAndDigits)
{
    EXPECT_DOUBLE_EQ (valuetext::panValue (GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P (Examples, PanParsing,
                          testing::Values (ParseCase{ "CENTER", 0.0 }, ParseCase{ "Left 25 %", -0.25 },
                                           ParseCase{ "25", 0.25 }, ParseCase{ "left -25", 0.25 },
                                           ParseCase{ "Right 50 %", 0.5 }, ParseCase{ "-40", -0.4 }));

class PercentParsing : public testing::TestWithParam<ParseCase>
{
};

// Only a leading number is read, after any spaces, and divided by 100. Text that does not start
// with a number, such as "abc", gives 0.
TEST_P (PercentParsing, ReadsTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ (valuetext::percentValue (GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P (Examples, PercentParsing,
                          testing::Values (ParseCase{ "50 %", 0.5 }, ParseCase{ "  7", 0.07 },
                                           ParseCase{ "abc", 0.0 }, ParseCase{ "12.5%", 0.125 }));

// Formatting drops the fraction (60.9 shows note 60), while parsing rounds to the nearest note.
TEST (FirstNoteText, NamesThePadOneNote)
{
    EXPECT_EQ (valuetext::firstNote (36.0), "Pad 1: note 36");
    EXPECT_EQ (valuetext::firstNote (60.9), "Pad 1: note 60");
}

class FirstNoteParsing : public testing::TestWithParam<ParseCase>
{
};

// The box shows "Pad 1: note 36": whether the user types over all of it or edits only the
// number, the number typed last is the note meant, rounded to the nearest note and limited to the
// parameter's 0 to 120. Text without a number, an emptied box or a box whose number was deleted
// included, leaves the note as it was.
TEST_P (FirstNoteParsing, ReadsTheNumberTypedAsTheNearestNoteWithinTheRange)
{
    // The range and the previous note, 36, are passed in. The previous note is what text without a
    // number returns.
    EXPECT_DOUBLE_EQ (valuetext::firstNoteValue (GetParam().text, { 0.0, 120.0 }, 36.0), GetParam().value);
}

// Cases to trace: "Pad 1: note 36 60" gives 60, since the last number wins. "120.6" rounds to 121
// and is then limited to 120. "-0.4" gives 0. ".6" rounds to 1. "Pad 1:" keeps 36, so its 1 is not
// read as the note, yet "pad 40" gives 40.
INSTANTIATE_TEST_SUITE_P (
    Examples, FirstNoteParsing,
    testing::Values (ParseCase{ "40", 40.0 }, ParseCase{ "Pad 1: note 48", 48.0 },
                     ParseCase{ "Pad 1: note 36 60", 60.0 }, ParseCase{ " 7 ", 7.0 },
                     ParseCase{ "note 200", 120.0 }, ParseCase{ "-5", 0.0 }, ParseCase{ "note", 36.0 },
                     ParseCase{ "", 36.0 }, ParseCase{ "40.0", 40.0 }, ParseCase{ "36.7", 37.0 },
                     ParseCase{ "36.2", 36.0 }, ParseCase{ "36.5", 37.0 },
                     ParseCase{ "Pad 1: note 40.0", 40.0 }, ParseCase{ "Pad 1: note 52.6", 53.0 },
                     ParseCase{ "Pad 1: note ", 36.0 }, ParseCase{ "Pad 1:", 36.0 },
                     ParseCase{ "pad 1 : note 64", 64.0 }, ParseCase{ "120.4", 120.0 },
                     ParseCase{ "120.6", 120.0 }, ParseCase{ "-0.4", 0.0 }, ParseCase{ ".6", 1.0 },
                     ParseCase{ "40.", 40.0 }, ParseCase{ "pad 40", 40.0 }));

class SliderTexts : public editortest::EditorTest
{
};

// Each slider formats and reads its values with its own unit, and the text boxes are set to fixed
// widths.
TEST_F (SliderTexts, SlidersShowAndAcceptTheirTexts)
{
    auto& e = *editor;
    EXPECT_EQ (partsOf (e).levelSlider.getTextFromValue (1.0), "100 %");
    EXPECT_EQ (partsOf (e).masterSlider.getTextFromValue (0.7), "70 %");
    EXPECT_EQ (partsOf (e).panSlider.getTextFromValue (-0.3), "Left 30 %");
    EXPECT_EQ (partsOf (e).pitchSlider.getTextFromValue (3.0), "3 st");
    EXPECT_EQ (partsOf (e).tempoSlider.getTextFromValue (120.0), "120.00 BPM");
    EXPECT_EQ (partsOf (e).swingSlider.getTextFromValue (55.0), "55.00 %");
    EXPECT_EQ (panelOf (e).noteBaseSlider.getTextFromValue (36.0), "Pad 1: note 36");
    EXPECT_EQ (panelOf (e).parameterSliders[parameters::sustain].getTextFromValue (0.5), "50 %");
    EXPECT_EQ (panelOf (e).parameterSliders[parameters::resonance].getTextFromValue (0.95), "95 %");
    EXPECT_EQ (panelOf (e).parameterSliders[parameters::filterCutoff].getTextFromValue (440.0), "440 Hz");
    EXPECT_EQ (panelOf (e).parameterSliders[parameters::patternLength].getTextFromValue (16.0), "16 steps");
    EXPECT_EQ (panelOf (e).parameterSliders[parameters::fineTune].getTextFromValue (-5.0), "-5 cents");

    EXPECT_DOUBLE_EQ (partsOf (e).levelSlider.getValueFromText ("50 %"), 0.5);
    EXPECT_DOUBLE_EQ (partsOf (e).panSlider.getValueFromText ("Left 25 %"), -0.25);
    EXPECT_EQ (panelOf (e).noteBaseSlider.getTextBoxWidth(), 140);
    EXPECT_EQ (partsOf (e).levelSlider.getTextBoxWidth(), 120);
    EXPECT_EQ (panelOf (e).parameterSliders[0].getTextBoxWidth(), 112);
}

// Typing into the first-note box as the user does: the text box's label takes the text.
TEST_F (SliderTexts, FirstNoteTypedIntoTheBoxReachesTheParameter)
{
    // The slider's text-box label, which receives typed text the way the user types it. The
    // assertion guards the dereferences in the loop.
    auto* box = editortest::textBoxOf (panelControls().noteBaseSlider);
    ASSERT_NE (box, nullptr);
    // The note carries over from one entry to the next. After "36.7" sets 37, "Pad 1: note " and
    // "" leave 37. "Pad 1: note 400" is limited to 120, and "none" then leaves 120.
    for (auto [typed, note] :
         { std::pair{ "40", 40.0f }, std::pair{ "Pad 1: note 52", 52.0f }, std::pair{ "40.0", 40.0f },
           std::pair{ "36.7", 37.0f }, std::pair{ "Pad 1: note ", 37.0f }, std::pair{ "", 37.0f },
           std::pair{ "Pad 1: note 400", 120.0f }, std::pair{ "none", 120.0f } })
    {
        // Synchronous notification makes the slider parse the text and set the parameter before
        // the checks.
        box->setText (typed, juce::sendNotificationSync);
        EXPECT_EQ (parameter ("noteBase"), note) << typed;
        // The box is rewritten in the canonical "Pad 1: note N" form whatever was typed.
        EXPECT_EQ (box->getText(), "Pad 1: note " + juce::String ((int)note));
    }
}

TEST_F (SliderTexts, FirstNoteTextFollowsTheParameter)
{
    // 48 / 120 is the normalised position of note 48 in the 0 to 120 range. The message loop then
    // lets the slider take the change.
    processor->parameters.getParameter ("noteBase")->setValueNotifyingHost (48.0f / 120.0f);
    editortest::runMessageLoop();
    EXPECT_EQ (panelControls().noteBaseSlider.getValue(), 48.0);
    EXPECT_EQ (panelControls().noteBaseSlider.getTextFromValue (panelControls().noteBaseSlider.getValue()),
               "Pad 1: note 48");
}
} // namespace
