#pragma once

// Helpers of the persistence tests: a full snapshot of what a processor holds, and instruments
// whose state differs from a fresh one in every setting, so that a restore shows in each value.
#include "engine/PadSettings.h"
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace persistencetest
{
using Processor = TessaroProcessor;

// Names parameterised cases after their `label`.
inline constexpr auto labelOf = [] (const auto& info) { return std::string (info.param.label); };

inline std::string text (double value)
{
    char buffer[40];
    std::snprintf (buffer, sizeof (buffer), "%.17g", value);
    return buffer;
}

// Every value of the pads, pattern, host parameters and transport, each under its own name, with
// the samples by identity: two snapshots are equal exactly when nothing observable changed.
inline std::map<std::string, std::string> snapshot (Processor& p)
{
    std::map<std::string, std::string> s;
    for (int i = 0; i < Processor::numPads; ++i)
    {
        const auto& pad = p.pads[(size_t)i];
        const auto key = [i] (const char* name) { return "pad" + std::to_string (i) + "." + name; };
        s[key ("sample")] = text ((double)(uintptr_t)p.padSample (i).get());
        for (const auto& setting : padsettings::table)
            switch (setting.kind)
            {
                case padsettings::Kind::real:
                    s[key (setting.key)] = text ((pad.*setting.real).load());
                    break;
                case padsettings::Kind::whole:
                    s[key (setting.key)] = std::to_string ((pad.*setting.whole).load());
                    break;
                case padsettings::Kind::flag:
                    s[key (setting.key)] = (pad.*setting.flag).load() ? "true" : "false";
                    break;
            }
        s[key ("pattern")] = std::to_string (p.pattern[(size_t)i].load());
    }

    // The bank beyond pattern 1's words: every pattern's words and velocities, the chain, the
    // selection.
    for (size_t k = 0; k < p.patterns.size(); ++k)
        for (size_t t = 0; t < (size_t)Processor::numPads; ++t)
        {
            const auto key = "pattern" + std::to_string (k + 1) + ".track" + std::to_string (t);
            s[key] = std::to_string (p.patterns[k].words[t].load());
            std::string velocities;
            for (const auto& velocity : p.patterns[k].velocities[t])
                velocities += std::to_string (velocity.load()) + " ";
            s[key + ".velocities"] = velocities;
        }
    std::string chain;
    for (const int index : p.chainIndices())
        chain += std::to_string (index) + " ";
    s["chain"] = chain;
    s["chainOn"] = std::to_string (p.chainOn.load());
    s["selectedPattern"] = std::to_string (p.selectedPattern.load());

    for (auto* parameter : p.getParameters())
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            s["parameter." + withId->paramID.toStdString()] = text (withId->getValue());

    s["playing"] = std::to_string (p.playing.load());
    s["paused"] = std::to_string (p.paused.load());
    s["recording"] = std::to_string (p.recording.load());
    s["currentStep"] = std::to_string (p.currentStep.load());
    s["requestedStep"] = std::to_string (p.requestedStep.load());
    s["stopRequested"] = std::to_string (p.stopRequested.load());
    s["resetPads"] = std::to_string (p.resetPads.load());
    s["retainedSamples"] = std::to_string (EngineTestAccess::retainedSamples (p).size());
    return s;
}

inline void setParameter (Processor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Pad i gets a sample of its own (one or two channels, its own rate and length) and settings that
// differ from the defaults and from every other pad; parameters and pattern differ too.
inline void makeDistinct (Processor& p)
{
    const double rates[] = { 8000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 11025.0 };
    for (int i = 0; i < Processor::numPads; ++i)
    {
        const int channels = 1 + i % 2;
        auto audio = fixtures::makeBuffer (
            channels, 200 + 37 * i,
            [i] (int c, int f)
            { return std::sin (0.01f * (float)((f + 1) * (i + 3) * (c + 1))) * (0.3f + 0.08f * (float)i); });
        p.install (i, Processor::makeSample ("Sound " + juce::String (i) + " \xc3\xbc", std::move (audio),
                                             rates[i]));

        auto& pad = p.pads[(size_t)i];
        const float f = (float)i;
        pad.pitch = -23.3f + 6.1f * f;
        pad.level = 0.11f + 0.17f * f;
        pad.pan = -0.9f + 0.23f * f;
        pad.fine = -99.7f + 27.3f * f;
        pad.start = 0.013f * f;
        pad.end = 0.99f - 0.07f * f;
        pad.loopStart = 0.021f * f;
        pad.loopEnd = 0.97f - 0.05f * f;
        pad.attack = 1.7f + 211.3f * f;
        pad.decay = 3.1f + 199.9f * f;
        pad.sustain = 0.93f - 0.1f * f;
        pad.releaseMs = 5.5f + 333.3f * f;
        pad.cutoff = 21.7f + 2500.1f * f;
        pad.resonance = 0.017f + 0.11f * f;
        pad.bend = 23.9f - 6.7f * f;
        pad.bendTime = 1.3f + 249.9f * f;
        pad.rate = (i + 2) % 4;
        pad.chokeGroup = (i + 1) % 4; // pads 3 and 7 in none
        pad.reverse = i % 2 == 0;
        pad.loop = i % 3 == 0;
        pad.pingPong = i % 3 == 1;
        pad.gate = i % 4 == 1;
        pad.filter = i % 2 == 1;
        pad.mute = i == 2 || i == 5;
        pad.solo = i == 6;
        p.pattern[(size_t)i] = (uint16_t)(0x1357 * (i + 1));
    }

    setParameter (p, "tempo", 133.37f);
    setParameter (p, "swing", 61.5f);
    setParameter (p, "master", 0.42f);
    setParameter (p, "sync", 0.0f);
    setParameter (p, "length", 11.0f);
    setParameter (p, "midiChannel", 9.0f);
    setParameter (p, "noteBase", 48.0f);
}

// Patterns 2 to 16 get words, some steps of several patterns (pattern 1 among them) velocities
// below full, the chain entries and its switch, and pattern 5 is selected.
inline void makeSequenced (Processor& p)
{
    for (size_t k = 1; k < p.patterns.size(); ++k)
        for (size_t t = 0; t < (size_t)Processor::numPads; ++t)
            p.patterns[k].words[t] = (uint16_t)((0x0f0f * (k + 1) + 0x1111 * t) & 0xffff);
    for (const size_t k : { 0u, 3u, 15u })
        for (size_t t = 0; t < (size_t)Processor::numPads; t += 3)
            for (size_t step = 0; step < (size_t)Processor::numSteps; step += 1 + k % 4)
                p.patterns[k].velocities[t][step] = (uint8_t)(1 + (k * 17 + t * 5 + step * 3) % 126);
    p.setChain ({ 0, 0, 1, 2, 15, 7 });
    p.chainOn = true;
    p.selectPattern (4);
}

inline juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline juce::ValueTree documentOf (Processor& p)
{
    const auto block = stateOf (p);
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

inline juce::MemoryBlock bytesOf (const juce::ValueTree& document)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    document.writeToStream (stream);
    stream.flush();
    return block;
}

// The "PAD" child of `document` with the given "index".
inline juce::ValueTree padNode (const juce::ValueTree& document, int index)
{
    for (const auto& child : document)
        if (child.hasType ("PAD") && (int)child.getProperty ("index") == index)
            return child;
    return {};
}

// The text form of a file's bytes, as "audio" holds it.
inline juce::String audioTextOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toBase64Encoding();
}

// A test with a processor whose every setting differs from a fresh one's, and a fresh target.
class DistinctInstrument : public testing::Test
{
protected:
    DistinctInstrument()
    {
        makeDistinct (source);
    }

    fixtures::TempFolder temp;
    Processor source;
    Processor target;
};
} // namespace persistencetest
