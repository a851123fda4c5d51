// A pad's output as a player sets it on the SOUND page: the box offers the main output and the
// selected pad's own, its choice is one undoable step, the pad's information line names it, and
// the sound keys carry it from pad to pad and reset it.
#include "RealWindow.h"

#include <array>

namespace
{
constexpr int snare = 1, openHat = 3; // pad keys S and F

class OutputAtTheWindow : public realwindow::RealWindow
{
protected:
    void SetUp() override
    {
        RealWindow::SetUp();
        if (HasFatalFailure())
            return;
        click (panelOf (*editor).soundPageButton);
    }

    // Chooses the selected pad's own output (or the main one) from the box's menu.
    void chooseOutput (int output)
    {
        choose (panelOf (*editor).outputBox, output, TessaroProcessor::ownOutput + 1);
    }

    std::array<int, TessaroProcessor::numPads> outputs() const
    {
        std::array<int, TessaroProcessor::numPads> all{};
        for (size_t p = 0; p < all.size(); ++p)
            all[p] = processor->pads[p].output.load();
        return all;
    }

    // Every pad on the main output but `own`, on its own.
    static std::array<int, TessaroProcessor::numPads> onlyOwn (int own)
    {
        std::array<int, TessaroProcessor::numPads> all{};
        all[(size_t)own] = TessaroProcessor::ownOutput;
        return all;
    }

    juce::String boxText() const
    {
        return panelOf (*editor).outputBox.getText();
    }

    juce::String information() const
    {
        return panelOf (*editor).padInfoLabel.getText();
    }

    juce::String status() const
    {
        return partsOf (*editor).statusLine.getText();
    }
};

TEST_F (OutputAtTheWindow, ThePadsOwnOutputChosenIsOneStepThatCtrlZTakesBack)
{
    press (XK_f);
    ASSERT_EQ (partsOf (*editor).selectedPad, openHat);
    ASSERT_EQ (boxText(), "Main");
    const auto onMain = information();

    chooseOutput (TessaroProcessor::ownOutput);
    EXPECT_EQ (outputs(), onlyOwn (openHat));
    EXPECT_EQ (boxText(), "Pad 4");
    EXPECT_EQ (information(), onMain + "  |  -> Pad 4");
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), 1u);

    press (XK_z, { XK_Control_L });
    EXPECT_EQ (outputs(), decltype (outputs()){});
    EXPECT_EQ (status(), "Undone: output");
    EXPECT_EQ (boxText(), "Main");
    EXPECT_EQ (information(), onMain);

    press (XK_y, { XK_Control_L });
    EXPECT_EQ (outputs(), onlyOwn (openHat));
    EXPECT_EQ (status(), "Redone: output");
    EXPECT_EQ (boxText(), "Pad 4");

    chooseOutput (TessaroProcessor::mainOutput);
    EXPECT_EQ (outputs(), decltype (outputs()){});
    EXPECT_EQ (information(), onMain);
}

// The box shows the selected pad's output and names that pad's own; Copy sound and Paste sound
// take the output to another pad, where it is that pad's own, and Reset sound puts it back on Main.
TEST_F (OutputAtTheWindow, FollowsThePadAndTravelsWithItsSound)
{
    press (XK_f);
    chooseOutput (TessaroProcessor::ownOutput);
    press (XK_s);
    ASSERT_EQ (partsOf (*editor).selectedPad, snare);
    EXPECT_EQ (boxText(), "Main");
    EXPECT_EQ (panelOf (*editor).outputBox.getItemText (TessaroProcessor::ownOutput), "Pad 2");
    EXPECT_FALSE (information().contains ("->")) << information();
    press (XK_f);
    EXPECT_EQ (boxText(), "Pad 4");

    click (panelOf (*editor).copySoundButton);
    press (XK_s);
    click (panelOf (*editor).pasteSoundButton);
    auto both = onlyOwn (openHat);
    both[snare] = TessaroProcessor::ownOutput;
    EXPECT_EQ (outputs(), both);
    EXPECT_EQ (boxText(), "Pad 2");
    EXPECT_TRUE (information().endsWith ("  |  -> Pad 2")) << information();

    click (panelOf (*editor).resetSoundButton);
    EXPECT_EQ (outputs(), onlyOwn (openHat));
    EXPECT_EQ (boxText(), "Main");
    EXPECT_FALSE (information().contains ("->")) << information();
}
} // namespace
