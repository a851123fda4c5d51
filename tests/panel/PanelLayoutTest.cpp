// Where the front panel's controls sit over the picture and beneath it, and which page shows what.
#include "editor/EditorFixture.h"

namespace
{
using juce::Rectangle;

// One window size and the bounds expected of the controls whose places the test cannot derive from
// the size alone; every row beneath the picture is checked as an offset from y0.
struct PanelCase
{
    int width, height;
    // Top of the rows beneath the picture; for example, 450 for the 1000x800 window and 410 for
    // 960x760, so it moves with the height.
    int y0;
    // Expected width of the parameter display. It is 155 at width 1000 and 115 at width 960, so it
    // shrinks as much as the window does.
    int displayWidth;
    // Controls over the picture, which scale with the window size, so each size lists its own
    // bounds. Index choices such as hotSpots[23] and keypad[14] are made in the test body.
    Rectangle<int> masterDial, pitchDial, fader, firstHotSpot, lastHotSpot, enterKey, nextKey, tempoUp;
};

// Gives googletest a short label for each parameter, such as "1000x800", in place of a byte dump.
std::ostream& operator<< (std::ostream& out, const PanelCase& c)
{
    return out << c.width << "x" << c.height;
}

// Mixes the editor fixture with a size parameter. The TEST_F cases below use the same fixture at
// the editor's initial size.
class PanelLayout : public editortest::EditorTest, public testing::WithParamInterface<PanelCase>
{
};

TEST_P (PanelLayout, ControlsOverThePictureAndRowsBeneathIt)
{
    const auto c = GetParam();
    // The layout depends on the size, so the window must be resized before any bounds are read.
    resize (c.width, c.height);
    auto& e = *editor;

    EXPECT_EQ (panelOf (e).masterDial.getBounds(), c.masterDial);
    EXPECT_EQ (panelOf (e).pitchDial.getBounds(), c.pitchDial);
    EXPECT_EQ (panelOf (e).dataEntryFader.getBounds(), c.fader);
    EXPECT_EQ (panelOf (e).hotSpots[0].getBounds(), c.firstHotSpot);
    EXPECT_EQ (panelOf (e).hotSpots[23].getBounds(), c.lastHotSpot);
    EXPECT_EQ (panelOf (e).keypad[12].getBounds(), c.enterKey);
    EXPECT_EQ (panelOf (e).keypad[14].getBounds(), c.nextKey);
    EXPECT_EQ (panelOf (e).transportHotSpots[4].getBounds(), c.tempoUp);

    // Rows beneath the picture keep fixed x positions and offsets from y0. With y0 = 450, the play
    // button's top is 535.
    EXPECT_EQ (partsOf (e).playButton.getBounds(), Rectangle<int> (10, c.y0 + 85, 53, 25));
    EXPECT_EQ (panelOf (e).pasteSoundButton.getBounds(), Rectangle<int> (775, c.y0 + 85, 85, 25));
    // The status line keeps a 10 px margin on each side. At width 1000 it is 980 wide.
    EXPECT_EQ (partsOf (e).statusLine.getBounds(), Rectangle<int> (10, c.y0 + 115, c.width - 20, 22));
    EXPECT_EQ (partsOf (e).muteLegend.getBounds(), Rectangle<int> (98, c.y0 + 140, 22, 15));
    EXPECT_EQ (partsOf (e).soloLegend.getBounds(), Rectangle<int> (121, c.y0 + 140, 22, 15));
    // Eight track rows stand 17 px apart and are 15 px tall, which leaves a 2 px gap. The mute and
    // solo columns share their x positions with the legends above them.
    for (int t = 0; t < 8; ++t)
    {
        const int y = c.y0 + 156 + 17 * t;
        EXPECT_EQ (partsOf (e).trackButtons[(size_t)t].getBounds(), Rectangle<int> (8, y, 88, 15));
        EXPECT_EQ (partsOf (e).muteButtons[(size_t)t].getBounds(), Rectangle<int> (98, y, 22, 15));
        EXPECT_EQ (partsOf (e).soloButtons[(size_t)t].getBounds(), Rectangle<int> (121, y, 22, 15));
    }

    // Seven equal columns across the width less the margins, rounded down by integer division. At
    // width 1000 that is 980 / 7 = 140, and at width 960 it is 940 / 7 = 134.
    const int column = (c.width - 20) / 7;
    // Caption 8 is expected in the second column and slider 13 in the seventh, which fits fourteen
    // controls laid seven to a row.
    EXPECT_EQ (panelOf (e).parameterCaptions[8].getBounds(),
               Rectangle<int> (10 + column, c.y0 + 192, column - 8, 15));
    EXPECT_EQ (panelOf (e).parameterSliders[13].getBounds(),
               Rectangle<int> (10 + 6 * column, c.y0 + 206, column - 10, 35));
    EXPECT_EQ (panelOf (e).noteBaseSlider.getBounds(), Rectangle<int> (490, c.y0 + 242, 150, 35));
    EXPECT_EQ (panelOf (e).parameterDisplay.getBounds(),
               Rectangle<int> (655, c.y0 + 245, c.displayWidth, 24));
    // Anchored to the right edge: at width 1000 it runs from x 825 to x 990, leaving the same 10
    // px margin.
    EXPECT_EQ (panelOf (e).resetSoundButton.getBounds(), Rectangle<int> (c.width - 175, c.y0 + 245, 165, 25));
    // Anchored to the bottom, not to y0. At height 760 its top is 720, and its width stops where
    // the reset button's column begins.
    EXPECT_EQ (panelOf (e).padInfoLabel.getBounds(), Rectangle<int> (10, c.height - 40, c.width - 175, 19));
    EXPECT_EQ (panelOf (e).chokeGroupCaption.getBounds(), Rectangle<int> (c.width - 175, c.y0 + 275, 83, 24));
    EXPECT_EQ (panelOf (e).chokeGroupBox.getBounds(), Rectangle<int> (c.width - 90, c.y0 + 275, 80, 24));
    EXPECT_EQ (panelOf (e).outputCaption.getBounds(), Rectangle<int> (238, c.y0 + 275, 83, 24));
    EXPECT_EQ (panelOf (e).outputBox.getBounds(), Rectangle<int> (325, c.y0 + 275, 155, 24));

    // The choice boxes and their captions lie clear of every other control beneath the picture, and
    // of each other.
    const std::vector<juce::Component*> choices{ &panelOf (e).chokeGroupCaption, &panelOf (e).chokeGroupBox,
                                                 &panelOf (e).outputCaption, &panelOf (e).outputBox };
    // Every control that shares the area beneath the picture with the choice boxes. The choices
    // are appended too, so the boxes are also checked against each other, and the test against
    // itself is skipped.
    std::vector<juce::Component*> beneath{ &panelOf (e).resetSoundButton, &panelOf (e).padInfoLabel,
                                           &panelOf (e).noteBaseSlider,   &panelOf (e).parameterDisplay,
                                           &panelOf (e).pingPongToggle,   &panelOf (e).gateToggle,
                                           &panelOf (e).filterToggle,     &panelOf (e).midiChannelBox,
                                           &panelOf (e).waveform };
    // All fourteen sliders and captions are included, not only the two whose bounds are pinned
    // above.
    for (size_t i = 0; i < 14; ++i)
        beneath.insert (beneath.end(),
                        { &panelOf (e).parameterSliders[i], &panelOf (e).parameterCaptions[i] });
    beneath.insert (beneath.end(), choices.begin(), choices.end());
    for (auto* choice : choices)
    {
        // Each choice must lie fully inside the window and not rise above y0 into the picture.
        EXPECT_TRUE (e.getLocalBounds().contains (choice->getBounds())) << choice->getBounds().toString();
        EXPECT_GE (choice->getY(), c.y0) << choice->getBounds().toString();
        for (auto* neighbour : beneath)
            if (neighbour != choice)
            {
                EXPECT_FALSE (choice->getBounds().intersects (neighbour->getBounds()))
                    << choice->getBounds().toString() << " over " << neighbour->getBounds().toString();
            }
    }
}

// Both sizes shrink by 40 px in each direction. y0 and the display width both drop by 40, while
// the controls over the picture shrink in proportion.
INSTANTIATE_TEST_SUITE_P (Sizes, PanelLayout,
                          testing::Values (PanelCase{ 1000,
                                                      800,
                                                      450,
                                                      155,
                                                      { 932, 59, 41, 36 },
                                                      { 30, 309, 41, 36 },
                                                      { 884, 135, 61, 106 },
                                                      { 105, 93, 26, 27 },
                                                      { 650, 177, 26, 27 },
                                                      { 748, 316, 26, 27 },
                                                      { 914, 274, 26, 27 },
                                                      { 641, 260, 27, 24 } },
                                           PanelCase{ 960,
                                                      760,
                                                      410,
                                                      115,
                                                      { 894, 54, 39, 33 },
                                                      { 28, 282, 39, 33 },
                                                      { 848, 123, 58, 96 },
                                                      { 100, 85, 24, 24 },
                                                      { 624, 161, 24, 24 },
                                                      { 718, 288, 24, 24 },
                                                      { 877, 250, 24, 24 },
                                                      { 615, 236, 25, 22 } }));

// Without a resize the window shows the rows of the 1000x800 case: 450 + 85 = 535 for the play
// button, 450 + 156 = 606 for the first track, and 17 px more for the second.
TEST_F (PanelLayout, InitialWindowRows)
{
    EXPECT_EQ (parts().playButton.getY(), 535);
    EXPECT_EQ (parts().statusLine.getY(), 565);
    EXPECT_EQ (parts().trackButtons[0].getY(), 606);
    EXPECT_EQ (parts().trackButtons[1].getY(), 623);
    EXPECT_EQ (panelControls().parameterDisplay.getWidth(), 155);
}

// Every control of one page, and the picture's controls that both pages keep.
struct Pages
{
    // The sequence and sound lists hold every widget of their page. The always list holds controls
    // that are visible on both pages.
    std::vector<juce::Component*> sequence, sound, always;
};

// Builds the lists from the editor's parts and panel by address, so the tests compare visibility
// of the very widgets the editor shows.
Pages pagesOf (TessaroEditor& e)
{
    Pages p;
    for (size_t t = 0; t < 8; ++t)
        p.sequence.insert (p.sequence.end(), { &partsOf (e).trackButtons[t], &partsOf (e).muteButtons[t],
                                               &partsOf (e).soloButtons[t] });
    for (auto& step : partsOf (e).stepButtons)
        p.sequence.push_back (&step);
    p.sequence.insert (p.sequence.end(), { &partsOf (e).muteLegend, &partsOf (e).soloLegend });
    for (auto& pattern : partsOf (e).patternButtons)
        p.sequence.push_back (&pattern);
    p.sequence.insert (p.sequence.end(), { &partsOf (e).copyPatternButton, &partsOf (e).chainToggle,
                                           &partsOf (e).chainAddButton, &partsOf (e).chainRemoveButton,
                                           &partsOf (e).chainClearButton, &partsOf (e).chainLabel });
    for (size_t i = 0; i < 14; ++i)
        p.sound.insert (p.sound.end(),
                        { &panelOf (e).parameterSliders[i], &panelOf (e).parameterCaptions[i] });
    p.sound.insert (p.sound.end(),
                    { &panelOf (e).pingPongToggle, &panelOf (e).gateToggle, &panelOf (e).filterToggle,
                      &panelOf (e).midiChannelBox, &panelOf (e).noteBaseSlider, &panelOf (e).parameterDisplay,
                      &panelOf (e).resetSoundButton, &panelOf (e).chokeGroupCaption,
                      &panelOf (e).chokeGroupBox, &panelOf (e).outputCaption, &panelOf (e).outputBox });
    p.always.insert (p.always.end(),
                     { &panelOf (e).masterDial, &panelOf (e).panDial, &panelOf (e).pitchDial,
                       &panelOf (e).levelDial, &panelOf (e).dataEntryFader, &partsOf (e).playButton,
                       &partsOf (e).statusLine, &panelOf (e).padInfoLabel, &partsOf (e).displayLabel,
                       &partsOf (e).playHotSpot });
    // For the hot spots, keypad, transport hot spots and pad buttons, only the first and last
    // member of each group are sampled.
    for (auto* group : { &panelOf (e).hotSpots[0], &panelOf (e).keypad[0], &panelOf (e).transportHotSpots[0],
                         &partsOf (e).padButtons[0] })
        p.always.push_back (group);
    p.always.insert (p.always.end(), { &panelOf (e).hotSpots[23], &panelOf (e).keypad[14],
                                       &panelOf (e).transportHotSpots[5], &partsOf (e).padButtons[7] });
    return p;
}

// Counts mismatches so that a group reports a single failure, naming the group and whether its
// widgets were wrongly hidden or wrongly shown.
void expectShown (const std::vector<juce::Component*>& components, bool shown, const char* what)
{
    int wrong = 0;
    for (auto* c : components)
        wrong += c->isVisible() != shown;
    EXPECT_EQ (wrong, 0) << what << (shown ? " hidden" : " shown");
}

// At start the SEQUENCE page shows. Each page button must show its own widgets, hide the other
// page's widgets, leave the always-visible controls alone, and set the status line's hint.
TEST_F (PanelLayout, PageButtonsSwitchExactlyThePagesWidgets)
{
    const auto pages = pagesOf (*editor);
    // Pins the size of the sequence list at 176. That total fixes stepButtons and patternButtons
    // at 144 between them.
    EXPECT_EQ (pages.sequence.size(), 8u + 16u + 128u + 2u + 16u + 6u);
    expectShown (pages.sequence, true, "SEQUENCE page");
    expectShown (pages.sound, false, "SOUND page");
    expectShown (pages.always, true, "panel");
    EXPECT_TRUE (panelControls().sequencePageButton.getToggleState());

    panelControls().soundPageButton.triggerClick();
    // triggerClick in JUCE delivers the click asynchronously, so the message loop must run before
    // the effects can be checked.
    editortest::runMessageLoop();
    EXPECT_TRUE (panelControls().soundPage);
    expectShown (pages.sequence, false, "SEQUENCE page");
    expectShown (pages.sound, true, "SOUND page");
    expectShown (pages.always, true, "panel");
    EXPECT_TRUE (panelControls().soundPageButton.getToggleState());
    EXPECT_FALSE (panelControls().sequencePageButton.getToggleState());
    EXPECT_TRUE (parts().statusLine.getText().startsWith ("SOUND: edit the selected pad."));

    panelControls().sequencePageButton.triggerClick();
    editortest::runMessageLoop();
    expectShown (pages.sequence, true, "SEQUENCE page");
    expectShown (pages.sound, false, "SOUND page");
    EXPECT_TRUE (parts().statusLine.getText().startsWith ("SEQUENCE: click steps"));
}
} // namespace
