/*
 * Static pass-throughs that let tests call the engine's internal voice, render and sequencer steps
 * and reach its internal state by reference. A test can set the clock, tempo, sample rate or
 * master level before a block and inspect the voices and retained samples afterwards.
 */
#pragma once

#include "engine/Engine.h"

// The engine's audio-thread internals, for tests that drive or inspect them directly: voices started
// and stopped without a block, the sequencer's clock, the sample retention.
struct EngineTestAccess
{
    using Engine = TessaroEngine;
    using Retained = decltype (Engine::retainedSamples);

    static void trigger (Engine& e, int pad, int note, float velocity, bool fromSequencer)
    {
        e.trigger (pad, note, velocity, fromSequencer);
    }
    static void noteOff (Engine& e, int note)
    {
        e.noteOff (note);
    }
    static void render (Engine& e, juce::AudioBuffer<float>& buffer, int frame)
    {
        e.render (buffer, frame);
    }
    static void renderSpan (Engine& e, juce::AudioBuffer<float>& buffer, int start, int count)
    {
        e.renderSpan (buffer, start, count);
    }

    // Both overloads return the engine's own voice storage by reference: the mutable one for
    // setting up voices, the const one for inspecting an engine held as const.
    static auto& voices (Engine& e)
    {
        return e.voices;
    }
    static const auto& voices (const Engine& e)
    {
        return e.voices;
    }
    static auto& retainedSamples (Engine& e)
    {
        return e.retainedSamples;
    }
    static auto& sampleRate (Engine& e)
    {
        return e.sampleRate;
    }
    static auto& stepCountdown (Engine& e)
    {
        return e.stepCountdown;
    }
    static auto& nextStep (Engine& e)
    {
        return e.nextStep;
    }
    static auto& lastFiredStep (Engine& e)
    {
        return e.lastFiredStep;
    }
    static auto& sequencerRunning (Engine& e)
    {
        return e.sequencerRunning;
    }
    static auto& hostWasPlaying (Engine& e)
    {
        return e.hostWasPlaying;
    }
    static auto& triggerCounter (Engine& e)
    {
        return e.triggerCounter;
    }
    static auto& currentTempo (Engine& e)
    {
        return e.currentTempo;
    }
    static auto& masterLevel (Engine& e)
    {
        // The master level lives in the engine's values rather than in a member of its own.
        return e.values.master;
    }
};
