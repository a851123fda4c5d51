// Choke groups as a player sets them up: the open and the closed hi-hat put in group 1 on the SOUND
// page with the mouse, then played from the computer keyboard, the open one first. The test runs
// the audio blocks itself, between the key presses.
#include "RealWindow.h"
#include "support/AudioFixtures.h"
#include "support/EngineAccess.h"

namespace
{
constexpr int closedHat = 2, openHat = 3; // pad keys D and F
constexpr double rate = 48000.0;
constexpr int blockFrames = 512;

class ChokeAtTheWindow : public realwindow::RealWindow
{
protected:
    void SetUp() override
    {
        RealWindow::SetUp();
        if (HasFatalFailure())
            return;
        processor->prepareToPlay (rate, blockFrames);
        // Two seconds of steady sound each, so that nothing ends on its own while the test looks.
        for (int pad : { closedHat, openHat })
            processor->install (
                pad, TessaroProcessor::makeSample (
                         "hat " + juce::String (pad),
                         fixtures::makeBuffer (1, (int)(2 * rate), [] (int, int) { return 0.5f; }), rate));
    }

    // Each hat's key selects its pad; the box beneath the reset key puts it in group 1.
    void putBothHatsInGroupOne()
    {
        click (panelOf (*editor).soundPageButton);
        for (KeySym key : { XK_d, XK_f })
        {
            press (key);
            choose (panelOf (*editor).chokeGroupBox, 1, TessaroProcessor::maxChokeGroup + 1);
        }
        // The presses above played the hats: let those notes in, then silence every pad.
        render (2);
        processor->resetPads = 0xffu;
        render (1);
        ASSERT_EQ (soundingVoices (openHat) + soundingVoices (closedHat), 0);
    }

    void render (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, blockFrames);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            processor->processBlock (buffer, midi);
        }
    }

    int soundingVoices (int pad) const
    {
        int count = 0;
        for (const auto& voice : EngineTestAccess::voices (*processor))
            count += voice.active && voice.pad == pad;
        return count;
    }

    // The open hat, then after a few blocks the closed hat, each rendered for a few blocks (longer
    // than the 5 ms a cut takes).
    void playOpenThenClosed()
    {
        press (XK_f);
        render (4);
        ASSERT_EQ (soundingVoices (openHat), 1) << "the open hat plays";
        press (XK_d);
        render (4);
    }
};

TEST_F (ChokeAtTheWindow, BothHatsChosenIntoGroupOneAndPlayedFromTheKeyboard)
{
    putBothHatsInGroupOne();
    for (int pad = 0; pad < TessaroProcessor::numPads; ++pad)
    {
        EXPECT_EQ (processor->pads[(size_t)pad].chokeGroup.load(), pad == closedHat || pad == openHat ? 1 : 0)
            << "pad " << pad;
    }
    EXPECT_EQ (partsOf (*editor).selectedPad, openHat);
    EXPECT_EQ (panelOf (*editor).chokeGroupBox.getText(), "1");
    EXPECT_TRUE (panelOf (*editor).padInfoLabel.getText().endsWith ("  |  Choke 1"))
        << panelOf (*editor).padInfoLabel.getText();

    playOpenThenClosed();
    EXPECT_EQ (soundingVoices (closedHat), 1) << "the closed hat plays";
    EXPECT_EQ (partsOf (*editor).selectedPad, closedHat);
}

TEST_F (ChokeAtTheWindow, ChokeGroupCutsAtTheWindow)
{
    putBothHatsInGroupOne();
    playOpenThenClosed();
    EXPECT_EQ (soundingVoices (openHat), 0) << "the closed hat cuts the open one off";
    EXPECT_EQ (soundingVoices (closedHat), 1);
}
} // namespace
