// The audio thread never allocates, frees or locks: every global allocation function of this
// program, and every lock function of the threads library, is replaced by one that counts calls
// made while processBlock runs on the calling thread.
#include "plugin/Processor.h"
#include "support/EngineAccess.h"
#include "support/ProcessorAccess.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>
#include <utility>

#ifdef TESSARO_RTSAN_SUPPRESSIONS
#include <sanitizer/rtsan_interface.h>

// Stop at the first call the sanitizer reports, with the two sanctioned locks exempted.
extern "C" const char* __rtsan_default_options()
{
    return "halt_on_error=1:external_symbolizer_path=/usr/bin/"
           "llvm-symbolizer:suppressions=" TESSARO_RTSAN_SUPPRESSIONS;
}
#endif

namespace
{
thread_local bool counting = false;
std::atomic<int> allocations{ 0 }, frees{ 0 }, locks{ 0 };

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (counting)
        ++allocations;
    const auto bytes = size == 0 ? 1 : size;
    void* p = alignment > alignof (std::max_align_t)
                  ? std::aligned_alloc (alignment, (bytes + alignment - 1) / alignment * alignment)
                  : std::malloc (bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    if (counting)
        ++frees;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocate (size, (std::size_t)a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocate (size, (std::size_t)a);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}

// The threads library's lock functions, counted and passed on to the library's own. std::mutex,
// std::shared_mutex, the shared-pointer access functions' lock pool and the framework's critical
// sections all lock through these; a wait on a condition variable needs its mutex locked first.
// Futex waits made directly (atomic waits, semaphores) are not seen here.
namespace
{
// Counts a call to the lock function `name`, then calls the library's own (`function` tells the
// functions apart).
template <int function, typename Lock, typename... Rest>
int countedLock (const char* name, Lock* lock, Rest... rest)
{
    static std::atomic<void*> next;
    if (counting)
        ++locks;
    void* own = next.load (std::memory_order_relaxed);
    if (own == nullptr)
    {
        own = dlsym (RTLD_NEXT, name);
        next.store (own, std::memory_order_relaxed);
    }
    return reinterpret_cast<int (*) (Lock*, Rest...)> (own) (lock, rest...);
}
} // namespace

extern "C"
{
    // clang-format off
    int pthread_mutex_lock (pthread_mutex_t* m) noexcept { return countedLock<0> (__func__, m); }
    int pthread_mutex_trylock (pthread_mutex_t* m) noexcept { return countedLock<1> (__func__, m); }
    int pthread_mutex_timedlock (pthread_mutex_t* m, const timespec* t) noexcept
    {
        return countedLock<2> (__func__, m, t);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept { return countedLock<3> (__func__, l); }
    int pthread_rwlock_tryrdlock (pthread_rwlock_t* l) noexcept { return countedLock<4> (__func__, l); }
    int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept { return countedLock<5> (__func__, l); }
    int pthread_rwlock_trywrlock (pthread_rwlock_t* l) noexcept { return countedLock<6> (__func__, l); }
    // clang-format on
}

namespace
{
class HostPosition : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!answers)
            return {};
        PositionInfo info;
        info.setBpm (133.0);
        info.setIsPlaying (playing);
        if (ppq >= 0.0)
            info.setPpqPosition (ppq);
        return info;
    }

    bool answers = true;
    bool playing = false;
    double ppq = -1.0; // below 0: no position
};

// The audio thread's call; under the real-time sanitizer a nonblocking function, so that every
// lock, allocation or blocking call beneath it is reported.
void processInRealTime (TessaroProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
#ifdef TESSARO_RTSAN_SUPPRESSIONS
    [[clang::nonblocking]]
#endif
{
    processor.processBlock (buffer, midi);
}

std::shared_ptr<const TessaroProcessor::Sample> stereoSample (int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        audio.setSample (0, i, std::sin (0.05f * (float)i));
        audio.setSample (1, i, std::cos (0.031f * (float)i));
    }
    return TessaroProcessor::makeSample ("stereo", std::move (audio), 44100.0);
}

// Sets every pad to exercise a different part of the renderer.
void configurePads (TessaroProcessor& processor)
{
    auto& pads = processor.pads;
    pads[0].loop = true;
    pads[0].pingPong = true;
    pads[0].loopStart = 0.2f;
    pads[0].loopEnd = 0.4f;
    pads[1].reverse = true;
    pads[1].pitch = -7.0f;
    pads[2].filter = true;
    pads[2].cutoff = 800.0f;
    pads[2].resonance = 0.9f;
    pads[3].gate = true;
    pads[3].bend = 12.0f;
    pads[3].bendTime = 30.0f;
    pads[4].loop = true;
    pads[4].pan = -0.6f;
    pads[4].decay = 30.0f;
    pads[4].sustain = 0.3f;
    pads[5].rate = 0;
    pads[5].reverse = true;
    pads[5].loop = true;
    pads[6].mute = true;
    pads[7].rate = 3;
    pads[7].fine = 33.0f;
    // Four bending loops of one kind, which render side by side.
    for (const size_t p : { 0u, 5u, 6u, 7u })
    {
        pads[p].loop = true;
        pads[p].bend = -5.0f;
        pads[p].bendTime = 200.0f;
    }
    // Pads 1, 2 and 6 (muted) cut each other off, so voices fade out by choke as others start.
    for (const size_t p : { 1u, 2u, 6u })
        pads[p].chokeGroup = 4;
    // Pads 2 and 5 play on their own outputs where the host turned them on (not pad 4's).
    for (const size_t p : { 2u, 4u, 5u })
        pads[p].output = TessaroProcessor::ownOutput;
}

// The window's edits through the history, its undos and redos, a drag over many blocks, and more
// steps than the history keeps, so that steps holding samples that voices still play fall out.
void editAndUndo (TessaroProcessor& processor, int block)
{
    auto& history = ProcessorTestAccess::history (processor);
    if (block % 20 == 0)
        history.begin();
    if (block % 20 < 10)
        history.edit ("pan", [&] { processor.pads[3].pan = (float)(block % 20) * 0.1f - 0.5f; });
    if (block % 20 == 9)
        history.end();
    if (block % 2 == 1)
        history.edit ("step edit", [&] { history.togglePattern (block % 8, block % 16); });
    if (block % 4 == 2)
        history.edit ("velocity",
                      [&] {
                          processor.selected().velocities[(size_t)(block % 8)][(size_t)(block % 16)] =
                              (uint8_t)(1 + block % 127);
                      });
    if (block % 6 == 3)
        history.edit ("chain", [&] { processor.setChain ({ block % 16, 3, (block + 5) % 16 }); });
    if (block % 7 == 3)
        history.edit ("import samples", [&] { processor.install (1, stereoSample (2000 + block)); });
    if (block % 9 == 2)
        history.edit ("reset sound", [&] { processor.resetPadSettings (1); });
    if (block % 5 == 4)
        history.undo();
    if (block % 11 == 6)
        history.redo();
}

// The plug-in's formats run the same processBlock; the LV2 build follows the host's messages instead
// of the play head, inside blocks too, and carries the position over bypassed blocks.
class RealTimeSafety : public testing::TestWithParam<juce::AudioProcessor::WrapperType>
{
protected:
    void SetUp() override
    {
        allocations = frees = locks = 0;
    }
};

TEST_P (RealTimeSafety, ProcessBlockNeitherAllocatesNorFreesNorLocks)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam());
    TessaroProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, GetParam());
    constexpr int blockSize = 256;
    processor.enableAllBuses();
    processor.getBus (false, 1 + 4)->enable (false);
    processor.prepareToPlay (48000.0, blockSize);
    for (const int p : { 5, 6, 7 })
        processor.install (p, stereoSample (20000));
    configurePads (processor);
    // Patterns 2 to 16 play too, each at velocities of its own, in a chain the loop switches.
    for (size_t k = 1; k < processor.patterns.size(); ++k)
        for (size_t t = 0; t < (size_t)TessaroProcessor::numPads; ++t)
        {
            processor.patterns[k].words[t] = (uint16_t)(0x1111u << (k % 4));
            for (size_t step = 0; step < (size_t)TessaroProcessor::numSteps; ++step)
                processor.patterns[k].velocities[t][step] = (uint8_t)(1 + (k * 31 + step * 7) % 127);
        }
    processor.setChain ({ 0, 4, 4, 9, 15, 2 });

    HostPosition host;
    processor.setPlayHead (&host);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    float ownOutputsPeak = 0.0f;

    for (int block = 0; block < 400; ++block)
    {
        // Message-thread side, between blocks: notes, edits and requests of every kind.
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + p, (juce::uint8) (40 + 10 * p)),
                           (block * 7 + p * 29) % blockSize);
        if (block % 3 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (2, 60 + block % 8, (juce::uint8)0), 100);
        if (block % 5 == 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, 39), 200);
        if (block % 17 == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (4), 50);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 10);
        if (block % 6 == 1)
            midi.addEvent (juce::MidiMessage::programChange (1 + block % 3, block % 18), 120);
        if (block % 15 == 7)
            processor.setCurrentProgram (block % 16);
        processor.chainOn = block % 80 > 30;
        if (block % 4 == 0)
            processor.keyboardState.noteOn (1, 36 + block % 8, 1.0f);
        if (block % 4 == 2)
            processor.keyboardState.noteOff (1, 36 + (block - 2) % 8, 0.0f);
        if (block % 50 == 10)
            processor.install (0, stereoSample (3000 + block)); // the voices of the old one let go
        if (block % 40 == 20)
            processor.resetPadSettings (block % 8);
        if (block % 40 == 21)
            configurePads (processor);
        if (block % 60 == 30)
            processor.stop();
        editAndUndo (processor, block);
        processor.pads[2].cutoff = 200.0f + (float)(block * 37 % 5000);
        processor.pads[4].pan = std::sin ((float)block * 0.1f);
        processor.pads[7].solo = block % 90 > 60;
        processor.playing = block % 60 < 45;
        processor.paused = block % 70 > 62;
        processor.recording = block % 2 == 0;
        if (block % 13 == 0)
            processor.requestedStep = block % 20;
        host.playing = block >= 200 && block % 100 < 80;
        host.ppq = block >= 200 ? (block - 230) * 0.08 : -1.0;
        host.answers = block % 7 != 3;

        counting = true;
        if (processor.followsHostTimeline())
        {
            // What the LV2 entry point hands over before the block: the host's messages, one at
            // the block's start on some blocks, one or two inside it on others.
            processor.hostTimeline.clearMessages();
            const auto message = [&] (int frame, double beat)
            {
                HostTransport transport;
                transport.bpm = 133.0;
                transport.playing = host.playing;
                if (host.ppq >= 0.0)
                    transport.ppq = beat;
                processor.hostTimeline.add ({ frame, transport });
            };
            if (host.answers && block % 3 != 2)
                message (0, host.ppq);
            if (block % 5 == 1)
                message (block % blockSize, host.ppq + 0.5);
            if (block % 10 == 7)
                message (200, host.ppq + 1.0);
        }
        if (block % 25 == 24)
            processor.processBlockBypassed (buffer, midi);
        else
            processInRealTime (processor, buffer, midi);
        counting = false;
        for (int c = 2; c < buffer.getNumChannels(); ++c)
            ownOutputsPeak = std::max (ownOutputsPeak, buffer.getMagnitude (c, 0, blockSize));
        ASSERT_EQ (allocations.load(), 0) << "block " << block;
        ASSERT_EQ (frees.load(), 0) << "block " << block;
    }
    EXPECT_EQ (locks.load(), 0) << "locks taken by the audio thread in 400 blocks";
    EXPECT_GT (EngineTestAccess::triggerCounter (processor), 3000u);
    EXPECT_GT (ownOutputsPeak, 0.0f);
    EXPECT_EQ (ProcessorTestAccess::history (processor).size(), EditHistory::maxSteps);
    processor.setPlayHead (nullptr);
}

// The audio thread plays every pad, from notes and from the pattern, while the message thread
// installs samples on the pads and edits, undoes and redoes through the history as fast as it can:
// the samples the voices read are replaced and released under them all the while.
TEST_F (RealTimeSafety, ProcessBlockNeverLocksWhileAnotherThreadReplacesThePadsSamples)
{
    constexpr int blockSize = 256, minimumBlocks = 400, minimumRounds = 600;
    TessaroProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    configurePads (processor);
    for (auto& track : processor.pattern)
        track = 0xffff;
    processor.playing = true;

    std::atomic<bool> editing{ true };
    std::atomic<int> blocks{ 0 };
    uint32_t padsPlayed = 0;
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            while (editing || blocks < minimumBlocks)
            {
                for (int p = 0; p < TessaroProcessor::numPads; ++p)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + p, (juce::uint8)100), p * 31);
                counting = true;
                processInRealTime (processor, buffer, midi);
                counting = false;
                padsPlayed |= processor.triggeredPads.exchange (0);
                ++blocks;
            }
        });

    int rounds = 0;
    for (; rounds < minimumRounds || blocks < minimumBlocks; ++rounds)
    {
        editAndUndo (processor, rounds);
        processor.install (rounds % TessaroProcessor::numPads, stereoSample (1000 + rounds % 50));
        // The window plays pads through the keyboard state meanwhile.
        processor.keyboardState.noteOn (1, 36 + rounds % 8, 1.0f);
        processor.keyboardState.noteOff (1, 36 + rounds % 8, 0.0f);
    }
    editing = false;
    audio.join();

    EXPECT_EQ (locks.load(), 0) << "locks taken by the audio thread in " << blocks << " blocks";
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (frees.load(), 0);
    EXPECT_EQ (padsPlayed, 0xffu);
    EXPECT_GE (rounds, minimumRounds);
}

INSTANTIATE_TEST_SUITE_P (Formats, RealTimeSafety,
                          testing::Values (juce::AudioProcessor::wrapperType_VST3,
                                           juce::AudioProcessor::wrapperType_LV2),
                          [] (const auto& p)
                          { return p.param == juce::AudioProcessor::wrapperType_LV2 ? "LV2" : "VST3"; });

int* volatile sink = nullptr;

TEST_F (RealTimeSafety, TheCounterSeesAllocationsOnThisThread)
{
    counting = true;
    sink = new int (3);
    delete sink;
    counting = false;
    EXPECT_EQ (allocations.exchange (0), 1);
    EXPECT_EQ (frees.exchange (0), 1);
}

// Each of these locks once, through the threads library.
TEST_F (RealTimeSafety, TheCounterSeesLocksOnThisThread)
{
    std::mutex mutex;
    std::shared_mutex shared;
    juce::CriticalSection section;
    auto pointer = std::make_shared<int> (3);
    const std::pair<const char*, std::function<void()>> lockers[] = {
        { "std::mutex", [&] { const std::scoped_lock hold (mutex); } },
        { "std::mutex::try_lock",
          [&]
          {
              (void)mutex.try_lock();
              mutex.unlock();
          } },
        { "std::shared_mutex, shared", [&] { const std::shared_lock hold (shared); } },
        { "std::shared_mutex", [&] { const std::unique_lock hold (shared); } },
        { "juce::CriticalSection", [&] { const juce::ScopedLock hold (section); } },
        { "std::atomic_load of a shared_ptr", [&] { (void)std::atomic_load (&pointer); } },
    };
    for (const auto& [name, lock] : lockers)
    {
        counting = true;
        lock();
        counting = false;
        EXPECT_EQ (locks.exchange (0), 1) << name;
    }
    EXPECT_EQ (allocations.load(), 0);
}
} // namespace
