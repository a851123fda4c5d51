// State saved through the built VST3 bundle restores, in a second instance, an instrument that
// renders the same audio sample for sample; a damaged state leaves an instance playing as before.
#include "HostState.h"
#include "support/OggVorbisCrafting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 96; // a bar at 120 beats per minute, and a little more

// Eight pads unlike the demo kit's: their own sounds, rates, pitches, levels, pans, a looping
// pad, a reversed one, the filter, and a pattern; the parameters are changed too.
juce::MemoryBlock distinctDocument()
{
    std::vector<hoststate::PadSpec> pads;
    for (int i = 0; i < 8; ++i)
    {
        hoststate::PadSpec pad;
        pad.rate = i % 2 == 0 ? 44100.0 : 32000.0;
        pad.audio.setSize (1 + i % 2, 6000 + 1000 * i);
        for (int c = 0; c < pad.audio.getNumChannels(); ++c)
            for (int f = 0; f < pad.audio.getNumSamples(); ++f)
                pad.audio.setSample (c, f,
                                     0.6f * std::sin (0.02f * (float)(f * (i + 1))) *
                                         std::exp (-0.0004f * (float)f) * (c == 0 ? 1.0f : 0.7f));
        auto& s = pad.settings;
        s.set ("pattern", 0x1111 << (i % 4));
        s.set ("pitch", -5.0 + 1.5 * i);
        s.set ("level", 0.5 + 0.1 * i);
        s.set ("pan", -0.8 + 0.2 * i);
        s.set ("rate", i % 4);
        s.set ("reverse", i == 3);
        s.set ("loop", i == 1);
        s.set ("releaseMs", 40.0);
        s.set ("cutoff", 2000.0 + 1000.0 * i);
        s.set ("resonance", 0.3);
        s.set ("filter", i % 3 == 0);
        s.set ("bend", i == 5 ? 7.0 : 0.0);
        pads.push_back (std::move (pad));
    }
    return hoststate::document (pads, { { "tempo", 126.0 }, { "master", 0.55 }, { "swing", 58.0 } });
}

// Every pad is played, the looping pad 1 held from block 2 to block 80.
void script (int block, juce::MidiBuffer& midi)
{
    if (block % 8 == 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 8) % 8, (juce::uint8)100), 17);
    if (block == 2)
        midi.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8)90), 100);
    if (block == 80)
        midi.addEvent (juce::MidiMessage::noteOff (1, 37), 5);
}

double energy (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int f = 0; f < audio.getNumSamples(); ++f)
            sum += (double)audio.getSample (c, f) * audio.getSample (c, f);
    return sum;
}

void expectSameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int f = 0; f < a.getNumSamples(); ++f)
            ASSERT_EQ (a.getSample (c, f), b.getSample (c, f)) << "channel " << c << " frame " << f;
}

class StateThroughTheBundle : public testing::Test
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = pluginhost::load (pluginhost::builtBundle(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
    {
        const auto block = rawstate::wrap (component);
        instance.setStateInformation (block.getData(), (int)block.getSize());
    }

    static juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, int first = 0,
                                          int count = blocks)
    {
        return hoststate::render (instance, first, count, blockSize, sampleRate, script);
    }
};

// What the test helpers take out of a host's block is the document and nothing of the wrapper's
// trailer: the document's own stream, byte for byte.
TEST_F (StateThroughTheBundle, UnwrapsToExactlyTheInstrumentsDocument)
{
    auto instance = load();
    ASSERT_TRUE (instance);
    const auto bytes = rawstate::get (*instance);
    const auto document = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (document.hasType ("TESSARO"));
    juce::MemoryOutputStream rewritten;
    document.writeToStream (rewritten);
    EXPECT_EQ (rewritten.getMemoryBlock(), bytes);
}

TEST_F (StateThroughTheBundle, RestoresInASecondInstanceThatSoundsTheSame)
{
    auto first = load(), second = load(), fresh = load();
    ASSERT_TRUE (first && second && fresh);

    setComponentState (*first, distinctDocument());
    const auto saved = hoststate::stateOf (*first);
    second->setStateInformation (saved.getData(), (int)saved.getSize());

    const auto document = rawstate::unwrap (saved);
    ASSERT_GT (document.getSize(), 0u);
    EXPECT_EQ (rawstate::unwrap (hoststate::stateOf (*second)), document);
    EXPECT_NE (rawstate::unwrap (hoststate::stateOf (*fresh)), document) << "the document was not taken";

    const auto original = play (*first);
    const auto restored = play (*second);
    EXPECT_GT (energy (original), 1.0);
    EXPECT_NE (energy (play (*fresh)), energy (original));
    expectSameAudio (original, restored);
}

// An Ogg Vorbis file made to exhaust the decoder, in place of pad 3's sample.
juce::MemoryBlock withHostileOgg (const juce::MemoryBlock& document, const oggcrafting::Bytes& ogg)
{
    return rawstate::withPadFile (document, 3, juce::MemoryBlock (ogg.data(), ogg.size()));
}

const oggcrafting::Encoding monoOgg{};
const oggcrafting::Book hugeBook{ 1L << 22 };

// Ways a stored state can be damaged; each leaves the instance as it was.
struct Damage
{
    const char* label;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& document)> apply;
};

std::ostream& operator<< (std::ostream& os, const Damage& d)
{
    return os << d.label;
}

class DamagedState : public StateThroughTheBundle, public testing::WithParamInterface<Damage>
{
};

TEST_P (DamagedState, LeavesTheInstancePlayingAsBefore)
{
    auto damaged = load(), untouched = load();
    ASSERT_TRUE (damaged && untouched);
    const auto document = distinctDocument();
    setComponentState (*damaged, document);
    setComponentState (*untouched, document);

    expectSameAudio (play (*damaged, 0, blocks / 2), play (*untouched, 0, blocks / 2));
    setComponentState (*damaged, GetParam().apply (document));
    expectSameAudio (play (*damaged, blocks / 2, blocks / 2), play (*untouched, blocks / 2, blocks / 2));

    EXPECT_EQ (rawstate::unwrap (hoststate::stateOf (*damaged)),
               rawstate::unwrap (hoststate::stateOf (*untouched)));
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, DamagedState,
    testing::Values (Damage{ "cutShort", [] (const juce::MemoryBlock& d)
                             { return juce::MemoryBlock (d.getData(), d.getSize() / 2); } },
                     Damage{ "oneByteChanged",
                             [] (const juce::MemoryBlock& d)
                             {
                                 juce::MemoryBlock changed (d);
                                 changed[1] = 'X'; // the root is no longer "TESSARO"
                                 return changed;
                             } },
                     Damage{ "hugeChildCount",
                             [] (const juce::MemoryBlock&)
                             {
                                 const unsigned char bytes[] = { 'T', 'E', 'S', 'S',  'A',  'R',  'O',
                                                                 0,   0,   4,   0xff, 0xff, 0xff, 0x7f };
                                 return juce::MemoryBlock (bytes, sizeof (bytes));
                             } },
                     // A setup header with a codebook of 2^22 entries, or 200 of them; a chain of
                     // more links than a file may have; the first inside RIFF.
                     Damage{ "oggWithAHugeCodebook", [] (const juce::MemoryBlock& d)
                             { return withHostileOgg (d, oggcrafting::withBooks (monoOgg, hugeBook, 1)); } },
                     Damage{ "oggWithTwoHundredHugeCodebooks",
                             [] (const juce::MemoryBlock& d) {
                                 return withHostileOgg (d, oggcrafting::withBooks (monoOgg, hugeBook, 200));
                             } },
                     Damage{ "oggOfSeventeenLinks", [] (const juce::MemoryBlock& d)
                             { return withHostileOgg (d, oggcrafting::chained (monoOgg, 17)); } },
                     Damage{ "oggInRiffWithAHugeCodebook",
                             [] (const juce::MemoryBlock& d) {
                                 return withHostileOgg (
                                     d, oggcrafting::inRiff (oggcrafting::withBooks (monoOgg, hugeBook, 1)));
                             } },
                     Damage{ "noise",
                             [] (const juce::MemoryBlock&)
                             {
                                 juce::MemoryBlock noise (5000);
                                 juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());
                                 return noise;
                             } }),
    [] (const testing::TestParamInfo<Damage>& p) { return std::string (p.param.label); });
} // namespace
