// The walk over an Ogg Vorbis file's pages and header packets that bounds what its streams may ask of
// the decoder before a reader opens them.
#include "OggVorbisHeaders.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace oggVorbisHeaders;

// The bits of a Vorbis header packet, least significant bit of each byte first.
class Bits
{
public:
    Bits (const unsigned char* d, long n) : data (d), bits ((juce::int64)n * 8) {}

    // `n` bits (at most 32) as an unsigned number; past the end, sets `failed` and reads 0.
    juce::uint32 read (int n)
    {
        if (n == 0)
            return 0;
        if (position + n > bits)
        {
            failed = true;
            position = bits;
            return 0;
        }
        juce::uint32 value = 0;
        for (int i = 0; i < n; ++i, ++position)
            value |= (juce::uint32) ((data[position >> 3] >> (position & 7)) & 1) << i;
        return value;
    }

    bool skip (juce::int64 n)
    {
        if (n > bits - position)
        {
            failed = true;
            return false;
        }
        position += n;
        return true;
    }

    juce::int64 bitsLeft() const
    {
        return bits - position;
    }

    bool failed = false;

private:
    const unsigned char* data;
    juce::int64 bits, position = 0;
};

int bitLength (juce::uint32 v)
{
    int n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

// The greatest r for which r to the power of `dim` does not exceed `entries` (at least 1): the
// value count of a lookup of type 1.
juce::int64 latticeValues (juce::int64 entries, juce::int64 dim)
{
    if (entries < 1 || dim < 1)
        return 0;
    const auto fits = [entries, dim] (juce::int64 r)
    {
        juce::int64 product = 1;
        for (juce::int64 i = 0; i < dim; ++i)
            if ((product *= r) > entries)
                return false;
        return true;
    };
    juce::int64 low = 1, high = entries;
    while (low < high)
    {
        const auto mid = low + (high - low + 1) / 2;
        if (fits (mid))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

bool hasSignature (Bits& in, int type)
{
    if ((int)in.read (8) != type)
        return false;
    for (const char c : { 'v', 'o', 'r', 'b', 'i', 's' })
        if (in.read (8) != (juce::uint32)c)
            return false;
    return true;
}

//==================================================================================================
// The setup header

struct Book
{
    juce::int64 entries, dim;
};

// What the setup headers of a file ask of the decoder, all together.
struct Costs
{
    juce::int64 entries = 0, values = 0;

    bool withinBounds() const
    {
        return entries <= maxEntries && values <= maxValues;
    }
};

struct Setup
{
    int channels;
    Costs& costs;
    std::vector<Book> books;

    bool isBook (juce::uint32 index) const
    {
        return index < books.size();
    }
};

bool readLengths (Bits& in, juce::int64 entries)
{
    if (in.read (1) != 0) // ordered: runs of entries of ascending length
    {
        juce::int64 entry = 0;
        for (int length = (int)in.read (5) + 1; entry < entries && !in.failed; ++length)
        {
            entry += in.read (bitLength ((juce::uint32) (entries - entry)));
            if (entry > entries || length > 32)
                return false;
        }
        return !in.failed;
    }

    const bool sparse = in.read (1) != 0;
    for (juce::int64 i = 0; i < entries && !in.failed; ++i)
        if (!sparse || in.read (1) != 0)
            in.read (5);
    return !in.failed;
}

bool readBook (Bits& in, Setup& setup)
{
    if (in.read (24) != 0x564342)
        return false;
    const juce::int64 dim = in.read (16), entries = in.read (24);
    if (entries > maxBookEntries || !readLengths (in, entries))
        return false;

    setup.costs.entries += entries;
    setup.books.push_back ({ entries, dim });
    if (!setup.costs.withinBounds())
        return false;
    const auto lookup = in.read (4);
    if (lookup == 0)
        return !in.failed;
    if (lookup > 2)
        return false;

    in.skip (64); // minimum and step
    const auto valueBits = (juce::int64)in.read (4) + 1;
    in.read (1);
    const auto values = entries * dim;
    setup.costs.values += values;
    if (!setup.costs.withinBounds())
        return false;
    const auto stored = lookup == 1 ? latticeValues (entries, dim) : values;
    return in.skip (stored * valueBits);
}

bool readFloor (Bits& in, const Setup& setup)
{
    const auto type = in.read (16);
    if (type == 0)
    {
        in.skip (8 + 16 + 16 + 6 + 8); // order, rate, bark map size, amplitude bits and offset
        const auto books = in.read (4) + 1;
        for (juce::uint32 i = 0; i < books; ++i)
            if (!setup.isBook (in.read (8)))
                return false;
        return !in.failed;
    }
    if (type != 1)
        return false;

    const auto partitions = in.read (5);
    std::vector<juce::uint32> partitionClass (partitions);
    juce::uint32 classes = 0;
    for (auto& c : partitionClass)
        classes = std::max (classes, (c = in.read (4)) + 1);

    std::vector<juce::uint32> classDim (classes);
    for (auto& dim : classDim)
    {
        dim = in.read (3) + 1;
        const auto subclassBits = in.read (2);
        if (subclassBits != 0 && !setup.isBook (in.read (8)))
            return false;
        for (juce::uint32 k = 0; k < (1u << subclassBits); ++k)
            if (const auto book = in.read (8); book != 0 && !setup.isBook (book - 1))
                return false;
    }

    in.read (2); // multiplier
    const auto rangeBits = (int)in.read (4);
    juce::uint32 points = 0;
    for (const auto c : partitionClass)
    {
        points += classDim[c];
        in.skip ((juce::int64)classDim[c] * rangeBits);
    }
    constexpr juce::uint32 maxPoints = 63; // the decoder's own bound
    return points <= maxPoints && !in.failed;
}

bool readResidue (Bits& in, Setup& setup)
{
    if (in.read (16) > 2)
        return false;
    in.skip (24 + 24 + 24); // begin, end, partition size
    const auto partitions = in.read (6) + 1;
    const auto groupBook = in.read (8);
    if (!setup.isBook (groupBook))
        return false;

    std::vector<juce::uint32> cascade (partitions);
    for (auto& stages : cascade)
    {
        stages = in.read (3);
        if (in.read (1) != 0)
            stages |= in.read (5) << 3;
    }
    for (const auto stages : cascade)
        for (auto bits = stages; bits != 0; bits &= bits - 1)
            if (!setup.isBook (in.read (8)))
                return false;

    // The decoder maps each of partitions^dim group values (at most the group book's entries)
    // to dim partition numbers.
    const auto& book = setup.books[groupBook];
    juce::int64 groups = 1;
    for (juce::int64 i = 0; i < book.dim; ++i)
        if ((groups *= partitions) > book.entries)
            return false;
    setup.costs.values += groups * book.dim;
    return setup.costs.withinBounds() && !in.failed;
}

bool readMapping (Bits& in, const Setup& setup, juce::uint32 floors, juce::uint32 residues)
{
    if (in.read (16) != 0)
        return false;
    const auto submaps = in.read (1) != 0 ? in.read (4) + 1 : 1;
    if (in.read (1) != 0)
    {
        const auto steps = in.read (8) + 1;
        const auto channelBits = bitLength ((juce::uint32)setup.channels - 1);
        for (juce::uint32 i = 0; i < steps; ++i)
        {
            const auto magnitude = in.read (channelBits), angle = in.read (channelBits);
            if (magnitude == angle || magnitude >= (juce::uint32)setup.channels ||
                angle >= (juce::uint32)setup.channels)
                return false;
        }
    }
    if (in.read (2) != 0)
        return false;
    if (submaps > 1)
        for (int c = 0; c < setup.channels; ++c)
            if (in.read (4) >= submaps)
                return false;
    for (juce::uint32 i = 0; i < submaps; ++i)
    {
        in.read (8); // unused time transform
        if (in.read (8) >= floors || in.read (8) >= residues)
            return false;
    }
    return !in.failed;
}

// Reads a count of `countBits` bits (less one) into `count`, then that many items with `item`;
// false as soon as one is refused or the packet ends.
template <typename Item>
bool readEach (Bits& in, int countBits, juce::uint32& count, Item&& item)
{
    count = in.read (countBits) + 1;
    for (juce::uint32 i = 0; i < count; ++i)
        if (!item() || in.failed)
            return false;
    return !in.failed;
}

bool isBoundedSetup (const ogg_packet& packet, int channels, Costs& costs)
{
    Bits in (packet.packet, packet.bytes);
    if (!hasSignature (in, 5))
        return false;

    Setup setup{ channels, costs, {} };
    juce::uint32 books = 0, transforms = 0, floors = 0, residues = 0, mappings = 0, modes = 0;
    return readEach (in, 8, books, [&] { return readBook (in, setup); }) &&
           readEach (in, 6, transforms, [&] { return in.read (16) == 0; }) && // placeholders
           readEach (in, 6, floors, [&] { return readFloor (in, setup); }) &&
           readEach (in, 6, residues, [&] { return readResidue (in, setup); }) &&
           readEach (in, 6, mappings, [&] { return readMapping (in, setup, floors, residues); }) &&
           readEach (in, 6, modes,
                     [&]
                     {
                         in.skip (1 + 16 + 16); // block flag, window and transform types
                         return in.read (8) < mappings;
                     }) &&
           in.read (1) == 1;
}

//==================================================================================================
// The other two headers

// The channel count of an identification header; 0 when it has none.
int channelsOf (const ogg_packet& packet)
{
    Bits in (packet.packet, packet.bytes);
    if (!hasSignature (in, 1) || in.read (32) != 0)
        return 0;
    return (int)in.read (8);
}

// A comment header whose counts fit in its packet: the decoder reserves room for the number of
// comments it states before it reads them.
bool isBoundedComment (const ogg_packet& packet)
{
    Bits in (packet.packet, packet.bytes);
    if (!hasSignature (in, 3))
        return false;
    const auto fits = [&in] (juce::int64 bytes) { return bytes * 8 <= in.bitsLeft(); };
    const juce::int64 vendor = in.read (32);
    if (!fits (vendor) || !in.skip (vendor * 8))
        return false;
    const juce::int64 comments = in.read (32);
    if (!fits (comments * 4))
        return false;
    for (juce::int64 i = 0; i < comments; ++i)
        if (const juce::int64 length = in.read (32); !fits (length) || !in.skip (length * 8))
            return false;
    return !in.failed;
}

//==================================================================================================
// Pages

constexpr int maxPageBytes = 27 + 255 + 255 * 255;

// A Vorbis stream from its first page until its three headers are read.
class HeaderStream
{
public:
    HeaderStream (int serial, int channelCount) : channels (channelCount)
    {
        ogg_stream_init (&stream, serial);
    }

    ~HeaderStream()
    {
        ogg_stream_clear (&stream);
    }

    HeaderStream (const HeaderStream&) = delete;
    HeaderStream& operator= (const HeaderStream&) = delete;

    int serial() const
    {
        return stream.serialno;
    }

    bool complete() const
    {
        return headers == 3;
    }

    // Takes in `page` and checks the headers completed by it; false when one is refused.
    bool add (ogg_page& page, Costs& costs)
    {
        ogg_stream_pagein (&stream, &page);
        ogg_packet packet;
        for (int got; !complete() && (got = ogg_stream_packetout (&stream, &packet)) != 0;)
        {
            // The decoder stops at a gap between the headers: nothing after it is read as one.
            if (got < 0)
            {
                headers = 3;
                return true;
            }
            if (++headers == 1)
                continue;
            // The decoder takes a header by its type, whatever its place.
            const bool bounded = packet.bytes > 0 && packet.packet[0] == 3 ? isBoundedComment (packet)
                                 : packet.bytes > 0 && packet.packet[0] == 5
                                     ? isBoundedSetup (packet, channels, costs)
                                     : true;
            if (!bounded)
                return false;
        }
        return true;
    }

    // The stream a page begins, when it is the identification header of a Vorbis stream.
    static std::unique_ptr<HeaderStream> begunBy (ogg_page& page)
    {
        ogg_stream_state probe;
        ogg_stream_init (&probe, ogg_page_serialno (&page));
        ogg_packet packet;
        int channels = 0;
        if (ogg_stream_pagein (&probe, &page) == 0 && ogg_stream_packetout (&probe, &packet) == 1 &&
            vorbis_synthesis_idheader (&packet) == 1)
            channels = channelsOf (packet);
        ogg_stream_clear (&probe);
        if (channels < 1)
            return {};
        return std::make_unique<HeaderStream> (ogg_page_serialno (&page), channels);
    }

private:
    ogg_stream_state stream;
    int channels;
    int headers = 0;
};

class PageWalk
{
public:
    explicit PageWalk (juce::InputStream& s) : in (s), start (s.getPosition())
    {
        ogg_sync_init (&sync);
    }

    ~PageWalk()
    {
        ogg_sync_clear (&sync);
    }

    PageWalk (const PageWalk&) = delete;
    PageWalk& operator= (const PageWalk&) = delete;

    bool run()
    {
        constexpr int chunk = 65536;
        for (;;)
        {
            ogg_page page;
            const auto got = ogg_sync_pageseek (&sync, &page);
            if (got > 0)
            {
                if (!placeCaptures (offset, offset + got) || !take (page))
                    return false;
                offset += got;
            }
            else if (got < 0)
            {
                // Skipped bytes: the sync tried every capture pattern in them as a page.
                offset -= got;
                dropCaptures (offset);
            }
            else
            {
                auto* buffer = ogg_sync_buffer (&sync, chunk);
                const auto read = buffer != nullptr ? in.read (buffer, chunk) : 0;
                if (read <= 0)
                    break;
                findCaptures (reinterpret_cast<const unsigned char*> (buffer), read);
                ogg_sync_wrote (&sync, read);
            }
        }
        return noStrayPage();
    }

private:
    bool take (ogg_page& page)
    {
        if (++pages > maxPages)
            return false;
        const bool begins = ogg_page_bos (&page) != 0;
        if (begins && !afterBegin && ++links > maxLinks)
            return false;
        afterBegin = begins;

        const auto serial = ogg_page_serialno (&page);
        const auto same = std::find_if (open.begin(), open.end(),
                                        [serial] (const auto& s) { return s->serial() == serial; });
        if (same != open.end())
        {
            // A stream begun again before its headers ended: the decoder might read on from either
            // beginning.
            if (begins || !(*same)->add (page, costs))
                return false;
            if ((*same)->complete())
                open.erase (same);
        }
        else if (begins)
        {
            if (auto stream = HeaderStream::begunBy (page))
            {
                if (!stream->add (page, costs))
                    return false;
                if (!stream->complete())
                    open.push_back (std::move (stream));
            }
        }
        return open.size() <= (size_t)maxOpenStreams;
    }

    void findCaptures (const unsigned char* bytes, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            recent = (recent << 8) | bytes[i];
            if (recent == 0x4f676753) // "OggS"
                captures.push_back (fed + i - 3);
        }
        fed += count;
    }

    void dropCaptures (juce::int64 before)
    {
        captures.erase (captures.begin(), std::lower_bound (captures.begin(), captures.end(), before));
    }

    // Captures inside the page that spans `from` to `to`, other than its own, are stray.
    bool placeCaptures (juce::int64 from, juce::int64 to)
    {
        for (auto c = captures.begin(); c != captures.end() && *c < to; ++c)
            if (*c != from)
                stray.push_back (*c);
        dropCaptures (to);
        return stray.size() <= (size_t)maxStrayCaptures;
    }

    // True when no stray capture pattern begins a page the sync would take.
    bool noStrayPage()
    {
        std::vector<char> bytes (maxPageBytes);
        for (const auto at : stray)
        {
            if (!in.setPosition (start + at))
                return false;
            const auto read = in.read (bytes.data(), maxPageBytes);
            ogg_sync_state probe;
            ogg_sync_init (&probe);
            ogg_page page;
            if (auto* buffer = ogg_sync_buffer (&probe, maxPageBytes); buffer != nullptr && read > 0)
            {
                std::memcpy (buffer, bytes.data(), (size_t)read);
                ogg_sync_wrote (&probe, read);
            }
            const bool isPage = ogg_sync_pageseek (&probe, &page) > 0;
            ogg_sync_clear (&probe);
            if (isPage)
                return false;
        }
        return true;
    }

    juce::InputStream& in;
    const juce::int64 start;
    ogg_sync_state sync;
    juce::int64 offset = 0, fed = 0, pages = 0;
    juce::uint32 recent = 0;
    std::vector<juce::int64> captures, stray;
    std::vector<std::unique_ptr<HeaderStream>> open;
    Costs costs;
    int links = 0;
    bool afterBegin = false;
};
} // namespace

namespace oggVorbisHeaders
{
bool isBounded (juce::InputStream& in)
{
    return PageWalk (in).run();
}
} // namespace oggVorbisHeaders
