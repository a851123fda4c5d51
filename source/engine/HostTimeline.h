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
};

// The host's transport as an LV2 host gives it: position messages stamped with the frame of the
// block they apply from, sent when the host likes (every block, only on changes, part-way through
// a block). Between messages the host's clock runs on, so the last position given is carried
// forward over the frames played since, also over blocks that do not render (bypassed ones).
//
// The carried position is the position of the message that set it plus the frames counted since,
// worked out afresh each time, so it gathers no rounding however long the host plays. A message
// that agrees with it to within half a frame (as a host that sends every block says, in the single
// precision of time:barBeat) leaves it as it is; any other starts it again.
//
// The LV2 entry point fills a block's messages before the block runs; the processor then walks the
// block in spans, each starting at a message or at the block's start, and carries the position
// over each span. Audio thread only; never allocates.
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

    // Applies the messages stamped at or before `frame` and returns the transport from there on.
    // A message with a tempo and position sets the carried position; one without a position ends
    // it (the host then gives a tempo or nothing, and no song position to lock to).
    HostTransport at (int frame, double sampleRate)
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
        return anchor.ppq.has_value() ? carried (sampleRate) : loose;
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
    HostTransport carried (double sampleRate) const
    {
        auto now = anchor;
        if (now.playing)
            now.ppq = *anchor.ppq + (double)since * *anchor.bpm / (60.0 * sampleRate);
        return now;
    }

    bool continues (const HostTransport& given, double sampleRate) const
    {
        if (!anchor.ppq.has_value() || given.playing != anchor.playing || *given.bpm != *anchor.bpm)
            return false;
        const double framesOff = (*given.ppq - *carried (sampleRate).ppq) * 60.0 * sampleRate / *given.bpm;
        return std::abs (framesOff) < 0.5;
    }

    std::array<Message, capacity> messages{};
    int count = 0, taken = 0;
    HostTransport anchor; // with a position: the message the carried position counts from
    int64_t since = 0;    // frames of the host's clock since `anchor`
    HostTransport loose;  // the last message without a position
};
