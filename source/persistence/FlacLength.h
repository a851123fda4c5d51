#pragma once

#include <juce_core/juce_core.h>

// The length of a FLAC stream as the framework's reader finds it: stated in the stream's header,
// or, when the header leaves it out, counted by decoding the whole stream, however far that
// expands. The count here stops as soon as it passes what a sample may hold.
namespace flacLength
{
enum class Verdict
{
    bounded, // states its length, or decodes to no more frames than a sample may hold
    tooLong, // states no length and decodes to more frames than a sample may hold
    stalled, // stops making progress before its end
};

// Reads `in` from its position on; leaves it anywhere.
Verdict check (juce::InputStream& in);
} // namespace flacLength
