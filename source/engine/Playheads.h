#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Where each voice is in its sample, as the audio thread left it at the end of its last block, for
// the window to draw: one atomic word per voice, stored without a lock and read by the window's
// timer. A word holds whether the voice sounds, its pad, the rate mode of the version it plays and
// the frame it is at.
template <int numVoices>
class Playheads
{
public:
    struct Place
    {
        bool sounding = false;
        int pad = 0;
        int rateMode = 0;
        int frame = 0;

        bool operator== (const Place&) const = default;
    };

    // Audio thread.
    void publish (int voice, bool sounding, int pad, int rateMode, double position) noexcept
    {
        uint64_t word = 0;
        if (sounding)
        {
            const auto frame = position > 0.0 && position < 2147483647.0 ? (uint64_t)position : uint64_t{ 0 };
            word = soundingBit | ((uint64_t)(pad & 0xff) << 40) | ((uint64_t)(rateMode & 0xf) << 36) | frame;
        }
        words[(size_t)voice].store (word, std::memory_order_relaxed);
    }

    // Any thread.
    Place read (int voice) const noexcept
    {
        const uint64_t word = words[(size_t)voice].load (std::memory_order_relaxed);
        if ((word & soundingBit) == 0)
            return {};
        return { true, (int)((word >> 40) & 0xff), (int)((word >> 36) & 0xf), (int)(word & 0xffffffffu) };
    }

private:
    static constexpr uint64_t soundingBit = uint64_t{ 1 } << 63;
    std::array<std::atomic<uint64_t>, numVoices> words{};
    static_assert (std::atomic<uint64_t>::is_always_lock_free);
};
