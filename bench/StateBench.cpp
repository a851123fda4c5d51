// Saving and restoring the state of eight 10-second stereo 48 kHz pads: time per operation, and
// the most heap memory the operation held at once above what was in use before it started.
#include "engine/Processor.h"
#include "support/AudioFixtures.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <malloc.h>

//==================================================================================================
// Heap accounting: every allocation of the process passes through here (JUCE's memory blocks use
// malloc directly, so replacing operator new would miss them).
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
std::atomic<long long> heapInUse{ 0 }, heapPeak{ 0 };

void account (long long change)
{
    const auto now = heapInUse.fetch_add (change) + change;
    auto peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak (peak, now))
    {
    }
}

long long usable (void* p)
{
    return p == nullptr ? 0 : (long long)malloc_usable_size (p);
}

// Peak heap use above the level at construction, while the object lives.
struct HeapWatch
{
    HeapWatch() : base (heapInUse.load())
    {
        heapPeak = base;
    }
    double peakMegabytes() const
    {
        return (double)(heapPeak.load() - base) / (1024.0 * 1024.0);
    }
    long long base;
};
} // namespace

extern "C"
{
    void* malloc (size_t n)
    {
        auto* p = __libc_malloc (n);
        account (usable (p));
        return p;
    }
    void* calloc (size_t count, size_t n)
    {
        auto* p = __libc_calloc (count, n);
        account (usable (p));
        return p;
    }
    void* realloc (void* old, size_t n)
    {
        const auto before = usable (old);
        auto* p = __libc_realloc (old, n);
        if (p != nullptr || n == 0)
            account (usable (p) - before);
        return p;
    }
    void* memalign (size_t alignment, size_t n)
    {
        auto* p = __libc_memalign (alignment, n);
        account (usable (p));
        return p;
    }
    void* aligned_alloc (size_t alignment, size_t n)
    {
        return memalign (alignment, n);
    }
    int posix_memalign (void** result, size_t alignment, size_t n)
    {
        *result = memalign (alignment, n);
        return *result == nullptr ? ENOMEM : 0;
    }
    void free (void* p)
    {
        account (-usable (p));
        __libc_free (p);
    }
}

//==================================================================================================
namespace
{
constexpr double rate = 48000.0;
constexpr int frames = 10 * 48000;

struct Instrument
{
    Instrument()
    {
        for (int i = 0; i < TessaroProcessor::numPads; ++i)
            processor.install (i, TessaroProcessor::makeSample (
                                      "pad " + juce::String (i),
                                      fixtures::makeBuffer (
                                          2, frames,
                                          [i] (int c, int f) {
                                              return 0.8f * std::sin (0.001f * (float)(f * (i + 1) + c * 17));
                                          }),
                                      rate));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    TessaroProcessor processor;
};

Instrument& instrument()
{
    static Instrument shared;
    return shared;
}

void SaveEightTenSecondStereoPads (benchmark::State& state)
{
    auto& processor = instrument().processor;
    double peak = 0.0, size = 0.0;
    for (auto _ : state)
    {
        HeapWatch watch;
        juce::MemoryBlock document;
        processor.getStateInformation (document);
        peak = std::max (peak, watch.peakMegabytes());
        size = (double)document.getSize() / (1024.0 * 1024.0);
        benchmark::DoNotOptimize (document.getData());
    }
    state.counters["peak_heap_MiB"] = peak;
    state.counters["document_MiB"] = size;
}

void RestoreEightTenSecondStereoPads (benchmark::State& state)
{
    auto& processor = instrument().processor;
    juce::MemoryBlock document;
    processor.getStateInformation (document);

    double peak = 0.0;
    for (auto _ : state)
    {
        HeapWatch watch;
        processor.setStateInformation (document.getData(), (int)document.getSize());
        peak = std::max (peak, watch.peakMegabytes());

        state.PauseTiming();
        processor.retainedSamples.clear(); // keeps the benchmark's memory flat across iterations
        state.ResumeTiming();
    }
    state.counters["peak_heap_MiB"] = peak;
    state.counters["document_MiB"] = (double)document.getSize() / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (SaveEightTenSecondStereoPads)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (RestoreEightTenSecondStereoPads)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_MAIN();
