// Documents the reader refuses: each leaves pads, settings, pattern, parameters and transport
// exactly as they were.
#include "InstrumentState.h"
#include "persistence/StateDocument.h"

#include "persistence/DocumentLimits.h"

#include <functional>
#include <limits>

namespace
{
using namespace persistencetest;

// The target plays a distinct instrument with the transport running; a rejected document must
// leave all of it, down to the sample objects.
class Rejection : public DistinctInstrument
{
protected:
    // The target is first restored to the source's instrument, then changed in pitch and
    // transport. A rejected document that still applied anything, or stopped the transport, then
    // shows up in the snapshot.
    Rejection()
    {
        const auto state = stateOf (source);
        target.setStateInformation (state.getData(), (int)state.getSize());
        target.pads[0].pitch = 3.25f;
        target.playing = true;
        target.currentStep = 5;
        target.stopRequested = false;
        before = snapshot (target);
    }

    void expectUnchanged()
    {
        EXPECT_EQ (snapshot (target), before);
    }

    // Taken at the end of the constructor; every rejection is compared against it.
    std::map<std::string, std::string> before;
};

// A short WAV file, written by the tests' own fixture, in text form.
juce::String wavText (const fixtures::TempFolder& temp, int channels, int frames, double rate, int bits = 16)
{
    const auto file = temp.file ("audio.wav");
    fixtures::writeAudio (file, "WAV", channels, frames, rate, bits);
    return audioTextOf (file);
}

struct DocumentCase
{
    const char* label;
    // Damages a valid document in place. temp gives the audio cases a folder to write files in.
    std::function<void (juce::ValueTree& document, const fixtures::TempFolder& temp)> damage;
};

std::ostream& operator<< (std::ostream& os, const DocumentCase& c)
{
    return os << c.label;
}

void setPad (juce::ValueTree& document, int pad, const char* key, const juce::var& value)
{
    padNode (document, pad).setProperty (key, value, nullptr);
}

class RejectedDocuments : public Rejection, public testing::WithParamInterface<DocumentCase>
{
};

TEST_P (RejectedDocuments, ChangeNothing)
{
    auto document = documentOf (source);
    GetParam().damage (document, temp);

    // Each document is refused twice: once by restore directly, which reports false, and once from
    // its bytes through setStateInformation, which reports nothing, so only the snapshot shows it.
    EXPECT_FALSE (stateDocument::restore (target, document));
    expectUnchanged();

    const auto bytes = bytesOf (document);
    target.setStateInformation (bytes.getData(), (int)bytes.getSize());
    expectUnchanged();
}

// A declared count, a dot and forty 'A' characters, so the declared size can be set apart from the
// text that follows it.
const auto declaring = [] (std::size_t count)
{ return juce::String ((juce::int64)count) + "." + juce::String::repeatedString ("A", 40); };

// A document needs version exactly 1 and each index from 0 to the last exactly once. Its audio
// text needs a count, a dot, a count within both the limit and its text, and decodable audio with
// frames at a usable rate no longer than 120 seconds.
INSTANTIATE_TEST_SUITE_P (
    Causes, RejectedDocuments,
    testing::Values (
        DocumentCase{ "otherRootType",
                      [] (auto& d, auto&)
                      {
                          // Same properties and children under another root type.
                          juce::ValueTree other ("TESSARA");
                          other.copyPropertiesAndChildrenFrom (d, nullptr);
                          d = other;
                      } },
        DocumentCase{ "versionTwo", [] (auto& d, auto&) { d.setProperty ("version", 2, nullptr); } },
        DocumentCase{ "noVersion", [] (auto& d, auto&) { d.removeProperty ("version", nullptr); } },
        DocumentCase{ "versionNotANumber", [] (auto& d, auto&)
                      { d.setProperty ("version", std::numeric_limits<double>::quiet_NaN(), nullptr); } },
        DocumentCase{ "sevenPads", [] (auto& d, auto&) { d.removeChild (padNode (d, 4), nullptr); } },
        DocumentCase{ "twoPadsWithIndexThree", [] (auto& d, auto&) { setPad (d, 4, "index", 3); } },
        DocumentCase{ "indexEight", [] (auto& d, auto&) { setPad (d, 7, "index", 8); } },
        DocumentCase{ "indexMinusOne", [] (auto& d, auto&) { setPad (d, 7, "index", -1); } },
        DocumentCase{ "indexMissing",
                      [] (auto& d, auto&) { padNode (d, 2).removeProperty ("index", nullptr); } },
        DocumentCase{ "indexNotANumber", [] (auto& d, auto&)
                      { setPad (d, 2, "index", std::numeric_limits<double>::quiet_NaN()); } },
        DocumentCase{ "audioMissing",
                      [] (auto& d, auto&) { padNode (d, 6).removeProperty ("audio", nullptr); } },
        DocumentCase{ "audioWithoutDot", [] (auto& d, auto&) { setPad (d, 6, "audio", "3gI1X"); } },
        DocumentCase{ "audioDeclaringNegativeCount",
                      [] (auto& d, auto&) { setPad (d, 6, "audio", "-3.gI1X"); } },
        DocumentCase{ "audioDeclaringMoreThanTheLimit", [] (auto& d, auto&)
                      { setPad (d, 6, "audio", declaring (documentLimits::maxAudioBytes + 1)); } },
        DocumentCase{ "audioDeclaringMoreThanItsText",
                      [] (auto& d, auto&) { setPad (d, 6, "audio", declaring (31)); } },
        DocumentCase{ "audioDeclaringAHugeCount",
                      [] (auto& d, auto&) { setPad (d, 6, "audio", "99999999999999999999999.AAAA"); } },
        DocumentCase{
            "audioNotAudio", [] (auto& d, auto&)
            { setPad (d, 6, "audio", juce::MemoryBlock ("not a sound file", 16).toBase64Encoding()); } },
        DocumentCase{ "audioWithoutFrames", [] (auto& d, auto& folder)
                      { setPad (d, 6, "audio", wavText (folder, 1, 0, 44100.0)); } },
        DocumentCase{ "audioOneFrameOver120Seconds", [] (auto& d, auto& folder)
                      { setPad (d, 6, "audio", wavText (folder, 1, 120 * 1000 + 1, 1000.0, 8)); } },
        DocumentCase{ "audioAtAnUnusableRate", [] (auto& d, auto& folder)
                      { setPad (d, 6, "audio", wavText (folder, 1, 100, 10.0)); } },
        DocumentCase{ "audioCutShort",
                      [] (auto& d, auto& folder)
                      {
                          juce::MemoryBlock file;
                          file.fromBase64Encoding (wavText (folder, 2, 4000, 44100.0));
                          // Keeps only the first half of a valid WAV file, so its audio data ends
                          // early.
                          file.setSize (file.getSize() / 2);
                          setPad (d, 6, "audio", file.toBase64Encoding());
                      } }),
    labelOf);

// Byte streams that are not documents at all, or hostile ones.
struct BytesCase
{
    const char* label;
    std::vector<std::uint8_t> bytes;
};

std::ostream& operator<< (std::ostream& os, const BytesCase& c)
{
    return os << c.label;
}

class RejectedBytes : public Rejection, public testing::WithParamInterface<BytesCase>
{
};

// Bytes go in only through setStateInformation, as a host would deliver them.
TEST_P (RejectedBytes, ChangeNothing)
{
    const auto& bytes = GetParam().bytes;
    target.setStateInformation (bytes.data(), (int)bytes.size());
    expectUnchanged();
}

// A type name with its zero byte, then the rest of the stream as given.
std::vector<std::uint8_t> withName (const char* type, std::vector<std::uint8_t> rest)
{
    std::vector<std::uint8_t> bytes (type, type + std::strlen (type) + 1);
    for (auto b : rest)
        bytes.push_back (b);
    return bytes;
}

// Apart from the two non-documents, each stream names a TESSARO root and then declares counts or
// value sizes far beyond the bytes that follow. Each must leave the target as it was.
INSTANTIATE_TEST_SUITE_P (
    Streams, RejectedBytes,
    testing::Values (
        BytesCase{ "text", { 'h', 'e', 'l', 'l', 'o', '\n' } }, BytesCase{ "zeroByte", { 0 } },
        BytesCase{ "hugeChildCount", withName ("TESSARO", { 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        BytesCase{ "hugePropertyCount", withName ("TESSARO", { 4, 0xff, 0xff, 0xff, 0x7f }) },
        BytesCase{ "hugeStringCount",
                   withName ("TESSARO", { 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 5, 'x', 0, 0 }) },
        BytesCase{ "hugeBinaryValue", withName ("TESSARO", { 1, 1, 'v', 0, 4, 0, 0, 0, 0x40, 8 }) },
        BytesCase{ "nestedArrays", withName ("TESSARO", { 1, 1, 'v', 0, 1, 9, 7, 1, 1, 1, 9, 7 }) }),
    labelOf);

TEST_F (Rejection, IgnoresAnEmptyBlock)
{
    const auto state = stateOf (source);
    // A size of zero or below must change nothing.
    target.setStateInformation (state.getData(), 0);
    target.setStateInformation (state.getData(), -5);
    expectUnchanged();
}

TEST_F (Rejection, IgnoresEveryTruncationOfAValidDocument)
{
    // A document of tiny samples keeps the number of prefixes small.
    for (int i = 0; i < Processor::numPads; ++i)
        source.install (i, Processor::makeSample ("s", fixtures::makeBuffer (1, 3), 8000.0));
    const auto state = stateOf (source);
    // Prefix sizes grow by 1 + size / 64: one by one up to 64, then 64, 66, 68, and from 128 to
    // 131. Long documents therefore still get a prefix about every 1.5 percent of their length.
    for (size_t size = 1; size < state.getSize(); size += 1 + size / 64)
    {
        target.setStateInformation (state.getData(), (int)size);
        ASSERT_EQ (snapshot (target), before) << "prefix of " << size << " bytes";
    }
}

TEST_F (Rejection, IgnoresDeepNesting)
{
    std::vector<std::uint8_t> bytes;
    // Each five-byte record is a tree named "N" with a zero-length property count and one child.
    // The stream declares 100000 nested levels and ends without closing any.
    for (int depth = 0; depth < 100000; ++depth)
        for (auto b : { 'N', '\0', '\0', '\1', '\1' })
            bytes.push_back ((std::uint8_t)b);
    target.setStateInformation (bytes.data(), (int)bytes.size());
    expectUnchanged();
}

TEST_F (Rejection, AcceptsTheSameDocumentUndamaged)
{
    // The counterpart of every case above: the document they start from is read.
    source.pads[0].pitch = 1.0f;
    // The fixture's target already holds the source's instrument with pitch 3.25 on pad 0, so
    // reading 1.0 shows the document was applied.
    EXPECT_TRUE (stateDocument::restore (target, documentOf (source)));
    EXPECT_EQ (target.pads[0].pitch.load(), 1.0f);
}
} // namespace
