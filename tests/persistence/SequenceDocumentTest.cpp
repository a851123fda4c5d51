// The pattern bank in the state document: written only where it differs from a fresh instance's,
// read back exactly, a document without it read as pattern 1 at full velocity with no chain, and
// its values out of range limited as the reader limits any other.
#include "InstrumentState.h"
#include "persistence/StateDocument.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace persistencetest;

// The source document has no SEQUENCE to begin with. Each write below is undone by the next, so
// SEQUENCE can only stay out if the writer compares present values, not whether anything was ever
// changed.
TEST_F (DistinctInstrument, WithOnlyPatternOneAtFullVelocityAndNoChainHasNoSequence)
{
    EXPECT_FALSE (documentOf (source).getChildWithName ("SEQUENCE").isValid());
    // A chain switched off and empty, and pattern 1 selected again, leave nothing behind either.
    source.patterns[4].words[2] = 1;
    source.patterns[4].words[2] = 0;
    source.chainOn = true;
    source.chainOn = false;
    source.selectPattern (3);
    source.selectPattern (0);
    EXPECT_FALSE (documentOf (source).getChildWithName ("SEQUENCE").isValid());
}

TEST_F (DistinctInstrument, WithPatternsVelocitiesAndAChainRestoresThemAndWritesTheSameBytes)
{
    makeSequenced (source);
    const auto state = stateOf (source);
    target.setStateInformation (state.getData(), (int)state.getSize());

    // Sample keys are dropped because a restore installs new sample objects, so those keys differ
    // even when the audio matches. The two bookkeeping keys are set by the restore itself.
    auto restored = snapshot (target), expected = snapshot (source);
    for (auto* values : { &restored, &expected })
        for (int i = 0; i < Processor::numPads; ++i)
            values->erase ("pad" + std::to_string (i) + ".sample");
    for (const char* bookkeeping : { "stopRequested", "retainedSamples" })
    {
        restored.erase (bookkeeping);
        expected.erase (bookkeeping);
    }
    EXPECT_EQ (restored, expected);
    // The restored instrument must write the very bytes it was read from, sequence included.
    EXPECT_EQ (stateOf (target), state);
    // Pattern 1's words stay on the pads, as before.
    EXPECT_EQ ((int)padNode (documentOf (target), 3).getProperty ("pattern"), 0x1357 * 4);
}

TEST_F (DistinctInstrument, ADocumentWithoutASequenceReadsAsPatternOneAlone)
{
    const auto plain = documentOf (source);
    // Sequencing the target first makes the restore prove that a document without SEQUENCE clears
    // later patterns, velocities and the chain, rather than leaving them in place.
    makeSequenced (target);
    ASSERT_TRUE (stateDocument::restore (target, plain));

    for (size_t k = 0; k < target.patterns.size(); ++k)
        for (size_t t = 0; t < (size_t)Processor::numPads; ++t)
        {
            // Only patterns after the first must be empty; the first holds the words read from the
            // pads.
            if (k > 0)
            {
                EXPECT_EQ (target.patterns[k].words[t].load(), 0u) << k << ", " << t;
            }
            for (const auto& velocity : target.patterns[k].velocities[t])
                ASSERT_EQ (velocity.load(), Processor::fullVelocity) << k << ", " << t;
        }
    EXPECT_TRUE (target.chainIndices().empty());
    EXPECT_FALSE (target.chainOn.load());
    EXPECT_EQ (target.selectedPattern.load(), 0);
    // Once cleared, the target writes the same bytes as the source it was read from.
    EXPECT_EQ (stateOf (target), stateOf (source));
}

// One damaged or out-of-range SEQUENCE: write fills the fresh node, and check inspects the
// processor after the restore.
struct SequenceValueCase
{
    const char* label;
    std::function<void (juce::ValueTree& sequence)> write;
    std::function<void (Processor& restored)> check;
};

// Pattern numbers are 1-based: number 2 lands in patterns[1], and "velocity3" in track index 2, as
// the cases below check.
juce::ValueTree patternNode (juce::ValueTree& sequence, int number)
{
    juce::ValueTree pattern ("PATTERN");
    pattern.setProperty ("number", number, nullptr);
    sequence.appendChild (pattern, nullptr);
    return pattern;
}

const SequenceValueCase sequenceValues[] = {
    { "SelectedAboveTheBank", [] (auto& s) { s.setProperty ("selected", 17, nullptr); },
      [] (auto& p) { EXPECT_EQ (p.selectedPattern.load(), 15); } },
    { "SelectedBelowTheBank", [] (auto& s) { s.setProperty ("selected", -3, nullptr); },
      [] (auto& p) { EXPECT_EQ (p.selectedPattern.load(), 0); } },
    { "SelectedNotANumber", [] (auto& s) { s.setProperty ("selected", "many", nullptr); },
      [] (auto& p) { EXPECT_EQ (p.selectedPattern.load(), 0); } },
    { "ChainEntriesOutOfTheBank", [] (auto& s) { s.setProperty ("chain", "0 3 99 x 1e999 16", nullptr); },
      [] (auto& p) {
          // Chain entries are 1-based pattern numbers. 3 becomes index 2; 0, "x" and the
          // overflowing 1e999 become index 0; 99 and 16 become the last index, 15.
          EXPECT_EQ (p.chainIndices(), (std::vector<int>{ 0, 2, 15, 0, 0, 15 }));
      } },
    { "ChainTooLong",
      [] (auto& s)
      {
          // Seventy entries cycling through 1 to 16, so entry i holds number 1 + i % 16, which is
          // index i % 16.
          juce::String chain;
          for (int i = 0; i < 70; ++i)
              chain << (1 + i % 16) << " ";
          s.setProperty ("chain", chain, nullptr);
          s.setProperty ("chainOn", true, nullptr);
      },
      [] (auto& p)
      {
          ASSERT_EQ (p.chainIndices().size(), (size_t)Processor::maxChainLength);
          // The chain is cut to maxChainLength entries and chainOn is still honoured. The last
          // kept index is checked as 63 % 16, which is 15.
          EXPECT_EQ (p.chainIndices().back(), 63 % 16);
          EXPECT_TRUE (p.chainOn.load());
      } },
    { "VelocitiesOutOfRange",
      [] (auto& s) { patternNode (s, 2).setProperty ("velocity3", "0 200 -5 abc 64 1e999", nullptr); },
      [] (auto& p)
      {
          const auto& track = p.patterns[1].velocities[2];
          // Step by step: 0 and -5 rise to 1, 200 falls to 127, "abc" and 1e999 read as 127, and
          // 64 is kept. Step seven, not in the text, stays at 127.
          const int expected[] = { 1, 127, 1, 127, 64, 127, 127 };
          for (size_t step = 0; step < std::size (expected); ++step)
              EXPECT_EQ (track[step].load(), expected[step]) << step;
      } },
    { "VelocitiesPastSixteenSteps",
      [] (auto& s)
      {
          juce::String velocities;
          // Forty values, 1 to 40. Only the first numSteps are read, so step s holds s + 1.
          for (int i = 0; i < 40; ++i)
              velocities << (i + 1) << " ";
          patternNode (s, 1).setProperty ("velocity1", velocities, nullptr);
      },
      [] (auto& p)
      {
          for (size_t step = 0; step < (size_t)Processor::numSteps; ++step)
              EXPECT_EQ (p.patterns[0].velocities[0][step].load(), step + 1);
      } },
    { "PatternNumbersOutOfTheBank",
      [] (auto& s)
      {
          // Numbers 0, 17 and -1 lie outside 1 to 16, so each node is skipped. Pattern 1 keeps the
          // 0x1357 it read from the pads, and no pattern gets track 1's 0x00ff.
          for (const int number : { 0, 17, -1 })
              patternNode (s, number).setProperty ("track1", 0x00ff, nullptr);
      },
      [] (auto& p)
      {
          EXPECT_EQ (p.patterns[0].words[0].load(), 0x1357u);
          for (size_t k = 1; k < p.patterns.size(); ++k)
              EXPECT_EQ (p.patterns[k].words[0].load(), 0u) << k;
      } },
    { "WordsWiderThanSixteenSteps",
      [] (auto& s) { patternNode (s, 16).setProperty ("track8", 0x1ff0f, nullptr); },
      [] (auto& p) { EXPECT_EQ (p.patterns[15].words[7].load(), 0xff0fu); } },
};

class SequenceValues : public DistinctInstrument, public testing::WithParamInterface<SequenceValueCase>
{
};

// The source document carries no SEQUENCE, so the case's node is the only one the reader sees. For
// example, track8 = 0x1ff0f in pattern 16 is kept as its low 16 bits, 0xff0f, in
// patterns[15].words[7].
TEST_P (SequenceValues, AreLimitedOrFallBack)
{
    auto document = documentOf (source);
    juce::ValueTree sequence ("SEQUENCE");
    GetParam().write (sequence);
    document.appendChild (sequence, nullptr);
    ASSERT_TRUE (stateDocument::restore (target, document));
    GetParam().check (target);
}

INSTANTIATE_TEST_SUITE_P (StateDocument, SequenceValues, testing::ValuesIn (sequenceValues), labelOf);
} // namespace
