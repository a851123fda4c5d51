// The SOUND page's waveform under a player's mouse: the end marker dragged to the middle of the
// sample is what the instrument saves and plays, and a file dropped on it loads onto the selected
// pad.
#include "RealWindow.h"
#include "support/AudioFixtures.h"

namespace
{
class WaveformAtTheWindow : public realwindow::RealWindow
{
};

TEST_F (WaveformAtTheWindow, EndDraggedToTheMiddleIsSavedAndPlayedFromTheKeyboard)
{
    // A second of a steady level on pad 1, played at its own rate: every frame it plays sounds.
    constexpr int frames = 44100;
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f);
    processor->install (0, TessaroProcessor::makeSample ("Steady", std::move (audio), 44100.0));
    processor->pads[0].rate = 0;
    processor->prepareToPlay (44100.0, 512);

    click (panelOf (*editor).soundPageButton);
    auto& view = panelOf (*editor).waveform;
    ASSERT_TRUE (view.isShowing());
    ASSERT_EQ (view.frames(), frames);

    // From the end marker at the right edge to the middle of the view, which shows the whole sample.
    const auto lane = view.lane();
    const auto screen = view.getScreenBounds();
    const int y = screen.getY() + lane.getY() + 4;
    const int middle = view.getWidth() / 2;
    drag ({ { screen.getX() + view.getWidth() - 1, y },
            { screen.getX() + view.getWidth() - 40, y },
            { screen.getX() + middle, y } });
    const float end = (float)view.fractionAt ((float)middle);
    ASSERT_EQ (processor->pads[0].end.load(), end);
    EXPECT_EQ (processor->pads[0].start.load(), 0.0f);

    // The saved state holds the new end.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    TessaroProcessor restored;
    restored.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (restored.pads[0].end.load(), end);

    // Pad 1's key plays it, as long as the region is.
    press (XK_a);
    std::vector<float> rendered;
    juce::MidiBuffer midi;
    for (int block = 0; block < 2 * frames / 512; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        processor->processBlock (buffer, midi);
        rendered.insert (rendered.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    const auto first = std::find_if (rendered.begin(), rendered.end(), [] (float v) { return v != 0.0f; });
    ASSERT_NE (first, rendered.end()) << "nothing played";
    const auto last = std::find_if (rendered.rbegin(), rendered.rend(), [] (float v) { return v != 0.0f; });
    const auto sounding = (int)(rendered.rend() - last) - (int)(first - rendered.begin());
    EXPECT_NEAR (sounding, (int)(end * (float)frames), 2);
}

// The window's peer finds where a file is dropped as it does for a drop from the desktop.
TEST_F (WaveformAtTheWindow, AFileDroppedOnItLoadsOntoTheSelectedPad)
{
    fixtures::TempFolder folder;
    const auto file = folder.file ("Dropped.wav");
    ASSERT_TRUE (fixtures::writeAudio (file, "WAV", 2, 700, 22050.0));
    click (panelOf (*editor).soundPageButton);
    click (partsOf (*editor).padButtons[4]);
    auto& view = panelOf (*editor).waveform;
    ASSERT_TRUE (view.isShowing());

    juce::ComponentPeer::DragInfo drop;
    drop.files = { file.getFullPathName() };
    drop.position = editor->getLocalPoint (&view, view.getLocalBounds().getCentre());
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_TRUE (peer->handleDragMove (drop));
    EXPECT_TRUE (peer->handleDragDrop (drop));
    settle (realwindow::settleMs);

    ASSERT_NE (processor->padSample (4), nullptr);
    EXPECT_EQ (processor->padSample (4)->name, "Dropped");
    EXPECT_EQ (view.shownNow().sample, processor->padSample (4));
}
} // namespace
