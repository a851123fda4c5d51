// Ogg Vorbis files whose headers ask the decoder for what no encoder writes (codebooks of millions
// of entries or values, thousands of chained links, a page hidden inside another) are refused
// before a reader opens them, alone or inside RIFF, in memory (as the state reader reads) and on
// disk (as an import does). Files the encoder wrote read exactly as the framework's reader reads
// them.
#include "InstrumentState.h"
#include "persistence/SampleFiles.h"

#include "persistence/OggVorbisHeaders.h"
#include "persistence/SampleLimits.h"
#include "persistence/SampleReading.h"
#include "support/OggVorbisCrafting.h"

namespace
{
using namespace persistencetest;
using oggcrafting::Book;
using oggcrafting::Bytes;
using oggcrafting::Encoding;

juce::MemoryBlock blockOf (const Bytes& bytes)
{
    return { bytes.data(), bytes.size() };
}

struct OggCase
{
    const char* label;
    std::function<Bytes()> make;
    const char* extension = ".ogg";
};

std::ostream& operator<< (std::ostream& os, const OggCase& c)
{
    return os << c.label;
}

const Encoding mono{};
const auto hugeBook = [] { return oggcrafting::withBooks (mono, Book{ 1L << 22 }, 1); };

// Each case reads from memory and from a file, into an instrument of its own.
class OggFiles : public testing::TestWithParam<OggCase>
{
protected:
    fixtures::TempFolder temp;
    Processor processor;
};

class RefusedOgg : public OggFiles
{
};

TEST_P (RefusedOgg, IsUnsupportedInMemoryOnDiskAndOnImport)
{
    const auto bytes = GetParam().make();
    sampleReading::Decoded decoded;
    EXPECT_EQ (sampleReading::read (processor.formatManager, blockOf (bytes), decoded),
               sampleReading::Outcome::unsupported);

    const auto file = temp.file (juce::String ("crafted") + GetParam().extension);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    EXPECT_EQ (sampleReading::read (processor.formatManager, file, decoded),
               sampleReading::Outcome::unsupported);

    const auto before = snapshot (processor);
    juce::String error;
    EXPECT_FALSE (sampleFiles::load (processor, 3, file, error));
    EXPECT_EQ (error, sampleLimits::unsupportedMessage);
    EXPECT_EQ (snapshot (processor), before);
}

constexpr auto atTheBound = oggVorbisHeaders::maxBookEntries;

INSTANTIATE_TEST_SUITE_P (
    Crafted, RefusedOgg,
    testing::Values (
        OggCase{ "OneBookOf2To22Entries", hugeBook },
        OggCase{ "TwoHundredBooksOf2To22Entries",
                 [] { return oggcrafting::withBooks (mono, Book{ 1L << 22 }, 200); } },
        OggCase{ "OneBookTwiceTheBound",
                 [] { return oggcrafting::withBooks (mono, Book{ 2 * atTheBound }, 1); } },
        // Each book within the bound, together far beyond what all books of a file may have.
        OggCase{ "TwoHundredBooksAtTheBound",
                 [] { return oggcrafting::withBooks (mono, Book{ atTheBound }, 200); } },
        OggCase{ "NineBooksAtTheBound", [] { return oggcrafting::withBooks (mono, Book{ atTheBound }, 9); } },
        // 4 Mi values from 2048 entries of dimension 2048 (16 MiB of floats at decoding).
        OggCase{ "HugeDimensions",
                 [] {
                     return oggcrafting::withBooks (mono, Book{ 2048, 2048, true }, 1);
                 } },
        OggCase{ "ValuesJustOverTheBound",
                 [] {
                     return oggcrafting::withBooks (mono, Book{ 65536, 32, true }, 1);
                 } },
        OggCase{ "OneLinkTooMany",
                 [] { return oggcrafting::chained (mono, oggVorbisHeaders::maxLinks + 1); } },
        // A page of an ordinary stream inside the body of a page before it.
        OggCase{ "PageHiddenInAPage",
                 [] { return oggcrafting::withHiddenPage (oggcrafting::encode (mono)); } },
        OggCase{ "InRiff", [] { return oggcrafting::inRiff (hugeBook()); }, ".wav" },
        OggCase{ "InRiffOtherTag", [] { return oggcrafting::inRiff (hugeBook(), 0x6771); }, ".wav" }),
    labelOf);

// The framework's reader on the bytes as they are, read as the instrument reads a file.
juce::AudioBuffer<float> readDirectly (const Bytes& bytes)
{
    auto* stream = new juce::MemoryInputStream (bytes.data(), bytes.size(), true);
    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::OggVorbisAudioFormat().createReaderFor (stream, true));
    if (reader == nullptr)
        return {};
    const int kept = juce::jmin ((int)reader->numChannels, 2);
    juce::AudioBuffer<float> audio (kept, (int)reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, kept > 1);
    return audio;
}

void expectSameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
        ASSERT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                                sizeof (float) * (size_t)a.getNumSamples()),
                   0)
            << "channel " << c;
}

class RealOgg : public OggFiles
{
};

TEST_P (RealOgg, ReadsAsTheFrameworksReaderReadsIt)
{
    const auto bytes = GetParam().make();
    const auto plain = readDirectly (bytes);
    ASSERT_GT (plain.getNumSamples(), 0);

    sampleReading::Decoded inMemory, onDisk;
    ASSERT_EQ (sampleReading::read (processor.formatManager, blockOf (bytes), inMemory),
               sampleReading::Outcome::read);
    expectSameAudio (inMemory.audio, plain);

    const auto file = temp.file (juce::String ("real") + GetParam().extension);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ASSERT_EQ (sampleReading::read (processor.formatManager, file, onDisk), sampleReading::Outcome::read);
    expectSameAudio (onDisk.audio, plain);
}

INSTANTIATE_TEST_SUITE_P (
    Encoded, RealOgg,
    testing::Values (OggCase{ "Mono44100", [] { return oggcrafting::encode (mono); } },
                     OggCase{ "LowestQuality8000",
                              [] {
                                  return oggcrafting::encode ({ 1, 8000, -0.1f });
                              } },
                     // The encoder's largest codebook (6561 entries).
                     OggCase{ "Stereo11025",
                              [] {
                                  return oggcrafting::encode ({ 2, 11025, 0.0f });
                              } },
                     OggCase{ "StereoHighest48000",
                              [] {
                                  return oggcrafting::encode ({ 2, 48000, 1.0f });
                              } },
                     // The encoder's most entries and values in one setup header.
                     OggCase{ "SixChannelsHighest44100",
                              [] {
                                  return oggcrafting::encode ({ 6, 44100, 1.0f });
                              } },
                     OggCase{ "Stereo96000",
                              [] {
                                  return oggcrafting::encode ({ 2, 96000, 0.5f, 20000 });
                              } },
                     OggCase{ "TwoLinks", [] { return oggcrafting::chained (mono, 2); } },
                     OggCase{ "AllLinksAllowed",
                              [] { return oggcrafting::chained (mono, oggVorbisHeaders::maxLinks); } },
                     OggCase{ "ExtraBookAtTheBound",
                              [] { return oggcrafting::withBooks (mono, Book{ atTheBound }, 1); } }),
    labelOf);

// The WAV reader hands Ogg inside RIFF to the Ogg reader, which finds the stream after the RIFF
// header: such a file reads as the bare stream does.
TEST (OggInRiff, ReadsAsTheBareStream)
{
    Processor processor;
    const auto bare = oggcrafting::encode (mono);
    const auto plain = readDirectly (bare);
    ASSERT_GT (plain.getNumSamples(), 0);
    for (const std::uint16_t tag : { 0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771 })
    {
        sampleReading::Decoded decoded;
        ASSERT_EQ (
            sampleReading::read (processor.formatManager, blockOf (oggcrafting::inRiff (bare, tag)), decoded),
            sampleReading::Outcome::read)
            << tag;
        expectSameAudio (decoded.audio, plain);
    }
}
} // namespace
