#pragma once

#include "StepTiming.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// What a host said about its transport: its tempo and song position when it gave them.
struct HostTransport
{
    std::optional<double> bpm; // beats per minute, positive and finite
    std::optional<double> ppq; // quarter notes from the start of the song, finite
    bool playing = false;
    bool answered = false; // the host said anything at all (so `playing` false is its word)
};

// Where a host's song is: the position of the frame a carried position counts from and the
// frames of the host's clock since, so that the position of any later frame is worked out from
// the same anchor in one step, whatever the blocks in between.
struct HostPlace
{
    HostTransport transport; // with `ppq` the anchor's position
    int64_t sinceAnchor = 0; // frames the host's clock has run since the anchor (0 when stopped)

    // The position `frames` frames on from here, in quarter notes.
    double beatAfter (int64_t frames, double sampleRate) const
    {
        return steptiming::frameBeat (*transport.ppq, sinceAnchor + frames, *transport.bpm, sampleRate);
    }
};

// The host's transport as messages stamped with the frame of the block they apply from: an LV2
// host's position messages, sent when the host likes (every block, only on changes, part-way
// through a block), or a play head's answer at the start of each block. Between messages the
// host's clock runs on, so the last position given is carried forward over the frames played
// since, also over blocks that do not render (bypassed ones).
//
// The carried position is the position of the message that set it plus the frames counted since,
// worked out afresh each time, so it gathers no rounding however long the host plays. A message
// that agrees with it to within the host's resolution leaves it as it is; any other (a locate, a
// loop, a tempo change, a start or stop) starts it again. Hosts give positions coarser than a
// frame (a tick of 1/1920 quarter note, or the single precision of time:barBeat), rounded afresh
// at each block's start: taking each as exact would move the steps with the block size, where the
// carried position puts every step on the same frame however the host cuts its blocks.
//
// The processor walks a block in spans, each starting at a message or at the block's start, and
// carries the position over each span. Audio thread only; never allocates.
class HostTimeline
{
public:
    static constexpr int capacity = 16;

    struct Message
    {
        int32_t frame = 0;
        HostTransport transport;
    };

    // Forgets the messages of the block before (the carried position stays).
    void clearMessages()
    {
        count = 0;
        taken = 0;
    }

    // Adds a message; messages come in frame order. Beyond `capacity` in one block, a message
    // replaces the last one kept.
    void add (const Message& message)
    {
        messages[(size_t)(count < capacity ? count++ : capacity - 1)] = message;
    }

    // The coarsest resolution of a host's positions that is taken as agreeing with the carried
    // position, in quarter notes: the host's position and the anchor each lie within a tick of
    // 1/1920 quarter note of the true ones. Half a frame, when that is more.
    static constexpr double resolution = 2.0 / 1920.0;

    // Applies the messages stamped at or before `frame` and returns where the host is from there
    // on. A message with a tempo and position sets the carried position; one without a position
    // ends it (the host then gives a tempo or nothing, and no song position to lock to).
    HostPlace at (int frame, double sampleRate)
    {
        for (; taken < count && messages[(size_t)taken].frame <= frame; ++taken)
        {
            const auto& given = messages[(size_t)taken].transport;
            if (given.ppq.has_value() && given.bpm.has_value())
            {
                if (!continues (given, sampleRate))
                {
                    anchor = given;
                    since = 0;
                }
            }
            else
            {
                anchor = {};
                loose = given;
                loose.ppq.reset(); // a position without a tempo cannot be carried on
            }
        }
        if (!anchor.ppq.has_value())
            return { loose, 0 };
        return { anchor, anchor.playing ? since : 0 };
    }

    // Forgets the host's position and transport (a new start of the audio); the messages of the
    // coming block stay.
    void reset()
    {
        anchor = {};
        loose = {};
        since = 0;
    }

    // The frame of the next message after `frame`, or `end` when none comes before it.
    int nextChange (int frame, int end) const
    {
        for (int i = taken; i < count; ++i)
            if (messages[(size_t)i].frame > frame)
                return std::min ((int)messages[(size_t)i].frame, end);
        return end;
    }

    // Moves the carried position over `frames` frames of the host's clock.
    void advance (int frames)
    {
        since += frames;
    }

    // Ends a block: a message stamped past its last frame still counts, for the blocks after.
    void finishBlock (double sampleRate)
    {
        at (std::numeric_limits<int>::max(), sampleRate);
        clearMessages();
    }

private:
    bool continues (const HostTransport& given, double sampleRate) const
    {
        if (!anchor.ppq.has_value() || given.playing != anchor.playing || *given.bpm != *anchor.bpm)
            return false;
        const HostPlace now{ anchor, anchor.playing ? since : 0 };
        const double off = std::abs (*given.ppq - now.beatAfter (0, sampleRate));
        const double halfFrame = 0.5 * *given.bpm / (60.0 * sampleRate);
        return off <= resolution || off < halfFrame;
    }

    std::array<Message, capacity> messages{};
    int count = 0, taken = 0;
    HostTransport anchor; // with a position: the message the carried position counts from
    int64_t since = 0;    // frames of the host's clock since `anchor`
    HostTransport loose;  // the last message without a position
};
