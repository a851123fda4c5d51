// The window's undo and redo: steps of pad sounds, mixer switches, pattern bits, step velocities,
// the chain and host parameters
// as they were before and after an edit, within a memory budget for the samples only old steps hold.
// Message thread only; a host's restore on another thread only marks the history to be cleared.
#include "EditHistory.h"

#include "../engine/Engine.h"
#include "../engine/PadSettings.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace
{
using Processor = TessaroEngine;

// A pad as a step holds it: its sound with the sample, and the mixer switches a reset clears.
struct PadState
{
    Processor::SoundSettings sound;
    bool mute = false, solo = false;

    bool operator== (const PadState&) const = default;
};

// Stores into `pad` every value that differs between `from` and `to`, as `to` has it.
void storeChanged (Processor& processor, int index, const PadState& from, const PadState& to)
{
    auto& pad = processor.pads[(size_t)index];
    if (to.sound.sample != from.sound.sample && to.sound.sample != nullptr)
    {
        processor.install (index, to.sound.sample);
        // As with an import, the voices of the sample the pad no longer has stop.
        processor.resetPads.fetch_or (1u << index);
    }
    for (const auto& setting : padsettings::table)
        if (setting.inSound() && setting.of (from.sound) != setting.of (to.sound))
            setting.store (pad, setting.of (to.sound));
    if (from.mute != to.mute)
        pad.mute = to.mute;
    if (from.solo != to.solo)
        pad.solo = to.solo;
}

// Sets `bits` of `word` as `to` has them; the audio thread's recorded hits on the other bits stay.
void storeBits (std::atomic<uint16_t>& word, uint16_t bits, uint16_t to)
{
    word.fetch_and ((uint16_t) ~(bits & ~to));
    word.fetch_or ((uint16_t)(bits & to));
}

// Sets every host parameter that differs between `from` and `to` (normalised values) as `to` has it.
void storeChanged (Processor& processor, const std::vector<float>& from, const std::vector<float>& to)
{
    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < to.size() && i < from.size() && i < (size_t)parameters.size(); ++i)
        if (from[i] != to[i])
        {
            auto* parameter = parameters[(int)i];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (to[i]);
            parameter->endChangeGesture();
        }
}

// The bank's velocities, pattern by pattern, track by track, step by step, and the chain.
struct SequenceState
{
    std::array<uint8_t, (size_t)(Processor::numPatterns* Processor::numPads* Processor::numSteps)>
        velocities{};
    std::vector<int> chain;
    bool chainOn = false;

    bool operator== (const SequenceState&) const = default;
};

SequenceState captureSequence (const Processor& processor)
{
    SequenceState state;
    size_t i = 0;
    for (const auto& pattern : processor.patterns)
        for (const auto& track : pattern.velocities)
            for (const auto& velocity : track)
                state.velocities[i++] = velocity.load();
    state.chain = processor.chainIndices();
    state.chainOn = processor.chainOn.load();
    return state;
}

// Stores every velocity and the chain where `from` and `to` differ, as `to` has them.
void storeChanged (Processor& processor, const SequenceState& from, const SequenceState& to)
{
    size_t i = 0;
    for (auto& pattern : processor.patterns)
        for (auto& track : pattern.velocities)
            for (auto& velocity : track)
            {
                if (from.velocities[i] != to.velocities[i])
                    velocity.store (to.velocities[i]);
                ++i;
            }
    if (from.chain != to.chain)
        processor.setChain (to.chain);
    if (from.chainOn != to.chainOn)
        processor.chainOn.store (to.chainOn);
}

// The selected pattern, read once: a MIDI program change may select another meanwhile.
int selectedIndex (const Processor& processor)
{
    return std::clamp (processor.selectedPattern.load(), 0, Processor::numPatterns - 1);
}

size_t bytesOf (const Processor::Sample& sample)
{
    size_t bytes = 0;
    for (const auto& buffer : sample.buffers)
        bytes += (size_t)buffer.getNumChannels() * (size_t)buffer.getNumSamples() * sizeof (float);
    return bytes;
}
} // namespace

struct EditHistory::State
{
    std::array<PadState, Processor::numPads> pads;
    Words pattern{}; // the values of the step's pattern bits
    SequenceState sequence;
    std::vector<float> parameters; // normalised values; empty unless taken with the parameters
};

struct EditHistory::Step
{
    juce::String name;
    State before, after;
    Words patternBits{}; // the bits the step changed, all others untouched by its undo and redo
};

EditHistory::EditHistory (TessaroEngine& owner) : processor (owner)
{
    static_assert (bankWords == (size_t)(Processor::numPatterns * Processor::numPads));
}

EditHistory::~EditHistory() = default;

EditHistory::State EditHistory::capture (Scope scope) const
{
    State state;
    for (int i = 0; i < Processor::numPads; ++i)
    {
        auto& pad = state.pads[(size_t)i];
        pad.sound = processor.copySound (i);
        pad.mute = processor.pads[(size_t)i].mute;
        pad.solo = processor.pads[(size_t)i].solo;
    }
    state.sequence = captureSequence (processor);
    if (scope == Scope::withParameters)
        for (auto* parameter : processor.getParameters())
            state.parameters.push_back (parameter->getValue());
    return state;
}

void EditHistory::apply (const State& from, const State& to, const Words& patternBits)
{
    for (int i = 0; i < Processor::numPads; ++i)
        storeChanged (processor, i, from.pads[(size_t)i], to.pads[(size_t)i]);
    for (size_t w = 0; w < bankWords; ++w)
        storeBits (processor.patterns[w / Processor::numPads].words[w % Processor::numPads], patternBits[w],
                   to.pattern[w]);
    storeChanged (processor, from.sequence, to.sequence);
    storeChanged (processor, from.parameters, to.parameters);
}

void EditHistory::begin (Scope scope)
{
    catchUp();
    if (depth++ > 0)
        return;
    openScope = scope;
    openName.clear();
    restartOpenEdit();
}

void EditHistory::restartOpenEdit()
{
    openPatternBits = openPatternBefore = openPatternAfter = {};
    before = std::make_unique<State> (capture (openScope));
}

void EditHistory::end (const juce::String& name)
{
    catchUp();
    if (depth == 0)
        return;
    if (--depth == 0)
        closeOpenEdit (name);
    else if (openName.isEmpty())
        openName = name;
}

void EditHistory::edit (const juce::String& name, const std::function<void()>& change, Scope scope)
{
    begin (scope);
    try
    {
        change();
    }
    catch (...)
    {
        end (name);
        throw;
    }
    end (name);
}

void EditHistory::writePattern (int track, uint16_t word)
{
    const int pattern = selectedIndex (processor);
    notePatternWrite (pattern, track,
                      processor.patterns[(size_t)pattern].words[(size_t)track].exchange (word), word);
}

void EditHistory::togglePattern (int track, int step)
{
    const int pattern = selectedIndex (processor);
    const auto bit = (uint16_t)(1u << step);
    const auto replaced = processor.patterns[(size_t)pattern].words[(size_t)track].fetch_xor (bit);
    notePatternWrite (pattern, track, replaced, (uint16_t)(replaced ^ bit));
}

void EditHistory::notePatternWrite (int pattern, int track, uint16_t replaced, uint16_t written)
{
    // No catching up here: a project's commit calls this, and the edit it belongs to catches up
    // when it closes, dropping what it noted.
    if (depth == 0 || track < 0 || track >= Processor::numPads || pattern < 0 ||
        pattern >= Processor::numPatterns)
        return;
    const auto t = (size_t)(pattern * Processor::numPads + track);
    const auto changed = (uint16_t)(replaced ^ written);
    const auto first = (uint16_t)(changed & ~openPatternBits[t]);
    openPatternBefore[t] = (uint16_t)((openPatternBefore[t] & ~first) | (replaced & first));
    openPatternAfter[t] = (uint16_t)((openPatternAfter[t] & ~changed) | (written & changed));
    openPatternBits[t] |= changed;
}

void EditHistory::closeOpenEdit (const juce::String& name)
{
    const auto previous = std::move (before);
    if (previous == nullptr)
        return;

    Step step{ name.isNotEmpty() ? name : openName, *previous, capture (openScope), {} };
    bool changed = step.before.pads != step.after.pads || step.before.parameters != step.after.parameters ||
                   step.before.sequence != step.after.sequence;
    for (size_t t = 0; t < step.patternBits.size(); ++t)
    {
        // A bit written back to its first value is no change.
        step.patternBits[t] = (uint16_t)(openPatternBits[t] & (openPatternBefore[t] ^ openPatternAfter[t]));
        step.before.pattern[t] = openPatternBefore[t];
        step.after.pattern[t] = openPatternAfter[t];
        changed = changed || step.patternBits[t] != 0;
    }
    openPatternBits = openPatternBefore = openPatternAfter = {};
    if (!changed)
        return;

    // A step keeps only the samples it swapped.
    for (size_t i = 0; i < step.before.pads.size(); ++i)
        if (step.before.pads[i].sound.sample == step.after.pads[i].sound.sample)
            step.before.pads[i].sound.sample = step.after.pads[i].sound.sample = nullptr;

    steps.erase (steps.begin() + (std::ptrdiff_t)done, steps.end());
    steps.push_back (std::move (step));
    if (steps.size() > maxSteps)
        steps.erase (steps.begin(), steps.begin() + (std::ptrdiff_t) (steps.size() - maxSteps));
    done = steps.size();
    keepWithinBudget();
    processor.releaseUnusedSamples();
}

juce::String EditHistory::undo()
{
    return move (true);
}

juce::String EditHistory::redo()
{
    return move (false);
}

juce::String EditHistory::move (bool back)
{
    catchUp();
    if (depth > 0)
        closeOpenEdit (openName);

    juce::String name;
    if (back ? done > 0 : done < steps.size())
    {
        const auto& step = back ? steps[--done] : steps[done++];
        // A host restore between the catch-up above and the commit lock would leave the step
        // applied over the restored instrument; the count, read under the lock, tells.
        const std::scoped_lock hold (instrumentCommit);
        if (replacements.load() == replacementsSeen)
        {
            apply (back ? step.after : step.before, back ? step.before : step.after, step.patternBits);
            name = step.name;
        }
    }
    catchUp();
    if (depth > 0)
        restartOpenEdit();
    return name;
}

void EditHistory::clear()
{
    forgetSteps();
    if (depth > 0)
        restartOpenEdit();
}

void EditHistory::forgetSteps()
{
    steps.clear();
    done = 0;
    processor.releaseUnusedSamples();
}

void EditHistory::replaceInstrument (const Commit& commit)
{
    // An undo in the window waits for the whole commit, and the history, told under the same lock,
    // then has nothing left to apply.
    const std::scoped_lock hold (instrumentCommit);
    replacements.fetch_add (1);
    commit ({});
}

void EditHistory::commitInstrument (const Commit& commit)
{
    const std::scoped_lock hold (instrumentCommit);
    commit ([this] (int pattern, int track, uint16_t replaced, uint16_t written)
            { notePatternWrite (pattern, track, replaced, written); });
}

void EditHistory::catchUp()
{
    const auto count = replacements.load();
    if (count == replacementsSeen)
        return;
    replacementsSeen = count;
    clear();
}

void EditHistory::tidy()
{
    catchUp();
    processor.releaseUnusedSamples();
}

bool EditHistory::takeMemoryNotice()
{
    return std::exchange (memoryNotice, false);
}

size_t EditHistory::bytesHeldOnlyHere() const
{
    std::unordered_set<const Processor::Sample*> counted;
    for (int i = 0; i < Processor::numPads; ++i)
        counted.insert (processor.padSample (i).get());

    size_t bytes = 0;
    for (const auto& step : steps)
        for (const auto* state : { &step.before, &step.after })
            for (const auto& pad : state->pads)
                if (const auto* sample = pad.sound.sample.get();
                    sample != nullptr && counted.insert (sample).second)
                    bytes += bytesOf (*sample);
    return bytes;
}

void EditHistory::keepWithinBudget()
{
    while (!steps.empty() && bytesHeldOnlyHere() > sampleBudgetBytes)
    {
        steps.erase (steps.begin());
        done = done > 0 ? done - 1 : 0;
        memoryNotice = true;
    }
}

size_t EditHistory::size()
{
    catchUp();
    return steps.size();
}

bool EditHistory::canUndo()
{
    catchUp();
    return done > 0;
}

bool EditHistory::canRedo()
{
    catchUp();
    return done < steps.size();
}

EditHistory::Gestures::Gestures (EditHistory& historyToUse) : history (historyToUse) {}

EditHistory::Gestures::~Gestures()
{
    while (open > 0)
        end();
}

void EditHistory::Gestures::begin()
{
    ++open;
    history.begin();
}

void EditHistory::Gestures::end()
{
    if (open == 0)
        return;
    --open;
    history.end();
}
