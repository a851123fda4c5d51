#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// The peaks of one version of a sample, for drawing its waveform: for each channel, the least and
// greatest value of every block of 64 frames, of every 4 such blocks, of every 16 and so on. Made
// once with the sample, off the audio thread, and never changed afterwards.
//
// peak() gives the exact least and greatest value of any run of frames by reading whole blocks of
// the coarsest level that fits inside the run and finer ones at its two edges, down to at most 63
// frames of the audio itself at each edge: a window column costs about the same for a sample of a
// tenth of a second and one of two minutes.
class WaveformSummary
{
public:
    static constexpr int framesPerBlock = 64;
    static constexpr int blocksPerLevel = 4; // a level's block holds this many of the level below

    struct Range
    {
        float low = 0.0f, high = 0.0f;

        Range joined (Range other) const
        {
            return { std::min (low, other.low), std::max (high, other.high) };
        }

        bool operator== (const Range&) const = default;
    };

    WaveformSummary() = default;

    explicit WaveformSummary (const juce::AudioBuffer<float>& audio)
        : frames (audio.getNumSamples()), channels ((size_t)audio.getNumChannels())
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            auto& levels = channels[(size_t)c];
            const float* data = audio.getReadPointer (c);
            std::vector<Range> first;
            first.reserve ((size_t)(frames / framesPerBlock));
            for (int block = 0; block + framesPerBlock <= frames; block += framesPerBlock)
                first.push_back (scan (data, block, block + framesPerBlock));
            levels.push_back (std::move (first));
            while (levels.back().size() >= (size_t)blocksPerLevel)
            {
                const auto& below = levels.back();
                std::vector<Range> next (below.size() / blocksPerLevel);
                for (size_t i = 0; i < next.size(); ++i)
                {
                    next[i] = below[i * blocksPerLevel];
                    for (size_t k = 1; k < (size_t)blocksPerLevel; ++k)
                        next[i] = next[i].joined (below[i * blocksPerLevel + k]);
                }
                levels.push_back (std::move (next));
            }
        }
    }

    int numFrames() const
    {
        return frames;
    }

    int numChannels() const
    {
        return (int)channels.size();
    }

    // The least and greatest value of channel `channel` of `audio` (the buffer this summary was
    // made from) over frames [first, end), clamped to the buffer; an empty run gives zeros.
    Range peak (const juce::AudioBuffer<float>& audio, int channel, int first, int end) const
    {
        jassert (audio.getNumSamples() == frames && audio.getNumChannels() == numChannels());
        first = std::clamp (first, 0, frames);
        end = std::clamp (end, first, frames);
        if (channel < 0 || channel >= numChannels() || first == end)
            return {};
        const float* data = audio.getReadPointer (channel);
        const auto& levels = channels[(size_t)channel];
        int level = -1;
        for (int size = framesPerBlock; level + 1 < (int)levels.size() && size <= end - first;
             size *= blocksPerLevel)
            ++level;
        return peakAt (levels, data, level, first, end);
    }

private:
    static Range scan (const float* data, int first, int end)
    {
        Range range{ data[first], data[first] };
        for (int i = first + 1; i < end; ++i)
            range = { std::min (range.low, data[i]), std::max (range.high, data[i]) };
        return range;
    }

    static int blockFrames (int level)
    {
        int size = framesPerBlock;
        for (int l = 0; l < level; ++l)
            size *= blocksPerLevel;
        return size;
    }

    // The whole blocks of `level` inside [first, end), and the edges beside them from the levels
    // below (the audio itself below level 0). `first` < `end`.
    static Range peakAt (const std::vector<std::vector<Range>>& levels, const float* data, int level,
                         int first, int end)
    {
        if (level < 0)
            return scan (data, first, end);
        const int size = blockFrames (level);
        const auto& blocks = levels[(size_t)level];
        const int firstBlock = (first + size - 1) / size;
        const int endBlock = std::min (end / size, (int)blocks.size());
        if (firstBlock >= endBlock)
            return peakAt (levels, data, level - 1, first, end);

        Range range = blocks[(size_t)firstBlock];
        for (int b = firstBlock + 1; b < endBlock; ++b)
            range = range.joined (blocks[(size_t)b]);
        if (first < firstBlock * size)
            range = range.joined (peakAt (levels, data, level - 1, first, firstBlock * size));
        if (endBlock * size < end)
            range = range.joined (peakAt (levels, data, level - 1, endBlock * size, end));
        return range;
    }

    int frames = 0;
    // channels[c][level][block]
    std::vector<std::vector<std::vector<Range>>> channels;
};
