#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The owners of the samples the pads play, and the rule that frees them: the pads' own references,
// one more reference to every sample ever published on a pad, and the samples the audio thread's
// voices read. A sample is freed only once nothing can read it any more: no owner (pad, edit
// history, clipboard, caller) and no voice.
//
// The audio thread owns no reference. It reads a pad's sample through the plain pointer published
// beside the pad's reference, and marks what it reads in slots of its own, one per voice and one
// for the sample being acquired (hazard pointers). It never locks, allocates or frees; everything
// else here runs on the threads that install samples and on the message thread, under `lock`.
//
// Why release() never frees a sample a voice reads. The slots and the pads' pointers are accessed
// sequentially consistently, so those accesses fall into one total order S that agrees with each
// thread's program order and with happens-before. The audio thread acquires the sample of pad P as
//     (a) p = P            (b) acquiring = p            (c) q = P; if q != p, p = q and back to (b)
// and reads p only after (c) saw p again; then it (d) stores p into its voice's slot and (e) clears
// `acquiring`. A voice's slot is cleared or overwritten only after the voice stopped reading.
// release() frees sample A when (1) A's use count is one and then (2) `acquiring` and (3) the voice
// slots, read in that order, do not name A.
// - A count of one is final, and means A is on no pad: let X be the store that last replaced A on
//   P. publish() made X under `lock` and handed the pad's reference back to be dropped after it.
//   release() holds `lock` while it reads the count: had it taken the lock before publish(), it
//   would have happened before that drop and could not have seen its count. So X happens before
//   (2) and (3).
// - If (c) read A, then (c) precedes X in S (else it reads X or a later store, which is not A), so
//   (b) < (c) < X < (2): step (2) reads (b)'s store of A, and A is kept, or a later store of
//   `acquiring`, which follows (d) in program order; then (d) < (2) < (3) and step (3) reads (d)'s
//   store of A into the voice's slot, or a store made after the voice stopped reading A.
// - If (c) read another pointer, the audio thread goes back to (b) and never reads A. It goes back
//   only when the pad changed in between, so the loop ends as soon as installs pause.
// At worst a sample stays a little longer: a finished voice's slot is cleared at the end of the
// audio thread's next span of frames, and the next release() frees what it held.
template <typename Sample, int numPads, int numVoices>
class RetainedSamples
{
public:
    using Pointer = std::shared_ptr<const Sample>;

    // Puts `sample` on pad `pad`, whose pointer for the audio thread is `pointer`, and holds it.
    // Returns the pad's previous reference, for the caller to drop before release().
    Pointer publish (int pad, std::atomic<const Sample*>& pointer, Pointer sample)
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (sample != nullptr && std::find (samples.begin(), samples.end(), sample) == samples.end())
            samples.push_back (sample);
        pointer.store (sample.get());
        return std::exchange (onPads[(size_t)pad], std::move (sample));
    }

    // The sample on pad `pad`.
    Pointer onPad (int pad) const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return onPads[(size_t)pad];
    }

    // Lets go of every sample held only here that no voice reads; the memory is freed on the
    // calling thread, after the list is unlocked. Returns how many were released.
    size_t release()
    {
        std::vector<Pointer> unused;
        {
            const std::lock_guard<std::mutex> hold (lock);
            // Nothing copies a sample out of this list, so no new reference and no new voice can
            // reach one held only here.
            auto split = std::stable_partition (samples.begin(), samples.end(),
                                                [] (const Pointer& s) { return s.use_count() > 1; });
            const auto read = samplesInUse();
            split =
                std::stable_partition (split, samples.end(),
                                       [&read] (const Pointer& s) {
                                           return std::find (read.begin(), read.end(), s.get()) != read.end();
                                       });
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

    //==============================================================================================
    // Audio thread

    // The sample `pointer` names, marked as being acquired, so that it stays readable until use()
    // hands it to a voice or drop() lets it go. Lock-free: it retries only while the pad takes new
    // samples.
    const Sample* acquire (const std::atomic<const Sample*>& pointer)
    {
        const Sample* sample = pointer.load();
        for (;;)
        {
            if (raceHook)
                raceHook (Race::afterReading);
            acquiring.store (sample);
            if (raceHook)
                raceHook (Race::afterMarking);
            const Sample* again = pointer.load();
            if (again == sample)
                break;
            sample = again;
        }
        if (raceHook)
            raceHook (Race::afterAcquiring);
        return sample;
    }

    // Voice `voice` reads the acquired `sample` from now on, and no longer what it read before.
    void use (int voice, const Sample* sample)
    {
        inUse[(size_t)voice].store (sample);
        acquiring.store (nullptr);
    }

    // The acquired sample is not used.
    void drop()
    {
        acquiring.store (nullptr);
    }

    // Voice `voice` reads no sample any more.
    void finish (int voice)
    {
        auto& slot = inUse[(size_t)voice];
        if (slot.load (std::memory_order_relaxed) != nullptr) // only the audio thread stores it
            slot.store (nullptr);
    }

    // Tests only: called inside acquire()'s race window at each of these points, to do there what
    // another thread might.
    enum class Race
    {
        afterReading,  // the pad's pointer is read and not yet marked
        afterMarking,  // it is marked and not yet checked against the pad again
        afterAcquiring // it is acquired
    };
    std::function<void (Race)> raceHook;

private:
    // What the audio thread reads: the sample being acquired first, then the voices' (the order the
    // argument above needs).
    std::array<const Sample*, numVoices + 1> samplesInUse() const
    {
        std::array<const Sample*, numVoices + 1> read{};
        read[0] = acquiring.load();
        for (size_t v = 0; v < numVoices; ++v)
            read[v + 1] = inUse[v].load();
        return read;
    }

    mutable std::mutex lock; // never taken on the audio thread
    std::vector<Pointer> samples;
    std::array<Pointer, numPads> onPads;
    std::atomic<const Sample*> acquiring{ nullptr };
    std::array<std::atomic<const Sample*>, numVoices> inUse{};
};
