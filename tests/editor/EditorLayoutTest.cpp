// Where the window puts its own widgets at the smallest, initial and largest sizes.
#include "EditorFixture.h"

namespace
{
using juce::Rectangle;

// One allowed window size and the layout figures expected at it: panel height, grid row pitch,
// step button width and the first pad's bounds.
struct SizeCase
{
    int width, height;
    float panelHeight;
    int rowPitch;
    int stepWidth;
    Rectangle<int> firstPad;
};

std::ostream& operator<< (std::ostream& out, const SizeCase& c)
{
    return out << c.width << "x" << c.height;
}

class EditorLayout : public editortest::EditorTest, public testing::WithParamInterface<SizeCase>
{
};

TEST_P (EditorLayout, PicturePanelAndRowsBeneathIt)
{
    const auto c = GetParam();
    resize (c.width, c.height);
    // Everything beneath the picture is placed from y0, the panel height cut to an integer.
    EXPECT_FLOAT_EQ (parts().panelHeight, c.panelHeight);
    const int y0 = (int)c.panelHeight;

    EXPECT_EQ (parts().padButtons[0].getBounds(), c.firstPad);
    EXPECT_EQ (parts().selectedPadLabel.getBounds(), Rectangle<int> (10, y0 - 9, 145, 23));
    EXPECT_EQ (parts().openButton.getBounds(), Rectangle<int> (c.width - 80, y0 - 9, 70, 25));

    // Six control columns share the width less 140. At 1000 wide that is (1000 - 140) / 6 = 143,
    // the pitch-to-level distance the initial-window test checks.
    const int columnPitch = (c.width - 140) / 6;
    EXPECT_EQ (parts().pitchCaption.getBounds(), Rectangle<int> (10, y0 + 19, columnPitch - 8, 15));
    EXPECT_EQ (parts().masterSlider.getBounds(),
               Rectangle<int> (10 + 5 * columnPitch, y0 + 32, columnPitch - 8, 33));
    EXPECT_EQ (parts().syncToggle.getBounds(), Rectangle<int> (c.width - 126, y0 + 29, 120, 28));

    // Rows 0 and 7 are the first and last of the eight grid rows. Each track has sixteen step
    // buttons, so row t starts at index t * 16.
    for (int t : { 0, 7 })
    {
        const auto& first = parts().stepButtons[(size_t)(t * 16)];
        // In each row the step buttons are three pixels shorter than the row pitch, and the track
        // button is two pixels shorter.
        EXPECT_EQ (first.getBounds(),
                   Rectangle<int> (146, y0 + 156 + t * c.rowPitch, c.stepWidth, c.rowPitch - 3));
        EXPECT_EQ (parts().trackButtons[(size_t)t].getBounds(),
                   Rectangle<int> (8, y0 + 156 + t * c.rowPitch, 88, c.rowPitch - 2));
    }
}

// The pattern row lies beneath the grid's last row and above the pad's information line, its
// controls side by side within the window.
TEST_P (EditorLayout, PatternRowBetweenTheGridAndThePadInformation)
{
    const auto c = GetParam();
    resize (c.width, c.height);
    // The pattern row sits one pixel below the eighth grid row. At 1000x800 that is 450 + 156 + 8
    // * 17 + 1 = 743.
    const int top = (int)c.panelHeight + 156 + 8 * c.rowPitch + 1;
    EXPECT_EQ (parts().patternButtons[0].getBounds(), Rectangle<int> (10, top, 22, 16));
    // Pattern buttons are 24 pixels apart, so button 15 starts at 10 + 15 * 24 = 370.
    EXPECT_EQ (parts().patternButtons[15].getBounds(), Rectangle<int> (370, top, 22, 16));

    std::vector<juce::Component*> row;
    for (auto& pattern : parts().patternButtons)
        row.push_back (&pattern);
    row.insert (row.end(), { &parts().copyPatternButton, &parts().chainToggle, &parts().chainAddButton,
                             &parts().chainRemoveButton, &parts().chainClearButton, &parts().chainLabel });
    const auto lastStep = parts().stepButtons[7 * 16 + 15].getBounds();
    const auto info = panelOf (*editor).padInfoLabel.getBounds();
    // Each control must be visible, non-empty, inside the window, below the grid and clear of the
    // information line. From the second control on, it must also start at or after the previous
    // one's right edge.
    for (size_t i = 0; i < row.size(); ++i)
    {
        const auto bounds = row[i]->getBounds();
        EXPECT_TRUE (row[i]->isVisible());
        EXPECT_GT (bounds.getWidth(), 0);
        EXPECT_TRUE (editor->getLocalBounds().contains (bounds)) << bounds.toString();
        EXPECT_GE (bounds.getY(), lastStep.getBottom()) << bounds.toString();
        EXPECT_FALSE (bounds.intersects (info)) << bounds.toString() << " over " << info.toString();
        if (i > 0)
        {
            EXPECT_GE (bounds.getX(), row[i - 1]->getBounds().getRight()) << bounds.toString();
        }
    }
}

// The largest size's panel height is 1550 * 0.5114025, about 792.67, so y0 is 792 there. The
// smallest size's cases hold the same rules at 960x760.
INSTANTIATE_TEST_SUITE_P (AllowedSizes, EditorLayout,
                          testing::Values (SizeCase{ 1000, 800, 450.0f, 17, 49, { 174, 369, 50, 41 } },
                                           SizeCase{
                                               1550, 1200, 1550 * 0.5114025f, 24, 83, { 270, 649, 78, 73 } },
                                           SizeCase{ 960, 760, 410.0f, 17, 46, { 167, 336, 48, 38 } }));

TEST_F (EditorLayout, InitialWindowMatchesTheFiguresOfThePicture)
{
    // The fixture's editor opens at 1000x800, and the figures below are taken at that size.
    ASSERT_EQ (editor->getWidth(), 1000);
    ASSERT_EQ (editor->getHeight(), 800);
    EXPECT_EQ (parts().padButtons[7].getBounds(), Rectangle<int> (555, 369, 50, 41));
    EXPECT_EQ (parts().playHotSpot.getBounds(), Rectangle<int> (828, 370, 29, 29));
    EXPECT_EQ (parts().stopHotSpot.getBounds(), Rectangle<int> (906, 370, 29, 29));
    EXPECT_EQ (parts().recordHotSpot.getBounds(), Rectangle<int> (748, 370, 30, 29));
    EXPECT_EQ (parts().displayLabel.getBounds(), Rectangle<int> (729, 82, 101, 24));
    EXPECT_EQ (parts().pitchSlider.getY(), 482);
    EXPECT_EQ (parts().levelSlider.getX() - parts().pitchSlider.getX(), 143);
    // Step columns are 52.125 pixels wide: the last button starts at 146 + 15 * 52.125.
    EXPECT_EQ (parts().stepButtons[15].getBounds(), Rectangle<int> (927, 606, 49, 14));
}

TEST_F (EditorLayout, LimitsAndPictureStayWithinAllowedSizes)
{
    // The constrainer's corners are exactly the smallest and largest sizes the layout cases cover.
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 960);
    EXPECT_EQ (constrainer->getMinimumHeight(), 760);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1550);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1200);
    EXPECT_TRUE (editor->isResizable());
}
} // namespace
