#pragma once

#include <juce_core/juce_core.h>

// What an Ogg Vorbis stream asks of the decoder before a single frame is decoded. Opening a
// stream, the decoder finds every logical stream chained in it (each found by bisection, each
// keeping its headers in memory), and for the one it plays builds lookup tables for every codebook
// of the setup header, used or not: sorted on the stack, several bytes per entry and four per
// value. The setup header can declare millions of entries in a few bytes, and a few kilobytes
// can chain thousands of streams. The walk here reads the headers of every Vorbis stream in the
// file, as the decoder will find them, and refuses what no real encoder writes.
namespace oggVorbisHeaders
{
// A codebook may have at most this many entries. The reference encoder writes at most 6561
// (dimension 8 of three values), other encoders fewer; at the bound the decoder sorts 512 KiB
// on the stack.
inline constexpr juce::int64 maxBookEntries = 65536;

// The codebooks of all setup headers in a file together: at most this many entries, and this
// many values (entries times dimension, for which the decoder keeps a float each in a book with a
// value lookup, and an int each in a residue's partition map). The reference encoder writes under
// 20000 entries and 90000 values into one setup header (six channels at its highest quality), so
// every link of a chain may be such a one; what the decoder then holds for the headers stays some
// tens of megabytes.
inline constexpr juce::int64 maxEntries = 524288;
inline constexpr juce::int64 maxValues = 2097152;

// A chained file has at most this many links: each is opened, and its headers kept, when the
// file is. A sample is one sound; chains come from recordings cut together, not from sounds.
inline constexpr int maxLinks = 16;

// At most this many Vorbis streams may be awaiting their headers at once (streams multiplexed in
// one link). The decoder plays the first of them; the walk checks them all.
inline constexpr int maxOpenStreams = 16;

// At most this many pages: more than a sample within the limits fills (30 MiB of the smallest
// pages, or one page per packet of the shortest blocks for the most values a sample holds).
inline constexpr juce::int64 maxPages = 2097152;

// Capture patterns ("OggS") that do not begin a page of the stream's own sequence. The decoder
// looks for pages from arbitrary positions when it bisects, so a page hidden inside another
// page's body would be found there; a file with any such page is refused. Compressed audio holds
// such a pattern by chance about once in 4 GiB, so the few allowed here are each checked; more
// are refused unchecked.
inline constexpr int maxStrayCaptures = 16;

// True when the Ogg stream read from `in`'s position to its end asks no more of the decoder than
// the bounds allow, and every Vorbis header in it can be walked to its end. Leaves `in` anywhere.
bool isBounded (juce::InputStream& in);
} // namespace oggVorbisHeaders
