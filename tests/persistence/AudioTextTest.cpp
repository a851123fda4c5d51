// The audio text decoder: the framework's decoding for every text it accepts, and a refusal,
// before any memory is reserved, of counts the text cannot back.
#include "persistence/AudioText.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock frameworkDecoding (const juce::String& text)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    return block;
}

class DecodesLikeTheFramework : public testing::TestWithParam<const char*>
{
};

TEST_P (DecodesLikeTheFramework, ByteForByte)
{
    const auto text = juce::String::fromUTF8 (GetParam());
    juce::MemoryBlock decoded;
    // The limit of 1000 is far above any count in these texts, so each one is judged only on
    // whether it decodes the way the framework does.
    ASSERT_TRUE (audioText::decode (text, 1000, decoded));
    EXPECT_EQ (decoded, frameworkDecoding (text));
}

// Besides plain texts, the list has trailing characters, whitespace, punctuation, a two-byte UTF-8
// character and a count smaller than the characters carry, so the decoder must match the framework
// on each of these too.
INSTANTIATE_TEST_SUITE_P (Texts, DecodesLikeTheFramework,
                          testing::Values ("3.gI1X", "0.", "1.z", "2.zz", "3.gI1Xextra", "3. g\nI 1\tX",
                                           "3.g,I-1/X", "3.g\xc3\xa9I1X", "6.+.+.+.+.", "3.~~gI1X",
                                           "2.gI1X"));

TEST (AudioText, EncodesLikeTheFramework)
{
    // A fixed seed keeps the bytes the same on every run, and sizes 0 to 39 cover the empty block
    // and every remainder of the length divided by three.
    juce::Random random (7);
    for (size_t size = 0; size < 40; ++size)
    {
        juce::MemoryBlock bytes (size);
        random.fillBitsRandomly (bytes.getData(), size);
        EXPECT_EQ (audioText::encode (bytes), bytes.toBase64Encoding()) << size << " bytes";
    }
}

TEST (AudioText, RoundTripsEveryByteValue)
{
    juce::MemoryBlock bytes;
    for (int i = 0; i < 256 * 3 + 1; ++i)
        bytes.append (&i, 1);
    juce::MemoryBlock decoded;
    // The limit passed is exactly the block's size, so a count equal to the limit must still be
    // accepted.
    ASSERT_TRUE (audioText::decode (audioText::encode (bytes), bytes.getSize(), decoded));
    EXPECT_EQ (decoded, bytes);
}

class RefusedTexts : public testing::TestWithParam<const char*>
{
};

TEST_P (RefusedTexts, LeaveTheBlockAlone)
{
    // The block starts with "keep" so that a refusal that clears or resizes it is caught, not only
    // one that writes bytes.
    juce::MemoryBlock decoded ("keep", 4);
    EXPECT_FALSE (audioText::decode (GetParam(), 6, decoded));
    EXPECT_EQ (decoded, juce::MemoryBlock ("keep", 4));
}

// Four characters carry at most three bytes, which is why the count of four is refused; the last
// count is too large for any integer type.
INSTANTIATE_TEST_SUITE_P (Texts, RefusedTexts,
                          testing::Values ("", "gI1X", ".gI1X", "-3.gI1X", "+3.gI1X", " 3.gI1X", "3x.gI1X",
                                           "7.AAAAAAAAAAAA",        // more than the limit of 6
                                           "4.gI1X",                // more than four characters carry
                                           "99999999999999999999.A" // beyond any count
                                           ));
} // namespace
