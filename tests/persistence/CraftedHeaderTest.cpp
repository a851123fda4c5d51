// Sample files whose headers were written to hurt: any number of channels, any sample size, float
// or integer, WAV and AIFF, block alignments that disagree with the rest. Through the state reader
// and the kit reader each is read or refused without hanging, and a refused one changes nothing.
#include "InstrumentState.h"
#include "persistence/LocalKit.h"

#include "SampleWatchdog.h"

namespace
{
using namespace persistencetest;

// Two frames keep even a 65535-channel file small, and expectRead checks that both are read.
constexpr int frames = 2;
constexpr int rate = 44100;

struct HeaderCase
{
    std::string label;
    bool aiff;
    int channels, bits;
    bool floatingPoint;
    int blockAlign; // WAV only
    bool accepted;
};

std::ostream& operator<< (std::ostream& os, const HeaderCase& c)
{
    return os << c.label;
}

// The audio bytes of a file with `c`'s header: `frames` frames, each channel a small distinct value.
juce::MemoryBlock payload (const HeaderCase& c)
{
    // The sample size is rounded up to whole bytes, with at least one: 12 bits take 2 bytes, 0
    // bits take 1, and 65535 bits take 8192.
    const auto bytesPerSample = juce::jmax (1, (c.bits + 7) / 8);
    juce::MemoryBlock data ((size_t)(frames * c.channels * bytesPerSample), true);
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    for (size_t i = 0; i < data.getSize(); i += (size_t)bytesPerSample)
        bytes[i + (c.aiff ? 0 : (size_t)bytesPerSample - 1)] =
            (juce::uint8) (i / (size_t)bytesPerSample % 7 + 1);
    return data;
}

juce::MemoryBlock craftedWav (const HeaderCase& c)
{
    const auto data = payload (c);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // 36 counts the form type (4), the fmt chunk with its header (24) and the data chunk header
    // (8).
    out.writeInt ((int)(36 + data.getSize()));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Tag 3 marks IEEE float and tag 1 integer PCM.
    out.writeShort (c.floatingPoint ? 3 : 1);
    out.writeShort ((short)c.channels);
    out.writeInt (rate);
    // With a block alignment of 65535 the byte rate is 2,890,093,500, which is above the int
    // range, so it is kept as an unsigned 32-bit pattern.
    out.writeInt ((int)(juce::uint32) ((juce::int64)rate * c.blockAlign)); // wraps as the field does
    out.writeShort ((short)c.blockAlign);
    out.writeShort ((short)c.bits);
    out.write ("data", 4);
    out.writeInt ((int)data.getSize());
    out << data;
    return out.getMemoryBlock();
}

juce::MemoryBlock craftedAiff (const HeaderCase& c)
{
    const auto data = payload (c);
    // An AIFF COMM chunk holds channels (2), frames (4), bits (2) and the rate (10); AIFC adds a
    // compression type (4) and an empty name with its pad byte (2).
    const int commLength = c.floatingPoint ? 24 : 18;
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // 4 for the form type, 8 for the COMM chunk header, 16 for the SSND header with its offset and
    // block-size fields, then the audio.
    out.writeIntBigEndian ((int)(4 + 8 + commLength + 16 + data.getSize()));
    out.write (c.floatingPoint ? "AIFC" : "AIFF", 4);
    out.write ("COMM", 4);
    out.writeIntBigEndian (commLength);
    out.writeShortBigEndian ((short)c.channels);
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian ((short)c.bits);
    const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    out.write (rate44100, sizeof (rate44100));
    if (c.floatingPoint)
    {
        out.write ("fl32", 4);
        out.writeShort (0); // an empty name and its pad byte
    }
    out.write ("SSND", 4);
    out.writeIntBigEndian ((int)(8 + data.getSize()));
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << data;
    return out.getMemoryBlock();
}

juce::MemoryBlock crafted (const HeaderCase& c)
{
    return c.aiff ? craftedAiff (c) : craftedWav (c);
}

HeaderCase makeCase (bool aiff, int channels, int bits, bool floatingPoint, int blockAlign,
                     const char* note = "")
{
    const bool definedSize =
        (bits == 8 || bits == 16 || bits == 24 || bits == 32) && (!floatingPoint || bits == 32);
    // AIFF has no block-alignment field, so only WAV is refused for a mismatched one; for example,
    // 3 channels of 24 bits must give 9, and 6 is refused.
    const bool accepted = channels <= 64 && definedSize && (aiff || blockAlign == channels * bits / 8);
    const auto label = std::string (aiff ? "Aiff" : "Wav") + std::to_string (channels) + "Channels" +
                       std::to_string (bits) + (floatingPoint ? "BitFloat" : "BitInteger") + note;
    return { label, aiff, channels, bits, floatingPoint, blockAlign, accepted };
}

std::vector<HeaderCase> headerCases()
{
    std::vector<HeaderCase> cases;
    for (bool aiff : { false, true })
    {
        // The counts straddle the limit (64 is read, 65 is refused) and reach 65535, the largest a
        // 16-bit field holds.
        for (int channels : { 3, 6, 64, 65, 255, 2049, 4097, 32767, 65535 })
        {
            for (int bits : { 8, 16, 24, 32 })
                cases.push_back (makeCase (aiff, channels, bits, false, channels * bits / 8));
            cases.push_back (makeCase (aiff, channels, 32, true, channels * 4));
        }
        // Float at 8, 16 or 24 bits is not a defined size, so each of these is expected to be
        // refused.
        for (int bits : { 8, 16, 24 })
            cases.push_back (makeCase (aiff, 2, bits, true, 2 * bits / 8));
        // Sizes no reader decodes, among them one flipped byte of an ordinary 16-bit header.
        for (int bits : { 0, 12, 31504, 65535 })
            cases.push_back (makeCase (aiff, 2, bits, false, 2 * bits / 8));
    }

    // 16-bit stereo needs an alignment of 4; each of these values differs from it, so all are
    // refused.
    const std::pair<int, const char*> alignments[] = {
        { 3, "OneShort" }, { 5, "OneOver" }, { 0, "Zero" }, { 65535, "Huge" }
    };
    for (const auto& [blockAlign, note] : alignments)
        cases.push_back (
            makeCase (false, 2, 16, false, blockAlign, (std::string ("BlockAlign") + note).c_str()));
    cases.push_back (makeCase (false, 3, 24, false, 6, "BlockAlignOfTwoChannels"));
    cases.push_back (makeCase (false, 2049, 24, false, 6, "BlockAlignOfTwoChannels"));
    return cases;
}

class CraftedHeaders : public DistinctInstrument, public testing::WithParamInterface<HeaderCase>
{
protected:
    CraftedHeaders()
    {
        // The target starts from the source's state, and its snapshot is taken, so a refused file
        // can be checked to have changed nothing.
        const auto state = stateOf (source);
        target.setStateInformation (state.getData(), (int)state.getSize());
        before = snapshot (target);
    }

    // The pad that read the crafted file holds its first two channels and both frames.
    void expectRead (int pad)
    {
        const auto sample = target.padSample (pad);
        ASSERT_NE (sample, nullptr);
        // At most two channels are kept, whatever the header declares.
        EXPECT_EQ (sample->buffers[0].getNumChannels(), std::min (GetParam().channels, 2));
        EXPECT_EQ (sample->buffers[0].getNumSamples(), frames);
        EXPECT_EQ (sample->rates[0], rate);
        // A magnitude above zero shows that the payload's values were read and not left as
        // silence.
        EXPECT_GT (sample->buffers[0].getMagnitude (0, frames), 0.0f);
    }

    std::map<std::string, std::string> before;
};

TEST_P (CraftedHeaders, AreReadOrRefusedByTheStateReader)
{
    auto document = documentOf (source);
    padNode (document, 6).setProperty ("audio", crafted (GetParam()).toBase64Encoding(), nullptr);
    const auto bytes = bytesOf (document);

    // setStateInformation returns nothing, so the lambda returns true just to satisfy
    // withWatchdog.
    withWatchdog ("the state reader",
                  [&]
                  {
                      target.setStateInformation (bytes.getData(), (int)bytes.getSize());
                      return true;
                  });

    // A refusal must leave the whole snapshot unchanged, not only pad 6.
    if (GetParam().accepted)
        expectRead (6);
    else
        EXPECT_EQ (snapshot (target), before);
}

TEST_P (CraftedHeaders, AreReadOrRefusedByTheKitReader)
{
    const auto name = juce::String ("crafted.") + (GetParam().aiff ? "aiff" : "wav");
    const auto bytes = crafted (GetParam());
    ASSERT_TRUE (temp.file (name).replaceWithData (bytes.getData(), bytes.getSize()));
    // Every other pad gets a valid 100-frame file, so only pad 5's crafted file can make the load
    // fail.
    ASSERT_TRUE (fixtures::writeAudio (temp.file ("s.wav"), "WAV", 1, 100, 44100.0));
    juce::StringArray entries;
    for (int i = 0; i < Processor::numPads; ++i)
        entries.add ("{ \"file\": \"" + (i == 5 ? name : juce::String ("s.wav")) + "\" }");
    const auto kit = temp.file ("crafted.tsrokit");
    kit.replaceWithText ("{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": [ " +
                         entries.joinIntoString (", ") + " ] }");

    juce::String error;
    const auto loaded = withWatchdog ("the kit reader", [&] { return localKit::load (target, kit, error); });

    if (GetParam().accepted)
    {
        EXPECT_TRUE (loaded) << error;
        expectRead (5);
    }
    else
    {
        EXPECT_FALSE (loaded);
        // The error names the crafted file, which shows that this file, and not the kit text,
        // caused the refusal.
        EXPECT_EQ (error, "Sample not found or unreadable: " + name);
        EXPECT_EQ (snapshot (target), before);
    }
}

INSTANTIATE_TEST_SUITE_P (Headers, CraftedHeaders, testing::ValuesIn (headerCases()), labelOf);
} // namespace
