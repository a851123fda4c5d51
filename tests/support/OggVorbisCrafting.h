#pragma once

#include <cstdint>
#include <vector>

// Ogg Vorbis streams for the tests, made with the reference encoder and then, for the hostile
// ones, given codebooks or links no encoder writes. Plain bytes and no JUCE types, so that the host
// tests, built against a framework copy of their own, use them too.
namespace oggcrafting
{
using Bytes = std::vector<unsigned char>;

struct Encoding
{
    int channels = 1;
    long rate = 44100;
    float quality = 0.4f; // the encoder's -0.1 to 1
    int frames = 4410;    // of a decaying tone, a different pitch on each channel
    int serial = 1;
};

// A complete stream as the encoder writes it.
Bytes encode (const Encoding& encoding);

// A codebook appended to a setup header: `entries` (a power of two) entries, all of the same
// length, of dimension `dim`, with a value lookup of type 1 (one value) or none. Valid, and used by
// nothing.
struct Book
{
    long entries;
    int dim = 1;
    bool lookup = false;
};

// The stream of `encoding` with `count` copies of `book` after the codebooks of its setup header.
Bytes withBooks (const Encoding& encoding, const Book& book, int count);

// `links` streams of `encoding` chained one after the other, each with a serial of its own.
Bytes chained (const Encoding& encoding, int links);

// A page of a new stream whose body hides the given stream's first page (a valid page inside a
// page), followed by the stream.
Bytes withHiddenPage (const Bytes& stream);

// RIFF/WAVE around an Ogg stream: a format chunk of format tag `format` and the stream as data.
Bytes inRiff (const Bytes& stream, std::uint16_t format = 0x674f);
} // namespace oggcrafting
