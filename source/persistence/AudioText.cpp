// A sample file as text inside the state document, in the framework's own encoding, decoded only
// when its declared byte count is sound and within a bound.
#include "AudioText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
constexpr int bitsPerCharacter = 6;
constexpr std::size_t maxCountDigits = 19;

constexpr const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// The framework's decoding table, for the characters '+' (43) to 'z' (122): every character in
// that range decodes (those outside the alphabet as 0), every other one is skipped.
constexpr char firstCharacter = '+';
constexpr std::array<std::uint8_t, 80> decoding{
    63, 0,  0,  0,  0,  53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 0,  0,  0,  0,  0,  0,  0,  1,  2,  3,  4,  5,
    6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 0,  0,  0,  0,  0,  0,
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
};

bool decimalCount (const char* digits, std::size_t length, std::size_t& count)
{
    if (length == 0 || length > maxCountDigits)
        return false;

    count = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
        count = count * 10 + (std::size_t) (digits[i] - '0');
    }
    return true;
}
} // namespace

namespace audioText
{
juce::String encode (const juce::MemoryBlock& bytes)
{
    // The same characters as MemoryBlock::toBase64Encoding, three bytes at a time and written
    // straight into the text's own storage: the framework's version extracts every six bits on
    // their own, which dominates saving a large document.
    const auto* in = static_cast<const std::uint8_t*> (bytes.getData());
    const auto size = bytes.getSize();
    const auto count = std::to_string (size);
    const auto characters = count.size() + 1 + (size * 8 + 5) / 6;

    juce::String text;
    text.preallocateBytes (characters + 1);
    auto* out = text.getCharPointer().getAddress();
    out = std::copy (count.begin(), count.end(), out);
    *out++ = '.';

    std::size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        const auto bits =
            (std::uint32_t)in[i] | (std::uint32_t)in[i + 1] << 8 | (std::uint32_t)in[i + 2] << 16;
        for (int shift = 0; shift < 24; shift += bitsPerCharacter)
            *out++ = alphabet[(bits >> shift) & 63];
    }

    if (i < size)
    {
        const auto left = size - i;
        auto bits = (std::uint32_t)in[i];
        if (left == 2)
            bits |= (std::uint32_t)in[i + 1] << 8;
        for (std::size_t shift = 0; shift < left * 8; shift += bitsPerCharacter)
            *out++ = alphabet[(bits >> shift) & 63];
    }

    *out = 0;
    return text;
}

bool decode (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    const char* begin = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();
    const auto* dot = static_cast<const char*> (std::memchr (begin, '.', length));
    if (dot == nullptr)
        return false;

    std::size_t count = 0;
    const auto* data = dot + 1;
    const auto dataCharacters = (std::size_t) (begin + length - data);
    if (!decimalCount (begin, (std::size_t) (dot - begin), count) || count > maxBytes ||
        count > dataCharacters / 4 * 3 + ((dataCharacters % 4) * bitsPerCharacter + 7) / 8)
        return false;

    juce::MemoryBlock decoded (count, true);
    auto* out = static_cast<std::uint8_t*> (decoded.getData());
    std::size_t written = 0;
    std::uint32_t pending = 0;
    int pendingBits = 0;

    // Characters as the framework reads them: a byte that is not valid UTF-8 still counts as a
    // character of its own, so the text is walked by character, not by byte.
    auto c = juce::CharPointer_UTF8 (data);
    while (written < count)
    {
        const auto character = c.getAndAdvance();
        if (character == 0)
            break;
        const auto slot = (std::size_t)character - (std::size_t)firstCharacter;
        if (slot >= decoding.size()) // characters below the range wrap around to large slots
            continue;

        pending |= (std::uint32_t)decoding[slot] << pendingBits;
        pendingBits += bitsPerCharacter;
        if (pendingBits >= 8)
        {
            out[written++] = (std::uint8_t)pending;
            pending >>= 8;
            pendingBits -= 8;
        }
    }

    if (written < count && pendingBits > 0)
        out[written] = (std::uint8_t)pending;

    bytes = std::move (decoded);
    return true;
}
} // namespace audioText
