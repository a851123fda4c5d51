// The renderer plays a pattern or a chain of its own choosing or the document's: the mix, the MIDI
// file (with each step's velocity) and the choice of stems follow it.
#include "ChildProgram.h"
#include "PatternMidi.h"
#include "RenderFixture.h"
#include "Stems.h"

#include <string>
#include <vector>

namespace
{
// Pattern 1 plays pad 1 on every step at velocity 50; pattern 2 pad 2 on every step, step s at
// velocity s + 1. The document's own chain is "2 1", switched on.
std::unique_ptr<juce::TemporaryFile> twoPatterns()
{
    return renderfixture::project (
        [] (juce::ValueTree& document)
        {
            renderfixture::setPatterns (document, { 0xffff, 0, 0, 0, 0, 0, 0, 0 });
            juce::ValueTree sequence ("SEQUENCE");
            sequence.setProperty ("chain", "2 1", nullptr);
            sequence.setProperty ("chainOn", true, nullptr);
            juce::ValueTree first ("PATTERN"), second ("PATTERN");
            first.setProperty ("number", 1, nullptr);
            first.setProperty ("velocity1", "50 50 50 50 50 50 50 50 50 50 50 50 50 50 50 50", nullptr);
            second.setProperty ("number", 2, nullptr);
            second.setProperty ("track2", 0xffff, nullptr);
            second.setProperty ("velocity2", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", nullptr);
            sequence.appendChild (first, nullptr);
            sequence.appendChild (second, nullptr);
            document.appendChild (sequence, nullptr);
        });
}

struct ChainCase
{
    const char* label;
    std::vector<std::string> options;
    std::vector<int> patternOfBar; // the pattern number each of three bars plays
};

void PrintTo (const ChainCase& c, std::ostream* os)
{
    *os << c.label;
}

class ChosenPatterns : public testing::TestWithParam<ChainCase>
{
};

// Through the program, as a player runs it: the MIDI file holds each bar's pattern, at its velocities.
TEST_P (ChosenPatterns, AreWhatTheMidiFilePlaysBarByBar)
{
    const auto project = twoPatterns();
    ASSERT_NE (project, nullptr);
    juce::TemporaryFile file (".mid");
    std::vector<std::string> args{ TESSARO_RENDER_PROGRAM, "--bars", "3", "--midi",
                                   file.getFile().getFullPathName().toStdString() };
    args.insert (args.end(), GetParam().options.begin(), GetParam().options.end());
    args.push_back (project->getFile().getFullPathName().toStdString());
    const auto finished = childprogram::runPiped (args);
    ASSERT_EQ (finished.exitCode, 0) << finished.errors;

    juce::FileInputStream stream (file.getFile());
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (stream));
    std::vector<std::vector<int>> played, expected;
    for (const auto* holder : *midi.getTrack (0))
        if (const auto& m = holder->message; m.isNoteOn())
            played.push_back ({ (int)m.getTimeStamp(), m.getNoteNumber(), (int)m.getVelocity() });
    for (int n = 0; n < 48; ++n)
    {
        const bool second = GetParam().patternOfBar[(size_t)(n / 16)] == 2;
        expected.push_back ({ n * 240, second ? 37 : 36, second ? n % 16 + 1 : 50 });
    }
    EXPECT_EQ (played, expected);
}

INSTANTIATE_TEST_SUITE_P (
    Render, ChosenPatterns,
    testing::Values (ChainCase{ "TheDocumentsChain", {}, { 2, 1, 2 } },
                     ChainCase{ "APattern", { "--pattern", "1" }, { 1, 1, 1 } },
                     ChainCase{ "AnotherPattern", { "--pattern", "2" }, { 2, 2, 2 } },
                     ChainCase{ "AChain", { "--chain", "1 1 2" }, { 1, 1, 2 } },
                     ChainCase{ "AChainThatLoops", { "--chain", "2 1 1 1", "--pattern", "1" }, { 2, 1, 1 } }),
    [] (const auto& p) { return std::string (p.param.label); });

// The mix of a chain of one pattern is that pattern's, bit for bit, and another pattern's differs.
TEST (ChosenPatternsMix, OfAChainOfOnePatternIsThePatterns)
{
    const auto project = twoPatterns();
    ASSERT_NE (project, nullptr);
    auto settings = renderfixture::exactSettings();
    settings.state = project->getFile();
    settings.bars = 1.0;
    juce::String error;
    settings.chain = std::vector<int>{ 2 };
    const auto chained = renderfixture::render (settings, error);
    ASSERT_GT (chained.getNumSamples(), 0) << error;
    settings.chain.reset();
    settings.pattern = 2;
    const auto second = renderfixture::render (settings, error);
    settings.pattern = 1;
    const auto first = renderfixture::render (settings, error);
    ASSERT_EQ (second.getNumSamples(), chained.getNumSamples());
    ASSERT_EQ (first.getNumSamples(), chained.getNumSamples());

    int same = 0, differing = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < chained.getNumSamples(); ++i)
        {
            same += chained.getSample (c, i) == second.getSample (c, i) ? 1 : 0;
            differing += chained.getSample (c, i) != first.getSample (c, i) ? 1 : 0;
        }
    EXPECT_EQ (same, 2 * chained.getNumSamples());
    EXPECT_GT (differing, 1000);
}

// A pad that plays only in pattern 2 has a stem exactly when pattern 2 plays.
TEST (ChosenPatternsStems, AreThePadsThatPlayInThem)
{
    patternrender::PatternDocument pattern;
    pattern.words[0] = 0x0001;
    pattern.laterWords[0][1] = 0x0100; // pattern 2, pad 2
    pattern.laterWords[4][2] = 0x0010; // pattern 6, pad 3
    EXPECT_EQ (patternrender::silentBecause (pattern, 1), "no steps");
    pattern.selected = 1;
    EXPECT_EQ (patternrender::silentBecause (pattern, 1), "");
    EXPECT_EQ (patternrender::silentBecause (pattern, 0), "no steps");

    pattern.chain = { 0, 5 };
    pattern.chainOn = true;
    for (const auto& [pad, reason] : { std::pair{ 0, "" }, std::pair{ 1, "no steps" }, std::pair{ 2, "" } })
        EXPECT_EQ (patternrender::silentBecause (pattern, pad), juce::String (reason)) << pad;
    pattern.length = 4;
    EXPECT_EQ (patternrender::silentBecause (pattern, 2), "its steps lie beyond the pattern's length of 4");
}
} // namespace
