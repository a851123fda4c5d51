// The audio callback: the order of one block (the window's notes, pad resets, filter set-up, a stop,
// the transport) and the walk over its frames, handling MIDI and the clock on their exact frames and
// rendering the frames between them together. Audio thread only.
#include "Engine.h"
#include "VoiceMath.h"
#include <algorithm>

namespace
{
// The MIDI settings of one block: channel filter (0 = all) and the first pad note.
struct MidiMapping
{
    int channel = 0;
    int noteBase = 36;

    bool accepts (int messageChannel) const
    {
        return channel == 0 || messageChannel == channel;
    }

    // The pad a note plays, or -1. With the default first note a second range, 60 to 67, plays the
    // pads too.
    int padFor (int note) const
    {
        if (note >= noteBase && note < noteBase + TessaroEngine::numPads)
            return note - noteBase;
        if (noteBase == 36 && note >= 60 && note <= 67)
            return note - 60;
        return -1;
    }
};

constexpr int allSoundOff = 120;
constexpr int allNotesOff = 123;
} // namespace

void TessaroEngine::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    findOwnOutputs (buffer);

    const int frames = buffer.getNumSamples();
    // A block without frames handles no event, so the editor's queued notes wait for the next one
    // instead of being spread over nothing and dropped.
    const int editorCount = frames > 0 ? editorNotes.take (frames, editorBlock) : 0;

    if (const auto reset = resetPads.exchange (0); reset != 0)
        for (auto& voice : voices)
            if ((reset >> voice.pad) & 1u)
                voice.active = false;

    soloActive = std::any_of (pads.begin(), pads.end(), [] (const Pad& pad) { return pad.solo.load(); });

    for (auto& voice : voices)
        if (voice.active)
        {
            const auto& pad = pads[(size_t)voice.pad];
            voicemath::setLowPass (voice, pad.cutoff, pad.resonance, sampleRate);
        }

    if (stopRequested.exchange (false))
    {
        for (auto& voice : voices)
            voice.active = false;
        sequencerRunning = false;
        lastFiredStep = -1;
    }

    askHostForBlock();
    auto transport = beginTransport (0);
    int spanEnd = nextTransportChange (0, frames);
    const MidiMapping mapping{ (int)values.midiChannel->load(), (int)values.noteBase->load() };
    // Reads the raw bytes so that no message object (which may allocate for long messages) is built
    // on the audio thread.
    const auto handleMidi = [this, &mapping] (const juce::uint8* data, int size)
    {
        if (size < 2)
            return;

        const int kind = data[0] & 0xf0;
        const int channel = (data[0] & 0x0f) + 1;
        // A program change 0..15 selects that pattern.
        if (kind == 0xc0)
        {
            if (mapping.accepts (channel) && data[1] < numPatterns)
                selectPattern (data[1]);
            return;
        }
        if (size < 3)
            return;

        const int note = data[1];
        const int velocity = data[2];

        if (kind == 0xb0 && (note == allSoundOff || note == allNotesOff))
        {
            for (auto& voice : voices)
                voice.releaseRequested = true;
            return;
        }

        if ((kind != 0x90 && kind != 0x80) || !mapping.accepts (channel))
            return;

        if (kind == 0x90 && velocity > 0)
        {
            if (const int pad = mapping.padFor (note); pad >= 0)
                trigger (pad, note, (float)velocity / 127.0f, false);
        }
        else
            noteOff (note);
    };

    // Frames between events render together (voice by voice); every note, step and clock tick
    // still falls on its exact frame, before that frame renders.
    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();
    // The editor's notes come after the host's on the same frame.
    int editorNext = 0;
    const auto editorFrame = [&]
    { return editorNext < editorCount ? editorBlock[(size_t)editorNext].frame : frames; };
    int rendered = 0;
    for (int i = 0; i < frames;)
    {
        if (i == spanEnd)
        {
            // The host's transport changes here (a message part-way through an LV2 block).
            endTransportSpan (transport, i);
            transport = beginTransport (i);
            spanEnd = nextTransportChange (i, frames);
        }

        const bool clockTicks = transport.clockRuns && !paused;
        const bool midiNow = (event != lastEvent && (*event).samplePosition <= i) || editorFrame() <= i;
        if (midiNow || (clockTicks && clockFiresAt (transport, i)))
        {
            renderSpan (buffer, rendered, i - rendered);
            rendered = i;
        }

        for (; event != lastEvent && (*event).samplePosition <= i; ++event)
        {
            const auto metadata = *event;
            handleMidi (metadata.data, metadata.numBytes);
        }
        for (; editorFrame() <= i; ++editorNext)
            handleMidi (editorBlock[(size_t)editorNext].bytes, 3);

        if (clockTicks)
            advanceClock (transport, i);
        ++i;

        // The frames up to the next event, change of transport or step pass at once: nothing
        // happens on them but the clock's count, and they render together anyway.
        int quietEnd = std::min (spanEnd, frames);
        if (event != lastEvent)
            quietEnd = std::min (quietEnd, std::max (i, (*event).samplePosition));
        quietEnd = std::min (quietEnd, std::max (i, editorFrame()));
        i = clockTicks ? passQuietClock (transport, i, quietEnd) : quietEnd;
    }
    endTransportBlock (transport, frames);
    renderSpan (buffer, rendered, frames - rendered);

    for (size_t v = 0; v < voices.size(); ++v)
        playheads.publish ((int)v, voices[v].active, voices[v].pad, voices[v].rateMode, voices[v].position);
    midi.clear();
}

void TessaroEngine::findOwnOutputs (const juce::AudioBuffer<float>& buffer)
{
    // A block of the main output's two channels alone has no other output to find.
    padsOnOwnOutputs = 0;
    if (buffer.getNumChannels() <= 2)
        return;
    // A setting read once a block: a change from the message thread has no defined frame.
    uint32_t wanted = 0;
    for (int p = 0; p < numPads; ++p)
        if (pads[(size_t)p].output.load (std::memory_order_relaxed) == ownOutput)
            wanted |= 1u << p;
    if (wanted == 0)
        return;

    // The host changes the buses only while it runs no block. A bus that is off has no channels.
    int channel = 0;
    for (int b = 0, buses = getBusCount (false); b < buses; ++b)
    {
        const int channels = getBus (false, b)->getNumberOfChannels();
        const int pad = b - 1;
        if (pad >= 0 && pad < numPads && ((wanted >> pad) & 1u) != 0 && channels == 2 &&
            channel + 1 < buffer.getNumChannels())
        {
            ownOutputChannel[(size_t)pad] = channel;
            padsOnOwnOutputs |= 1u << pad;
        }
        channel += channels;
    }
}

void TessaroEngine::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
    followHostWithoutPlaying (buffer.getNumSamples());
}
