// The header walks of WAV, AIFF, FLAC and Ogg files that decide what a reader may be handed, and the
// stream views that hide the metadata chunks the readers would parse.
#include "SampleHeaders.h"

#include "FlacLength.h"
#include "OggVorbisHeaders.h"
#include "SampleLimits.h"

#include <algorithm>
#include <vector>

namespace
{
int chunkName (const char* name)
{
    return (int)juce::ByteOrder::littleEndianInt (name);
}

bool isOneOf (int type, std::initializer_list<const char*> names)
{
    return std::any_of (names.begin(), names.end(),
                        [type] (const char* name) { return type == chunkName (name); });
}

// The chunks the readers parse only for metadata, which they are kept from seeing.
const std::initializer_list<const char*> wavMetadata = { "bext", "smpl", "inst", "INST", "cue ",
                                                         "axml", "iXML", "LIST", "acid", "Trkn" };
const std::initializer_list<const char*> aiffMetadata = { "MARK", "COMT", "INST", "basc", "cate" };
const char* const hiddenName = "JUNK";

// A header walk goes exactly where the framework's parser goes (the same stream calls, so the same
// positions), and ends where it ends.
enum class Step
{
    next,   // go on to the next chunk
    stop,   // the parser stops here; what it has read was checked
    ogg,    // the parser stops here and hands the whole stream to the Ogg Vorbis reader
    refuse, // the header is refused
};

// How a header walk ends.
enum class Walk
{
    accepted,
    refused,
    oggInside, // RIFF around an Ogg Vorbis stream, which is read from the file's start
};

using Positions = std::vector<juce::int64>;

bool isAcceptedFormat (unsigned channels, unsigned bits, bool floatingPoint)
{
    return channels >= 1 && channels <= (unsigned)sampleLimits::maxFileChannels &&
           sampleLimits::isUncompressedSampleSize ((int)bits, floatingPoint);
}

//==================================================================================================
// WAV

Step checkWavFormat (juce::InputStream& in, juce::uint32 length)
{
    const auto start = in.getPosition();
    const auto format = (juce::uint16)in.readShort();
    const auto channels = (juce::uint16)in.readShort();
    in.skipNextBytes (8); // rate and bytes per second
    const auto blockAlign = (juce::uint16)in.readShort();
    const auto bits = (juce::uint16)in.readShort();

    // Ogg Vorbis inside RIFF: the WAV reader hands the whole stream to the Ogg reader.
    constexpr juce::uint16 oggFormats[] = { 0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771 };
    if (std::find (std::begin (oggFormats), std::end (oggFormats), format) != std::end (oggFormats))
        return Step::ogg;

    constexpr juce::uint32 minLength = 16, extensibleLength = 40;
    constexpr juce::uint16 floatFormat = 3, extensibleFormat = 0xfffe;
    bool floatingPoint = format == floatFormat;
    if (format == extensibleFormat && length >= extensibleLength)
    {
        in.setPosition (start + 24); // the sub-format's first field: 3 for floating point
        floatingPoint = in.readInt() == floatFormat;
    }

    if (length < minLength || !isAcceptedFormat (channels, bits, floatingPoint) ||
        blockAlign != channels * bits / 8)
        return Step::refuse;
    return Step::next;
}

Walk walkWav (juce::InputStream& in, Positions& hidden)
{
    juce::uint64 end = 0;
    juce::int64 rf64DataLength = 0;
    const auto first = in.readInt();
    const bool rf64 = first == chunkName ("RF64");
    if (rf64)
        in.skipNextBytes (4);
    else if (first == chunkName ("RIFF"))
        end = (juce::uint64) (juce::uint32)in.readInt() + (juce::uint64)in.getPosition();
    else
        return Walk::accepted;

    const auto riffStart = in.getPosition();
    if (in.readInt() != chunkName ("WAVE"))
        return Walk::accepted;

    if (rf64)
    {
        if (in.readInt() != chunkName ("ds64"))
            return Walk::accepted;
        const auto length = (juce::uint32)in.readInt();
        if (length < 28)
            return Walk::accepted;
        const auto chunkEnd = in.getPosition() + length + (length & 1);
        end = (juce::uint64)in.readInt64() + (juce::uint64)riffStart;
        rf64DataLength = in.readInt64();
        in.setPosition (chunkEnd);
    }

    while ((juce::uint64)in.getPosition() < end && !in.isExhausted())
    {
        const auto typeAt = in.getPosition();
        const auto type = in.readInt();
        const auto length = (juce::uint32)in.readInt();
        auto chunkEnd = in.getPosition() + length + (length & 1);

        if (type == chunkName ("fmt "))
        {
            const auto step = checkWavFormat (in, length);
            if (step == Step::ogg)
                return Walk::oggInside;
            if (step != Step::next)
                return step == Step::stop ? Walk::accepted : Walk::refused;
        }
        else if (type == chunkName ("data"))
        {
            if (rf64 && rf64DataLength > 0)
                chunkEnd = in.getPosition() + rf64DataLength + (rf64DataLength & 1);
        }
        else if (isOneOf (type, wavMetadata))
            hidden.push_back (typeAt);
        else if (chunkEnd <= in.getPosition())
            break;

        in.setPosition (chunkEnd);
    }
    return Walk::accepted;
}

//==================================================================================================
// AIFF

Step checkAiffFormat (juce::InputStream& in, juce::uint32 length)
{
    const auto channels = (juce::uint16)in.readShortBigEndian();
    in.skipNextBytes (4); // frames
    const auto bits = (juce::uint16)in.readShortBigEndian();
    unsigned char rate[10] = {};
    in.read (rate, sizeof (rate));

    // The parser reads a compression type after 18 bytes whenever the chunk is longer.
    constexpr juce::uint32 minLength = 18, compressedLength = 22;
    if (length < minLength || (length > minLength && length < compressedLength) ||
        !isAcceptedFormat (channels, bits, false))
        return Step::refuse;

    // A rate the parser cannot read ends its walk.
    if ((rate[0] & 0x80) != 0 || rate[0] != 0x40 || rate[1] > 0x1c)
        return Step::stop;
    if (length == minLength)
        return Step::next;

    const auto compression = in.readInt();
    if (isOneOf (compression, { "fl32", "FL32" }))
        return bits == sampleLimits::floatSampleBits ? Step::next : Step::refuse;
    return isOneOf (compression, { "NONE", "twos", "sowt" }) ? Step::next : Step::stop;
}

Walk walkAiff (juce::InputStream& in, Positions& hidden)
{
    if (in.readInt() != chunkName ("FORM"))
        return Walk::accepted;
    const auto length = in.readIntBigEndian();
    const auto end = in.getPosition() + length;
    if (!isOneOf (in.readInt(), { "AIFF", "AIFC" }))
        return Walk::accepted;

    bool hasVersion = false, hasData = false, hasFormat = false;
    while (in.getPosition() < end)
    {
        const auto typeAt = in.getPosition();
        const auto type = in.readInt();
        const auto chunkLength = (juce::uint32)in.readIntBigEndian();
        const auto chunkEnd = in.getPosition() + chunkLength;

        if (type == chunkName ("FVER"))
        {
            hasVersion = true;
            const auto version = in.readIntBigEndian();
            if (version != 0 && version != (int)0xa2805140)
                break;
        }
        else if (type == chunkName ("COMM"))
        {
            hasFormat = true;
            const auto step = checkAiffFormat (in, chunkLength);
            if (step == Step::refuse)
                return Walk::refused;
            if (step == Step::stop)
                break;
        }
        else if (type == chunkName ("SSND"))
            hasData = true;
        else
        {
            if (isOneOf (type, aiffMetadata))
                hidden.push_back (typeAt);
            if ((hasVersion && hasData && hasFormat) || chunkEnd < in.getPosition() || in.isExhausted())
                break;
        }

        in.setPosition (chunkEnd + (chunkEnd & 1));
    }

    // Without a sound data chunk the reader would read its frames from a position it never set.
    return hasData || !hasFormat ? Walk::accepted : Walk::refused;
}

// The source with four bytes at each of `positions` (ascending) reading as `hiddenName`.
class RenamedChunks : public juce::InputStream
{
public:
    RenamedChunks (std::unique_ptr<juce::InputStream> s, Positions p)
        : source (std::move (s)), positions (std::move (p))
    {
    }

    juce::int64 getTotalLength() override
    {
        return source->getTotalLength();
    }

    bool isExhausted() override
    {
        return source->isExhausted();
    }

    juce::int64 getPosition() override
    {
        return source->getPosition();
    }

    bool setPosition (juce::int64 position) override
    {
        return source->setPosition (position);
    }

    int read (void* destination, int bytes) override
    {
        const auto start = source->getPosition();
        const int got = source->read (destination, bytes);
        auto* out = static_cast<char*> (destination);
        for (auto at = std::lower_bound (positions.begin(), positions.end(), start - 3);
             at != positions.end() && *at < start + got; ++at)
            for (juce::int64 k = 0; k < 4; ++k)
                if (const auto offset = *at + k - start; offset >= 0 && offset < got)
                    out[offset] = hiddenName[k];
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    Positions positions;
};

std::unique_ptr<juce::InputStream> guardOgg (std::unique_ptr<juce::InputStream> source)
{
    const auto start = source->getPosition();
    if (!oggVorbisHeaders::isBounded (*source) || !source->setPosition (start))
        return {};
    return source;
}

std::unique_ptr<juce::InputStream> guardUncompressed (std::unique_ptr<juce::InputStream> source, bool wav)
{
    const auto start = source->getPosition();
    Positions hidden;
    const auto walk = wav ? walkWav (*source, hidden) : walkAiff (*source, hidden);
    if (walk == Walk::refused || !source->setPosition (start))
        return {};
    std::sort (hidden.begin(), hidden.end());
    std::unique_ptr<juce::InputStream> renamed =
        std::make_unique<RenamedChunks> (std::move (source), std::move (hidden));
    // The Ogg reader gets the stream as the WAV reader sees it, chunks renamed before the format.
    return walk == Walk::oggInside ? guardOgg (std::move (renamed)) : std::move (renamed);
}

sampleHeaders::Guarded guardFlac (std::unique_ptr<juce::InputStream> source)
{
    const auto start = source->getPosition();
    const auto verdict = flacLength::check (*source);
    if (verdict != flacLength::Verdict::bounded || !source->setPosition (start))
        return { {}, verdict == flacLength::Verdict::tooLong };
    return { std::move (source) };
}
} // namespace

namespace sampleHeaders
{
Guarded guard (const juce::AudioFormat& format, std::unique_ptr<juce::InputStream> source)
{
    if (source == nullptr)
        return {};
    if (dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr)
        return { guardUncompressed (std::move (source), true) };
    if (dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr)
        return { guardUncompressed (std::move (source), false) };
    if (dynamic_cast<const juce::FlacAudioFormat*> (&format) != nullptr)
        return guardFlac (std::move (source));
    if (dynamic_cast<const juce::OggVorbisAudioFormat*> (&format) != nullptr)
        return { guardOgg (std::move (source)) };
    return {}; // a format whose header is not checked here is not read
}
} // namespace sampleHeaders
