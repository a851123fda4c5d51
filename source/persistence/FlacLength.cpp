// The length of a FLAC stream: as its header states it, or counted by decoding when the header
// leaves it out, stopping as soon as it passes what a sample may hold or stalls.
#include "FlacLength.h"

#include "SampleLimits.h"

#include <FLAC/stream_decoder.h>

#include <utility>

namespace
{
// Counts the frames of a FLAC stream as the framework's reader does when the stream does not
// state them, but stops as soon as they exceed what a sample may hold.
class FlacCount
{
public:
    explicit FlacCount (juce::InputStream& s) : in (s) {}

    // Returns stalled only when no decoder can be created. Every other case stays bounded unless
    // counting runs: init failure, a missing STREAMINFO rate, or a nonzero stated count.
    flacLength::Verdict check()
    {
        auto* decoder = FLAC__stream_decoder_new();
        if (decoder == nullptr)
            return flacLength::Verdict::stalled;

        auto verdict = flacLength::Verdict::bounded;
        if (FLAC__stream_decoder_init_stream (decoder, read, seek, tell, length, eof, write, metadata, error,
                                              this) == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        {
            // The metadata callback fills rate, channels and statedFrames during this call, so
            // they are read only after it.
            FLAC__stream_decoder_process_until_end_of_metadata (decoder);
            // The reader keeps the stated count in 32 bits; it counts whenever those are zero.
            if (rate > 0 && (juce::uint32)statedFrames == 0)
                verdict = countWithinLimits (decoder);
        }
        // Reached on every path after the decoder is created, so it is always freed.
        FLAC__stream_decoder_delete (decoder);
        return verdict;
    }

private:
    flacLength::Verdict countWithinLimits (FLAC__StreamDecoder* decoder)
    {
        int idle = 0;
        constexpr int maxIdleSteps = 16;
        // With zero frames counted the loop always continues, whatever the limit check says of
        // zero. tooLong results only once the counted frames fail that check.
        while (frames == 0 || sampleLimits::isAcceptableLength (frames, rate, channels))
        {
            const auto state = FLAC__stream_decoder_get_state (decoder);
            // End of stream, or any state from OGG_ERROR onward, ends the count as bounded.
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state >= FLAC__STREAM_DECODER_OGG_ERROR)
                return flacLength::Verdict::bounded;

            // Progress means that the stream position or the frame count changed across one
            // process_single call.
            const auto before = std::make_pair (in.getPosition(), frames);
            if (!FLAC__stream_decoder_process_single (decoder))
                return flacLength::Verdict::bounded;
            // Any progress resets idle to 0. With maxIdleSteps at 16, the seventeenth consecutive
            // step without progress gives stalled.
            idle = std::make_pair (in.getPosition(), frames) == before ? idle + 1 : 0;
            if (idle > maxIdleSteps)
                return flacLength::Verdict::stalled;
        }
        return flacLength::Verdict::tooLong;
    }

    static FlacCount& self (void* data)
    {
        return *static_cast<FlacCount*> (data);
    }

    // Each read is capped at 1 MiB (1 << 20) so that the int cast stays in range. A negative
    // result reports zero bytes, and end of data is left to the eof callback.
    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                               void* data)
    {
        *bytes =
            (size_t)juce::jmax (0, self (data).in.read (buffer, (int)juce::jmin (*bytes, (size_t)1 << 20)));
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        // The result of setPosition is not checked, and success is always reported.
        self (data).in.setPosition ((juce::int64)offset);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        *offset = (FLAC__uint64)self (data).in.getPosition();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* bytes,
                                                   void* data)
    {
        *bytes = (FLAC__uint64)self (data).in.getTotalLength();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eof (const FLAC__StreamDecoder*, void* data)
    {
        return self (data).in.isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const[], void* data)
    {
        // Only block sizes are summed, in samples per channel. For example, two frames of 4096
        // give 8192; the decoded samples themselves are ignored.
        self (data).frames += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data)
    {
        // Only STREAMINFO carries the rate, channels and stated total. A total of 0 means the
        // header leaves the length out.
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto& count = self (data);
        count.rate = (double)block->data.stream_info.sample_rate;
        count.channels = (int)block->data.stream_info.channels;
        count.statedFrames = block->data.stream_info.total_samples;
    }

    // Decoding errors are not acted on here; the loop watches the decoder state instead.
    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    juce::InputStream& in;
    double rate = 0.0;
    // Stays at 1 when no STREAMINFO block is seen.
    int channels = 1;
    FLAC__uint64 statedFrames = 0;
    juce::int64 frames = 0;
};
} // namespace

namespace flacLength
{
// A fresh counter is made per call, so no state carries over between streams.
Verdict check (juce::InputStream& in)
{
    return FlacCount (in).check();
}
} // namespace flacLength
