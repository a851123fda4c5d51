// Rendering cost: one second of 48 kHz stereo with eight voices sounding, against a bare loop that
// only interpolates, scales and sums eight voices (the floor); and the sequencer playing patterns.
#include "plugin/Processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr double outputRate = 48000.0;
constexpr int blockSize = 512;
constexpr int voiceCount = TessaroProcessor::numVoices;
constexpr int sourceFrames = 3 * 48000; // longer than a second even when pitched up

std::vector<float> sourceAudio()
{
    std::vector<float> frames ((size_t)sourceFrames);
    for (int i = 0; i < sourceFrames; ++i)
        frames[(size_t)i] = 0.5f * std::sin (0.013f * (float)i) + 0.2f * std::sin (0.0031f * (float)i);
    return frames;
}

// Counters shared by every case: cost per voice and output frame, and seconds of audio per second.
void reportPerSecond (benchmark::State& state, int voices)
{
    state.counters["voice_frame"] = benchmark::Counter (
        outputRate * voices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void bareLoopFloor (benchmark::State& state)
{
    const auto audio = sourceAudio();
    std::vector<float> left ((size_t)outputRate), right ((size_t)outputRate);
    for (auto _ : state)
    {
        double positions[voiceCount]{};
        for (int i = 0; i < (int)outputRate; ++i)
        {
            float l = 0.0f, r = 0.0f;
            for (int v = 0; v < voiceCount; ++v)
            {
                const double position = positions[v];
                const int i0 = (int)position;
                const float f = (float)(position - i0);
                const float x = audio[(size_t)i0] * (1.0f - f) + audio[(size_t)i0 + 1] * f;
                l += x * 0.3f;
                r += x * 0.6f;
                positions[v] = position + 0.9 + 0.01 * v;
            }
            left[(size_t)i] = l;
            right[(size_t)i] = r;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    reportPerSecond (state, voiceCount);
}
BENCHMARK (bareLoopFloor)->Unit (benchmark::kMillisecond);

// A processor whose eight pads hold the same long sample in rate mode 0 at 44.1 kHz.
struct Engine
{
    explicit Engine (int frames = blockSize) : buffer (2, frames), blockFrames (frames)
    {
        processor.prepareToPlay (outputRate, frames);
        const auto audio = sourceAudio();
        juce::AudioBuffer<float> source (1, sourceFrames);
        source.copyFrom (0, 0, audio.data(), sourceFrames);
        const auto sample = TessaroProcessor::makeSample ("bench", std::move (source), 44100.0);
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
        {
            processor.install (p, sample);
            processor.pads[(size_t)p].rate = 0;
            processor.pads[(size_t)p].pitch = 0.1f * (float)p;
        }
        // Keep the sequencer out of the rendering cases.
        auto* sync = processor.parameters.getParameter ("sync");
        sync->setValueNotifyingHost (0.0f);
    }

    void startAllPads()
    {
        juce::MidiBuffer notes;
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
            notes.addEvent (juce::MidiMessage::noteOn (1, 36 + p, 1.0f), 0);
        processor.processBlock (buffer, notes);
    }

    void runOneSecond (const std::function<void (int block)>& beforeBlock = {})
    {
        for (int done = 0, block = 0; done < (int)outputRate; done += blockFrames, ++block)
        {
            if (beforeBlock)
                beforeBlock (block);
            processor.processBlock (buffer, midi);
        }
    }

    TessaroProcessor processor;
    juce::AudioBuffer<float> buffer;
    int blockFrames;
    juce::MidiBuffer midi;
};

void plainOneShots (benchmark::State& state)
{
    Engine engine;
    for (auto _ : state)
    {
        state.PauseTiming();
        engine.startAllPads();
        state.ResumeTiming();
        engine.runOneSecond();
    }
    reportPerSecond (state, voiceCount);
}
BENCHMARK (plainOneShots)->Unit (benchmark::kMillisecond);

void loopsWithFilterBendPanAndLevelChanging (benchmark::State& state)
{
    Engine engine;
    auto& pads = engine.processor.pads;
    for (auto& pad : pads)
    {
        pad.loop = true;
        pad.loopStart = 0.1f;
        pad.loopEnd = 0.2f;
        pad.filter = true;
        pad.cutoff = 2000.0f;
        pad.resonance = 0.6f;
        pad.bend = 7.0f;
        pad.bendTime = 2000.0f;
    }
    pads[1].pingPong = true;
    pads[5].pingPong = true;
    pads[3].reverse = true;

    const auto changeLevelsAndPans = [&pads] (int block)
    {
        for (size_t p = 0; p < pads.size(); ++p)
        {
            pads[p].pan = std::sin (0.05f * (float)(block + (int)p));
            pads[p].level = 0.8f + 0.2f * std::cos (0.07f * (float)block);
        }
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        engine.startAllPads();
        state.ResumeTiming();
        engine.runOneSecond (changeLevelsAndPans);
    }
    reportPerSecond (state, voiceCount);
}
BENCHMARK (loopsWithFilterBendPanAndLevelChanging)->Unit (benchmark::kMillisecond);
// Voices that render alone, each through the path of its kind: three bending, filtered loops with
// moving pans (too few of a kind for lanes), three loops at rest and two plain one-shots.
void voicesRenderingAlone (benchmark::State& state)
{
    Engine engine;
    auto& pads = engine.processor.pads;
    for (size_t p = 0; p < 6; ++p)
    {
        pads[p].loop = true;
        pads[p].loopStart = 0.1f;
        pads[p].loopEnd = 0.2f + 0.01f * (float)p;
    }
    for (size_t p = 0; p < 3; ++p)
    {
        pads[p].filter = true;
        pads[p].cutoff = 3000.0f;
        pads[p].bend = -5.0f;
        pads[p].bendTime = 1000.0f;
    }
    pads[1].pingPong = true;

    const auto movePans = [&pads] (int block)
    {
        for (size_t p = 0; p < 3; ++p)
            pads[p].pan = std::sin (0.05f * (float)(block + (int)p));
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        engine.startAllPads();
        state.ResumeTiming();
        engine.runOneSecond (movePans);
    }
    reportPerSecond (state, voiceCount);
}
BENCHMARK (voicesRenderingAlone)->Unit (benchmark::kMillisecond);
// The sequencer on its own clock playing a fresh instance's demo kit: `pattern` as given, or every
// track on every step (a voice started on all eight pads each sixteenth note).
void sequencerPlaying (benchmark::State& state, bool everyStep)
{
    TessaroProcessor processor;
    processor.prepareToPlay (outputRate, blockSize);
    processor.parameters.getParameter ("sync")->setValueNotifyingHost (0.0f);
    if (everyStep)
        for (auto& word : processor.pattern)
            word = 0xffff;
    processor.playing = true;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
        for (int done = 0; done < (int)outputRate; done += blockSize)
            processor.processBlock (buffer, midi);
    state.counters["realtime_x"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK_CAPTURE (sequencerPlaying, demoPattern, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (sequencerPlaying, allTracksEveryStep, true)->Unit (benchmark::kMillisecond);

// The sequencer on its own clock at 120 BPM starting eight looping, filtered pads on every step, each
// with a short attack and a decay to a sustain level: most frames lie in an envelope's attack, decay
// or release, the rest at the sustain level. With `bend`, each hit also bends down to its pitch.
void sequenceLoops (Engine& engine, float bend)
{
    auto& processor = engine.processor;
    for (size_t p = 0; p < processor.pads.size(); ++p)
    {
        auto& pad = processor.pads[p];
        const auto v = (float)p;
        pad.loop = true;
        pad.filter = true;
        pad.cutoff = 800.0f + 1500.0f * v;
        pad.resonance = 0.5f;
        pad.pitch = (float)((int)p % 5 - 2);
        pad.fine = 7.0f * (float)((int)p % 3 - 1);
        pad.level = 0.4f + 0.05f * v;
        pad.pan = -0.7f + 0.2f * v;
        pad.attack = 2.0f;
        pad.decay = 100.0f;
        pad.sustain = 0.6f;
        pad.bend = bend;
        pad.bendTime = 60.0f + 10.0f * v;
        processor.pattern[p] = 0xffff;
    }
    processor.parameters.getParameter ("tempo")->setValueNotifyingHost (
        processor.parameters.getParameter ("tempo")->convertTo0to1 (120.0f));
    processor.playing = true;
}

// sequenceLoops without bend (sequencedLoopsWithEnvelopes) and with it, every hit bending: bend,
// filter and envelope on every frame (sequencedBendingLoops).
template <bool bend>
void sequencedLoops (benchmark::State& state)
{
    Engine engine;
    sequenceLoops (engine, bend ? 7.0f : 0.0f);
    for (auto _ : state)
        engine.runOneSecond();
    reportPerSecond (state, voiceCount);
}
BENCHMARK (sequencedLoops<false>)->Name ("sequencedLoopsWithEnvelopes")->Unit (benchmark::kMillisecond);
BENCHMARK (sequencedLoops<true>)->Name ("sequencedBendingLoops")->Unit (benchmark::kMillisecond);

// The time of each 64-frame block of the bending sequenceLoops over ten seconds of audio: its median,
// 99th and 99.9th percentiles in microseconds, the audio thread's view of the cost.
void blockTimesOfBendingLoops (benchmark::State& state)
{
    constexpr int frames = 64;
    constexpr int blocks = 10 * (int)outputRate / frames;
    Engine engine (frames);
    sequenceLoops (engine, 7.0f);
    std::vector<double> micros;
    micros.reserve ((size_t)blocks * 64);
    for (auto _ : state)
        for (int b = 0; b < blocks; ++b)
        {
            const auto start = std::chrono::steady_clock::now();
            engine.processor.processBlock (engine.buffer, engine.midi);
            micros.push_back (
                std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }
    std::sort (micros.begin(), micros.end());
    const auto at = [&micros] (double q) { return micros[(size_t)(q * (double)(micros.size() - 1))]; };
    state.counters["median_us"] = at (0.5);
    state.counters["p99_us"] = at (0.99);
    state.counters["p999_us"] = at (0.999);
    state.counters["budget_us"] = 1.0e6 * frames / outputRate;
}
BENCHMARK (blockTimesOfBendingLoops)->Unit (benchmark::kMillisecond);

// A host placing every block of 16384 frames at a song position, at a tempo (beats per minute,
// the argument's power of ten) whose positions pass the largest double within the block at 1e308:
// the locked clock's cost for one block, against a musical tempo.
class PlacedHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }

    double bpm = 120.0, ppq = 0.0;
};

void lockedBlockAtTempo (benchmark::State& state)
{
    constexpr int frames = 16384;
    TessaroProcessor processor;
    processor.prepareToPlay (outputRate, frames);
    PlacedHead head;
    head.bpm = std::pow (10.0, (double)state.range (0));
    processor.setPlayHead (&head);
    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        head.ppq += 1.0;
        processor.processBlock (buffer, midi);
    }
    processor.setPlayHead (nullptr);
}
BENCHMARK (lockedBlockAtTempo)->Arg (2)->Arg (308)->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
