#pragma once

#include "SampleLimits.h"

#include <cstddef>
#include <limits>

// Bounds of the state document (host state and project files), derived from what a sample may be
// when it enters the instrument, so that every document the writer produces is read back, while a
// document declaring absurd sizes is refused before any memory is reserved for it.
namespace documentLimits
{
// The writer stores each sample as 24-bit PCM: three bytes per value, plus the file's header.
inline constexpr std::size_t bytesPerValue = 3;
inline constexpr std::size_t audioHeaderAllowance = 65536;
inline constexpr std::size_t maxAudioBytes =
    audioHeaderAllowance + bytesPerValue * (std::size_t)sampleLimits::maxSampleValues;

// Length of the framework's text form of `bytes` bytes: decimal count, '.', one character per
// six bits.
constexpr std::size_t textLength (std::size_t bytes)
{
    std::size_t digits = 1;
    for (auto n = bytes; n >= 10; n /= 10)
        ++digits;
    return digits + 1 + (bytes * 8 + 5) / 6;
}

// Everything in a "PAD" node but its audio text (keys, numbers, the name), and everything in the
// document outside the pads, with generous room.
inline constexpr std::size_t padAllowance = 65536;
inline constexpr std::size_t documentAllowance = 65536;
inline constexpr int numPads = 8;

inline constexpr std::size_t maxDocumentBytes =
    documentAllowance + (std::size_t)numPads * (padAllowance + textLength (maxAudioBytes));

// The host hands state over with a 32-bit signed byte count.
static_assert (maxDocumentBytes <= (std::size_t)std::numeric_limits<int>::max());

// Shape of the tree stream: the document is three levels deep with at most 34 nodes (17, and the
// "SEQUENCE" with up to 16 "PATTERN"s) and at most 28 properties per node; these bounds leave room
// for extra keys and children, which are ignored.
inline constexpr int maxDepth = 8;
inline constexpr int maxNodes = 1024;
inline constexpr int maxPropertiesPerNode = 64;
inline constexpr std::size_t maxNameBytes = 256;
} // namespace documentLimits
