#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "EditorNotes.h"
#include "HostTimeline.h"
#include "MessageThreadSweep.h"
#include "Playheads.h"
#include "RetainedSamples.h"
#include "WaveformSummary.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The instrument's engine: eight pads, an eight-voice pool, a 16-step pattern sequencer and seven
// host parameters, and the audio callback that plays them. It is the audio processor a host runs;
// what a host asks of it besides audio (its name and fixed answers, programs, the state hooks, the
// window) is the shell's, TessaroProcessor (plugin/Processor.h). One instance per plug-in instance;
// it outlives any editor window.
//
// Threads. The host's audio thread calls processBlock(); the message thread (editor, file loading)
// and the host's own threads (construction, prepareToPlay, state hooks) call everything else.
// The engine never locks: pad settings are individual atomics, samples are immutable and read by
// plain pointer under retainedSamples' hazard-pointer rule, requests to the audio thread are atomic
// flags consumed by exchange.
//
// The editor and persistence reach the engine only through the members and operations in the
// "Surface" sections below.
class TessaroEngine : public juce::AudioProcessor
{
public:
    static constexpr int numPads = 8;
    static constexpr int numVoices = 8;
    static constexpr int numSteps = 16;
    // The pattern bank: patterns numbered 1 to numPatterns (index 0 is pattern 1), and the chain of
    // pattern numbers that may play them in turn.
    static constexpr int numPatterns = 16;
    static constexpr int maxChainLength = 64;
    // A step's velocity, 1 to fullVelocity; a step at fullVelocity plays as a MIDI note of
    // velocity 127 does, at 1.0.
    static constexpr int fullVelocity = 127;
    // A pad in choke group g (1..maxChokeGroup) cuts off the sounding voices of every other pad in
    // group g when it starts a voice; group 0 cuts nothing and is never cut.
    static constexpr int maxChokeGroup = 8;
    // Where a pad sounds: the main output, or its own ("Pad 1" to "Pad 8", after the main one). A pad
    // whose own output the host has not turned on sounds on the main output.
    static constexpr int mainOutput = 0, ownOutput = 1;

    //==============================================================================================
    // Samples and pads

    // Immutable once made by makeSample(); shared by pads, voices, the state writer and the
    // clipboard. buffers[m] is the audio of rate mode m, played at rates[m] Hz; summaries[m] its
    // peaks, which the window draws.
    struct Sample
    {
        juce::String name;
        std::array<juce::AudioBuffer<float>, 4> buffers;
        std::array<double, 4> rates{};
        std::array<WaveformSummary, 4> summaries;
    };

    // A pad's sample and sound settings. Every setting is its own atomic: the message thread
    // stores, the audio thread loads. The initial values are a fresh instance's; each setting's
    // range, reset value and document key are its row in padsettings::table (PadSettings.h).
    struct Pad
    {
        // The sample the pad plays, owned by retainedSamples (padSample()) and changed by
        // install(). The audio thread reads it only through retainedSamples.acquire().
        std::atomic<const Sample*> sample{ nullptr };
        std::atomic<float> pitch{ 0.0f };          // semitones
        std::atomic<float> level{ 1.0f };          // linear gain
        std::atomic<float> pan{ 0.0f };            // -1 left .. 1 right
        std::atomic<float> fine{ 0.0f };           // cents
        std::atomic<float> start{ 0.0f };          // fraction of the sample
        std::atomic<float> end{ 1.0f };            // fraction of the sample
        std::atomic<float> loopStart{ 0.0f };      // fraction of the sample
        std::atomic<float> loopEnd{ 1.0f };        // fraction of the sample
        std::atomic<float> attack{ 2.0f };         // ms
        std::atomic<float> decay{ 0.0f };          // ms (0: no decay stage)
        std::atomic<float> sustain{ 1.0f };        // level
        std::atomic<float> releaseMs{ 80.0f };     // ms
        std::atomic<float> cutoff{ 20000.0f };     // Hz
        std::atomic<float> resonance{ 0.0f };      // amount (0: none)
        std::atomic<float> bend{ 0.0f };           // semitones at note start
        std::atomic<float> bendTime{ 100.0f };     // ms
        std::atomic<int32_t> rate{ 1 };            // rate mode (a fresh instance plays 12-bit)
        std::atomic<int32_t> chokeGroup{ 0 };      // 0 none, else cut off by its group's pads
        std::atomic<int32_t> output{ mainOutput }; // mainOutput, or ownOutput when the host has it on
        std::atomic<bool> reverse{ false };
        std::atomic<bool> loop{ false };
        std::atomic<bool> pingPong{ false };
        std::atomic<bool> gate{ false };
        std::atomic<bool> filter{ false };
        std::atomic<bool> mute{ false };
        std::atomic<bool> solo{ false };
    };

    // A plain copy of a pad's sound (no mute, solo or pattern), carried by the sound clipboard.
    // A default value has no sample and pastes nothing.
    struct SoundSettings
    {
        std::shared_ptr<const Sample> sample;
        float pitch = 0, level = 0, pan = 0, fine = 0, start = 0, end = 0, loopStart = 0, loopEnd = 0,
              attack = 0, decay = 0, sustain = 0, releaseMs = 0, cutoff = 0, resonance = 0, bend = 0,
              bendTime = 0;
        bool reverse = false, loop = false, pingPong = false, gate = false, filter = false;
        int32_t rate = 0;
        int32_t chokeGroup = 0;
        int32_t output = 0;

        bool operator== (const SoundSettings&) const = default;
    };

    // What a voice's frames change: the state a run of frames loads from the voice, moves on and
    // stores back, listed once. Audio thread only. Its fields fill it to its end with no gap, so
    // that a copy of it is a copy of its fields, which the compiler keeps in registers (around a gap
    // it copies through memory).
    struct VoiceRenderState
    {
        enum EnvelopeStage : int16_t
        {
            attack,
            decay,
            sustain,
            release
        };

        double position = 0.0;
        double increment = 1.0;
        float gain = 1.0f;
        float pan = 0.0f;
        float envelopeLevel = 0.0f;
        float releaseStep = 0.0f;
        float ic1[2] = { 0.0f, 0.0f };
        float ic2[2] = { 0.0f, 0.0f };
        int32_t samplesPlayed = 0;
        int32_t gateCountdown = -1;
        int32_t chokeFrames = 0; // frames of a choke's fade still to sound; 0: not choked

        // Render caches, not musical state: trigonometry and powers of the last frame, reused while
        // their inputs stay the same (the output is identical, only cheaper). Set by trigger().
        float panOfGains = 0.0f, leftGain = 0.0f, rightGain = 0.0f;
        float pitchOfRatio = 0.0f, fineOfRatio = 0.0f;
        double bendOfRatio = 0.0, pitchRatio = 1.0;
        // The bend's decay exp (-samplesPlayed / sampleRate / time), advanced by one factor a frame
        // and recomputed exactly every 64 frames, whenever the bend time changes and after frames
        // without bend (which do not advance it). NaN: recompute at the next frame.
        double bendDecay = 1.0, bendFactor = 1.0;
        float bendTimeOfDecay = std::numeric_limits<float>::quiet_NaN();

        EnvelopeStage envelopeStage = attack;
        bool active = false;
        bool releaseRequested = false;
    };

    // One sounding instance of a pad's sample: its render state and what stays fixed while it
    // sounds. Audio thread only.
    struct Voice : VoiceRenderState
    {
        const Sample* sample = nullptr; // marked in use in retainedSamples while the voice sounds
        int32_t pad = 0;
        int32_t rateMode = 0;
        int32_t note = 0;
        int32_t start = 0, end = 1;
        int32_t loopStart = 0, loopEnd = 1;
        bool looping = false;
        bool fromSequencer = false;
        float velocity = 1.0f;
        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
        uint64_t age = 0;
        double rateRatio = 1.0;             // the version's rate / sampleRate
        const float* leftFrames = nullptr;  // channel 0 of the version played
        const float* rightFrames = nullptr; // channel 1, or channel 0 again for a mono version
    };

    // What the sequencer fixed for a span of a block, from its first frame to the next change of the
    // host's transport or the block's end (tempo in use, clock choice, host position). The host's
    // position at firstFrame is ppq + anchorFrames frames: the position the host's clock counts
    // from and the frames since.
    struct BlockTransport
    {
        int32_t firstFrame = 0;
        bool clockRuns = false;
        bool locked = false;
        double bpm = 120.0;
        double ppq = 0.0;
        int64_t anchorFrames = 0;
        int32_t length = 16;
        double swing = 0.5; // fraction 0.5..0.75
    };

    TessaroEngine();
    ~TessaroEngine() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    //==============================================================================================
    // Audio (the host's audio thread, and preparation from any of its threads)
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // Silence, and no MIDI handled; the host's position is still followed over the block.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================================
    // Surface: pads and samples (message thread)

    // Builds the four rate-mode versions of `audio` (taken over, not copied).
    static std::shared_ptr<const Sample> makeSample (juce::String name, juce::AudioBuffer<float> audio,
                                                     double sourceRate);
    // Publishes `sample` on `pad` (0..7) and retains it while anything may read it; releases the
    // samples that nothing holds any more.
    void install (int pad, std::shared_ptr<const Sample> sample);
    // Restores a pad's default settings (rate mode 0) and silences its voices at the next block.
    void resetPadSettings (int pad);
    SoundSettings copySound (int pad) const;
    // Installs the sound's sample and stores its settings; an empty sample pastes nothing.
    void pasteSound (int pad, const SoundSettings& sound);
    // The sample on `pad`, shared (any thread but the audio thread).
    std::shared_ptr<const Sample> padSample (int pad) const;

    // One pattern of the bank: for each track a word (bit s: the track plays at step s) and the
    // velocity of each of its steps (1..fullVelocity, a fresh pattern's all fullVelocity). The window
    // and persistence store, the audio thread loads (and ORs and stores recorded hits).
    struct Pattern
    {
        Pattern();
        std::array<std::atomic<uint16_t>, numPads> words{};
        std::array<std::array<std::atomic<uint8_t>, numSteps>, numPads> velocities;
    };

    //==============================================================================================
    // Surface: pattern and transport (any thread)
    void stop();
    // Selects pattern `index` (0 for pattern 1; limited to the bank): while the sequencer runs the
    // playing pattern changes on its wrap, at the frame where step 0 would next fire; while it is
    // stopped, at once.
    void selectPattern (int index);
    // The pattern the window shows and edits.
    Pattern& selected();
    // Replaces the chain with `indices` (pattern indices, each limited to the bank; the first
    // maxChainLength of them).
    void setChain (const std::vector<int>& indices);
    std::vector<int> chainIndices() const;
    void setDemoPattern();
    // The words setDemoPattern() stores, track by track.
    static const std::array<uint16_t, numPads>& demoPatternWords();

    // Releases the samples that nothing holds and no voice reads any more (message thread).
    void releaseUnusedSamples();

    //==============================================================================================
    // Members, in construction order: the surface's first, then the audio thread's own.

    std::array<Pad, numPads> pads;
    std::array<Pattern, numPatterns> patterns;
    // Pattern 1's words. Bit s of word t: track t plays at step s. Editor toggles, audio thread ORs
    // recorded hits.
    std::array<std::atomic<uint16_t>, numPads>& pattern = patterns[0].words;
    // The pattern selected (index; the window's, the program list's and MIDI program changes'), and
    // the one the sequencer plays, which the audio thread publishes.
    std::atomic<int32_t> selectedPattern{ 0 }, playingPattern{ 0 };
    // The chain: its first chainLength entries (pattern indices) play in turn, one pass each, and
    // loop, while chainOn is set. Stores from the message thread, loads on the audio thread.
    std::array<std::atomic<uint8_t>, maxChainLength> chain{};
    std::atomic<int32_t> chainLength{ 0 };
    std::atomic<bool> chainOn{ false };
    // The chain entry the sequencer plays, which the audio thread publishes; -1 while the chain is off
    // or empty.
    std::atomic<int32_t> playingChainEntry{ -1 };
    // Notes the editor plays (channel 1); each block plays those played since the block before.
    juce::MidiKeyboardState keyboardState;
    juce::AudioProcessorValueTreeState parameters;
    // The sample file formats the instrument reads.
    juce::AudioFormatManager formatManager;

    std::atomic<bool> playing{ false }, recording{ false }, paused{ false };
    std::atomic<int32_t> currentStep{ -1 };   // step fired last; -1 when stopped
    std::atomic<uint32_t> triggeredPads{ 0 }; // bit p: pad p started a voice (editor exchanges)
    std::atomic<int32_t> requestedStep{ -1 }; // jump request; -1 none
    std::atomic<float> peakLevel{ 0.0f };     // largest |output| since the editor exchanged it
    std::atomic<bool> stopRequested{ false };
    std::atomic<uint32_t> resetPads{ 0 }; // bit p: silence pad p's voices at the next block
    // Where each voice was at the end of the last block, for the window (audio thread writes).
    Playheads<numVoices> playheads;

    //==============================================================================================
    // The host's transport (audio thread only)
    //
    // The sequencer takes the host's transport only from here, which carries the host's position
    // from block to block. Each block starts with the play head's answer, except in the LV2 build:
    // the framework's LV2 wrapper reads a song position only from time:beat, which hosts such as
    // Ardour never send, and applies a message at the start of its block whatever its frame. So the
    // LV2 entry point (source/lv2/Lv2Entry.cpp) reads the time:Position messages of each block's
    // control input itself and puts them here, with their frames, just before the framework runs
    // the block.
    HostTimeline hostTimeline;
    // Whether hostTimeline is filled by the LV2 entry point rather than from the play head.
    bool followsHostTimeline() const;

private:
    // The engine's tests reach what follows through tests/support/EngineAccess.h.
    friend struct EngineTestAccess;

    //==============================================================================================
    // Audio thread internals
    void trigger (int pad, int note, float velocity, bool fromSequencer);
    // Starts the choke's fade on the sounding voices of every other pad in `pad`'s choke group.
    void chokeOthers (int pad);
    void render (juce::AudioBuffer<float>& buffer, int frame);
    // render() for `count` frames from `start` with no event between them, voice by voice (bending
    // loops of one kind several side by side). A pad's settings and the master level are read once
    // for the run: a change from the message thread has no defined frame, so that is as good as
    // reading them on every frame.
    void renderSpan (juce::AudioBuffer<float>& buffer, int start, int count);
    void noteOff (int note);
    // Fires `step` of the playing pattern, on the wrap (step 0) first choosing the pattern that plays
    // from it (`cycle`: the locked clock's pass of the pattern counted from position 0, which picks
    // the chain's entry; none on the own clock, which walks the chain).
    void fireStep (int step, std::optional<double> cycle = std::nullopt);
    // The pattern that plays from a wrap: the chain's entry (its next one on the own clock, the
    // cycle's on the locked one) while the chain is on, else the selected pattern.
    int patternAtWrap (std::optional<double> cycle);
    // Sequencer set-up for the frames from `frame` of the block on (tempo, clock choice, start, jump),
    // one frame of the running clock, and the end of a span and of a block. A block is one span,
    // except that the LV2 build starts a new one at each host message inside the block.
    BlockTransport beginTransport (int frame);
    // Puts the play head's answer for this block into hostTimeline (all but the LV2 build, whose
    // entry point puts the host's messages there).
    void askHostForBlock();
    void advanceClock (const BlockTransport& transport, int frame);
    // The first frame after `frame` where the host's transport changes, or `frames`.
    int nextTransportChange (int frame, int frames) const;
    void endTransportSpan (const BlockTransport& transport, int frame);
    void endTransportBlock (const BlockTransport& transport, int frames);
    // Carries the host's position over a block that does not play (bypassed).
    void followHostWithoutPlaying (int frames);
    // Whether advanceClock() at this frame will fire a step.
    bool clockFiresAt (const BlockTransport& transport, int frame) const;
    // Runs the clock over the frames from `frame` on, before `limit`, on which it certainly fires
    // nothing, as advanceClock() on each would; returns the first frame it left for advanceClock().
    int passQuietClock (const BlockTransport& transport, int frame, int limit);

    //==============================================================================================
    // The audio thread's state

    EditorNotes editorNotes{ keyboardState };
    std::array<Voice, numVoices> voices;
    EditorNotes::Block editorBlock; // the editor's notes of the block being processed
    // The owners of the pads' samples: the pads' own references, one more to every sample published
    // on a pad until nothing else holds it and no voice reads it, and the samples the voices read.
    // The audio thread owns no sample and never frees one.
    RetainedSamples<Sample, numPads, numVoices> retainedSamples;

    double sampleRate = 44100.0;
    double stepCountdown = 0.0;
    int32_t nextStep = 0;
    int32_t chainPosition = 0; // the chain entry that plays (own clock)
    bool firstFire = true;     // nothing fired since the clock started: the next step picks the pattern
    int32_t lastFiredStep = -1;
    double lastFiredSixteenth = 0.0; // the song's sixteenth lastFiredStep fired in (locked clock)
    bool sequencerRunning = false, hostWasPlaying = false;
    uint64_t triggerCounter = 0;
    double currentTempo = 120.0;
    bool soloActive = false;
    // The pads that sound on their own outputs in this block (bit p: a pad set to its own output
    // whose output the host has turned on), and where each such output's left channel is in the
    // block's buffer (its right channel follows).
    uint32_t padsOnOwnOutputs = 0;
    std::array<int32_t, numPads> ownOutputChannel{};
    // Finds them for the block in `buffer`.
    void findOwnOutputs (const juce::AudioBuffer<float>& buffer);
    // The buses the engine is constructed with (Engine.cpp).
    static BusesProperties outputBuses();

    // The host parameters' value objects, looked up once: the audio thread reads them by pointer.
    // renderSpan() reads `master` once for each run of frames it mixes down.
    struct ParameterValues
    {
        const std::atomic<float>* tempo;
        const std::atomic<float>* swing;
        const std::atomic<float>* master;
        const std::atomic<float>* sync;
        const std::atomic<float>* length;
        const std::atomic<float>* midiChannel;
        const std::atomic<float>* noteBase;
    };
    const ParameterValues values{
        parameters.getRawParameterValue ("tempo"),   parameters.getRawParameterValue ("swing"),
        parameters.getRawParameterValue ("master"),  parameters.getRawParameterValue ("sync"),
        parameters.getRawParameterValue ("length"),  parameters.getRawParameterValue ("midiChannel"),
        parameters.getRawParameterValue ("noteBase")
    };
    // renderSpan()'s per-frame constants, derived from sampleRate when it changes.
    double constantsRate = 0.0;
    double smoothing = 0.0;  // one-pole factor with a 10 ms time constant
    float smoothingF = 0.0f; // the same in single precision, for gain and pan
    double fadeFrames = 0.0; // length of the one-shot end fade (3 ms) in frames

    void resetDemo (int index);
    // Releases the looping voices and clears the step shown, as when the host stops.
    void releaseLoopsForHostStop();

    // Once a second on the message thread: releases the samples that voices still played when their
    // pads took new ones (install() releases the others at once).
    MessageThreadSweep sampleSweep{ [this] { retainedSamples.release(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroEngine)
};
