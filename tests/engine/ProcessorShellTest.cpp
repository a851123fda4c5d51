// The processor as a host addresses it: parameters, buses, programs and fixed answers.
#include "plugin/Processor.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace
{
// One row of the expected host parameter table. isBool makes the test expect an AudioParameterBool
// and skip the interval check, isInt makes it expect an AudioParameterInt, and defaultValue is in
// the parameter's own units, not normalised.
struct ParameterRow
{
    const char* id;
    const char* name;
    float low, high, step, defaultValue;
    bool isBool, isInt;
};

// The order matters. ParametersComeInLayoutOrder matches getParameters()[i] against row i, so a
// new parameter must go here at its layout position, and that test's count of 7 must change with
// it.
const ParameterRow parameterTable[] = {
    { "tempo", "Tempo", 40.0f, 240.0f, 0.01f, 120.0f, false, false },
    { "swing", "Swing", 50.0f, 75.0f, 0.01f, 50.0f, false, false },
    { "master", "Master", 0.0f, 1.0f, 0.01f, 0.7f, false, false },
    { "sync", "Sync DAW", 0.0f, 1.0f, 1.0f, 1.0f, true, false },
    { "length", "Pattern length", 1.0f, 16.0f, 1.0f, 16.0f, false, true },
    { "midiChannel", "MIDI channel (0 = all)", 0.0f, 16.0f, 1.0f, 0.0f, false, true },
    { "noteBase", "MIDI first pad note", 0.0f, 120.0f, 1.0f, 36.0f, false, true },
};

// Lets googletest print a row by its id in failure messages and test listings.
std::ostream& operator<< (std::ostream& os, const ParameterRow& row)
{
    return os << row.id;
}

class ParameterTable : public testing::TestWithParam<ParameterRow>
{
};

// A row passes only if every property matches: the id, version hint 1, the name (up to 100
// characters), the range ends, a linear skew, the step, the concrete parameter class and the
// starting value.
TEST_P (ParameterTable, MatchesTheHostParameterTable)
{
    TessaroProcessor processor;
    const auto& row = GetParam();
    auto* parameter = processor.parameters.getParameter (row.id);
    ASSERT_NE (parameter, nullptr);

    auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
    ASSERT_NE (withId, nullptr);
    EXPECT_EQ (withId->getParameterID(), row.id);
    EXPECT_EQ (withId->getVersionHint(), 1);
    EXPECT_EQ (parameter->getName (100), row.name);

    const auto& range = processor.parameters.getParameterRange (row.id);
    EXPECT_FLOAT_EQ (range.start, row.low);
    EXPECT_FLOAT_EQ (range.end, row.high);
    EXPECT_FLOAT_EQ (range.skew, 1.0f);
    // The interval is compared only for non-bool rows, so the bool row's step of 1 is never
    // checked.
    if (!row.isBool)
    {
        EXPECT_FLOAT_EQ (range.interval, row.step);
    }

    EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, row.isBool);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr, row.isInt);
    // The raw value is unnormalised, so tempo must read 120, not 0.4.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);
}

INSTANTIATE_TEST_SUITE_P (Processor, ParameterTable, testing::ValuesIn (parameterTable),
                          [] (const auto& p) { return std::string (p.param.id); });

// A host may write anything a float holds. A NaN keeps the parameter where it was, through both
// ways a host writes (the wrappers' setValue, and setValueNotifyingHost); infinities are clamped to
// the range's ends; every other value lands as before.
TEST_P (ParameterTable, ANotANumberFromTheHostKeepsTheLastValue)
{
    TessaroProcessor processor;
    const auto& row = GetParam();
    auto* parameter = processor.parameters.getParameter (row.id);
    const auto* raw = processor.parameters.getRawParameterValue (row.id);
    // A value away from each default, so a reset would show. A bool gives 0, an int gives low + 1
    // (length 2, midiChannel 1, noteBase 1), and a float gives low plus a quarter of the range
    // (tempo 40 + 0.25 * 200 = 90, swing 56.25, master 0.25).
    const float set = row.isBool ? 0.0f : row.low + (row.isInt ? 1.0f : 0.25f * (row.high - row.low));
    parameter->setValueNotifyingHost (processor.parameters.getParameterRange (row.id).convertTo0to1 (set));
    ASSERT_FLOAT_EQ (raw->load(), set);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three NaNs with different bit patterns: the plain quiet NaN, its sign-flipped form and one
    // with a payload.
    for (const float payload : { nan, -nan, std::nanf ("1234") })
    {
        parameter->setValueNotifyingHost (payload);
        // An exact comparison, since the stored value must not move at all.
        EXPECT_EQ (raw->load(), set);
        // The normalised value read back must stay finite as well, not only the raw value.
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
        parameter->setValue (payload);
        EXPECT_EQ (raw->load(), set);
        // After setValue the normalised value must still be what the earlier write to set
        // produced.
        EXPECT_EQ (parameter->getValue(),
                   processor.parameters.getParameterRange (row.id).convertTo0to1 (set));
    }

    // Infinities clamp to the range's ends rather than being rejected like NaN.
    parameter->setValueNotifyingHost (std::numeric_limits<float>::infinity());
    EXPECT_EQ (raw->load(), row.high);
    parameter->setValueNotifyingHost (-std::numeric_limits<float>::infinity());
    EXPECT_EQ (raw->load(), row.low);
}

// Beyond the order, the count is fixed at 7, so the host sees no extra parameters.
TEST (ProcessorShell, ParametersComeInLayoutOrder)
{
    TessaroProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i])->getParameterID(),
                   parameterTable[i].id);
    // The tree type names the state's root, so a change here changes what saved state looks like.
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMETERS");
}

TEST (ProcessorShell, FloatParametersShowTwoDecimals)
{
    TessaroProcessor processor;
    EXPECT_EQ (processor.parameters.getParameter ("tempo")->getCurrentValueAsText(), "120.00");
    EXPECT_EQ (processor.parameters.getParameter ("master")->getCurrentValueAsText(), "0.70");
}

// Builds a layout of at most one input bus and one output bus. A disabled set is left out, not
// added, so outputLayout (disabled) yields a layout with no buses at all, the same as a default
// BusesLayout.
juce::AudioProcessor::BusesLayout
outputLayout (juce::AudioChannelSet output, juce::AudioChannelSet input = juce::AudioChannelSet::disabled())
{
    juce::AudioProcessor::BusesLayout layout;
    if (!input.isDisabled())
        layout.inputBuses.add (input);
    if (!output.isDisabled())
        layout.outputBuses.add (output);
    return layout;
}

// Only the output decides. Stereo is accepted with no input, a mono input or a 5.1 input, while
// mono, 5.1 or no output is refused.
TEST (ProcessorShell, AcceptsExactlyAStereoOutput)
{
    TessaroProcessor processor;
    using Set = juce::AudioChannelSet;
    // The layout the processor starts with must pass its own check.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (processor.getBusesLayout()));
    EXPECT_TRUE (processor.isBusesLayoutSupported (outputLayout (Set::stereo())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (outputLayout (Set::stereo(), Set::mono())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (outputLayout (Set::stereo(), Set::create5point1())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (outputLayout (Set::mono())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (outputLayout (Set::create5point1())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (outputLayout (Set::disabled())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (juce::AudioProcessor::BusesLayout{}));
}

// The main stereo output, then each pad's own, off until the host turns it on.
TEST (ProcessorShell, HasAStereoMainOutputThenOnePerPadAndNoInput)
{
    TessaroProcessor processor;
    // Zero input buses: the processor takes MIDI, not audio.
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1 + TessaroProcessor::numPads);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Stereo");
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
    {
        const auto* bus = processor.getBus (false, 1 + p);
        EXPECT_EQ (bus->getName(), "Pad " + juce::String (p + 1));
        EXPECT_FALSE (bus->isEnabledByDefault());
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
    // Only the main pair counts at first, because every pad bus starts disabled.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

// The standalone framework turns every output but the main one off as it creates the processor; the
// standalone program keeps the pads' outputs on all the same, while a plug-in's host decides.
struct FrameworkTurnsOutputsOff
{
    // The wrapper the processor is created under, and the total output channels expected after
    // disableNonMainBuses.
    juce::AudioProcessor::WrapperType wrapper;
    int channelsLeft;
};

class OutputsTheFrameworkTurnsOff : public testing::TestWithParam<FrameworkTurnsOutputsOff>
{
};

TEST_P (OutputsTheFrameworkTurnsOff, StayOnOnlyInTheStandalone)
{
    // setTypeOfNextNewPlugin is static and marks the next processor constructed. It is reset to
    // Undefined right after construction so later tests' processors get no wrapper type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam().wrapper);
    TessaroProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, GetParam().wrapper);
    ASSERT_TRUE (processor.enableAllBuses());
    // Turning every bus on gives the main pair plus a pair per pad.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2 + 2 * TessaroProcessor::numPads);
    processor.disableNonMainBuses();
    // For the standalone this stays at 18 (2 + 2 * 8); for VST3 the pads' buses go off and 2
    // remain.
    EXPECT_EQ (processor.getTotalNumOutputChannels(), GetParam().channelsLeft);
}

INSTANTIATE_TEST_SUITE_P (
    ProcessorShell, OutputsTheFrameworkTurnsOff,
    testing::Values (FrameworkTurnsOutputsOff{ juce::AudioProcessor::wrapperType_Standalone, 18 },
                     FrameworkTurnsOutputsOff{ juce::AudioProcessor::wrapperType_VST3, 2 }),
    [] (const auto& p)
    { return std::string (juce::AudioProcessor::getWrapperTypeDescription (p.param.wrapper)); });

TEST (ProcessorShell, GivesItsFixedAnswers)
{
    TessaroProcessor processor;
    EXPECT_EQ (processor.getName(), "Tessaro");
    // 3.2 seconds is the fixed tail the processor reports to the host.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 3.2);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // The processor must not claim double precision, so hosts keep it on float buffers.
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (ProcessorShell, HasSixteenProgramsThatSelectThePatterns)
{
    TessaroProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 16);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Names are 1-based and zero-padded. Indices outside the list take the nearest end's name: -1
    // gives "Pattern 01", 16 gives "Pattern 16".
    const std::pair<int, const char*> names[] = { { 0, "Pattern 01" },  { 5, "Pattern 06" },
                                                  { 9, "Pattern 10" },  { 15, "Pattern 16" },
                                                  { -1, "Pattern 01" }, { 16, "Pattern 16" } };
    for (const auto& [index, name] : names)
        EXPECT_EQ (processor.getProgramName (index), name) << index;

    // Records track 0's word so the check below can show that changing program leaves pattern
    // content alone.
    const auto patternBefore = processor.pattern[0].load();
    processor.setCurrentProgram (3);
    // Renaming is ignored; program 0 keeps its fixed name.
    processor.changeProgramName (0, "Other");
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    // The current program and the selected pattern are the same index.
    EXPECT_EQ (processor.selectedPattern.load(), 3);
    EXPECT_EQ (processor.getProgramName (0), "Pattern 01");
    EXPECT_EQ (processor.pattern[0].load(), patternBefore);

    // Programs outside the list select nothing.
    for (int index : { -1, 16, 1000 })
    {
        // Each of -1, 16 and 1000 is ignored, leaving program 3 current.
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 3) << index;
    }
}

// The state before any prepareToPlay: 44100 Hz, 120 BPM, and stopped with no recording and no
// pause. A step of -1 means none has been requested, is current or has fired.
TEST (ProcessorShell, AFreshInstanceAssumes44100HzAnd120Bpm)
{
    TessaroProcessor processor;
    EXPECT_DOUBLE_EQ (EngineTestAccess::sampleRate (processor), 44100.0);
    EXPECT_DOUBLE_EQ (EngineTestAccess::currentTempo (processor), 120.0);
    EXPECT_FALSE (processor.playing.load());
    EXPECT_FALSE (processor.recording.load());
    EXPECT_FALSE (processor.paused.load());
    EXPECT_EQ (processor.currentStep.load(), -1);
    EXPECT_EQ (processor.requestedStep.load(), -1);
    EXPECT_EQ (processor.triggeredPads.load(), 0u);
    EXPECT_EQ (processor.resetPads.load(), 0u);
    EXPECT_FALSE (processor.stopRequested.load());
    EXPECT_EQ (EngineTestAccess::lastFiredStep (processor), -1);
    for (const auto& v : EngineTestAccess::voices (processor))
        EXPECT_FALSE (v.active);
    // Eight pads each start with a sample at rate 1, and the processor keeps hold of all eight.
    for (int p = 0; p < 8; ++p)
    {
        EXPECT_NE (processor.padSample (p), nullptr);
        EXPECT_EQ (processor.pads[(size_t)p].rate.load(), 1);
    }
    EXPECT_EQ (EngineTestAccess::retainedSamples (processor).size(), 8u);
}

// The state is dirtied first so each reset is observable. prepareToPlay clears voices and the
// sequencer clock but leaves the playing flag and the loaded kit alone.
TEST (ProcessorShell, PrepareToPlaySilencesVoicesAndRestartsTheClockButKeepsTheKit)
{
    TessaroProcessor processor;
    EngineTestAccess::voices (processor)[3].active = true;
    EngineTestAccess::nextStep (processor) = 7;
    EngineTestAccess::stepCountdown (processor) = 123.0;
    EngineTestAccess::lastFiredStep (processor) = 4;
    EngineTestAccess::sequencerRunning (processor) = true;
    EngineTestAccess::hostWasPlaying (processor) = true;
    processor.playing = true;
    auto kick = processor.padSample (0);

    processor.prepareToPlay (96000.0, 256);

    EXPECT_DOUBLE_EQ (EngineTestAccess::sampleRate (processor), 96000.0);
    EXPECT_FALSE (EngineTestAccess::voices (processor)[3].active);
    EXPECT_EQ (EngineTestAccess::nextStep (processor), 0);
    EXPECT_DOUBLE_EQ (EngineTestAccess::stepCountdown (processor), 0.0);
    EXPECT_EQ (EngineTestAccess::lastFiredStep (processor), -1);
    EXPECT_FALSE (EngineTestAccess::sequencerRunning (processor));
    EXPECT_FALSE (EngineTestAccess::hostWasPlaying (processor));
    EXPECT_TRUE (processor.playing.load());
    // The same sample object as before shows that the kit was not reloaded.
    EXPECT_EQ (processor.padSample (0), kick);
}
} // namespace
