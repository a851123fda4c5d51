// Ordinary sample files carrying chunks written to hurt the readers' header parsers (a metadata
// chunk claiming gigabytes, a chunk list that runs past the end, XML nested until the stack runs
// out, thousands of markers or zero-length sub-chunks) and FLAC streams that do not state their
// length. Through the state reader and the import each is read or refused without hanging.
#include "InstrumentState.h"
#include "persistence/SampleFiles.h"

#include "SampleWatchdog.h"

namespace
{
using namespace persistencetest;

constexpr int frames = 64;

juce::MemoryBlock chunk (const char* type, const juce::MemoryBlock& body, bool bigEndian = false,
                         juce::int64 declared = -1)
{
    juce::MemoryOutputStream out;
    out.write (type, 4);
    const auto length = (int)(declared >= 0 ? (juce::uint32)declared : (juce::uint32)body.getSize());
    bigEndian ? out.writeIntBigEndian (length) : out.writeInt (length);
    out << body;
    return out.getMemoryBlock();
}

juce::MemoryBlock repeated (const juce::MemoryBlock& block, int times)
{
    juce::MemoryBlock all;
    for (int i = 0; i < times; ++i)
        all.append (block.getData(), block.getSize());
    return all;
}

juce::MemoryBlock text (const juce::String& s)
{
    return { s.toRawUTF8(), s.getNumBytesAsUTF8() };
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
        block.append (&v, 1);
    return block;
}

// Mono 16-bit audio with its fmt and data chunks, then `extra`.
juce::MemoryBlock wav (const juce::MemoryBlock& extra)
{
    juce::MemoryOutputStream fmt;
    fmt.writeShort (1);
    fmt.writeShort (1);
    fmt.writeInt (44100);
    fmt.writeInt (88200);
    fmt.writeShort (2);
    fmt.writeShort (16);
    juce::MemoryBlock body ("WAVE", 4);
    body.append (chunk ("fmt ", fmt.getMemoryBlock()).getData(), 24);
    const auto data = chunk ("data", repeated (bytes ({ 0, 16 }), frames));
    body.append (data.getData(), data.getSize());
    body.append (extra.getData(), extra.getSize());
    return chunk ("RIFF", body);
}

// Mono 16-bit AIFF audio with `extra` between its COMM and SSND chunks (no SSND chunk when
// `withData` is false).
juce::MemoryBlock aiff (const juce::MemoryBlock& extra, bool withData = true)
{
    juce::MemoryOutputStream comm;
    comm.writeShortBigEndian (1);
    comm.writeIntBigEndian (frames);
    comm.writeShortBigEndian (16);
    const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    comm.write (rate44100, sizeof (rate44100));
    juce::MemoryBlock body ("AIFF", 4);
    const auto format = chunk ("COMM", comm.getMemoryBlock(), true);
    body.append (format.getData(), format.getSize());
    body.append (extra.getData(), extra.getSize());
    auto samples = repeated (bytes ({ 0 }), 8); // offset and block size
    const auto audio = repeated (bytes ({ 16, 0 }), frames);
    samples.append (audio.getData(), audio.getSize());
    const auto data = chunk ("SSND", samples, true);
    if (withData)
        body.append (data.getData(), data.getSize());
    return chunk ("FORM", body, true);
}

// A FLAC file of `seconds` of quiet mono audio at 8 kHz whose header states no length.
juce::MemoryBlock flacWithoutLength (const fixtures::TempFolder& temp, int seconds)
{
    const auto file = temp.file ("unstated.flac");
    fixtures::writeAudio (file, "FLAC", 1, seconds * 8000, 8000.0, 16,
                          [] (int, int i) { return i % 2 ? 0.25f : 0.0f; });
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    auto* info = static_cast<juce::uint8*> (block.getData()) + 8 + 10; // "fLaC", block header, sizes
    info[3] &= 0xf0;                                                   // the 36 bits of the frame count
    std::fill (info + 4, info + 8, (juce::uint8)0);
    return block;
}

struct HostileCase
{
    const char* label;
    const char* extension;
    std::function<juce::MemoryBlock (const fixtures::TempFolder&)> make;
    bool accepted;
    juce::String message = {}; // the import's when refused
};

std::ostream& operator<< (std::ostream& os, const HostileCase& c)
{
    return os << c.label;
}

class HostileFiles : public DistinctInstrument, public testing::WithParamInterface<HostileCase>
{
protected:
    HostileFiles()
    {
        const auto state = stateOf (source);
        target.setStateInformation (state.getData(), (int)state.getSize());
        before = snapshot (target);
    }

    std::map<std::string, std::string> before;
};

TEST_P (HostileFiles, AreReadOrRefusedByTheStateReader)
{
    auto document = documentOf (source);
    padNode (document, 2).setProperty ("audio", GetParam().make (temp).toBase64Encoding(), nullptr);
    const auto state = bytesOf (document);

    withWatchdog ("the state reader",
                  [&]
                  {
                      target.setStateInformation (state.getData(), (int)state.getSize());
                      return true;
                  });

    if (GetParam().accepted)
        EXPECT_GT (target.padSample (2)->buffers[0].getMagnitude (0, frames), 0.0f);
    else
        EXPECT_EQ (snapshot (target), before);
}

TEST_P (HostileFiles, AreReadOrRefusedByTheImport)
{
    const auto file = temp.file (juce::String ("hostile.") + GetParam().extension);
    const auto content = GetParam().make (temp);
    ASSERT_TRUE (file.replaceWithData (content.getData(), content.getSize()));

    juce::String error;
    const auto loaded =
        withWatchdog ("the import", [&] { return sampleFiles::load (target, 2, file, error); });

    EXPECT_EQ (loaded, GetParam().accepted) << error;
    if (!GetParam().accepted)
    {
        EXPECT_EQ (error, GetParam().message);
        EXPECT_EQ (snapshot (target), before);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Files, HostileFiles,
    testing::Values (
        HostileCase{ "wavWithDeeplyNestedXml", "wav",
                     [] (auto&)
                     { return wav (chunk ("iXML", text (juce::String::repeatedString ("<a>", 100000)))); },
                     true },
        HostileCase{ "wavWithAMetadataChunkClaimingGigabytes", "wav",
                     [] (auto&) { return wav (chunk ("bext", text ("x"), false, 0xfffffff0)); }, true },
        HostileCase{ "wavWithACueListRunningPastTheEnd", "wav",
                     [] (auto&) { return wav (chunk ("LIST", text ("adtl"), false, 4000)); }, true },
        HostileCase{ "wavWithThousandsOfEmptyLabels", "wav",
                     [] (auto&)
                     {
                         auto labels = text ("adtl");
                         const auto empty = repeated (chunk ("labl", {}), 20000);
                         labels.append (empty.getData(), empty.getSize());
                         return wav (chunk ("LIST", labels));
                     },
                     true },
        HostileCase{ "aiffWithThousandsOfMarkerLists", "aiff",
                     [] (auto&) {
                         return aiff (repeated (chunk ("MARK", bytes ({ 0xff, 0xff }), true), 2000));
                     },
                     true },
        HostileCase{ "aiffWithThousandsOfEmptyCategories", "aiff",
                     [] (auto&) { return aiff (repeated (chunk ("cate", {}, true), 20000)); }, true },
        HostileCase{ "aiffWithoutSoundData", "aiff", [] (auto&) { return aiff ({}, false); }, false,
                     "Unsupported format. Use WAV or AIFF." },
        HostileCase{ "flacWithoutLengthWithinTheLimit", "flac",
                     [] (auto& temp) { return flacWithoutLength (temp, 2); }, true },
        HostileCase{ "flacWithoutLengthBeyondTheLimit", "flac",
                     [] (auto& temp) { return flacWithoutLength (temp, 121); }, false,
                     "Maximum: 120 seconds and 30 MB per sample." }),
    labelOf);
} // namespace
