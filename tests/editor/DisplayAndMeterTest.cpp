// The timer tick: pad lights, the hardware-style display, the level meter and what paint draws.
#include "EditorFixture.h"
#include "support/RepaintRecorder.h"

namespace
{
// Adds pixel helpers to the editor fixture. The step-number geometry here has to match where paint
// draws the numbers, or the highlight tests read the wrong pixels.
class DisplayAndMeter : public editortest::EditorTest
{
protected:
    // The window's own drawing, without the widgets over it.
    juce::Image paintOnly()
    {
        // The final true clears the image to transparent black, so any pixel that paint leaves
        // untouched reads as that.
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        // Only paint() is called, not a whole-component paint, so the child widgets are not drawn
        // over the picture.
        editor->paint (g);
        return image;
    }

    // Largest red-over-blue excess in a rectangle: high for the lit step number, low for grey text.
    static int warmth (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Starting at 0 means an area where blue outweighs red at every pixel scores 0, never a
        // negative number.
        int best = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                best = juce::jmax (best, (int)c.getRed() - (int)c.getBlue());
            }
        return best;
    }

    juce::Rectangle<int> stepNumber (int i) const
    {
        // Sixteen columns share the window's width less 166 and start at x = 146. At 1000 wide a
        // column is (1000 - 166) * 0.0625 = 52.125, so number 4 starts at 146 + 4 * 52.125 = 354.5
        // before rounding.
        const float column = (float)(editor->getWidth() - 166) * 0.0625f;
        return juce::Rectangle<float> (146.0f + (float)i * column, parts().panelHeight + 140.0f, column,
                                       15.0f)
            .toNearestInt();
    }
};

TEST_F (DisplayAndMeter, TriggeredPadLightsForExactlyOneTick)
{
    // Bit 2 flags pad index 2 as struck, and nothing sets it again. The second tick therefore
    // shows whether the light lasts exactly one tick.
    processor->triggeredPads = 1u << 2;
    tick();
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ (parts().padButtons[(size_t)p].findColour (juce::TextButton::buttonColourId),
                   p == 2 ? juce::Colour (0x99ff4422) : juce::Colours::transparentBlack)
            << p;
    tick();
    EXPECT_EQ (parts().padButtons[2].findColour (juce::TextButton::buttonColourId),
               juce::Colours::transparentBlack);
}

TEST_F (DisplayAndMeter, DisplayShowsPadNameAndTypedInput)
{
    editor->selectPad (1);
    // The first display line is the one-based, two-digit pad number with its name (index 1 gives
    // 02). The second line shows the typed entry after INPUT.
    panelControls().entryBuffer = "12";
    tick();
    EXPECT_EQ (parts().displayLabel.getText(), "02 Snare\nINPUT 12");
}

TEST_F (DisplayAndMeter, DisplayShowsFocusedParameterWithOneDecimal)
{
    processor->pads[0].pitch = 3.0f;
    editor->selectPad (0);
    // Focusing a slider by its caption makes the display show that parameter. The expected line
    // drops the unit "st" and prints 3.0f with one decimal.
    frontPanel().focusParameter (parts().pitchSlider, "PITCH / st");
    tick();
    EXPECT_EQ (parts().displayLabel.getText(), "01 Kick\nPITCH /  3.0");
}

TEST_F (DisplayAndMeter, DisplayCutsLongNamesToElevenCharacters)
{
    // A ten-frame silent buffer is enough, since only the sample's name is under test.
    juce::AudioBuffer<float> audio (1, 10);
    audio.clear();
    processor->install (4, TessaroProcessor::makeSample ("Long sample name", std::move (audio), 44100.0));
    editor->selectPad (4);
    tick();
    // "Long sample name" cut to eleven characters is "Long sample". Only the first line is
    // checked, by prefix.
    EXPECT_TRUE (parts().displayLabel.getText().startsWith ("05 Long sample\n"));
}

TEST_F (DisplayAndMeter, MeterJumpsToThePeakAndFallsByAFifthPerTick)
{
    // A peak above the meter's level sets the level to the peak, and otherwise each tick takes a
    // fifth off: 1.0, 0.8, 0.64, 0.512.
    processor->peakLevel = 1.0f;
    for (float expected : { 1.0f, 0.8f, 0.64f, 0.512f })
    {
        tick();
        EXPECT_FLOAT_EQ (parts().meterLevel, expected);
    }
    // 0.9 is above the 0.4096 the next fall would give, so the meter jumps to it. The tick also
    // sets the shared peak back to zero.
    processor->peakLevel = 0.9f;
    tick();
    EXPECT_FLOAT_EQ (parts().meterLevel, 0.9f);
    EXPECT_EQ (processor->peakLevel.load(), 0.0f);
}

// One meter level and what paint must show for it: how many pixels from the meter's left edge are
// lit, and in which colour.
struct MeterCase
{
    float level;
    int litWidth;
    juce::uint32 colour;
};

std::ostream& operator<< (std::ostream& out, const MeterCase& c)
{
    return out << "level " << c.level;
}

class MeterPixels : public DisplayAndMeter, public testing::WithParamInterface<MeterCase>
{
};

TEST_P (MeterPixels, LitWidthAndColourFollowTheLevel)
{
    const auto c = GetParam();
    parts().meterLevel = c.level;
    const auto image = paintOnly();
    // The meter's row is sampled 13 pixels above the bottom, starting 150 pixels from the right
    // edge. It is 140 pixels wide, so x + 140 lies just past its end.
    const int x = editor->getWidth() - 150;
    const int y = editor->getHeight() - 13;
    const juce::Colour dark (0xff1b2517);

    if (c.litWidth > 0)
    {
        // The last lit pixel exists only when something is lit, so it is checked only then.
        EXPECT_EQ (image.getPixelAt (x + c.litWidth - 1, y), juce::Colour (c.colour));
    }
    // The first pixel after the lit part is the dark unlit colour inside the meter. At full width
    // it falls past the meter's end, where the background colour is expected instead.
    EXPECT_EQ (image.getPixelAt (x + c.litWidth, y), c.litWidth < 140 ? dark : juce::Colour (0xff171b17));
    EXPECT_EQ (image.getPixelAt (x, y), c.litWidth > 0 ? juce::Colour (c.colour) : dark);
}

INSTANTIATE_TEST_SUITE_P (Levels, MeterPixels,
                          testing::Values (MeterCase{ 0.96f, 134, 0xffff6655 },
                                           MeterCase{ 0.95f, 133, 0xffa6d37d },
                                           MeterCase{ 1.7f, 140, 0xffff6655 }, MeterCase{ -0.2f, 0, 0 },
                                           MeterCase{ 0.5f, 70, 0xffa6d37d }));

TEST_F (DisplayAndMeter, CurrentStepNumberIsHighlightedOnlyWhilePlaying)
{
    // With no current step set, every number must read as grey text.
    auto image = paintOnly();
    for (int i = 0; i < 16; ++i)
        EXPECT_LT (warmth (image, stepNumber (i)), 30) << i;

    // With currentStep at 4, only number 4 gets a strong red excess, and its neighbour 5 stays
    // grey.
    processor->currentStep = 4;
    image = paintOnly();
    EXPECT_GT (warmth (image, stepNumber (4)), 60);
    EXPECT_LT (warmth (image, stepNumber (5)), 30);
}

TEST_F (DisplayAndMeter, SoundPageDrawsNoStepNumbers)
{
    const auto before = paintOnly();
    // Switching to the sound page must change the step-number strip and leave it all background
    // colour.
    panelControls().soundPage = true;
    const auto after = paintOnly();
    const auto area = stepNumber (0);
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            changed += before.getPixelAt (x, y) != after.getPixelAt (x, y);
    // Some pixels must differ, which proves a number was drawn there before, so the check below
    // really tests its removal.
    EXPECT_GT (changed, 0);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ASSERT_EQ (after.getPixelAt (x, y), juce::Colour (0xff171b17));
}

TEST_F (DisplayAndMeter, SelectionFrameFollowsTheSelectedPad)
{
    // Reads the pixel one below the top edge of a pad button, at its centre, where the selection
    // frame is drawn.
    const auto framePixel = [this] (const juce::Image& image, int pad)
    {
        const auto b = parts().padButtons[(size_t)pad].getBounds();
        return image.getPixelAt (b.getCentreX(), b.getY() + 1);
    };
    const auto withFirst = paintOnly();
    editor->selectPad (7);
    const auto withLast = paintOnly();
    // Moving the selection from pad 0 to pad 7 changes both of their frames and leaves pad 3's
    // untouched. The selected frame must end up brighter than an unselected one.
    EXPECT_NE (framePixel (withFirst, 0), framePixel (withLast, 0));
    EXPECT_NE (framePixel (withFirst, 7), framePixel (withLast, 7));
    EXPECT_EQ (framePixel (withLast, 3), framePixel (withFirst, 3));
    EXPECT_GT (framePixel (withLast, 7).getBrightness(), framePixel (withLast, 3).getBrightness());
}

// A tick paints again only what it changed, as the window's peer paints the areas asked for; the
// window must then look exactly as if all of it had been painted. Each change is followed by two
// ticks: the one that shows it and the one after (a pad light goes out, the meter falls).
struct TickChange
{
    // The case's name, which also prints it in failure messages.
    const char* what;
    // Changes the processor or the window the way another caller or the user would, before the
    // ticks.
    std::function<void (TessaroEditor&, TessaroProcessor&)> change;
};

std::ostream& operator<< (std::ostream& out, const TickChange& c)
{
    return out << c.what;
}

class PartialRepaint : public DisplayAndMeter, public testing::WithParamInterface<TickChange>
{
protected:
    void SetUp() override
    {
        // The window is made visible before the recorder attaches, so its repaint requests are
        // collected.
        DisplayAndMeter::SetUp();
        editor->setVisible (true);
        dirty = &RepaintRecorder::attachTo (*editor);
        // One tick and a whole paint set the starting screen. The requests gathered so far are
        // then dropped, so each test sees only the areas its own change asks for.
        tick();
        screen = wholeWindow();
        dirty->take();
    }

    juce::Image wholeWindow()
    {
        return RepaintRecorder::paintWhole (*editor);
    }

    // Paints what the last changes asked for onto `screen`; returns how many pixels differ from a
    // paint of the whole window.
    int pixelsOffAfterPartialPaint()
    {
        // Only the areas asked for since the last take are painted onto the kept screen. Pixels
        // from earlier ticks stay, as they would in a real window.
        RepaintRecorder::paintRegion (*editor, screen, dirty->take());
        const auto whole = wholeWindow();
        int off = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                off += screen.getPixelAt (x, y) != whole.getPixelAt (x, y);
        return off;
    }

    RepaintRecorder* dirty = nullptr;
    juce::Image screen;
};

TEST_F (PartialRepaint, AnIdleTickPaintsNothing)
{
    for (int i = 0; i < 3; ++i)
    {
        tick();
        // An idle tick must ask for no area at all; take() empties the recorder, so each tick is
        // judged alone.
        EXPECT_TRUE (dirty->take().isEmpty()) << "tick " << i;
    }
}

TEST_F (PartialRepaint, APatternChosenElsewherePaintsOnlyTheOldAndTheNewButton)
{
    // Pattern 4 holds pattern 1's steps, so the grid shows the same steps after the change.
    for (size_t t = 0; t < 8; ++t)
        processor->patterns[3].words[t] = processor->patterns[0].words[t].load();
    // This tick shows pattern 1's steps as they now are, and its requests are then discarded.
    tick();
    dirty->take();

    processor->selectPattern (3);
    tick();
    const auto asked = dirty->take();
    ASSERT_FALSE (asked.isEmpty());
    const auto before = partsOf (*editor).patternButtons[0].getBounds();
    const auto after = partsOf (*editor).patternButtons[3].getBounds();
    // Because the grid shows the same steps after the switch, every area asked for must lie within
    // the old or the new pattern button.
    for (const auto& area : asked)
        EXPECT_TRUE (before.contains (area) || after.contains (area)) << area.toString();
}

TEST_P (PartialRepaint, WindowLooksAsIfWhollyRepainted)
{
    GetParam().change (*editor, *processor);
    // Two ticks follow each change: the one that shows it and the one after, when a light goes out
    // or the meter falls. Each is compared with a whole paint.
    for (int t = 0; t < 2; ++t)
    {
        tick();
        EXPECT_EQ (pixelsOffAfterPartialPaint(), 0) << "tick " << t;
    }
}

// Each case touches one thing the tick reads. 0b10000101 strikes pads 0, 2 and 7, and fetch_xor
// with 0x0110 flips bits 4 and 8 of pattern[2].
INSTANTIATE_TEST_SUITE_P (
    Changes, PartialRepaint,
    testing::Values (
        TickChange{ "pads hit", [] (TessaroEditor&, TessaroProcessor& p) { p.triggeredPads = 0b10000101; } },
        TickChange{ "step moves", [] (TessaroEditor&, TessaroProcessor& p) { p.currentStep = 5; } },
        TickChange{ "loud peak", [] (TessaroEditor&, TessaroProcessor& p) { p.peakLevel = 0.97f; } },
        TickChange{ "pattern edited elsewhere",
                    [] (TessaroEditor&, TessaroProcessor& p) { p.pattern[2].fetch_xor (0x0110); } },
        TickChange{ "pad setting changed elsewhere",
                    [] (TessaroEditor&, TessaroProcessor& p) { p.pads[0].pitch = 5.0f; } },
        TickChange{ "track muted elsewhere",
                    [] (TessaroEditor&, TessaroProcessor& p) { p.pads[3].mute = true; } },
        TickChange{ "new sample on a pad",
                    [] (TessaroEditor&, TessaroProcessor& p)
                    {
                        // A silent sample of 4410 frames with a new name, so pad 1's text changes.
                        juce::AudioBuffer<float> audio (1, 4410);
                        audio.clear();
                        p.install (
                            1, TessaroProcessor::makeSample ("Long Snare Name", std::move (audio), 44100.0));
                    } },
        TickChange{ "playing and paused",
                    [] (TessaroEditor&, TessaroProcessor& p)
                    {
                        // Both flags are set together, so the tick sees playing and paused in the
                        // same state.
                        p.playing = true;
                        p.paused = true;
                    } },
        TickChange{ "value typed",
                    [] (TessaroEditor& e, TessaroProcessor&) { frontPanelOf (e).pressKeypad (4); } },
        TickChange{ "other pad selected", [] (TessaroEditor& e, TessaroProcessor&) { e.selectPad (5); } },
        TickChange{ "pattern selected elsewhere",
                    [] (TessaroEditor&, TessaroProcessor& p) { p.selectPattern (3); } },
        TickChange{ "another pattern plays",
                    [] (TessaroEditor&, TessaroProcessor& p)
                    {
                        p.playing = true;
                        p.playingPattern = 2;
                    } },
        TickChange{ "chain changed elsewhere",
                    [] (TessaroEditor&, TessaroProcessor& p)
                    {
                        // A three-entry chain, switched on, as set from outside the window.
                        p.setChain ({ 0, 2, 2 });
                        p.chainOn = true;
                    } },
        TickChange{ "velocity changed elsewhere",
                    [] (TessaroEditor&, TessaroProcessor& p) { p.patterns[0].velocities[0][0] = 30; } }));
} // namespace
