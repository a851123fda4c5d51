// The SOUND page's waveform: its markers set the pad's region and loop under the mouse, snap to zero
// crossings, are undone as one step per drag, follow a host's restore, and the playheads repaint
// only where they move.
#include "editor/EditorFixture.h"
#include "panel/ParameterTable.h"
#include "support/AudioFixtures.h"
#include "support/EngineAccess.h"
#include "support/ProcessorAccess.h"
#include "support/RepaintRecorder.h"

#include <functional>

namespace
{
using waveformmarkers::Marker;
constexpr int sampleFrames = 1000;

// The fraction each marker's setting holds on `pad`.
float markOf (const TessaroProcessor::Pad& pad, Marker m)
{
    return (float)waveformmarkers::settings[(size_t)m]->load (pad);
}

class Waveform : public editortest::EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        frontPanel().showPage (true);
        editor->selectPad (0);
        useSample ([] (int i) { return std::sin ((float)i * 0.05f) * 0.5f; });
    }

    // A 1000-frame mono sample on pad 0, played at its own rate, with the region 0.1 .. 0.9 and
    // the loop 0.3 .. 0.7 turned on.
    void useSample (const std::function<float (int)>& value)
    {
        juce::AudioBuffer<float> audio (1, sampleFrames);
        for (int i = 0; i < sampleFrames; ++i)
            audio.setSample (0, i, value (i));
        processor->install (0, TessaroProcessor::makeSample ("test", std::move (audio), 44100.0));
        auto& pad = processor->pads[0];
        pad.rate = 0;
        pad.start = 0.1f;
        pad.end = 0.9f;
        pad.loopStart = 0.3f;
        pad.loopEnd = 0.7f;
        pad.loop = true;
        tick();
    }

    WaveformView& view() const
    {
        return panelControls().waveform;
    }

    juce::MouseEvent mouse (juce::Point<float> at, juce::Point<float> down, int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view(),
                                 &view(), now, down, now, clicks, at != down);
    }

    // Where a press takes marker `m`: on its line, in the half of the lane where its tab is.
    juce::Point<float> grip (Marker m) const
    {
        const auto lane = view().lane();
        const bool region = m == Marker::start || m == Marker::end;
        return { view().xOf (markOf (processor->pads[0], m)),
                 (float)(region ? lane.getY() + 4 : lane.getBottom() - 4) };
    }

    // A player's drag of marker `m` through `xs` (the last where the mouse lets go).
    void dragMarker (Marker m, std::initializer_list<float> xs)
    {
        const auto down = grip (m);
        ASSERT_EQ (view().markerAt (down), m);
        view().mouseDown (mouse (down, down));
        for (const float x : xs)
            view().mouseDrag (mouse ({ x, down.y }, down));
        view().mouseUp (mouse ({ *(xs.end() - 1), down.y }, down));
    }

    void doubleClick (Marker m)
    {
        const auto at = grip (m);
        ASSERT_EQ (view().markerAt (at), m);
        view().mouseDown (mouse (at, at));
        view().mouseUp (mouse (at, at));
        view().mouseDown (mouse (at, at, 2));
        view().mouseDoubleClick (mouse (at, at, 2));
        view().mouseUp (mouse (at, at, 2));
    }
};

TEST_F (Waveform, ShowsTheSelectedPadsSampleInTheVersionItPlays)
{
    EXPECT_TRUE (view().isVisible());
    EXPECT_EQ (view().shownNow().sample, processor->padSample (0));
    EXPECT_EQ (view().frames(), sampleFrames);
    processor->pads[0].rate = 2;
    tick();
    EXPECT_EQ (view().shownNow().rateMode, 2);
    EXPECT_EQ (view().frames(), processor->padSample (0)->buffers[2].getNumSamples());

    frontPanel().showPage (false);
    EXPECT_FALSE (view().isVisible());
}

// The waveform takes the place of the four region sliders, which stay beside it as value bars with
// their captions, and overlaps no other control of the SOUND page.
TEST_F (Waveform, TakesTheRegionSlidersPlaceAndLeavesTheOthersWhereTheyWere)
{
    for (auto [width, height] : { std::pair{ 1000, 800 }, std::pair{ 960, 760 }, std::pair{ 1550, 1200 } })
    {
        resize (width, height);
        const int y0 = (int)parts().panelHeight;
        const int column = (width - 20) / 7;
        EXPECT_EQ (view().getBounds(), juce::Rectangle<int> (10 + column, y0 + 139, 3 * column - 10, 53));
        for (int i = 0; i < waveformmarkers::count; ++i)
        {
            const auto& bar = panelControls().parameterSliders[(size_t)i];
            const auto& caption = panelControls().parameterCaptions[(size_t)i];
            EXPECT_TRUE (bar.isVisible() && caption.isVisible());
            EXPECT_EQ (caption.getBounds(), juce::Rectangle<int> (10, y0 + 139 + 13 * i, 66, 13));
            EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (76, y0 + 139 + 13 * i, column - 76, 12));
            EXPECT_EQ (bar.getSliderStyle(), juce::Slider::LinearBar);
        }
        int overlaps = 0;
        for (auto* other : frontPanel().getChildren())
            if (other != &view() && other->isVisible() && other->getBounds().intersects (view().getBounds()))
                ++overlaps;
        for (auto* other : editor->getChildren())
            if (other != &frontPanel() && other->isVisible() &&
                other->getBounds().intersects (view().getBounds()))
                ++overlaps;
        EXPECT_EQ (overlaps, 0) << width << "x" << height;
        EXPECT_LE (view().getBottom(), panelControls().parameterCaptions[parameters::sustain].getY());
        EXPECT_GE (view().getY(), parts().statusLine.getBottom());
    }
}

// The marker, the fraction of the view's width the mouse lets go at, and the fraction the setting
// then holds: the one under the mouse, or its partner's less (a start) or more (an end) one frame,
// or the end of the setting's range.
struct DragCase
{
    Marker marker;
    float share;
    float expected; // NaN: the fraction under the mouse
};

std::ostream& operator<< (std::ostream& out, const DragCase& c)
{
    return out << "marker " << (int)c.marker << " to " << c.share;
}

class MarkerDrag : public Waveform, public testing::WithParamInterface<DragCase>
{
};

constexpr float underTheMouse = std::numeric_limits<float>::quiet_NaN();
constexpr double oneFrame = 1.0 / sampleFrames;

TEST_P (MarkerDrag, SetsTheFractionUnderTheMouseAndStopsAtItsPartner)
{
    const auto c = GetParam();
    const float x = c.share * (float)view().getWidth();
    const float wanted = std::isnan (c.expected) ? (float)view().fractionAt (x) : c.expected;
    dragMarker (c.marker, { grip (c.marker).x + 3.0f, x });
    EXPECT_EQ (markOf (processor->pads[0], c.marker), wanted);

    // The slider and the display show it as they would after a drag of the slider.
    const auto& row = parameters::table[(size_t)c.marker];
    const double shown =
        row.minimum +
        row.step * std::floor ((parameters::shown (row, wanted) - row.minimum) / row.step + 0.5);
    EXPECT_NEAR (panelControls().parameterSliders[(size_t)c.marker].getValue(),
                 juce::jlimit (row.minimum, row.maximum, shown), 1e-9);
    EXPECT_EQ (panelControls().focusedSlider, &panelControls().parameterSliders[(size_t)c.marker]);
    EXPECT_EQ (view().shownNow().marks[(size_t)c.marker], wanted);
}

INSTANTIATE_TEST_SUITE_P (Table, MarkerDrag,
                          testing::Values (DragCase{ Marker::start, 0.25f, underTheMouse },
                                           DragCase{ Marker::end, 0.5f, underTheMouse },
                                           DragCase{ Marker::loopStart, 0.45f, underTheMouse },
                                           DragCase{ Marker::loopEnd, 0.8f, underTheMouse },
                                           DragCase{ Marker::start, 0.95f, (float)(0.9f - oneFrame) },
                                           DragCase{ Marker::end, 0.02f, (float)(0.1f + oneFrame) },
                                           DragCase{ Marker::loopStart, 0.9f, (float)(0.7f - oneFrame) },
                                           DragCase{ Marker::loopEnd, 0.1f, (float)(0.3f + oneFrame) },
                                           DragCase{ Marker::start, -0.2f, 0.0f },
                                           DragCase{ Marker::end, 1.3f, 1.0f }));

TEST_F (Waveform, LoopMarkersOnlyWhileLoopIsOn)
{
    processor->pads[0].loop = false;
    tick();
    const auto lane = view().lane();
    EXPECT_EQ (view().markerAt ({ view().xOf (0.3), (float)lane.getBottom() - 4.0f }), waveformmarkers::none);
    EXPECT_EQ (view().markerAt ({ view().xOf (0.1), (float)lane.getBottom() - 4.0f }), Marker::start);
    processor->pads[0].loop = true;
    tick();
    EXPECT_EQ (view().markerAt ({ view().xOf (0.3), (float)lane.getBottom() - 4.0f }), Marker::loopStart);
}

// A signal positive up to frame 250, negative up to 600, positive again after: its zero crossings
// are at frames 250 and 600.
struct SnapCase
{
    Marker marker;
    float from, partner;
    float expected;
};

std::ostream& operator<< (std::ostream& out, const SnapCase& c)
{
    return out << "marker " << (int)c.marker << " from " << c.from;
}

class ZeroCrossingSnap : public Waveform, public testing::WithParamInterface<SnapCase>
{
};

TEST_P (ZeroCrossingSnap, DoubleClickSnapsToTheNearestCrossingShortOfItsPartner)
{
    const auto c = GetParam();
    useSample ([] (int i) { return i < 250 || i >= 600 ? 0.5f : -0.5f; });
    auto& pad = processor->pads[0];
    waveformmarkers::settings[(size_t)c.marker]->store (pad, c.from);
    waveformmarkers::settings[(size_t)waveformmarkers::partner (c.marker)]->store (pad, c.partner);
    tick();
    const auto steps = ProcessorTestAccess::history (*processor).size();
    doubleClick (c.marker);
    EXPECT_EQ (markOf (pad, c.marker), c.expected);
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), steps + 1);
}

INSTANTIATE_TEST_SUITE_P (
    Table, ZeroCrossingSnap,
    testing::Values (SnapCase{ Marker::start, 0.2f, 0.9f, 0.25f }, SnapCase{ Marker::end, 0.7f, 0.1f, 0.6f },
                     SnapCase{ Marker::loopStart, 0.42f, 0.9f, 0.25f },
                     SnapCase{ Marker::loopEnd, 0.43f, 0.1f, 0.6f },
                     SnapCase{ Marker::start, 0.55f, 0.58f, (float)(0.58f - oneFrame) }));

TEST (WaveformMarkers, NearestZeroCrossing)
{
    juce::AudioBuffer<float> audio (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        // The sum of the channels turns negative at frame 30, is zero at frame 70 and negative again
        // from frame 71.
        audio.setSample (0, i, i < 30 ? 0.25f : (i == 70 ? 0.5f : -0.25f));
        audio.setSample (1, i, i == 70 ? -0.5f : 0.0f);
    }
    for (auto [from, nearest] : { std::pair{ 0, 30 }, std::pair{ 29, 30 }, std::pair{ 49, 30 },
                                  std::pair{ 51, 70 }, std::pair{ 80, 71 }, std::pair{ 500, 71 } })
        EXPECT_EQ (waveformmarkers::nearestZeroCrossing (audio, from), nearest) << "from " << from;

    juce::AudioBuffer<float> never (1, 10);
    for (int i = 0; i < 10; ++i)
        never.setSample (0, i, 1.0f);
    EXPECT_EQ (waveformmarkers::nearestZeroCrossing (never, 4), 4);
}

TEST_F (Waveform, ADragIsOneStepThatUndoTakesBack)
{
    const auto steps = ProcessorTestAccess::history (*processor).size();
    const float width = (float)view().getWidth();
    dragMarker (Marker::end, { 0.85f * width, 0.7f * width, 0.6f * width, 0.5f * width });
    EXPECT_NE (processor->pads[0].end.load(), 0.9f);
    EXPECT_EQ (ProcessorTestAccess::history (*processor).size(), steps + 1);

    editor->undoOrRedo (true);
    EXPECT_EQ (processor->pads[0].end.load(), 0.9f);
    EXPECT_EQ (parts().statusLine.getText(), "Undone: sample end");
    tick();
    EXPECT_EQ (view().shownNow().marks[Marker::end], 0.9f);
    EXPECT_DOUBLE_EQ (panelControls().parameterSliders[parameters::sampleEnd].getValue(), 90.0);
}

TEST_F (Waveform, WheelZoomsAroundTheMouseAndTheAxisScrolls)
{
    const float width = (float)view().getWidth();
    const auto middle = juce::Point<float> (width * 0.5f, 10.0f);
    const double under = view().fractionAt (middle.x);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    for (int i = 0; i < 5; ++i)
        view().mouseWheelMove (mouse (middle, middle), wheel);
    EXPECT_LT (view().viewLength(), 0.5);
    EXPECT_NEAR (view().fractionAt (middle.x), under, 1e-9);

    // Dragging the axis (the whole sample across the view's width) by a tenth of the width moves
    // the view by a tenth of the sample.
    const double before = view().viewStart();
    const juce::Point<float> onAxis ((float)view().axis().getCentreX(), (float)view().axis().getCentreY());
    view().mouseDown (mouse (onAxis, onAxis));
    view().mouseDrag (mouse (onAxis.translated (-width * 0.1f, 0.0f), onAxis));
    view().mouseUp (mouse (onAxis.translated (-width * 0.1f, 0.0f), onAxis));
    EXPECT_NEAR (view().viewStart(), before - 0.1, 1e-3);

    // A marker dragged in the zoomed view takes the fraction under the mouse there.
    processor->pads[0].start = (float)view().fractionAt (width * 0.2f);
    tick();
    dragMarker (Marker::start, { width * 0.3f });
    EXPECT_EQ (processor->pads[0].start.load(), (float)view().fractionAt (width * 0.3f));
}

TEST_F (Waveform, MarksOutsideTheirRangesAreDrawnWithinThem)
{
    auto& pad = processor->pads[0];
    pad.start = -3.0f;
    pad.end = std::numeric_limits<float>::quiet_NaN();
    pad.loopStart = std::numeric_limits<float>::infinity();
    pad.loopEnd = 7.0f;
    tick();
    EXPECT_EQ (view().shownNow().marks, (std::array<float, 4>{ 0.0f, 1.0f, 0.0f, 1.0f }));
}

TEST_F (Waveform, DropOntoItLoadsTheFileOntoTheSelectedPad)
{
    fixtures::TempFolder folder;
    const auto file = folder.file ("Dropped.wav");
    ASSERT_TRUE (fixtures::writeAudio (file, "WAV", 1, 500, 22050.0));
    editor->selectPad (5);
    editor->setVisible (true);
    const auto centre = view().getBoundsInParent().getCentre();
    ASSERT_EQ (editor->getComponentAt (centre), &view());
    ASSERT_EQ (dynamic_cast<juce::FileDragAndDropTarget*> (&view()), nullptr);
    editor->filesDropped ({ file.getFullPathName() }, centre.x, centre.y);
    editortest::runMessageLoop();
    ASSERT_NE (processor->padSample (5), nullptr);
    EXPECT_EQ (processor->padSample (5)->name, "Dropped");
    tick();
    EXPECT_EQ (view().shownNow().sample, processor->padSample (5));
}

class WaveformRepaint : public Waveform
{
protected:
    void SetUp() override
    {
        Waveform::SetUp();
        editor->setVisible (true);
        dirty = &RepaintRecorder::attachTo (*editor);
        processor->prepareToPlay (44100.0, 256);
        tick();
        screen = RepaintRecorder::paintWhole (*editor);
        dirty->take();
    }

    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Paints `areas` onto `screen`, as the peer would; returns how many of the view's pixels then
    // differ from a paint of the whole window.
    int viewPixelsOffAfterPainting (const juce::RectangleList<int>& areas)
    {
        RepaintRecorder::paintRegion (*editor, screen, areas);
        const auto whole = RepaintRecorder::paintWhole (*editor);
        const auto viewArea = view().getBoundsInParent();
        int off = 0;
        for (int y = viewArea.getY(); y < viewArea.getBottom(); ++y)
            for (int x = viewArea.getX(); x < viewArea.getRight(); ++x)
                off += screen.getPixelAt (x, y) != whole.getPixelAt (x, y);
        return off;
    }

    RepaintRecorder* dirty = nullptr;
    juce::Image screen;
};

TEST_F (WaveformRepaint, PlayheadsRepaintOnlyTheirStripsAndNothingWhenSilent)
{
    processor->pads[0].loop = false;
    tick();
    screen = RepaintRecorder::paintWhole (*editor);
    dirty->take();

    EngineTestAccess::trigger (*processor, 0, 36, 1.0f, false);
    renderBlock();
    tick();
    const auto place = processor->playheads.read (0);
    ASSERT_TRUE (place.sounding);
    EXPECT_EQ (view().playheadsShown()[0], place.frame);
    EXPECT_EQ (place.frame, 100 + 256); // from the start at frame 100, one block on

    const auto areas = dirty->take();
    const auto viewArea = view().getBoundsInParent();
    for (const auto& area : areas)
        EXPECT_TRUE (!area.intersects (viewArea) || area.getWidth() <= 3) << area.toString();
    EXPECT_EQ (viewPixelsOffAfterPainting (areas), 0);

    // Silence: the voice has ended, the playhead goes, and then nothing repaints.
    for (int b = 0; b < 10; ++b)
        renderBlock();
    tick();
    EXPECT_EQ (view().playheadsShown()[0], -1);
    dirty->take();
    for (int t = 0; t < 3; ++t)
    {
        renderBlock();
        tick();
        // The meter still falls elsewhere in the window.
        for (const auto& area : dirty->take())
            EXPECT_FALSE (area.intersects (viewArea)) << "tick " << t << ": " << area.toString();
    }
}

TEST_F (WaveformRepaint, AHostRestoreRedrawsTheNewSampleAndMarkers)
{
    TessaroProcessor other;
    juce::AudioBuffer<float> audio (2, 3000);
    audio.clear();
    other.install (0, TessaroProcessor::makeSample ("Restored", std::move (audio), 22050.0));
    other.pads[0].rate = 0;
    other.pads[0].start = 0.25f;
    other.pads[0].end = 0.75f;
    other.pads[0].loop = false;
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor->setStateInformation (state.getData(), (int)state.getSize());
    tick();
    ASSERT_NE (view().shownNow().sample, nullptr);
    EXPECT_EQ (view().shownNow().sample->name, "Restored");
    EXPECT_EQ (view().frames(), 3000);
    EXPECT_EQ (view().shownNow().marks[Marker::start], 0.25f);
    EXPECT_EQ (view().shownNow().marks[Marker::end], 0.75f);
    EXPECT_FALSE (view().shownNow().loop);
    const auto areas = dirty->take();
    EXPECT_TRUE (areas.containsRectangle (view().getBoundsInParent()));
    EXPECT_EQ (viewPixelsOffAfterPainting (areas), 0);
}

// Sharp at the scales of high-density displays: every physical pixel column is drawn on its own.
TEST_F (Waveform, PaintsEachPhysicalColumnAtScale)
{
    for (const float scale : { 1.5f, 2.0f })
    {
        const auto size = view().getLocalBounds();
        juce::Image image (juce::Image::ARGB, (int)std::ceil ((float)size.getWidth() * scale),
                           (int)std::ceil ((float)size.getHeight() * scale), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            view().paintEntireComponent (g, true);
        }
        // Two neighbouring physical columns of the sine differ somewhere: each is its own column.
        int differingPairs = 0;
        const int y0 = (int)((float)view().lane().getY() * scale),
                  y1 = (int)((float)view().lane().getBottom() * scale);
        const int x0 = (int)(view().xOf (0.12) * scale), x1 = (int)(view().xOf (0.28) * scale);
        for (int x = x0; x + 1 < x1; ++x)
        {
            bool differ = false;
            for (int y = y0; y < y1 && !differ; ++y)
                differ = image.getPixelAt (x, y) != image.getPixelAt (x + 1, y);
            differingPairs += differ;
        }
        EXPECT_GT (differingPairs, (x1 - x0) / 2) << "scale " << scale;
    }
}
} // namespace
