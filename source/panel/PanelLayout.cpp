// Where the front-panel controls sit, for the page shown, and how they follow the engine on every
// timer tick.

#include "../editor/Editor.h"
#include "../editor/EditorLayout.h"
#include "ParameterTable.h"

namespace
{
// Pixel places beneath the picture, as offsets from the picture's bottom edge Y0.
constexpr int transportRowTop = 85;
constexpr int transportRowHeight = 25;
constexpr int statusLineTop = 115;
constexpr int gridTop = 156;
constexpr int legendTop = 140; // the row of the step numbers, above the mute and solo toggles
constexpr int soundGridCaptionTop = 143;
constexpr int soundGridSliderTop = 157;
constexpr int soundGridRowPitch = 49;
constexpr int controlsRowTop = 245;
constexpr int chokeRowTop = 275; // beneath the reset key, in its column

struct RowPlace
{
    int x, width;
};

// The transport row, left to right.
constexpr std::array<RowPlace, 13> transportRow{ {
    { 10, 53 },   // PLAY
    { 67, 53 },   // STOP
    { 124, 58 },  // PAUSE
    { 186, 42 },  // REC
    { 232, 28 },  // |<
    { 264, 28 },  // >
    { 296, 38 },  // TAP
    { 338, 42 },  // Clear
    { 384, 45 },  // Demo
    { 433, 110 }, // SOUND / edit
    { 547, 135 }, // SEQUENCE / grid
    { 686, 85 },  // Copy sound
    { 775, 85 },  // Paste sound
} };

} // namespace

juce::String TessaroEditor::pageHelpText() const
{
    return soundPage
               ? "SOUND: edit the selected pad. Select SEQUENCE for the grid. Double-click a slider to reset "
                 "it."
               : "SEQUENCE: click steps to create a rhythm. Select SOUND to edit a pad. Front panel and pads "
                 "stay active.";
}

void TessaroEditor::layOutFrontPanel()
{
    const int width = getWidth();
    const int height = getHeight();
    const int y0 = (int)panelHeight;
    const editorlayout::Picture picture{ width, panelHeight };

    juce::Slider* dials[] = { &masterDial, &panDial, &pitchDial, &levelDial };
    for (size_t i = 0; i < panelGeometry::dials.size(); ++i)
        dials[i]->setBounds (picture.control (panelGeometry::dials[i]));
    dataEntryFader.setBounds (picture.control (panelGeometry::dataEntryFader));
    for (size_t i = 0; i < transportHotSpots.size(); ++i)
        transportHotSpots[i].setBounds (picture.control (panelGeometry::transportKeys[i]));
    for (size_t i = 0; i < hotSpots.size(); ++i)
        hotSpots[i].setBounds (picture.control (panelGeometry::hotSpots[i]));
    for (size_t i = 0; i < keypad.size(); ++i)
        keypad[i].setBounds (picture.control (panelGeometry::keypadKeys[i]));

    juce::Button* transport[] = { &playButton,      &stopButton,      &pauseButton,        &recordButton,
                                  &rewindButton,    &forwardButton,   &tapButton,          &clearButton,
                                  &demoButton,      &soundPageButton, &sequencePageButton, &copySoundButton,
                                  &pasteSoundButton };
    for (size_t i = 0; i < transportRow.size(); ++i)
        transport[i]->setBounds (transportRow[i].x, y0 + transportRowTop, transportRow[i].width,
                                 transportRowHeight);

    statusLine.setBounds (10, y0 + statusLineTop, width - 20, 22);
    if (!keepStatusMessage)
        statusLine.setText (pageHelpText(), juce::dontSendNotification);

    soundPageButton.setToggleState (soundPage, juce::dontSendNotification);
    sequencePageButton.setToggleState (!soundPage, juce::dontSendNotification);

    const int rowPitch = editorlayout::gridRowPitch (height, y0);
    muteLegend.setBounds (98, y0 + legendTop, 22, 15);
    soloLegend.setBounds (121, y0 + legendTop, 22, 15);
    muteLegend.setVisible (!soundPage);
    soloLegend.setVisible (!soundPage);
    for (int t = 0; t < TessaroProcessor::numPads; ++t)
    {
        const int y = y0 + gridTop + t * rowPitch;
        trackButtons[(size_t)t].setBounds (8, y, 88, rowPitch - 2);
        muteButtons[(size_t)t].setBounds (98, y, 22, rowPitch - 2);
        soloButtons[(size_t)t].setBounds (121, y, 22, rowPitch - 2);

        trackButtons[(size_t)t].setVisible (!soundPage);
        muteButtons[(size_t)t].setVisible (!soundPage);
        soloButtons[(size_t)t].setVisible (!soundPage);
        for (int s = 0; s < TessaroProcessor::numSteps; ++s)
            stepButtons[(size_t)(t * TessaroProcessor::numSteps + s)].setVisible (!soundPage);
    }

    const int column = (width - 20) / 7;
    for (int i = 0; i < parameters::count; ++i)
    {
        const int x = 10 + (i % 7) * column;
        const int row = i / 7;
        parameterCaptions[(size_t)i].setBounds (x, y0 + soundGridCaptionTop + soundGridRowPitch * row,
                                                column - 8, 15);
        parameterSliders[(size_t)i].setBounds (x, y0 + soundGridSliderTop + soundGridRowPitch * row,
                                               column - 10, 35);
        parameterCaptions[(size_t)i].setVisible (soundPage);
        parameterSliders[(size_t)i].setVisible (soundPage);
    }

    const int controls = y0 + controlsRowTop;
    pingPongToggle.setBounds (10, controls, 120, 24);
    gateToggle.setBounds (134, controls, 100, 24);
    filterToggle.setBounds (238, controls, 75, 24);
    midiChannelBox.setBounds (325, controls, 155, 24);
    noteBaseSlider.setBounds (490, y0 + 242, 150, 35);
    parameterDisplay.setBounds (655, controls, juce::jmax (0, width - 845), 24);
    resetSoundButton.setBounds (width - 175, controls, 165, 25);
    chokeGroupCaption.setBounds (width - 175, y0 + chokeRowTop, 83, 24);
    chokeGroupBox.setBounds (width - 90, y0 + chokeRowTop, 80, 24);
    padInfoLabel.setBounds (10, height - 48, width - 175, 25);

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &resetSoundButton, &pingPongToggle, &gateToggle, &filterToggle, &chokeGroupCaption,
             &chokeGroupBox, &midiChannelBox, &noteBaseSlider, &parameterDisplay })
        c->setVisible (soundPage);
}

void TessaroEditor::setUnlessHeld (juce::Slider& slider, double value)
{
    if (!isHeld (slider))
        slider.setValue (value, juce::dontSendNotification);
}

void TessaroEditor::syncFrontPanel()
{
    const bool running = processor.playing && !processor.paused;
    playButton.setToggleState (running, juce::dontSendNotification);
    playHotSpot.setToggleState (running, juce::dontSendNotification);

    syncSelectedPadStrip();

    const auto& pad = processor.pads[(size_t)selectedPad];
    if (auto sample = processor.padSample (selectedPad))
    {
        const bool looping = pad.loop;
        const int group = pad.chokeGroup;
        const double sourceRate = sample->rates[0];
        const double seconds = sample->buffers[0].getNumSamples() / sourceRate;
        padInfoLabel.setText ("Pad " + juce::String (selectedPad + 1) + " / " + sample->name + "  |  " +
                                  juce::String (seconds, 2) + " s  |  " +
                                  juce::String (sourceRate / 1000.0, 2) + " kHz" +
                                  (looping ? "  |  LOOP ON: sample repeats" : "  |  One-shot playback") +
                                  (group > 0 ? "  |  Choke " + juce::String (group) : juce::String()),
                              juce::dontSendNotification);
        padInfoLabel.setColour (juce::Label::textColourId, juce::Colour (looping ? 0xffffc36b : 0xffdfddca));
    }

    setUnlessHeld (panDial, pad.pan);
    setUnlessHeld (panSlider, pad.pan);
    setUnlessHeld (pitchDial, pad.pitch);
    setUnlessHeld (pitchSlider, pad.pitch);
    setUnlessHeld (levelDial, pad.level);
    setUnlessHeld (levelSlider, pad.level);
    for (int i = 0; i < parameters::patternLength; ++i)
    {
        const auto& row = parameters::table[(size_t)i];
        setUnlessHeld (parameterSliders[(size_t)i], parameters::shown (row, (pad.*row.setting).load()));
    }

    pingPongToggle.setToggleState (pad.pingPong, juce::dontSendNotification);
    gateToggle.setToggleState (pad.gate, juce::dontSendNotification);
    filterToggle.setToggleState (pad.filter, juce::dontSendNotification);
    for (int k = 0; k < TessaroProcessor::numPads; ++k)
    {
        muteButtons[(size_t)k].setToggleState (processor.pads[(size_t)k].mute, juce::dontSendNotification);
        soloButtons[(size_t)k].setToggleState (processor.pads[(size_t)k].solo, juce::dontSendNotification);
    }

    if (focusedSlider != nullptr && !isHeld (dataEntryFader))
        dataEntryFader.setValue (focusedSlider->valueToProportionOfLength (focusedSlider->getValue()) * 99.0,
                                 juce::dontSendNotification);
}
