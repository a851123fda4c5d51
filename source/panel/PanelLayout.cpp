// Where the front panel's controls sit, for the page shown, and how they follow the engine on every
// timer tick.

#include "FrontPanel.h"

#include "PanelGeometry.h"
#include "ParameterTable.h"
#include "PicturePlaces.h"
#include "ShownChoice.h"
#include "TransportRow.h"
#include "ValueTexts.h"

#include <tuple>

namespace
{
// Pixel places beneath the picture, as offsets from the picture's bottom edge Y0.
constexpr int soundGridCaptionTop = 143;
// Each slider sits 14 px under its caption, and a row of the grid is 49 px tall, so the second
// row's captions start at 143 + 49 = 192, exactly where the sample view (top 139, height 53) ends.
constexpr int soundGridSliderTop = 157;
constexpr int soundGridRowPitch = 49;
// Below the second slider row, which ends at 206 + 35 = 241, with a few pixels to spare; the
// choice boxes sit a further 30 px down, at 275.
constexpr int controlsRowTop = 245;
} // namespace

// The status line shows this text after each layout pass unless keepStatusMessage is set, so it
// changes as soon as the page changes.
juce::String FrontPanel::pageHelpText() const
{
    return soundPage
               ? "SOUND: edit the selected pad. Select SEQUENCE for the grid. Double-click a slider to reset "
                 "it."
               : "SEQUENCE: click steps to create a rhythm. Select SOUND to edit a pad. Front panel and pads "
                 "stay active.";
}

// Controls over the picture scale with the window width and with pictureHeight, the height the
// picture is drawn at. Everything beneath the picture keeps fixed pixel sizes, offset from its
// bottom edge y0.
void FrontPanel::layOut (float pictureHeight)
{
    const int width = getWidth();
    const int height = getHeight();
    const int y0 = (int)pictureHeight;
    const auto over = [width, pictureHeight] (const panelGeometry::Region& region)
    { return pictureplaces::control (region, width, pictureHeight); };

    // Kept in panelGeometry::Dial order, because each dial takes the geometry row with its own
    // index.
    juce::Slider* dials[] = { &masterDial, &panDial, &pitchDial, &levelDial };
    for (size_t i = 0; i < panelGeometry::dials.size(); ++i)
        dials[i]->setBounds (over (panelGeometry::dials[i]));
    dataEntryFader.setBounds (over (panelGeometry::dataEntryFader));
    // Each control array is as long as its geometry table (6, 24 and 15 entries), so using the
    // control's size as the bound stays inside the table.
    for (size_t i = 0; i < transportHotSpots.size(); ++i)
        transportHotSpots[i].setBounds (over (panelGeometry::transportKeys[i]));
    for (size_t i = 0; i < hotSpots.size(); ++i)
        hotSpots[i].setBounds (over (panelGeometry::hotSpots[i]));
    for (size_t i = 0; i < keypad.size(); ++i)
        keypad[i].setBounds (over (panelGeometry::keypadKeys[i]));

    // The text buttons beneath the picture, each placed at its key's slot in transportrow::places.
    const std::pair<juce::Button*, transportrow::Key> transport[] = {
        { &pauseButton, transportrow::pause },         { &rewindButton, transportrow::rewind },
        { &forwardButton, transportrow::forward },     { &tapButton, transportrow::tap },
        { &soundPageButton, transportrow::soundPage }, { &sequencePageButton, transportrow::sequencePage },
        { &copySoundButton, transportrow::copySound }, { &pasteSoundButton, transportrow::pasteSound },
    };
    for (const auto& [button, key] : transport)
    {
        const auto place = transportrow::places[(size_t)key];
        button->setBounds (place.x, y0 + transportrow::top, place.width, transportrow::height);
    }

    if (!keepStatusMessage)
        window.statusLine.setText (pageHelpText(), juce::dontSendNotification);

    // Exactly one of the two page buttons is lit.
    soundPageButton.setToggleState (soundPage, juce::dontSendNotification);
    sequencePageButton.setToggleState (!soundPage, juce::dontSendNotification);

    // Seven equal columns with 10 px margins: a 1000 px window gives column = 140.
    const int column = (width - 20) / 7;
    // Starts after the region sliders, which are stacked in the sample view below. Grid index i
    // falls in column i % 7 and row i / 7, so i = 9 lands at x = 10 + 2 × 140 = 290 on row 1, with
    // its caption at y0 + 192.
    for (int i = waveformmarkers::count; i < parameters::count; ++i)
    {
        const int x = 10 + (i % 7) * column;
        const int row = i / 7;
        parameterCaptions[(size_t)i].setBounds (x, y0 + soundGridCaptionTop + soundGridRowPitch * row,
                                                column - 8, 15);
        parameterSliders[(size_t)i].setBounds (x, y0 + soundGridSliderTop + soundGridRowPitch * row,
                                               column - 10, 35);
    }
    // The region sliders stacked in the first column, the waveform beside them.
    const auto& view = panelGeometry::sampleView;
    const int viewTop = y0 + view.top;
    for (int i = 0; i < waveformmarkers::count; ++i)
    {
        // Bar i sits one valueRowPitch (13 px) below the previous bar. Its slider is one pixel
        // shorter than the row so that neighbouring bars don't touch, and caption plus slider span
        // the same column − 10 as a grid slider.
        const int y = viewTop + i * view.valueRowPitch;
        parameterCaptions[(size_t)i].setBounds (10, y, view.captionWidth, view.valueRowPitch);
        parameterSliders[(size_t)i].setBounds (10 + view.captionWidth, y, column - 10 - view.captionWidth,
                                               view.valueRowPitch - 1);
    }
    // Starts one column in and spans three columns less the 10 px gap: a 1000 px window gives x =
    // 150 and a width of 410.
    waveform.setBounds (10 + view.waveformColumn * column, viewTop, view.waveformColumns * column - 10,
                        view.height);
    // Bounds are set on both pages, so a page switch only has to flip visibility here.
    for (int i = 0; i < parameters::count; ++i)
    {
        parameterCaptions[(size_t)i].setVisible (soundPage);
        parameterSliders[(size_t)i].setVisible (soundPage);
    }

    const int controls = y0 + controlsRowTop;
    pingPongToggle.setBounds (10, controls, 120, 24);
    gateToggle.setBounds (134, controls, 100, 24);
    filterToggle.setBounds (238, controls, 75, 24);
    midiChannelBox.setBounds (325, controls, 155, 24);
    noteBaseSlider.setBounds (490, y0 + 242, 150, 35);
    // Fills the space between x = 655 and the reset button, which runs from width − 175 to width −
    // 10. The width is clamped at zero so that a narrow window can't give the label a negative
    // width.
    parameterDisplay.setBounds (655, controls, juce::jmax (0, width - 845), 24);
    resetSoundButton.setBounds (width - 175, controls, 165, 25);
    const std::tuple<juce::Label*, juce::ComboBox*, panelGeometry::PadChoice> choices[] = {
        { &chokeGroupCaption, &chokeGroupBox, panelGeometry::chokeGroupChoice },
        { &outputCaption, &outputBox, panelGeometry::outputChoice },
    };
    for (const auto& [caption, box, which] : choices)
    {
        const auto& place = panelGeometry::padChoices[(size_t)which];
        // The choke group's lefts count back from the right edge: its caption starts at width −
        // 175, under the reset button, and its box at width − 90, ending 10 px from the edge. The
        // output's lefts count from the left edge.
        const auto x = [&place, width] (int left) { return place.fromRight ? width - left : left; };
        caption->setBounds (x (place.captionLeft), y0 + place.top, place.captionWidth,
                            panelGeometry::choiceBoxHeight);
        box->setBounds (x (place.boxLeft), y0 + place.top, place.boxWidth, panelGeometry::choiceBoxHeight);
    }
    // Left out of the visibility list below, so this pass shows or hides it on neither page.
    padInfoLabel.setBounds (10, height - 40, width - 175, 19);

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &resetSoundButton, &pingPongToggle, &gateToggle, &filterToggle, &chokeGroupCaption,
             &chokeGroupBox, &outputCaption, &outputBox, &midiChannelBox, &noteBaseSlider, &parameterDisplay,
             &waveform })
        c->setVisible (soundPage);
}

// Leaves alone a slider the user is holding, so the engine's value can't yank it mid-drag. No
// notification is sent, so the write-back never reaches the slider's listeners.
void FrontPanel::setUnlessHeld (juce::Slider& slider, double value)
{
    if (!window.isHeld (slider))
        slider.setValue (value, juce::dontSendNotification);
}

void FrontPanel::showNewPad()
{
    // The boxes show the new pad's settings, whatever they showed before, and the output box names
    // the new pad's own output.
    shownChokeGroup = -1;
    shownOutput = -1;
    outputBox.changeItemText (TessaroEngine::ownOutput + 1,
                              valuetext::output (TessaroEngine::ownOutput, window.selectedPad()));
    sync();
}

// Called on each timer tick and after a pad change. The choice boxes change only when the engine's
// value differs from what they last showed, so a menu pick that the engine hasn't received yet is
// not undone.
void FrontPanel::sync()
{
    const int selectedPad = window.selectedPad();
    const auto& pad = processor.pads[(size_t)selectedPad];
    showChoice (chokeGroupBox, pad.chokeGroup.load(), shownChokeGroup);
    showChoice (outputBox, pad.output.load(), shownOutput);

    // With no sample on the pad, the info label keeps whatever text it had before. Example: 88200
    // samples at 44100 Hz reads "2.00 s | 44.10 kHz".
    if (auto sample = processor.padSample (selectedPad))
    {
        const bool looping = pad.loop;
        const int group = pad.chokeGroup;
        const int output = pad.output;
        const double sourceRate = sample->rates[0];
        const double seconds = sample->buffers[0].getNumSamples() / sourceRate;
        padInfoLabel.setText (
            "Pad " + juce::String (selectedPad + 1) + " / " + sample->name + "  |  " +
                juce::String (seconds, 2) + " s  |  " + juce::String (sourceRate / 1000.0, 2) + " kHz" +
                (looping ? "  |  LOOP ON: sample repeats" : "  |  One-shot playback") +
                (group > 0 ? "  |  Choke " + juce::String (group) : juce::String()) +
                (output != TessaroEngine::mainOutput ? "  |  -> " + valuetext::output (output, selectedPad)
                                                     : juce::String()),
            juce::dontSendNotification);
        // Amber while the pad loops, the plain text colour for one-shot playback.
        padInfoLabel.setColour (juce::Label::textColourId, juce::Colour (looping ? 0xffffc36b : 0xffdfddca));
    }

    setUnlessHeld (panDial, pad.pan);
    setUnlessHeld (pitchDial, pad.pitch);
    setUnlessHeld (levelDial, pad.level);
    // Stops before patternLength, whose row has no pad setting to read. Percent rows scale up, so
    // a stored 0.25 shows as 25.
    for (int i = 0; i < parameters::patternLength; ++i)
    {
        const auto& row = parameters::table[(size_t)i];
        setUnlessHeld (parameterSliders[(size_t)i], parameters::shown (row, (pad.*row.setting).load()));
    }

    pingPongToggle.setToggleState (pad.pingPong, juce::dontSendNotification);
    gateToggle.setToggleState (pad.gate, juce::dontSendNotification);
    filterToggle.setToggleState (pad.filter, juce::dontSendNotification);

    // The fader shows the focused slider's position as 0–99 of its travel, not its value, so a
    // skewed slider at its mid point reads 49.5.
    if (focusedSlider != nullptr && !window.isHeld (dataEntryFader))
        dataEntryFader.setValue (focusedSlider->valueToProportionOfLength (focusedSlider->getValue()) * 99.0,
                                 juce::dontSendNotification);
    pauseButton.setButtonText (processor.paused ? "RESUME" : "PAUSE");
    showWaveform();
}
