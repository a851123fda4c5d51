// Where each voice is in its sample, as the audio thread publishes it at the end of a block for the
// window.
#include "EngineFixture.h"
#include "support/EngineAccess.h"

namespace
{
class PublishedPlayheads : public EngineFixture
{
protected:
    void renderBlock (int frames)
    {
        juce::AudioBuffer<float> buffer (2, frames);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
};

TEST_F (PublishedPlayheads, EachBlockPublishesTheSoundingVoicesPadVersionAndFrame)
{
    load (std::vector<float> (10'000, 0.5f), rate, 2);
    pad (2).start = 0.1f;
    load (std::vector<float> (10'000, 0.5f), rate / 2.0, 5);
    pad (5).reverse = true;
    for (int v = 0; v < TessaroProcessor::numVoices; ++v)
        EXPECT_FALSE (processor.playheads.read (v).sounding);

    EngineTestAccess::trigger (processor, 2, 38, 1.0f, false);
    EngineTestAccess::trigger (processor, 5, 41, 1.0f, false);
    renderBlock (300);
    using Place = decltype (processor.playheads)::Place;
    // Pad 3 from frame 1000 at the sample's own rate; pad 6 backwards from its last frame at half.
    EXPECT_EQ (processor.playheads.read (0), (Place{ true, 2, 0, 1300 }));
    EXPECT_EQ (processor.playheads.read (1), (Place{ true, 5, 0, 9999 - 150 }));
    EXPECT_FALSE (processor.playheads.read (2).sounding);

    processor.stop();
    renderBlock (300);
    for (int v = 0; v < TessaroProcessor::numVoices; ++v)
        EXPECT_FALSE (processor.playheads.read (v).sounding) << "voice " << v;
}

TEST (PlayheadWords, HoldEveryPadModeAndFrameAndNoNonsense)
{
    ::Playheads<2> heads;
    using Place = ::Playheads<2>::Place;
    for (const auto& place :
         { Place{ true, 7, 3, 0 }, Place{ true, 0, 0, 2'147'483'000 }, Place{ true, 4, 1, 12'345 } })
    {
        heads.publish (1, true, place.pad, place.rateMode, place.frame + 0.75);
        EXPECT_EQ (heads.read (1), place);
    }
    for (const double nonsense : { -5.0, std::nan (""), 1.0e300 })
    {
        heads.publish (0, true, 1, 2, nonsense);
        EXPECT_EQ (heads.read (0), (Place{ true, 1, 2, 0 }));
    }
    heads.publish (0, false, 1, 2, 10.0);
    EXPECT_EQ (heads.read (0), Place{});
}
} // namespace
