// The four rate versions of decoded audio that a pad's sample holds: the source itself and three
// 12-bit vintage ones, interpolated and quantised once when the sample is made.
#include "Engine.h"

#include "Lanes.h"
#include "RateModes.h"

#include <algorithm>
#include <cmath>

namespace
{
float sanitise (float value)
{
    if (!std::isfinite (value))
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, value);
}

// sanitise on four values: a value times 0 is 0 only when the value is finite.
lanes::Floats sanitise (lanes::Floats values)
{
    const lanes::Floats finite = lanes::equal (values * lanes::Floats (0.0f), 0.0f);
    return lanes::bitAnd (finite, lanes::max (lanes::min (values, 1.0f), -1.0f));
}

void sanitise (float* data, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        sanitise (lanes::Floats::loadUnaligned (data + i)).storeUnaligned (data + i);
    for (; i < count; ++i)
        data[i] = sanitise (data[i]);
}

// Four source values at four frame indices.
lanes::Floats gather (const float* in, const int* at)
{
    return lanes::Floats::of (in[at[0]], in[at[1]], in[at[2]], in[at[3]]);
}

// The 12-bit values of four interpolated frames: v = ((1 - f) a + f b) x 2048 rounded to the nearest
// integer, halves away from zero (a zero keeps v's sign, as std::round gives it), / 2048, limited
// to -1 .. 2047/2048. v - trunc (v) is exact, so its comparison with one half is too.
lanes::Floats twelveBit (lanes::Floats f, lanes::Floats a, lanes::Floats b)
{
    const lanes::Floats one = 1.0f, half = 0.5f, sign = -0.0f;
    const lanes::Floats v = ((one - f) * a + f * b) * lanes::Floats (2048.0f);
    const lanes::Floats whole = lanes::toFloats (lanes::truncate (v));
    const lanes::Floats rest = v - whole;
    const lanes::Floats up = lanes::bitAnd (lanes::greaterOrEqual (rest, half), one);
    const lanes::Floats down = lanes::bitAnd (lanes::lessOrEqual (rest, lanes::bitXor (half, sign)), one);
    const lanes::Floats rounded = (whole + up) - down;
    const lanes::Floats withSign = lanes::bitOr (lanes::andNot (sign, rounded), lanes::bitAnd (sign, v));
    const lanes::Floats q = withSign * lanes::Floats (1.0f / 2048.0f);
    return lanes::max (-1.0f, lanes::min (q, rateModes::twelveBitMax));
}

// Linear interpolation between neighbouring source frames, no anti-aliasing, then 12-bit
// quantisation into -1 .. 2047/2048. The read positions are worked out once for a run of frames
// and serve every channel; four frames are converted at a time.
void resample (const juce::AudioBuffer<float>& source, double sourceRate, double targetRate,
               juce::AudioBuffer<float>& target)
{
    const int sourceFrames = source.getNumSamples();
    const int channels = source.getNumChannels();
    const int frames = juce::jmax (1, (int)std::ceil ((double)sourceFrames * targetRate / sourceRate));
    target.setSize (channels, frames);

    constexpr int run = 512; // a multiple of 4
    alignas (16) int below[run], above[run];
    alignas (16) float fraction[run];
    for (int first = 0; first < frames; first += run)
    {
        const int count = std::min (run, frames - first);
        // Two frames at a time, exactly as one at a time: p = (k x sourceRate) / targetRate, whose
        // product is exact, so p is the correctly rounded position, which k x (sourceRate /
        // targetRate) is not always; j = the integer part of p limited to the last frame; the next
        // frame limited to it too; f = p - j.
        const lanes::Doubles lastFrame = (double)(sourceFrames - 1);
        const lanes::Ints lastIndex = sourceFrames - 1;
        for (int i = 0; i < count; i += 2)
        {
            const auto k = lanes::Doubles::of ((double)(first + i), (double)(first + i + 1));
            const lanes::Doubles p = (k * lanes::Doubles (sourceRate)) / lanes::Doubles (targetRate);
            const lanes::Ints j = lanes::truncate (lanes::min (p, lastFrame));
            const lanes::Ints next = j + lanes::Ints (1);
            j.storeFirstTwo (below + i);
            (next + lanes::greater (next, lastIndex)).storeFirstTwo (above + i);
            lanes::toFloats (p - lanes::toDoubles (j)).storeFirstTwo (fraction + i);
        }
        // The last run's tail reads frame 0 with no weight; those values are not stored.
        for (int i = count; i < (count + 3) / 4 * 4; ++i)
        {
            below[i] = above[i] = 0;
            fraction[i] = 0.0f;
        }

        for (int c = 0; c < channels; ++c)
        {
            const float* in = source.getReadPointer (c);
            float* out = target.getWritePointer (c, first);
            int i = 0;
            // While the next frame follows each one, a load reads both.
            for (; i + 4 <= count && above[i + 3] == below[i + 3] + 1; i += 4)
            {
                lanes::Floats a, b;
                lanes::loadPairs (in + below[i], in + below[i + 1], in + below[i + 2], in + below[i + 3], a,
                                  b);
                twelveBit (lanes::Floats::load (fraction + i), a, b).storeUnaligned (out + i);
            }
            for (; i < count; i += 4)
            {
                alignas (16) float values[4];
                twelveBit (lanes::Floats::load (fraction + i), gather (in, below + i), gather (in, above + i))
                    .store (values);
                std::copy_n (values, std::min (4, count - i), out + i);
            }
        }
    }
}
} // namespace

std::shared_ptr<const TessaroEngine::Sample>
TessaroEngine::makeSample (juce::String name, juce::AudioBuffer<float> audio, double sourceRate)
{
    jassert (sourceRate > 0.0);
    auto sample = std::make_shared<Sample>();
    sample->name = std::move (name);

    // An empty buffer would leave the voices nothing to read: keep one silent frame instead.
    if (audio.getNumSamples() < 1 || audio.getNumChannels() < 1)
    {
        audio.setSize (juce::jmax (1, audio.getNumChannels()), 1);
        audio.clear();
    }

    sample->rates[0] = sourceRate;
    for (size_t m = 1; m < 4; ++m)
        sample->rates[m] = rateModes::modes[m].rate;

    sample->buffers[0] = std::move (audio);
    auto& source = sample->buffers[0];
    for (int c = 0; c < source.getNumChannels(); ++c)
        sanitise (source.getWritePointer (c), source.getNumSamples());

    for (size_t m = 1; m < 4; ++m)
        resample (source, sourceRate, sample->rates[m], sample->buffers[m]);
    for (size_t m = 0; m < 4; ++m)
        sample->summaries[m] = WaveformSummary (sample->buffers[m]);

    return sample;
}
