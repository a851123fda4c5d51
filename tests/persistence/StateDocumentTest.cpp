// The state document: what the writer puts in it, byte for byte, and what the reader takes back.
#include "persistence/StateDocument.h"
#include "InstrumentState.h"

#include <cmath>
#include <limits>

namespace
{
using namespace persistencetest;

// The tree stream of the format, written out by hand.
struct Stream
{
    // Bytes are appended in call order. Each helper returns the stream, so a whole tree can be
    // written as one chain.
    juce::MemoryBlock bytes;

    // Appends one byte per value. Counts in this format are a one-byte length followed by the
    // count, as {1, 7} for the PAD's seven properties below.
    Stream& raw (std::initializer_list<int> values)
    {
        for (auto v : values)
            bytes.append (&v, 1);
        return *this;
    }
    // A name ends with its zero byte, so "PAD" takes four bytes.
    Stream& name (const char* s)
    {
        bytes.append (s, std::strlen (s) + 1);
        return *this;
    }
    // A property is its name, then a value size of 5 (one type byte plus four data bytes), type 1,
    // and the four bytes of v.
    Stream& integer (const char* key, int32_t v)
    {
        name (key).raw ({ 1, 5, 1 });
        bytes.append (&v, 4);
        return *this;
    }
    // Size 9 is the type byte plus the eight bytes of the double; type 4 marks it.
    Stream& real (const char* key, double v)
    {
        name (key).raw ({ 1, 9, 4 });
        bytes.append (&v, 8);
        return *this;
    }
    // A boolean carries no data bytes: size 1, then type 2 for true or 3 for false.
    Stream& flag (const char* key, bool v)
    {
        return name (key).raw ({ 1, 1, v ? 2 : 3 });
    }
    // A string's size counts its type byte and its terminating zero, so "abc" gets size 5, type 5,
    // then the text and its zero.
    Stream& string (const char* key, const juce::String& v)
    {
        const auto utf8 = v.toStdString();
        name (key).raw ({ 1, (int)utf8.size() + 2, 5 });
        return name (utf8.c_str());
    }
};

// Pins the text form of audio to JUCE's MemoryBlock encoding, which the hand-written stream below
// embeds as the "audio" value.
TEST (AudioTextForm, IsTheFrameworksEncoding)
{
    const juce::MemoryBlock abc ("abc", 3);
    EXPECT_EQ (abc.toBase64Encoding(), "3.gI1X");
}

TEST (StateBytes, FollowTheTreeStreamFormatByteForByte)
{
    // Properties keep the order they are set in here, and the stream must list them in that same
    // order.
    juce::ValueTree document ("TESSARO");
    document.setProperty ("version", 1, nullptr);
    juce::ValueTree pad ("PAD");
    pad.setProperty ("index", 3, nullptr);
    pad.setProperty ("pattern", 0x8001, nullptr);
    pad.setProperty ("pitch", -2.5, nullptr);
    pad.setProperty ("reverse", true, nullptr);
    pad.setProperty ("loop", false, nullptr);
    pad.setProperty ("name", "abc", nullptr);
    pad.setProperty ("audio", "3.gI1X", nullptr);
    document.appendChild (pad, nullptr);

    Stream expected;
    // After the root's name come its property count (one), the version, and its child count (one).
    expected.name ("TESSARO").raw ({ 1, 1 }).integer ("version", 1).raw ({ 1, 1 });
    expected.name ("PAD")
        .raw ({ 1, 7 })
        .integer ("index", 3)
        .integer ("pattern", 0x8001)
        .real ("pitch", -2.5);
    expected.flag ("reverse", true).flag ("loop", false).string ("name", "abc").string ("audio", "3.gI1X");
    // The PAD has no children, so its child count of zero ends the stream.
    expected.raw ({ 0 });

    // The whole block is compared, so any change of key order, value type or size in the writer
    // fails here.
    EXPECT_EQ (bytesOf (document), expected.bytes);
}

TEST_F (DistinctInstrument, WritesEveryPadWithItsKeysInOrder)
{
    // The writer puts a copy of the parameter state first, so child i + 1 is pad i.
    const auto document = documentOf (source);
    ASSERT_EQ (document.getType().toString(), "TESSARO");
    EXPECT_EQ (document.getNumProperties(), 1);
    EXPECT_EQ (document.getProperty ("version"), juce::var (1));
    ASSERT_EQ (document.getNumChildren(), 9);
    EXPECT_TRUE (document.getChild (0).isEquivalentTo (source.parameters.copyState()));

    // A pad in a choke group carries "chokeGroup" after "solo"; a pad in none carries the keys it
    // carried before there were groups, so its bytes are what they were.
    const juce::StringArray keys{ "index",     "pattern", "pitch",    "level",    "pan",       "rate",
                                  "reverse",   "loop",    "fine",     "start",    "end",       "loopStart",
                                  "loopEnd",   "attack",  "decay",    "sustain",  "releaseMs", "cutoff",
                                  "resonance", "bend",    "bendTime", "pingPong", "gate",      "filter",
                                  "mute",      "solo",    "name",     "audio" };
    auto grouped = keys;
    // Inserting before "name" places "chokeGroup" right after "solo", where the writer puts it.
    grouped.insert (keys.indexOf ("name"), "chokeGroup");
    int padsInNone = 0;
    for (int i = 0; i < Processor::numPads; ++i)
    {
        const auto pad = document.getChild (i + 1);
        ASSERT_EQ (pad.getType().toString(), "PAD");
        // Group 0 means no group, and such a pad must carry exactly the older keys.
        const int group = source.pads[(size_t)i].chokeGroup.load();
        padsInNone += group == 0;
        const auto& expected = group == 0 ? keys : grouped;
        ASSERT_EQ (pad.getNumProperties(), expected.size()) << "pad " << i;
        for (int k = 0; k < expected.size(); ++k)
            EXPECT_EQ (pad.getPropertyName (k).toString(), expected[k]) << "pad " << i << " key " << k;
        if (group != 0)
        {
            EXPECT_TRUE (pad.getProperty ("chokeGroup").isInt());
            EXPECT_EQ (pad.getProperty ("chokeGroup"), juce::var (group));
        }

        // Types matter for the bytes: these keys must stay int, double or bool whatever value they
        // hold.
        EXPECT_TRUE (pad.getProperty ("index").isInt());
        EXPECT_TRUE (pad.getProperty ("pattern").isInt());
        EXPECT_TRUE (pad.getProperty ("rate").isInt());
        EXPECT_TRUE (pad.getProperty ("pitch").isDouble());
        EXPECT_TRUE (pad.getProperty ("solo").isBool());
        EXPECT_EQ (pad.getProperty ("index"), juce::var (i));
        EXPECT_EQ ((int)pad.getProperty ("pattern"), source.pattern[(size_t)i].load());
        EXPECT_EQ ((double)pad.getProperty ("bendTime"), (double)source.pads[(size_t)i].bendTime.load());
    }
    // The source must have pads of both kinds, or one branch of the loop goes unchecked.
    EXPECT_GT (padsInNone, 0);
    EXPECT_LT (padsInNone, Processor::numPads);
}

// No pad of a fresh Processor may carry a chokeGroup key.
TEST (StateDocument, OfAFreshInstanceNamesNoChokeGroup)
{
    Processor fresh;
    const auto document = documentOf (fresh);
    for (int i = 0; i < Processor::numPads; ++i)
        EXPECT_FALSE (padNode (document, i).hasProperty ("chokeGroup")) << "pad " << i;
}

// Each "audio" value must decode to a complete WAV file. JUCE's reader then checks its bit depth,
// rate, channels and length against the sample's first buffer.
TEST_F (DistinctInstrument, StoresEachSampleAsA24BitWavAtItsSourceRate)
{
    const auto document = documentOf (source);
    juce::WavAudioFormat wav;
    for (int i = 0; i < Processor::numPads; ++i)
    {
        juce::MemoryBlock file;
        ASSERT_TRUE (file.fromBase64Encoding (padNode (document, i).getProperty ("audio").toString()));
        ASSERT_GT (file.getSize(), 4u);
        // A WAV file starts with "RIFF". Checking it first gives a plain failure before the reader
        // is tried.
        EXPECT_EQ (juce::String ((const char*)file.getData(), 4), "RIFF");

        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (file, false), true));
        ASSERT_NE (reader, nullptr);
        const auto sample = source.padSample (i);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->sampleRate, sample->rates[0]);
        EXPECT_EQ ((int)reader->numChannels, sample->buffers[0].getNumChannels());
        EXPECT_EQ (reader->lengthInSamples, sample->buffers[0].getNumSamples());
    }
}

TEST_F (DistinctInstrument, RestoresEverySettingPatternWordNameAndParameter)
{
    // The snapshot is taken before writing, so the comparison also shows that writing changed
    // nothing in the source.
    const auto before = snapshot (source);
    const auto state = stateOf (source);
    target.setStateInformation (state.getData(), (int)state.getSize());

    auto restored = snapshot (target);
    auto expected = before;
    for (int i = 0; i < Processor::numPads; ++i)
    {
        const auto key = "pad" + std::to_string (i) + ".sample";
        // The sample key must change, because a restore installs a new sample object even for the
        // same audio; the name must match.
        EXPECT_NE (restored[key], expected[key]) << "pad " << i << " keeps its old sample";
        restored.erase (key);
        expected.erase (key);
        EXPECT_EQ (target.padSample (i)->name, source.padSample (i)->name);
    }
    // A restore stops the transport, retains the eight new samples and asks for the voices to go.
    for (const char* bookkeeping : { "stopRequested", "retainedSamples" })
    {
        restored.erase (bookkeeping);
        expected.erase (bookkeeping);
    }
    EXPECT_EQ (restored, expected);
}

TEST_F (DistinctInstrument, RestoresAudioAt24BitPrecisionAndTheSourceRate)
{
    // Each restored sample must lie within one 24-bit step, 1 / 8388607 (8388607 is 2^23 - 1), of
    // the original, at the same rate and size.
    ASSERT_TRUE (stateDocument::restore (target, documentOf (source)));
    for (int i = 0; i < Processor::numPads; ++i)
    {
        const auto& original = source.padSample (i)->buffers[0];
        const auto& restored = target.padSample (i)->buffers[0];
        EXPECT_EQ (target.padSample (i)->rates[0], source.padSample (i)->rates[0]);
        ASSERT_EQ (restored.getNumChannels(), original.getNumChannels());
        ASSERT_EQ (restored.getNumSamples(), original.getNumSamples());
        for (int c = 0; c < original.getNumChannels(); ++c)
            for (int f = 0; f < original.getNumSamples(); ++f)
                ASSERT_NEAR (restored.getSample (c, f), original.getSample (c, f), 1.0 / 8388607.0)
                    << "pad " << i << " channel " << c << " frame " << f;
    }
}

TEST_F (DistinctInstrument, WritingARestoredInstrumentGivesTheSameBytes)
{
    // Restoring from the source's bytes, then from the target's own bytes, must reach a fixed
    // point where writing gives the same block again.
    const auto state = stateOf (source);
    ASSERT_TRUE (
        stateDocument::restore (target, juce::ValueTree::readFromData (state.getData(), state.getSize())));
    const auto again = stateOf (target);
    // The second restore's result goes unchecked; only the bytes written after it are compared.
    stateDocument::restore (target, juce::ValueTree::readFromData (again.getData(), again.getSize()));
    EXPECT_EQ (stateOf (target), again);
}

TEST_F (DistinctInstrument, CutsNamesToEightyCharacters)
{
    auto document = documentOf (source);
    // "é" is two UTF-8 bytes but one character. The ten-character unit repeated ten times gives
    // 100 characters and 110 bytes, and the limit of 80 counts characters.
    const auto longName = juce::String::repeatedString ("\xc3\xa9"
                                                        "bcdefghij",
                                                        10);
    padNode (document, 2).setProperty ("name", longName, nullptr);
    padNode (document, 3).setProperty ("name", longName.substring (0, 80), nullptr);
    // A missing name reads as empty, not as a rejected document.
    padNode (document, 4).removeProperty ("name", nullptr);

    ASSERT_TRUE (stateDocument::restore (target, document));
    EXPECT_EQ (target.padSample (2)->name, longName.substring (0, 80));
    EXPECT_EQ (target.padSample (2)->name.length(), 80);
    EXPECT_EQ (target.padSample (3)->name, longName.substring (0, 80));
    EXPECT_EQ (target.padSample (4)->name, "");
}

TEST_F (DistinctInstrument, StopsTheTransportAndLeavesRecordingAlone)
{
    // All four are set so that each reset checked below is the restore's own doing. Recording is
    // the one flag it must leave alone.
    target.playing = true;
    target.paused = true;
    target.recording = true;
    target.currentStep = 7;
    ASSERT_TRUE (stateDocument::restore (target, documentOf (source)));
    EXPECT_FALSE (target.playing.load());
    EXPECT_FALSE (target.paused.load());
    EXPECT_TRUE (target.recording.load());
    EXPECT_EQ (target.currentStep.load(), -1);
    EXPECT_TRUE (target.stopRequested.load());
}

TEST_F (DistinctInstrument, WithoutParametersKeepsTheHostParameters)
{
    auto document = documentOf (source);
    // Without PARAMETERS, the host's current values stand: tempo stays 77 and noteBase is
    // unchanged, while pad settings are still read.
    document.removeChild (document.getChildWithName ("PARAMETERS"), nullptr);
    setParameter (target, "tempo", 77.0f);
    const auto before = snapshot (target);

    ASSERT_TRUE (stateDocument::restore (target, document));
    EXPECT_EQ (*target.parameters.getRawParameterValue ("tempo"), 77.0f);
    EXPECT_EQ (snapshot (target)["parameter.noteBase"], before.at ("parameter.noteBase"));
    EXPECT_EQ (target.pads[1].pitch.load(), source.pads[1].pitch.load());
}

TEST_F (DistinctInstrument, IgnoresPropertiesAndChildrenItDoesNotKnow)
{
    auto document = documentOf (source);
    // Unknown keys on the root and on a pad, and an EXTRA child with an "index" placed between the
    // parameters and the first pad, must not shift or replace pad 5's settings.
    document.setProperty ("comment", "made elsewhere", nullptr);
    padNode (document, 5).setProperty ("colour", 0xff00ff, nullptr);
    juce::ValueTree extra ("EXTRA");
    extra.setProperty ("index", 3, nullptr);
    document.addChild (extra, 1, nullptr);

    ASSERT_TRUE (stateDocument::restore (target, document));
    EXPECT_EQ (target.pads[5].cutoff.load(), source.pads[5].cutoff.load());
}

// One key of one pad set to a value (or removed), and what the pad then holds.
struct SettingCase
{
    const char* label;
    const char* key;
    juce::var stored; // void: the key is removed
    // The value the pad holds afterwards; for "pattern" it is the 16-bit word.
    double expected;
};

std::ostream& operator<< (std::ostream& os, const SettingCase& c)
{
    return os << c.label;
}

// Reads a setting back through a new document of p, so the value is the one the writer puts out.
double padValue (Processor& p, int pad, const juce::String& key)
{
    auto document = documentOf (p);
    return (double)padNode (document, pad).getProperty (key);
}

class Settings : public DistinctInstrument, public testing::WithParamInterface<SettingCase>
{
};

// Only one key of pad 6 is changed, so every other key of the document stays valid.
TEST_P (Settings, AreReadWithTheirFallbacksAndClamps)
{
    const auto& c = GetParam();
    auto document = documentOf (source);
    auto pad = padNode (document, 6);
    if (c.stored.isVoid())
        pad.removeProperty (c.key, nullptr);
    else
        pad.setProperty (c.key, c.stored, nullptr);

    ASSERT_TRUE (stateDocument::restore (target, document));
    // The pattern is checked on the processor as a 16-bit word. Other keys are read through the
    // written document, with the expected value rounded through float, so 0.9999 compares as the
    // float nearest it.
    if (juce::String (c.key) == "pattern")
        EXPECT_EQ (target.pattern[6].load(), (uint16_t)c.expected);
    else
        EXPECT_EQ (padValue (target, 6, c.key), (double)(float)c.expected);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// A missing key takes its fallback, and out-of-range values are clamped (rate 7 to 3, pitch 30 to
// 24, resonance 1 to 0.95). Pattern keeps its low 16 bits: 65541 is 0x10005, giving 5, and -1
// gives 65535. NaN and infinities read as missing, numeric text is parsed, and chokeGroup is held
// to 0 to 8.
INSTANTIATE_TEST_SUITE_P (
    PadTable, Settings,
    testing::Values (SettingCase{ "missingLevelIsSilent", "level", {}, 0.0 },
                     SettingCase{ "missingPitchIsZero", "pitch", {}, 0.0 },
                     SettingCase{ "missingRateIsOriginal", "rate", {}, 0.0 },
                     SettingCase{ "missingPatternIsEmpty", "pattern", {}, 0.0 },
                     SettingCase{ "missingReverseIsOff", "reverse", {}, 0.0 },
                     SettingCase{ "missingEndIsOne", "end", {}, 1.0 },
                     SettingCase{ "missingLoopEndIsOne", "loopEnd", {}, 1.0 },
                     SettingCase{ "missingAttackIsTwo", "attack", {}, 2.0 },
                     SettingCase{ "missingSustainIsOne", "sustain", {}, 1.0 },
                     SettingCase{ "missingReleaseIsEighty", "releaseMs", {}, 80.0 },
                     SettingCase{ "missingCutoffIsOpen", "cutoff", {}, 20000.0 },
                     SettingCase{ "missingBendTimeIsHundred", "bendTime", {}, 100.0 },
                     SettingCase{ "rateSevenIsThree", "rate", 7, 3.0 },
                     SettingCase{ "rateMinusTwoIsZero", "rate", -2, 0.0 },
                     SettingCase{ "rateAsTextIsRead", "rate", "2", 2.0 },
                     SettingCase{ "pitchThirtyIsTwentyFour", "pitch", 30.0, 24.0 },
                     SettingCase{ "startOneIsBelowOne", "start", 1.0, 0.9999 },
                     SettingCase{ "endZeroIsAboveZero", "end", 0.0, 0.0001 },
                     SettingCase{ "resonanceOneIsCapped", "resonance", 1.0, 0.95 },
                     SettingCase{ "releaseZeroIsFive", "releaseMs", 0.0, 5.0 },
                     SettingCase{ "cutoffHugeIsCapped", "cutoff", 1.0e300, 20000.0 },
                     SettingCase{ "pattern65541KeepsLowBits", "pattern", 65541, 5.0 },
                     SettingCase{ "patternMinusOneIsAllSteps", "pattern", -1, 65535.0 },
                     SettingCase{ "pitchNotANumberIsMissing", "pitch", nan, 0.0 },
                     SettingCase{ "levelInfiniteIsMissing", "level", inf, 0.0 },
                     SettingCase{ "endNotANumberIsOne", "end", nan, 1.0 },
                     SettingCase{ "releaseMinusInfinityIsEighty", "releaseMs", -inf, 80.0 },
                     SettingCase{ "bendTimeNotANumberAsTextIsHundred", "bendTime", "nan", 100.0 },
                     SettingCase{ "rateNotANumberIsOriginal", "rate", nan, 0.0 },
                     SettingCase{ "patternInfiniteIsEmpty", "pattern", inf, 0.0 },
                     SettingCase{ "missingChokeGroupIsNone", "chokeGroup", {}, 0.0 },
                     SettingCase{ "chokeGroupEightIsKept", "chokeGroup", 8, 8.0 },
                     SettingCase{ "chokeGroupNineIsEight", "chokeGroup", 9, 8.0 },
                     SettingCase{ "chokeGroupMinusOneIsNone", "chokeGroup", -1, 0.0 },
                     SettingCase{ "chokeGroupAsTextIsRead", "chokeGroup", "5", 5.0 },
                     SettingCase{ "chokeGroupNotANumberIsNone", "chokeGroup", nan, 0.0 }),
    labelOf);

TEST_F (DistinctInstrument, ANotANumberParameterTakesItsDefault)
{
    // A NaN tempo and an infinite master fall back to the expected 120 and 0.7. Swing, untouched
    // in the document, keeps the document's 61.5.
    auto document = documentOf (source);
    auto parameters = document.getChildWithName ("PARAMETERS");
    parameters.getChildWithProperty ("id", "tempo").setProperty ("value", nan, nullptr);
    parameters.getChildWithProperty ("id", "master").setProperty ("value", inf, nullptr);

    ASSERT_TRUE (stateDocument::restore (target, document));
    EXPECT_EQ (*target.parameters.getRawParameterValue ("tempo"), 120.0f);
    EXPECT_EQ (*target.parameters.getRawParameterValue ("master"), 0.7f);
    EXPECT_EQ (*target.parameters.getRawParameterValue ("swing"), 61.5f);
}

TEST_F (DistinctInstrument, KeepsOnlyTheProcessorsOwnParametersInItsState)
{
    // A 1000-character junk property and a PARAM with an unknown id are both dropped, so the
    // restored parameter state equals the source's exactly.
    auto document = documentOf (source);
    auto parameters = document.getChildWithName ("PARAMETERS");
    parameters.setProperty ("junk", juce::String::repeatedString ("x", 1000), nullptr);
    juce::ValueTree stranger ("PARAM");
    stranger.setProperty ("id", "volume", nullptr);
    stranger.setProperty ("value", 3.0, nullptr);
    parameters.appendChild (stranger, nullptr);

    ASSERT_TRUE (stateDocument::restore (target, document));
    EXPECT_TRUE (target.parameters.copyState().isEquivalentTo (source.parameters.copyState()));
}

// Stored audio in another form than the writer's own.
class StoredAudio : public DistinctInstrument
{
protected:
    // Writes a file of the given format, channels, frames, rate and bits through the fixture. It
    // then stores the file's text form as pad 1's audio and returns what restore reports.
    bool restoreWithAudio (const juce::String& format, int channels, int frames, double rate, int bits = 16)
    {
        const auto file = temp.file ("stored." + format);
        EXPECT_TRUE (fixtures::writeAudio (file, format, channels, frames, rate, bits));
        auto document = documentOf (source);
        padNode (document, 1).setProperty ("audio", audioTextOf (file), nullptr);
        return stateDocument::restore (target, document);
    }
};

TEST_F (StoredAudio, InAiffIsAccepted)
{
    ASSERT_TRUE (restoreWithAudio ("AIFF", 2, 1000, 44100.0));
    EXPECT_EQ (target.padSample (1)->buffers[0].getNumSamples(), 1000);
    // The 1e-4 tolerance allows for the 16-bit quantisation of the ramp.
    EXPECT_NEAR (target.padSample (1)->buffers[0].getSample (0, 10), fixtures::ramp (0, 10), 1.0e-4);
}

TEST_F (StoredAudio, InFlacIsAccepted)
{
    ASSERT_TRUE (restoreWithAudio ("FLAC", 1, 1000, 48000.0));
    EXPECT_EQ (target.padSample (1)->rates[0], 48000.0);
    EXPECT_NEAR (target.padSample (1)->buffers[0].getSample (0, 10), fixtures::ramp (0, 10), 1.0e-4);
}

TEST_F (StoredAudio, WithFourChannelsKeepsTheFirstTwo)
{
    ASSERT_TRUE (restoreWithAudio ("WAV", 4, 500, 44100.0));
    const auto& audio = target.padSample (1)->buffers[0];
    ASSERT_EQ (audio.getNumChannels(), 2);
    EXPECT_NEAR (audio.getSample (0, 7), fixtures::ramp (0, 7), 1.0e-4);
    // Channel 1 must be the file's second channel, not a copy of the first.
    EXPECT_NEAR (audio.getSample (1, 7), fixtures::ramp (1, 7), 1.0e-4);
}

TEST_F (StoredAudio, OfExactly120SecondsIsAccepted)
{
    // 120 × 1000 frames at 1000 Hz is exactly 120 seconds, the longest length accepted. The
    // rejected case is one frame more, and 8 bits keep the file small.
    EXPECT_TRUE (restoreWithAudio ("WAV", 1, 120 * 1000, 1000.0, 8));
}
} // namespace
