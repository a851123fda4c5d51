/*
 * Builds Ogg Vorbis byte streams for tests: libvorbis encodes a tone into header and audio
 * packets, which are copied out and then laid into pages with libogg. The hostile variants work on
 * those packets before paging: the setup header is rewritten bit by bit with extra codebooks, the
 * same packets are paged several times under new serials, or a stream's first page is wrapped
 * inside another stream's page. A RIFF/WAVE wrapper can then be put around any result.
 */
#include "OggVorbisCrafting.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

namespace oggcrafting
{
namespace
{
// A packet with its own copy of the bytes.
struct Packet
{
    Bytes bytes;
    ogg_int64_t granule;
    bool last;
};

struct Packets
{
    std::vector<Packet> headers, audio;
};

Packet copyOf (const ogg_packet& p)
{
    // The packet's bytes belong to libvorbis and are reused by its next call, so they are copied
    // here.
    return { Bytes (p.packet, p.packet + p.bytes), p.granulepos, p.e_o_s != 0 };
}

Packets encodePackets (const Encoding& e)
{
    Packets out;
    vorbis_info info;
    vorbis_info_init (&info);
    // Setup follows libvorbis order: info, VBR mode, comment, analysis state and block; the clears
    // below undo them in reverse.
    vorbis_encode_init_vbr (&info, e.channels, e.rate, e.quality);
    vorbis_comment comment;
    vorbis_comment_init (&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init (&dsp, &info);
    vorbis_block block;
    vorbis_block_init (&dsp, &block);

    ogg_packet id, comments, setup;
    vorbis_analysis_headerout (&dsp, &comment, &id, &comments, &setup);
    out.headers = { copyOf (id), copyOf (comments), copyOf (setup) };

    const auto drain = [&]
    {
        // Takes every block the analysis has ready and collects each packet the bitrate manager
        // releases for it.
        while (vorbis_analysis_blockout (&dsp, &block) == 1)
        {
            vorbis_analysis (&block, nullptr);
            vorbis_bitrate_addblock (&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket (&dsp, &packet) == 1)
                out.audio.push_back (copyOf (packet));
        }
    };
    float** buffer = vorbis_analysis_buffer (&dsp, e.frames);
    for (int c = 0; c < e.channels; ++c)
        for (int f = 0; f < e.frames; ++f)
            buffer[c][f] = 0.5f * std::sin (0.05f * (float)(f * (c + 1))) * std::exp (-0.0005f * (float)f);
    vorbis_analysis_wrote (&dsp, e.frames);
    drain();
    // Writing zero frames marks the end of input, so the second drain flushes the last packets.
    vorbis_analysis_wrote (&dsp, 0);
    drain();

    vorbis_block_clear (&block);
    vorbis_dsp_clear (&dsp);
    vorbis_comment_clear (&comment);
    vorbis_info_clear (&info);
    return out;
}

void append (Bytes& out, const ogg_page& page)
{
    out.insert (out.end(), page.header, page.header + page.header_len);
    out.insert (out.end(), page.body, page.body + page.body_len);
}

// The packets in pages as the encoder's tools write them: the headers flushed on pages of their
// own, the audio in pages of about 4 KiB.
Bytes paginate (const Packets& packets, int serial)
{
    Bytes out;
    ogg_stream_state stream;
    ogg_stream_init (&stream, serial);
    ogg_page page;
    ogg_int64_t number = 0;
    const auto in = [&] (const Packet& p)
    {
        // Only the first packet begins the stream, and packet numbers count up from zero across
        // headers and audio; libogg takes the bytes by copy on packetin.
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*> (p.bytes.data());
        packet.bytes = (long)p.bytes.size();
        packet.b_o_s = number == 0 ? 1 : 0;
        packet.e_o_s = p.last ? 1 : 0;
        packet.granulepos = p.granule;
        packet.packetno = number++;
        ogg_stream_packetin (&stream, &packet);
    };
    for (const auto& p : packets.headers)
        in (p);
    // Flushing after the headers forces them onto pages of their own before any audio.
    while (ogg_stream_flush (&stream, &page) != 0)
        append (out, page);
    for (const auto& p : packets.audio)
    {
        in (p);
        // Pageout only emits a page once enough data has built up; the final flush writes out
        // whatever remains.
        while (ogg_stream_pageout (&stream, &page) != 0)
            append (out, page);
    }
    while (ogg_stream_flush (&stream, &page) != 0)
        append (out, page);
    ogg_stream_clear (&stream);
    return out;
}

//==================================================================================================
// Bits of a setup header, least significant first.

struct BitReader
{
    const Bytes& bytes;
    std::size_t at = 0;

    // Reads `n` bits, bit `i` of the result from bit position `at`, and advances `at`; within a
    // byte, bit 0 comes first.
    unsigned long read (int n)
    {
        unsigned long v = 0;
        for (int i = 0; i < n; ++i, ++at)
            v |= (unsigned long)((bytes[at >> 3] >> (at & 7)) & 1) << i;
        return v;
    }
};

struct BitWriter
{
    Bytes bytes;
    std::size_t at = 0;

    void write (unsigned long v, int n)
    {
        for (int i = 0; i < n; ++i, ++at)
        {
            // Grows the buffer one zero byte at a time, so the bits ORed in always land on zeros.
            if ((at >> 3) >= bytes.size())
                bytes.push_back (0);
            bytes[at >> 3] |= (unsigned char)(((v >> i) & 1) << (at & 7));
        }
    }

    // Copies bits [begin, end) one at a time, so the copy can start and end at any bit in either
    // buffer.
    void copy (const Bytes& from, std::size_t begin, std::size_t end)
    {
        BitReader in{ from, begin };
        while (in.at < end)
            write (in.read (1), 1);
    }
};

// The number of bits needed to write `v`: 8 gives 4, 7 gives 3, 0 gives 0.
int bitLength (unsigned long v)
{
    int n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

// The largest r, at least 1, with r to the power dim not above entries; 16 entries of dimension 2
// give 4, since 5 squared is 25.
long latticeValues (long entries, int dim)
{
    long r = 1;
    while (std::pow ((double)(r + 1), dim) <= (double)entries)
        ++r;
    return r;
}

// Reads past one codebook as the encoder writes it.
void skipBook (BitReader& in)
{
    // Sync pattern, then dimension and entry count.
    in.read (24);
    const auto dim = (int)in.read (16);
    const auto entries = (long)in.read (24);
    // An ordered book: a 5-bit starting length, then runs of entry counts, each read in as many
    // bits as the entries still left need.
    if (in.read (1) != 0)
    {
        in.read (5);
        for (long entry = 0; entry < entries;)
            entry += (long)in.read (bitLength ((unsigned long)(entries - entry)));
    }
    else
    {
        // Otherwise a 5-bit length for every entry, or, in a sparse book, only for entries whose
        // used flag is set.
        const bool sparse = in.read (1) != 0;
        for (long i = 0; i < entries; ++i)
            if (!sparse || in.read (1) != 0)
                in.read (5);
    }
    if (const auto lookup = in.read (4); lookup != 0)
    {
        // Minimum and delta of 32 bits each, the value width less one, and the sequence flag; the
        // values themselves are skipped by moving the position.
        in.read (64);
        const auto bits = (int)in.read (4) + 1;
        in.read (1);
        const auto values = lookup == 1 ? latticeValues (entries, dim) : entries * dim;
        in.at += (std::size_t) (values * bits);
    }
}

void writeBook (BitWriter& out, const Book& book)
{
    out.write (0x564342, 24);
    out.write ((unsigned long)book.dim, 16);
    out.write ((unsigned long)book.entries, 24);
    out.write (1, 1); // ordered: every entry of the one length log2(entries)
    // The starting length is stored less one; for a power of two, bitLength(entries) - 1 is
    // log2(entries), so 8 entries give length 3 and field 2.
    out.write ((unsigned long)bitLength ((unsigned long)book.entries) - 2, 5);
    // One run covering every entry, in the bit width skipBook reads for it.
    out.write ((unsigned long)book.entries, bitLength ((unsigned long)book.entries));
    out.write (book.lookup ? 1 : 0, 4);
    if (book.lookup)
    {
        out.write (0, 32);
        out.write (0x60100000, 32); // a step of 1
        out.write (0, 4);           // one bit per value
        out.write (0, 1);
        // With one-bit values, the lattice count of zero bits is the whole value table.
        out.write (0, (int)latticeValues (book.entries, book.dim));
    }
}

Bytes setupWithBooks (const Bytes& setup, const Book& book, int count)
{
    // The setup packet begins with a type byte and six signature bytes; its codebook count follows
    // as 8 bits holding the count less one.
    constexpr std::size_t signatureBits = 7 * 8;
    BitReader in{ setup, signatureBits };
    const auto books = (int)in.read (8) + 1;
    for (int i = 0; i < books; ++i)
        skipBook (in);

    BitWriter out;
    out.copy (setup, 0, signatureBits);
    // The count grows by `count`; only its low 8 bits are written, so the total has to stay within
    // 256 books.
    out.write ((unsigned long)(books + count - 1), 8);
    // The existing books, and below everything after them, are copied bit for bit, since the
    // inserted books shift the rest by a number of bits that need not be a multiple of eight.
    out.copy (setup, signatureBits + 8, in.at);
    for (int i = 0; i < count; ++i)
        writeBook (out, book);
    out.copy (setup, in.at, setup.size() * 8);
    return out.bytes;
}
} // namespace

Bytes encode (const Encoding& encoding)
{
    return paginate (encodePackets (encoding), encoding.serial);
}

Bytes withBooks (const Encoding& encoding, const Book& book, int count)
{
    auto packets = encodePackets (encoding);
    // The third header packet is the setup header.
    packets.headers[2].bytes = setupWithBooks (packets.headers[2].bytes, book, count);
    return paginate (packets, encoding.serial);
}

Bytes chained (const Encoding& encoding, int links)
{
    const auto packets = encodePackets (encoding);
    Bytes out;
    for (int i = 0; i < links; ++i)
    {
        // Each link reuses the same packets under serial plus i; zero links yield no bytes.
        const auto link = paginate (packets, encoding.serial + i);
        out.insert (out.end(), link.begin(), link.end());
    }
    return out;
}

Bytes withHiddenPage (const Bytes& stream)
{
    // An Ogg page header is 27 bytes with the segment count at byte 26, then one lacing value per
    // segment; the page's length is the header, the segment table and the sum of the lacing
    // values.
    const auto firstPage = (std::size_t)27 + stream[26];
    std::size_t pageBytes = firstPage;
    for (std::size_t i = 27; i < firstPage; ++i)
        pageBytes += stream[i];

    Packets outer;
    // The whole first page becomes the only packet of a new stream, flushed onto its own page
    // ahead of the original stream.
    outer.headers.push_back ({ Bytes (stream.begin(), stream.begin() + (long)pageBytes), 0, false });
    auto out = paginate (outer, 0x6f757465);
    out.insert (out.end(), stream.begin(), stream.end());
    return out;
}

Bytes inRiff (const Bytes& stream, std::uint16_t format)
{
    Bytes out;
    const auto text = [&out] (const char* s)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((unsigned char)s[i]);
    };
    const auto number = [&out] (std::uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back ((unsigned char)(v >> (8 * i)));
    };
    const auto data = (std::uint32_t)stream.size();
    text ("RIFF");
    // The RIFF size covers "WAVE", the format chunk with its header, the data chunk header, the
    // data and a pad byte when the data length is odd; 1001 bytes of data give 1038.
    number (4 + 8 + 16 + 8 + data + (data & 1), 4);
    text ("WAVE");
    text ("fmt ");
    number (16, 4);
    // The remaining format fields are fixed and do not describe the stream.
    number (format, 2);
    number (1, 2);     // channels
    number (44100, 4); // rate
    number (16000, 4); // bytes per second
    number (1, 2);     // block alignment
    number (16, 2);    // bits
    text ("data");
    number (data, 4);
    out.insert (out.end(), stream.begin(), stream.end());
    // RIFF chunks keep an even length, so odd data gets one zero byte of padding.
    if ((data & 1) != 0)
        out.push_back (0);
    return out;
}
} // namespace oggcrafting
