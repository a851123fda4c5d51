// The three kinds of caller that meet in one processor, all at once, for ThreadSanitizer to watch:
// the audio thread playing all eight pads in every block while the pattern records, a host thread
// taking and restoring the whole state in a loop, and the message thread editing, dragging,
// undoing and redoing as the window does, with its timers running. At the end the host destroys
// the processor on its own thread while the message thread goes on. A race, a crash or a
// deadlock fails the program; it prints what each thread got done.
#include "persistence/StateDocument.h"
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorAccess.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace juce
{
// JUCE's own single step of the message loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Processor = TessaroProcessor;
using Clock = std::chrono::steady_clock;

constexpr auto runTime = std::chrono::seconds (4);
constexpr int blockFrames = 256;
constexpr double rate = 48000.0;

void runMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Every pad struck at the block's start, every note let go in its middle.
void playBlocks (Processor& processor, const std::atomic<bool>& running, std::atomic<long>& blocks)
{
    juce::AudioBuffer<float> buffer (2, blockFrames);
    juce::MidiBuffer midi;
    while (running)
    {
        midi.clear();
        for (int pad = 0; pad < Processor::numPads; ++pad)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + pad, 1.0f), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + pad), blockFrames / 2);
        }
        midi.addEvent (juce::MidiMessage::programChange (1, (int)(blocks % 4)), 3);
        buffer.clear();
        processor.processBlock (buffer, midi);
        ++blocks;
    }
}

void saveAndRestore (Processor& processor, const std::atomic<bool>& running, std::atomic<long>& restores)
{
    while (running)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int)state.getSize());
        processor.setCurrentProgram ((int)(restores % 3));
        ++restores;
    }
}

// One round of what a player does at the window, varied by `round`.
void editAsTheWindowDoes (Processor& processor, int round)
{
    auto& history = ProcessorTestAccess::history (processor);
    const int pad = round % Processor::numPads;

    // A drag, with an undo in its middle every third round.
    history.begin();
    for (int k = 0; k < 4; ++k)
    {
        history.edit ("pitch", [&] { processor.pads[(size_t)pad].pitch = (float)(k + round % 7); });
        if (k == 1 && round % 3 == 0)
            history.undo();
    }
    history.end();

    history.edit ("step edit", [&] { history.togglePattern (pad, round % Processor::numSteps); });
    history.edit ("velocity",
                  [&]
                  {
                      processor.selected().velocities[(size_t)pad][(size_t)(round % Processor::numSteps)] =
                          (uint8_t)(1 + round % 127);
                  });
    if (round % 3 == 1)
        history.edit ("chain",
                      [&]
                      {
                          processor.setChain ({ round % Processor::numPatterns, 2 });
                          processor.chainOn = round % 2 == 0;
                      });
    history.edit ("paste sound",
                  [&] { processor.pasteSound ((pad + 3) % Processor::numPads, processor.copySound (pad)); });
    if (round % 4 == 1)
        history.edit ("import samples",
                      [&] {
                          processor.install (
                              pad, Processor::makeSample ("new", fixtures::makeBuffer (2, 2000), rate));
                      });
    if (round % 5 == 2)
        history.edit ("reset sound", [&] { processor.resetPadSettings (pad); });

    processor.playing = true; // as the window's PLAY, after a restore stopped the transport
    history.undo();
    if (round % 2 == 0)
        history.redo();
    (void)history.size();
}

// A project opened in the window: the host's state read back through the window's own path.
void openProject (Processor& processor, const juce::MemoryBlock& project)
{
    const auto document = juce::ValueTree::readFromData (project.getData(), project.getSize());
    auto& history = ProcessorTestAccess::history (processor);
    history.edit (
        "open project",
        [&]
        {
            stateDocument::restore (processor, document,
                                    [&] (const auto& commit) { history.commitInstrument (commit); });
        },
        EditHistory::Scope::withParameters);
}
} // namespace

int main()
{
    juce::MessageManager::getInstance(); // this thread is the message thread

    auto processor = std::make_unique<Processor>();
    processor->prepareToPlay (rate, blockFrames);
    processor->recording = true;
    processor->playing = true;
    juce::MemoryBlock project;
    processor->getStateInformation (project);

    std::atomic<bool> running{ true };
    std::atomic<long> blocks{ 0 }, restores{ 0 };
    std::thread audio ([&] { playBlocks (*processor, running, blocks); });
    std::thread host ([&] { saveAndRestore (*processor, running, restores); });

    int rounds = 0;
    for (const auto until = Clock::now() + runTime; Clock::now() < until; ++rounds)
    {
        editAsTheWindowDoes (*processor, rounds);
        if (rounds % 10 == 5)
            openProject (*processor, project);
        runMessages();
    }
    running = false;
    audio.join();
    host.join();

    // The host lets go of the instance on its own thread while the message thread's timers run.
    std::atomic<bool> destroyed{ false };
    std::thread closing (
        [&]
        {
            processor.reset();
            destroyed = true;
        });
    while (!destroyed)
        runMessages();
    closing.join();
    const auto until = Clock::now() + std::chrono::milliseconds (1200);
    while (Clock::now() < until)
        runMessages();

    std::printf ("%ld blocks, %ld host restores, %d rounds of edits\n", blocks.load(), restores.load(),
                 rounds);
    // JUCE's own singletons and their threads are left to the end of the process: they
    // synchronise inside JUCE's uninstrumented code, where the sanitizer cannot see it. The test
    // runs with halt_on_error, so any report has ended the program before this.
    std::fflush (stdout);
    std::_Exit (0);
}
