// Outputs: a pad set to its own output sounds there, and only there, once the host has turned that
// output on; otherwise on the main output. Each output is its voices' mix, with the master level and
// the soft clip, so a routed pad's output is what the main output would carry of that pad alone, and
// the main output what it would carry of the others; voices, mute, solo, choke and stealing stay one
// pool across outputs.
//
// The references are the same engine with every pad on the main output and the pads an output leaves
// out muted: a muted voice keeps sounding (at amplitude 0), so it still takes, keeps and chokes
// voices as it does when routed away.
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int busChannels = 2;

struct Hit
{
    int pad;
    int frame;
    int velocity = 100;
};

using Setup = std::function<void (TessaroProcessor&)>;

// Plays `hits` (MIDI notes on the pads' first range) in blocks of `blockSize` frames over `frames`
// frames; every channel of every output, whole.
juce::AudioBuffer<float> play (TessaroProcessor& processor, const std::vector<Hit>& hits, int frames,
                               int blockSize)
{
    processor.prepareToPlay (rate, blockSize);
    const int channels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> whole (channels, frames), block (channels, blockSize);
    for (int done = 0; done < frames; done += blockSize)
    {
        const int count = std::min (blockSize, frames - done);
        block.setSize (channels, count, false, false, true);
        juce::MidiBuffer midi;
        for (const auto& hit : hits)
            if (hit.frame >= done && hit.frame < done + count)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + hit.pad, (juce::uint8)hit.velocity),
                               hit.frame - done);
        processor.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            whole.copyFrom (c, done, block, c, 0, count);
    }
    return whole;
}

void setMaster (TessaroProcessor& processor, float value)
{
    auto* parameter = processor.parameters.getParameter ("master");
    parameter->setValueNotifyingHost (
        processor.parameters.getParameterRange ("master").convertTo0to1 (value));
}

// Loud enough that the soft clip shapes the peaks.
void commonSetup (TessaroProcessor& processor)
{
    setMaster (processor, 1.0f);
    for (auto& pad : processor.pads)
        pad.level = 1.5f;
}

// Channels `first` and first + 1 of `routed` equal channels 0 and 1 of `reference`, frame by frame.
void expectPair (const juce::AudioBuffer<float>& routed, int first, const juce::AudioBuffer<float>& reference,
                 const char* what)
{
    for (int c = 0; c < busChannels; ++c)
        for (int i = 0; i < routed.getNumSamples(); ++i)
            ASSERT_EQ (routed.getSample (first + c, i), reference.getSample (c, i))
                << what << ", channel " << c << ", frame " << i;
}

struct RoutingCase
{
    const char* name;
    std::vector<int> routed; // pads set to their own outputs (turned on)
    std::vector<Hit> hits;
    Setup setup = [] (TessaroProcessor&) {};
    bool ownHeard = true; // whether the routed pads' outputs carry sound
    int frames = 24000;
};

std::vector<Hit> everyPadOnce()
{
    return { { 0, 0 }, { 1, 10, 90 }, { 2, 333, 127 }, { 3, 700, 60 }, { 0, 5000, 127 }, { 2, 5001, 30 } };
}

const RoutingCase routingCases[] = {
    { "TwoPadsOnTheirOwn", { 0, 2 }, everyPadOnce() },
    { "EveryPadOnItsOwn", { 0, 1, 2, 3, 4, 5, 6, 7 }, everyPadOnce() },
    { "MutedOnItsOwn", { 0 }, everyPadOnce(), [] (TessaroProcessor& p) { p.pads[0].mute = true; }, false },
    { "SoloOnTheMainOutput",
      { 0, 2 },
      everyPadOnce(),
      [] (TessaroProcessor& p) { p.pads[1].solo = true; },
      false },
    { "SoloOnItsOwn", { 0 }, everyPadOnce(), [] (TessaroProcessor& p) { p.pads[0].solo = true; } },
    { "ChokedFromTheMainOutput",
      { 0 },
      { { 0, 0 }, { 1, 3000 }, { 0, 9000 }, { 1, 9100 } },
      [] (TessaroProcessor& p)
      {
          p.pads[0].chokeGroup = 1;
          p.pads[1].chokeGroup = 1;
          p.pads[0].loop = true;
      } },
    { "ChokingTheMainOutput",
      { 1 },
      { { 0, 0 }, { 1, 3000 } },
      [] (TessaroProcessor& p)
      {
          p.pads[0].chokeGroup = 2;
          p.pads[1].chokeGroup = 2;
          p.pads[0].loop = true;
      } },
    // Pad 0's looping voice is the oldest when the ninth note comes, and is taken over.
    { "StolenByTheMainOutput",
      { 0 },
      { { 0, 0 },
        { 1, 100 },
        { 1, 200 },
        { 2, 300 },
        { 2, 400 },
        { 3, 500 },
        { 3, 600 },
        { 4, 700 },
        { 5, 4000 } },
      [] (TessaroProcessor& p)
      {
          for (auto& pad : p.pads)
              pad.loop = true;
      } },
};

class Routing : public testing::TestWithParam<std::tuple<RoutingCase, int>>
{
};

TEST_P (Routing, EachOutputCarriesItsPadsAsTheMainOutputWouldAlone)
{
    const auto& [routingCase, blockSize] = GetParam();

    TessaroProcessor routed;
    routed.enableAllBuses();
    ASSERT_EQ (routed.getTotalNumOutputChannels(), busChannels * (1 + TessaroProcessor::numPads));
    commonSetup (routed);
    routingCase.setup (routed);
    for (const int pad : routingCase.routed)
        routed.pads[(size_t)pad].output = TessaroProcessor::ownOutput;
    const auto outputs = play (routed, routingCase.hits, routingCase.frames, blockSize);

    // What the main output of an instrument with every pad on it carries of the pads in `heard`.
    const auto mainOnlyWith = [&] (const std::function<bool (int)>& heard)
    {
        TessaroProcessor reference;
        commonSetup (reference);
        routingCase.setup (reference);
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
            if (!heard (p))
                reference.pads[(size_t)p].mute = true;
        return play (reference, routingCase.hits, routingCase.frames, blockSize);
    };
    const auto isRouted = [&] (int p) {
        return std::find (routingCase.routed.begin(), routingCase.routed.end(), p) !=
               routingCase.routed.end();
    };

    for (const int pad : routingCase.routed)
    {
        const bool hit = std::any_of (routingCase.hits.begin(), routingCase.hits.end(),
                                      [pad] (const Hit& h) { return h.pad == pad; });
        if (!hit)
            continue;
        EXPECT_EQ (outputs.getMagnitude (busChannels * (1 + pad), 0, routingCase.frames) > 0.0f,
                   routingCase.ownHeard)
            << "pad " << pad + 1;
    }
    expectPair (outputs, 0, mainOnlyWith ([&] (int p) { return !isRouted (p); }), "main output");
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
    {
        auto own = isRouted (p) ? mainOnlyWith ([p] (int q) { return q == p; })
                                : juce::AudioBuffer<float> (busChannels, routingCase.frames);
        if (!isRouted (p))
            own.clear();
        expectPair (outputs, busChannels * (1 + p), own,
                    ("pad " + std::to_string (p + 1) + "'s output").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P (Outputs, Routing,
                          testing::Combine (testing::ValuesIn (routingCases), testing::Values (1, 97, 512)),
                          [] (const auto& testInfo)
                          {
                              return std::string (std::get<0> (testInfo.param).name) + "_Block" +
                                     std::to_string (std::get<1> (testInfo.param));
                          });

// A pad set to its own output plays on the main output while the host has not turned that output
// on: the main output is then bit for bit the instrument's with every pad on it.
struct FallbackCase
{
    const char* name;
    std::function<void (TessaroProcessor&)> buses;
};

const FallbackCase fallbackCases[] = {
    { "NoOwnOutputOn", [] (TessaroProcessor&) {} },
    { "EveryOtherOwnOutputOn",
      [] (TessaroProcessor& p)
      {
          p.enableAllBuses();
          p.getBus (false, 1)->enable (false); // pad 1's
          p.getBus (false, 3)->enable (false); // pad 3's
      } },
    { "OwnOutputMono",
      [] (TessaroProcessor& p)
      {
          p.enableAllBuses();
          p.getBus (false, 1)->setCurrentLayout (juce::AudioChannelSet::mono());
          p.getBus (false, 3)->setCurrentLayout (juce::AudioChannelSet::mono());
      } },
};

class Fallback : public testing::TestWithParam<FallbackCase>
{
};

TEST_P (Fallback, APadWhoseOutputIsOffPlaysOnTheMainOutput)
{
    TessaroProcessor routed, reference;
    GetParam().buses (routed);
    commonSetup (routed);
    commonSetup (reference);
    routed.pads[0].output = TessaroProcessor::ownOutput;
    routed.pads[2].output = TessaroProcessor::ownOutput;
    const auto outputs = play (routed, everyPadOnce(), 12000, 128);
    const auto expected = play (reference, everyPadOnce(), 12000, 128);

    expectPair (outputs, 0, expected, "main output");
    for (int c = busChannels; c < outputs.getNumChannels(); ++c)
        EXPECT_EQ (outputs.getMagnitude (c, 0, outputs.getNumSamples()), 0.0f) << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P (Outputs, Fallback, testing::ValuesIn (fallbackCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
