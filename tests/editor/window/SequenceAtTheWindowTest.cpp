// The SEQUENCE page's patterns, velocities and chain under a player's mouse: pattern 2 chosen, its
// steps set and one step's velocity dragged, the chain 1 2 built and played: the saved state holds
// it all and the sequencer follows the chain.
#include "RealWindow.h"

#include <vector>

namespace
{
class SequenceAtTheWindow : public realwindow::RealWindow
{
};

TEST_F (SequenceAtTheWindow, PatternTwoWithAVelocityChainedAfterPatternOneIsSavedAndPlayed)
{
    auto& parts = partsOf (*editor);
    const auto pattern1 = processor->patterns[0].words[0].load();
    ASSERT_NE (pattern1, 0) << "pattern 1 holds the demo";

    click (parts.patternButtons[1]);
    ASSERT_EQ (processor->selectedPattern.load(), 1);
    click (parts.stepButtons[0]);
    click (parts.stepButtons[8]);
    click (parts.stepButtons[2 * 16 + 4]);
    click (parts.stepButtons[2 * 16 + 5]);
    click (parts.stepButtons[2 * 16 + 5]); // a second click takes the step away again
    EXPECT_EQ (processor->patterns[1].words[0].load(), (1u << 0) | (1u << 8));
    EXPECT_EQ (processor->patterns[1].words[2].load(), 1u << 4);

    // Track 1's step 9 dragged 40 pixels down: velocity 127 - 40.
    const auto at = parts.stepButtons[8].getScreenBounds().getCentre();
    drag ({ at, at.translated (0, 10), at.translated (0, 25), at.translated (0, 40) });
    EXPECT_EQ (processor->patterns[1].velocities[0][8].load(), 87);
    EXPECT_EQ (parts.statusLine.getText(), "Track 1, step 9: velocity 87");
    EXPECT_EQ (processor->patterns[1].words[0].load(), (1u << 0) | (1u << 8)) << "the drag toggled nothing";
    EXPECT_EQ (processor->patterns[0].words[0].load(), pattern1);

    click (parts.patternButtons[0]);
    click (parts.chainAddButton);
    click (parts.patternButtons[1]);
    click (parts.chainAddButton);
    click (parts.chainToggle);
    EXPECT_EQ (parts.chainLabel.getText(), "1 2");
    processor->prepareToPlay (44100.0, 512);
    click (parts.playButton);
    ASSERT_TRUE (processor->playing.load());

    // The saved state holds the pattern, its velocity and the chain.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    TessaroProcessor restored;
    restored.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (restored.patterns[1].words[0].load(), (1u << 0) | (1u << 8));
    EXPECT_EQ (restored.patterns[1].words[2].load(), 1u << 4);
    EXPECT_EQ (restored.patterns[1].velocities[0][8].load(), 87);
    EXPECT_EQ (restored.patterns[1].velocities[0][0].load(), 127);
    EXPECT_EQ (restored.chainIndices(), (std::vector<int>{ 0, 1 }));
    EXPECT_TRUE (restored.chainOn.load());

    // Two and a half passes play pattern 1, pattern 2, pattern 1.
    const double tempo = processor->parameters.getRawParameterValue ("tempo")->load();
    const int pass = (int)(44100.0 * 60.0 / tempo * 4.0);
    std::vector<int> played;
    juce::MidiBuffer midi;
    for (int frame = 0; frame < pass * 5 / 2; frame += 512)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        processor->processBlock (buffer, midi);
        const int now = processor->playingPattern.load();
        if (played.empty() || played.back() != now)
            played.push_back (now);
    }
    EXPECT_EQ (played, (std::vector<int>{ 0, 1, 0 }));
    settle (100);
    EXPECT_TRUE (parts.chainLabel.getText().contains ("[1]")) << parts.chainLabel.getText();
}
} // namespace
