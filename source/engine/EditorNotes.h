#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// The notes the window plays through the processor's keyboard state, handed to the audio thread
// without a lock. The keyboard state calls this listener on the thread that plays the note (the
// message thread) for every note it turns on or off; the note goes into a single-producer queue
// with the time it was played, and the audio thread takes the queue at the start of each block and
// places the notes over the block as the keyboard state itself would: spread by their times, the
// first on the block's first frame, notes older than half a second before the newest dropped. (The
// keyboard state's own hand-over to the audio thread takes its lock on every block.)
class EditorNotes : private juce::MidiKeyboardState::Listener
{
public:
    static constexpr int capacity = 256;

    struct Note
    {
        int32_t frame = 0;
        juce::uint8 bytes[3]{};
    };
    using Block = std::array<Note, capacity>;

    explicit EditorNotes (juce::MidiKeyboardState& keyboard) : state (keyboard)
    {
        state.addListener (this);
    }

    ~EditorNotes() override
    {
        state.removeListener (this);
    }

    // Audio thread: moves the notes played since the last call into `block`, in the order played,
    // each on a frame of a block of `frames` (at least one) frames; returns how many. Never
    // allocates or locks.
    int take (int frames, Block& block)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        int count = 0;
        const auto copy = [&] (int start, int size)
        {
            for (int i = start; i < start + size; ++i)
                taken[(size_t)count++] = queued[(size_t)i];
        };
        copy (scope.startIndex1, scope.blockSize1);
        copy (scope.startIndex2, scope.blockSize2);
        if (count == 0)
            return 0;

        const int32_t newest = taken[(size_t)count - 1].time;
        int first = 0;
        while (taken[(size_t)first].time < newest - maximumAgeMs)
            ++first;
        const int32_t earliest = taken[(size_t)first].time;
        const double scale = frames / (double)(newest + 1 - earliest);
        int kept = 0;
        for (int i = first; i < count; ++i)
        {
            auto& note = block[(size_t)kept++];
            note.frame =
                juce::jlimit (0, frames - 1, juce::roundToInt ((taken[(size_t)i].time - earliest) * scale));
            std::copy (std::begin (taken[(size_t)i].bytes), std::end (taken[(size_t)i].bytes), note.bytes);
        }
        return kept;
    }

private:
    static constexpr int32_t maximumAgeMs = 500;

    struct Queued
    {
        int32_t time = 0; // the millisecond counter when it was played
        juce::uint8 bytes[3]{};
    };

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        push (juce::MidiMessage::noteOn (channel, note, velocity));
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        push (juce::MidiMessage::noteOff (channel, note));
    }

    // A full queue (the audio thread has not run for a long while) drops the note.
    void push (const juce::MidiMessage& message)
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 == 0)
            return;
        auto& slot = queued[(size_t)scope.startIndex1];
        slot.time = (int32_t)juce::Time::getMillisecondCounter();
        std::copy (message.getRawData(), message.getRawData() + 3, slot.bytes);
    }

    juce::MidiKeyboardState& state;
    juce::AbstractFifo fifo{ capacity };
    std::array<Queued, capacity> queued;
    std::array<Queued, capacity> taken; // the audio thread's copy
};
