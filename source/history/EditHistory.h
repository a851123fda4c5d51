#pragma once

#include "../engine/MessageThreadSweep.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TessaroEngine;

// The instrument's own edits, undoable and redoable: the pads' samples and settings, the pattern
// bank's words and velocities and the chain, and for a step that opens a whole project the host
// parameters too. The plug-in's shell
// keeps it beside the engine, so it outlives any window.
//
// Threads. Only the message thread touches the history, except for replaceInstrument(): a host that
// replaces the whole instrument from a thread of its own commits through it, which counts the
// replacement; the history catches up on the message thread before its next operation (and in its
// once-a-second sweep): it forgets its steps and starts the edit that is open afresh. Undo, redo,
// and the whole-instrument commits of both kinds hold one lock, so they never interleave pad by pad.
//
// A step holds the state before and after its edit; undo stores the values before wherever the edit
// changed them, redo the values after, each through the operation the edit used (install() for a
// sample, the setting's atomic, the pattern word's bits, a step's velocity, the chain, the
// parameter's value), so whatever else
// changed meanwhile (a hit recorded, a mute, a parameter the host moved) stays as it is. The pattern
// bits of a step are only those the edits themselves changed: hits the audio thread records while a
// drag or a load is under way are no part of it. The velocities of a step are those that differ
// between its start and its end (a velocity recorded meanwhile with a hit too).
//
// A step keeps the samples it replaced and put in and no others. The samples that only the history
// holds (on no pad) are kept within a budget: when a new step would pass it, the oldest steps go.
class EditHistory
{
public:
    static constexpr size_t maxSteps = 100;
    static constexpr size_t sampleBudgetBytes = size_t{ 256 } << 20;

    enum class Scope
    {
        instrument,     // pads, settings, samples and pattern
        withParameters, // and the host parameters, which a project carries
    };

    explicit EditHistory (TessaroEngine& owner);
    ~EditHistory();

    // Opens an edit (a gesture): the state before it is taken now. An edit opened while another is
    // open is part of the outer one (a slider's value changes during its drag).
    void begin (Scope scope = Scope::instrument);
    // Closes the edit opened last. Closing the outermost one records what changed since its begin()
    // as one step, named `name`, or after the first named edit inside it when `name` is empty.
    // Nothing changed: no step.
    void end (const juce::String& name = {});
    // `change` as an edit of its own, or as part of the open one. Should `change` throw, the edit
    // is closed before the exception goes on.
    void edit (const juce::String& name, const std::function<void()>& change,
               Scope scope = Scope::instrument);

    // The window's own writes of the selected pattern: word `track` set to `word`, or one step of
    // it toggled, each one atomic operation, recorded exactly as part of the open edit. A change of
    // the pattern that is not written or noted here (a hit the audio thread records) belongs to no
    // step.
    void writePattern (int track, uint16_t word);
    void togglePattern (int track, int step);
    // A write of word `track` of pattern `pattern` (index) made elsewhere with one atomic exchange,
    // which replaced `replaced` with `written`; part of the open edit, and ignored when none is open.
    void notePatternWrite (int pattern, int track, uint16_t replaced, uint16_t written);

    // Undoes the last step done, or redoes the last one undone, and returns its name; returns an
    // empty name and changes nothing when there is none. An edit still open is recorded first, and
    // what the rest of its gesture changes becomes at most one step more.
    juce::String undo();
    juce::String redo();
    // Forgets every step; an edit still open starts afresh from the instrument as it is now.
    void clear();

    // A commit of a whole instrument, told where to note the pattern words it writes (the pattern,
    // the word replaced and the word written).
    using PatternWritten = std::function<void (int pattern, int track, uint16_t replaced, uint16_t written)>;
    using Commit = std::function<void (const PatternWritten& written)>;
    // Any thread: `commit` replaces the whole instrument from outside the window (a host's restore),
    // under the lock undo and redo hold; its pattern writes are no one's. The steps are forgotten
    // before the history's next operation.
    void replaceInstrument (const Commit& commit);
    // The window replaces the whole instrument (a project it opens): `commit` runs under the same
    // lock, and its pattern writes are part of the open edit.
    void commitInstrument (const Commit& commit);
    // Catches up with a replacement now and lets go of the samples no step holds any more; the
    // history's sweep does this once a second.
    void tidy();
    // Whether steps were given up for the sample budget since the last call.
    bool takeMemoryNotice();

    size_t size(); // steps held, the undone ones included
    bool canUndo();
    bool canRedo();

    // The gestures one window opened, closed when it goes, so that a window closed in the middle
    // of a drag leaves no edit open.
    class Gestures
    {
    public:
        explicit Gestures (EditHistory& historyToUse);
        ~Gestures();
        void begin();
        void end();

    private:
        EditHistory& history;
        int open = 0;
        JUCE_DECLARE_NON_COPYABLE (Gestures)
    };

private:
    struct State;
    struct Step;
    // The bank's pattern words, pattern by pattern, track by track.
    static constexpr size_t bankWords = 16 * 8;
    using Words = std::array<uint16_t, bankWords>;

    State capture (Scope scope) const;
    void apply (const State& from, const State& to, const Words& patternBits);
    void closeOpenEdit (const juce::String& name);
    void restartOpenEdit();
    juce::String move (bool back);
    void catchUp();
    void forgetSteps();
    void keepWithinBudget();
    size_t bytesHeldOnlyHere() const;

    TessaroEngine& processor;
    std::vector<Step> steps;
    size_t done = 0; // steps [0, done) can be undone, [done, size) redone
    std::unique_ptr<State> before;
    // The pattern bits the open edit's writes changed, with their values before its first write and
    // after its last one.
    Words openPatternBits{}, openPatternBefore{}, openPatternAfter{};
    Scope openScope = Scope::instrument;
    int depth = 0;
    juce::String openName;
    bool memoryNotice = false;

    std::atomic<uint32_t> replacements{ 0 };
    uint32_t replacementsSeen = 0;
    // Held while a whole instrument is committed or a step applied. Never taken on the audio thread.
    std::mutex instrumentCommit;

    MessageThreadSweep sweep{ [this] { tidy(); } };

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
