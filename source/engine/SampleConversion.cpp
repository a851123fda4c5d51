#include "Processor.h"

#include "../persistence/SampleReading.h"
#include "FramePairs.h"
#include "RegularFile.h"
#include "SampleLimits.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace
{
float sanitise (float value)
{
    if (!std::isfinite (value))
        return 0.0f;
    return juce::jlimit (-1.0f, 1.0f, value);
}

// sanitise on four values: a value times 0 is 0 only when the value is finite.
__m128 sanitise (__m128 values)
{
    const __m128 finite = _mm_cmpeq_ps (_mm_mul_ps (values, _mm_setzero_ps()), _mm_setzero_ps());
    return _mm_and_ps (finite, _mm_max_ps (_mm_min_ps (values, _mm_set1_ps (1.0f)), _mm_set1_ps (-1.0f)));
}

void sanitise (float* data, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (data + i, sanitise (_mm_loadu_ps (data + i)));
    for (; i < count; ++i)
        data[i] = sanitise (data[i]);
}

// Four source values at four frame indices.
__m128 gather (const float* in, const int* at)
{
    return _mm_set_ps (in[at[3]], in[at[2]], in[at[1]], in[at[0]]);
}

// The 12-bit values of four interpolated frames: v = ((1 - f) a + f b) x 2048 rounded to the nearest
// integer, halves away from zero (a zero keeps v's sign, as std::round gives it), / 2048, limited
// to -1 .. 2047/2048. v - trunc (v) is exact, so its comparison with one half is too.
__m128 twelveBit (__m128 f, __m128 a, __m128 b)
{
    const __m128 one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), sign = _mm_set1_ps (-0.0f);
    const __m128 v = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, f), a), _mm_mul_ps (f, b)),
                                 _mm_set1_ps (2048.0f));
    const __m128 whole = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    const __m128 rest = _mm_sub_ps (v, whole);
    const __m128 up = _mm_and_ps (_mm_cmpge_ps (rest, half), one);
    const __m128 down = _mm_and_ps (_mm_cmple_ps (rest, _mm_xor_ps (half, sign)), one);
    const __m128 rounded = _mm_sub_ps (_mm_add_ps (whole, up), down);
    const __m128 withSign = _mm_or_ps (_mm_andnot_ps (sign, rounded), _mm_and_ps (sign, v));
    const __m128 q = _mm_mul_ps (withSign, _mm_set1_ps (1.0f / 2048.0f));
    return _mm_max_ps (_mm_set1_ps (-1.0f), _mm_min_ps (q, _mm_set1_ps (sampleLimits::twelveBitMax)));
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
        const __m128d lastFrame = _mm_set1_pd ((double)(sourceFrames - 1));
        const __m128i lastIndex = _mm_set1_epi32 (sourceFrames - 1);
        for (int i = 0; i < count; i += 2)
        {
            const __m128d k = _mm_set_pd ((double)(first + i + 1), (double)(first + i));
            const __m128d p = _mm_div_pd (_mm_mul_pd (k, _mm_set1_pd (sourceRate)), _mm_set1_pd (targetRate));
            const __m128i j = _mm_cvttpd_epi32 (_mm_min_pd (p, lastFrame));
            const __m128i next = _mm_add_epi32 (j, _mm_set1_epi32 (1));
            _mm_storel_epi64 ((__m128i*)(below + i), j);
            _mm_storel_epi64 ((__m128i*)(above + i), _mm_add_epi32 (next, _mm_cmpgt_epi32 (next, lastIndex)));
            _mm_storel_pi ((__m64*)(fraction + i), _mm_cvtpd_ps (_mm_sub_pd (p, _mm_cvtepi32_pd (j))));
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
                __m128 a, b;
                framepairs::readFour (in + below[i], in + below[i + 1], in + below[i + 2], in + below[i + 3],
                                      a, b);
                _mm_storeu_ps (out + i, twelveBit (_mm_load_ps (fraction + i), a, b));
            }
            for (; i < count; i += 4)
            {
                alignas (16) float values[4];
                _mm_store_ps (values, twelveBit (_mm_load_ps (fraction + i), gather (in, below + i),
                                                 gather (in, above + i)));
                std::copy_n (values, std::min (4, count - i), out + i);
            }
        }
    }
}
} // namespace

std::shared_ptr<const TessaroProcessor::Sample>
TessaroProcessor::makeSample (juce::String name, juce::AudioBuffer<float> audio, double sourceRate)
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
        sample->rates[m] = sampleLimits::rateModes[m].rate;

    sample->buffers[0] = std::move (audio);
    auto& source = sample->buffers[0];
    for (int c = 0; c < source.getNumChannels(); ++c)
        sanitise (source.getWritePointer (c), source.getNumSamples());

    for (size_t m = 1; m < 4; ++m)
        resample (source, sourceRate, sample->rates[m], sample->buffers[m]);

    return sample;
}

bool TessaroProcessor::loadSample (int pad, const juce::File& file, juce::String& error)
{
    // A missing file is left to the readers, which find no format for it.
    if (file.exists() && !isRegularFile (file))
    {
        error = sampleLimits::unreadableMessage;
        return false;
    }

    sampleReading::Decoded decoded;
    switch (sampleReading::read (formatManager, file, decoded))
    {
        case sampleReading::Outcome::read:
            break;
        case sampleReading::Outcome::unsupported:
        case sampleReading::Outcome::unusableRate:
            error = sampleLimits::unsupportedMessage;
            return false;
        case sampleReading::Outcome::outOfLimits:
            error = sampleLimits::tooLargeMessage;
            return false;
        case sampleReading::Outcome::failed:
            error = sampleLimits::unreadableMessage;
            return false;
    }

    auto sample = makeSample (file.getFileNameWithoutExtension(), std::move (decoded.audio), decoded.rate);
    resetPadSettings (pad);
    install (pad, std::move (sample));
    error = {};
    return true;
}
