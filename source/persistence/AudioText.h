#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The text form in which the state document carries a sample's audio file: the framework's own
// encoding (MemoryBlock::toBase64Encoding), a decimal byte count, '.', then one character per six
// bits. Decoding is done here rather than by the framework because its decoder reserves whatever
// count the text declares, negative or huge, before looking at the data.
namespace audioText
{
juce::String encode (const juce::MemoryBlock& bytes);

// Decodes `text` into `bytes` exactly as the framework's decoder does (characters outside its
// alphabet range are skipped, missing data reads as zero bits), but only when the declared count
// is plain decimal digits, at most `maxBytes`, and no more than the characters after the '.' can
// carry. Returns false, with `bytes` untouched, otherwise.
bool decode (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& bytes);
} // namespace audioText
