// The front panel's waveform: what it shows of the selected pad, and its markers setting the pad's
// region and loop as the region sliders do.

#include "FrontPanel.h"

#include "ParameterTable.h"

namespace
{
using waveformmarkers::Marker;

// Because the marker values equal the region slider indexes, a Marker can index parameterSliders
// and parameters::table directly below.
static_assert (parameters::sampleStart == (int)waveformmarkers::start &&
                   parameters::sampleEnd == (int)waveformmarkers::end &&
                   parameters::loopStart == (int)waveformmarkers::loopStart &&
                   parameters::loopEnd == (int)waveformmarkers::loopEnd,
               "each marker sets the setting of the region slider at its own index");
} // namespace

void FrontPanel::setupWaveform()
{
    // The waveform is added hidden; the layout decides when it shows.
    addChildComponent (waveform);
    for (int i = 0; i < waveformmarkers::count; ++i)
    {
        // By the assertion above, the first count sliders are the region sliders, drawn here as
        // bars with the region look.
        auto& slider = parameterSliders[(size_t)i];
        slider.setLookAndFeel (&regionValueLook);
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff56644f));
        parameterCaptions[(size_t)i].setFont (juce::Font (RegionValueLook::textHeight));
    }

    // A marker's drag is a drag of its slider: the same focus, display and step.
    waveform.onGrab = [this] (Marker m)
    {
        // The slider's handler is called only when one is set, since calling an empty
        // std::function throws.
        if (auto& started = parameterSliders[(size_t)m].onDragStart)
            started();
    };
    waveform.onRelease = [this] (Marker m)
    {
        if (auto& ended = parameterSliders[(size_t)m].onDragEnd)
            ended();
    };
    // Moving or snapping a marker: the partner marker's stored value bounds the result, placed()
    // turns the fraction into a setting using the sample's frame count, and the write goes through
    // the edit history under the lowercase caption.
    const auto place = [this] (Marker m, double fraction)
    {
        auto& pad = processor.pads[(size_t)window.selectedPad()];
        const auto& setting = *waveformmarkers::settings[(size_t)m];
        const double partnerAt = waveformmarkers::settings[(size_t)waveformmarkers::partner (m)]->load (pad);
        const double value = waveformmarkers::placed (m, fraction, partnerAt, waveform.frames());
        const auto& row = parameters::table[(size_t)m];
        history.edit (juce::String (row.caption).toLowerCase(), [&] { setting.store (pad, value); });
        // The slider shows the value read back from the pad, so it matches what was stored. There
        // is no notification, so the slider's handler does not store it a second time.
        parameterSliders[(size_t)m].setValue (parameters::shown (row, (pad.*row.setting).load()),
                                              juce::dontSendNotification);
        showWaveform();
    };
    waveform.onMove = place;
    waveform.onSnap = place;
}

void FrontPanel::showWaveform()
{
    const int selected = window.selectedPad();
    const auto& pad = processor.pads[(size_t)selected];
    WaveformView::Shown shown;
    shown.sample = processor.padSample (selected);
    // The rate mode is held to 0 to 3, whatever the pad holds.
    shown.rateMode = juce::jlimit (0, 3, pad.rate.load());
    for (int i = 0; i < waveformmarkers::count; ++i)
    {
        // Drawn within the setting's range, whatever a pad holds.
        const auto& setting = *waveformmarkers::settings[(size_t)i];
        const double mark = setting.load (pad);
        // A NaN or infinite setting is drawn at the setting's reset value.
        shown.marks[(size_t)i] =
            (float)(std::isfinite (mark) ? juce::jlimit (setting.low, setting.high, mark) : setting.reset);
    }
    shown.loop = pad.loop;
    shown.reverse = pad.reverse;
    shown.pingPong = pad.pingPong;
    waveform.show (std::move (shown));

    // One entry per voice; -1 hides that voice's playhead.
    std::array<int, TessaroEngine::numVoices> heads{};
    for (int v = 0; v < TessaroEngine::numVoices; ++v)
    {
        const auto place = processor.playheads.read (v);
        // A voice's head shows only if it plays this pad at the rate mode shown and its frame lies
        // inside the drawn sample.
        const bool ours = place.sounding && place.pad == selected &&
                          place.rateMode == waveform.shownNow().rateMode && place.frame < waveform.frames();
        heads[(size_t)v] = ours ? place.frame : -1;
    }
    waveform.showPlayheads (heads);
}
