#pragma once

#include "EngineFixture.h"
#include "support/EngineAccess.h"

#include <optional>
#include <ostream>
#include <vector>

// The sequencer's fixture: a host whose answers the test sets, the frames on which steps sound, and
// a processor whose pads each hold a one-frame sample.
class FakeHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!answers)
            return {};
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        if (ppq.has_value())
            info.setPpqPosition (*ppq);
        info.setIsPlaying (playing);
        return info;
    }

    bool answers = true;
    std::optional<double> bpm = 120.0;
    std::optional<double> ppq;
    bool playing = false;
};

struct Fire
{
    int frame, step;
    bool operator== (const Fire&) const = default;
};

inline std::ostream& operator<< (std::ostream& s, const Fire& f)
{
    return s << "{" << f.frame << ", " << f.step << "}";
}

// Every pad holds a one-frame sample, so each voice sounds on exactly the frame it starts on.
// Track 0 plays every step; the other tracks are empty.
class Sequencer : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
            load ({ 1.0f }, rate, p);
        for (auto& word : processor.pattern)
            word = 0;
        processor.pattern[0] = 0xffff;
        processor.setPlayHead (&host);
        setParameter ("sync", 0.0f);
    }

    void TearDown() override
    {
        processor.setPlayHead (nullptr);
    }

    // Runs `frames` frames in blocks of `blockSize`, the host position (when it gives one and
    // plays) following the frames. Returns the frames that sounded, with the step shown after
    // their block.
    std::vector<Fire> play (int frames, int blockSize = 1)
    {
        std::vector<Fire> fires;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < frames; done += blockSize)
        {
            processor.processBlock (block, midi);
            for (int i = 0; i < blockSize; ++i)
                if (block.getSample (0, i) != 0.0f)
                    fires.push_back ({ elapsed + i, processor.currentStep });
            elapsed += blockSize;
            if (host.ppq.has_value() && host.playing)
                *host.ppq += blockSize * host.bpm.value_or (120.0) / (60.0 * rate);
        }
        return fires;
    }

    std::vector<int> framesOf (const std::vector<Fire>& fires)
    {
        std::vector<int> frames;
        for (const auto& f : fires)
            frames.push_back (f.frame);
        return frames;
    }

    std::vector<int> stepsOf (const std::vector<Fire>& fires)
    {
        std::vector<int> steps;
        for (const auto& f : fires)
            steps.push_back (f.step);
        return steps;
    }

    void lockToHost (double ppq, bool hostPlaying = true)
    {
        setParameter ("sync", 1.0f);
        host.ppq = ppq;
        host.playing = hostPlaying;
    }

    FakeHost host;
    int elapsed = 0;
};
