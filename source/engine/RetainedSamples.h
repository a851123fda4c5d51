#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

// Holds one reference to every sample published on a pad, so that the audio thread, whose voices
// drop their references as they are reused, never drops the last one and never frees sample
// memory. release() lets go of the samples that nothing else holds any more (no pad, no voice,
// no clipboard, no caller); it runs on the threads that install samples and on the message
// thread, never on the audio thread.
//
// A sample held only here cannot be reached by the audio thread again: voices take their samples
// from pads, and a pad's reference would be a second one. So a count of one is final.
template <typename Sample>
class RetainedSamples
{
public:
    using Pointer = std::shared_ptr<const Sample>;

    // Holds `sample` (once, however often it is kept).
    void keep (const Pointer& sample)
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (sample != nullptr && std::find (samples.begin(), samples.end(), sample) == samples.end())
            samples.push_back (sample);
    }

    // Lets go of every sample held only here; the memory is freed on the calling thread, after
    // the list is unlocked. Returns how many were released.
    size_t release()
    {
        std::vector<Pointer> unused;
        {
            const std::lock_guard<std::mutex> hold (lock);
            const auto heldElsewhere = [] (const Pointer& s) { return s.use_count() > 1; };
            const auto split = std::stable_partition (samples.begin(), samples.end(), heldElsewhere);
            unused.assign (std::make_move_iterator (split), std::make_move_iterator (samples.end()));
            samples.erase (split, samples.end());
        }
        return unused.size();
    }

    size_t size() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return samples.size();
    }

    bool holds (const Pointer& sample) const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return std::find (samples.begin(), samples.end(), sample) != samples.end();
    }

private:
    mutable std::mutex lock; // between installing threads and the message thread only
    std::vector<Pointer> samples;
};
