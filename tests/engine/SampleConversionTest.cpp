// makeSample: the four versions, their frame counts, interpolation and 12-bit quantisation.
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Processor = TessaroProcessor;

std::shared_ptr<const Processor::Sample> constantSample (float value, int frames, double rate,
                                                         int channels = 1)
{
    return Processor::makeSample (
        "c", fixtures::makeBuffer (channels, frames, [=] (int, int) { return value; }), rate);
}

// The converted value at read position p of `n` source frames: linear interpolation, 12-bit
// rounding, limits.
float convertedAt (const float* in, int n, double p)
{
    const int j = std::min ((int)p, n - 1), k2 = std::min (j + 1, n - 1);
    const float f = (float)(p - j);
    const float q = std::round (((1.0f - f) * in[j] + f * in[k2]) * 2048.0f) / 2048.0f;
    return std::clamp (q, -1.0f, 2047.0f / 2048.0f);
}

// Output frame k of a version at `rate` from `n` source frames at `sourceRate`, as the conversion
// formula computes it.
float convertedFrame (const float* in, int n, double sourceRate, double rate, int k)
{
    return convertedAt (in, n, k * sourceRate / rate);
}

struct FrameCountCase
{
    int frames;
    double rate;
    int expected[4];
};

std::ostream& operator<< (std::ostream& os, const FrameCountCase& c)
{
    return os << c.frames << " frames at " << c.rate << " Hz";
}

class FrameCounts : public testing::TestWithParam<FrameCountCase>
{
};

TEST_P (FrameCounts, RoundUpAndNeverDropBelowOne)
{
    const auto& c = GetParam();
    auto s = constantSample (0.25f, c.frames, c.rate);
    for (size_t m = 0; m < 4; ++m)
        EXPECT_EQ (s->buffers[m].getNumSamples(), c.expected[m]) << "mode " << m;
}

INSTANTIATE_TEST_SUITE_P (MakeSample, FrameCounts,
                          testing::Values (FrameCountCase{ 44100, 44100.0, { 44100, 31250, 15625, 41667 } },
                                           FrameCountCase{ 1, 44100.0, { 1, 1, 1, 1 } },
                                           FrameCountCase{ 1, 8000.0, { 1, 4, 2, 6 } },
                                           FrameCountCase{ 48000, 48000.0, { 48000, 31250, 15625, 41667 } }));

TEST (MakeSample, KeepsNameRatesAndTheSourceBuffer)
{
    auto buffer = fixtures::makeBuffer (2, 100);
    const float* data = buffer.getReadPointer (0);
    auto s = Processor::makeSample ("Snare 2", std::move (buffer), 22050.0);
    EXPECT_EQ (s->name, "Snare 2");
    EXPECT_DOUBLE_EQ (s->rates[0], 22050.0);
    EXPECT_DOUBLE_EQ (s->rates[1], 31250.0);
    EXPECT_DOUBLE_EQ (s->rates[2], 15625.0);
    EXPECT_DOUBLE_EQ (s->rates[3], 41667.0);
    EXPECT_EQ (s->buffers[0].getReadPointer (0), data); // taken over, not copied
    for (const auto& b : s->buffers)
        EXPECT_EQ (b.getNumChannels(), 2);
}

TEST (MakeSample, InterpolatesLinearlyAndQuantisesToTwelveBits)
{
    // Source rate 62500 reads every second frame for mode 1, every fourth for mode 2; mode 3 lands
    // between frames. Compare every output frame with the conversion formula.
    const double rate = 62500.0;
    auto source =
        fixtures::makeBuffer (1, 997, [] (int, int i) { return std::sin ((float)i * 0.05f) * 0.9f; });
    const auto copy = source;
    auto s = Processor::makeSample ("s", std::move (source), rate);
    const float* in = copy.getReadPointer (0);
    const int n = copy.getNumSamples();

    for (size_t m = 1; m < 4; ++m)
    {
        const auto& out = s->buffers[m];
        for (int k = 0; k < out.getNumSamples(); ++k)
            ASSERT_EQ (out.getSample (0, k), convertedFrame (in, n, rate, s->rates[m], k))
                << "mode " << m << " k " << k;
    }
}

// Frame k of the 41667 Hz version reads between source frames j and j + 1, where the read position
// k x sourceRate / 41667 and k x (sourceRate / 41667) round to floats a step apart; the source values
// a and b put the interpolated value on a 12-bit rounding boundary, so that only the first order
// gives the formula's frame.
struct ReadOrderCase
{
    double sourceRate;
    int k;
    float a, b;
};

std::ostream& operator<< (std::ostream& os, const ReadOrderCase& c)
{
    return os << "frame " << c.k << " from " << c.sourceRate << " Hz";
}

class ReadOrder : public testing::TestWithParam<ReadOrderCase>
{
};

TEST_P (ReadOrder, ThePositionIsTheFrameTimesTheSourceRateOverTheRate)
{
    const auto& c = GetParam();
    const double rate = 41667.0;
    const int j = (int)(c.k * c.sourceRate / rate);
    auto source = fixtures::makeBuffer (1, j + 6,
                                        [&] (int, int i)
                                        {
                                            if (i == j || i == j + 1)
                                                return i == j ? c.a : c.b;
                                            return 0.25f - (float)(i % 7) / 16.0f;
                                        });
    const auto copy = source;
    auto s = Processor::makeSample ("s", std::move (source), c.sourceRate);
    const float* in = copy.getReadPointer (0);
    const int n = copy.getNumSamples();

    // The other order really lands elsewhere here.
    ASSERT_NE (convertedAt (in, n, c.k * c.sourceRate / rate),
               convertedAt (in, n, c.k * (c.sourceRate / rate)));
    for (int k = c.k - 3; k <= c.k + 3; ++k)
        EXPECT_EQ (s->buffers[3].getSample (0, k), convertedFrame (in, n, c.sourceRate, rate, k))
            << "k " << k;
}

INSTANTIATE_TEST_SUITE_P (MakeSample, ReadOrder,
                          testing::Values (ReadOrderCase{ 44100.0, 2381, -0x1.0182dcp-5f, 1.0f },
                                           ReadOrderCase{ 44100.0, 4762, -0x1.069b3ep-4f, 1.0f },
                                           ReadOrderCase{ 48000.0, 20771, -0x1.5c2cfp-12f, 1.0f },
                                           ReadOrderCase{ 48000.0, 27653, -0x1.dc862p-11f, 1.0f }));

struct QuantisationCase
{
    float in;
    float original;
    float twelveBit;
};

std::ostream& operator<< (std::ostream& os, const QuantisationCase& c)
{
    return os << "source value " << c.in;
}

class Quantisation : public testing::TestWithParam<QuantisationCase>
{
};

TEST_P (Quantisation, MapsSourceValuesAsTheConversionSays)
{
    const auto& c = GetParam();
    // At 31250 Hz the mode-1 version reads the source frames one to one.
    auto s = constantSample (c.in, 8, 31250.0);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ (s->buffers[0].getSample (0, k), c.original);
        EXPECT_EQ (s->buffers[1].getSample (0, k), c.twelveBit);
    }
    auto t = constantSample (c.in, 8, 44100.0);
    for (size_t m = 1; m < 4; ++m)
        EXPECT_EQ (t->buffers[m].getSample (0, 0), c.twelveBit) << "mode " << m;
}

constexpr float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P (
    MakeSample, Quantisation,
    testing::Values (QuantisationCase{ 0.5f, 0.5f, 0.5f }, QuantisationCase{ 1.0f, 1.0f, 2047.0f / 2048.0f },
                     QuantisationCase{ -1.0f, -1.0f, -1.0f },
                     QuantisationCase{ 1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f / 2048.0f },
                     QuantisationCase{ -1.0f / 4096.0f, -1.0f / 4096.0f, -1.0f / 2048.0f },
                     QuantisationCase{ 1.7f, 1.0f, 2047.0f / 2048.0f },
                     QuantisationCase{ -3.0f, -1.0f, -1.0f },
                     QuantisationCase{ std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f },
                     QuantisationCase{ inf, 0.0f, 0.0f }, QuantisationCase{ -inf, 0.0f, 0.0f }));

TEST (MakeSample, AnEmptyBufferBecomesOneSilentFrame)
{
    auto s = Processor::makeSample ("empty", juce::AudioBuffer<float> (1, 0), 44100.0);
    for (const auto& b : s->buffers)
    {
        ASSERT_EQ (b.getNumSamples(), 1);
        EXPECT_EQ (b.getSample (0, 0), 0.0f);
    }
}
} // namespace
