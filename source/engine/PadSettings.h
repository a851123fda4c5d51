#pragma once

#include "Engine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

// The one table of a pad's settings: for each, its key in the state document and kit files, where
// it lives in a pad and in a copied sound, its kind, the value a document's missing or unreadable
// entry reads as, the value a pad reset stores, its range, whether a document leaves it out at its
// fallback, and the caption and suffix its slider shows. Everything that lists pad settings (the
// reset, the sound clipboard, the undo store, the document reader and writer, the kit reader, the
// sliders) goes through this table, in this order, which is the order a document holds them in.
//
// Adding a setting: a member in Pad (and in SoundSettings when it belongs to a pad's sound), a row
// here, the engine code that uses it and the control that shows it. The check below the table
// fails to compile when a Pad member has no row.
namespace padsettings
{
using Pad = TessaroEngine::Pad;
using Sound = TessaroEngine::SoundSettings;

enum class Kind
{
    real,  // a float
    whole, // a 32-bit integer
    flag,  // a boolean
};

struct Setting
{
    const char* key;
    Kind kind;
    // Exactly one of each pair is set, for the kind; the sound's member is empty for the settings
    // that are not part of a pad's sound (mute and solo).
    std::atomic<float> Pad::*real = nullptr;
    float Sound::*realSound = nullptr;
    std::atomic<int32_t> Pad::*whole = nullptr;
    int32_t Sound::*wholeSound = nullptr;
    std::atomic<bool> Pad::*flag = nullptr;
    bool Sound::*flagSound = nullptr;
    double fallback = 0.0; // a document's value when the entry is missing or unreadable
    double reset = 0.0;    // what a pad reset stores
    double low = 0.0, high = 1.0;
    bool optional = false;         // a document holds it only when it differs from `fallback`
    const char* caption = nullptr; // the slider's caption, for the settings a slider shows
    const char* suffix = nullptr;  // the slider's text suffix (none: shown as percent)

    constexpr bool inSound() const
    {
        return realSound != nullptr || wholeSound != nullptr || flagSound != nullptr;
    }

    // The setting's value on `pad` or in `sound` as a double (flags 0 or 1), exact for every kind.
    double load (const Pad& pad) const
    {
        switch (kind)
        {
            case Kind::real:
                return (pad.*real).load();
            case Kind::whole:
                return (pad.*whole).load();
            case Kind::flag:
                break;
        }
        return (pad.*flag).load() ? 1.0 : 0.0;
    }

    void store (Pad& pad, double value) const
    {
        switch (kind)
        {
            case Kind::real:
                (pad.*real).store ((float)value);
                return;
            case Kind::whole:
                (pad.*whole).store ((int32_t)value);
                return;
            case Kind::flag:
                (pad.*flag).store (value != 0.0);
                return;
        }
    }

    double of (const Sound& sound) const
    {
        switch (kind)
        {
            case Kind::real:
                return sound.*realSound;
            case Kind::whole:
                return sound.*wholeSound;
            case Kind::flag:
                break;
        }
        return sound.*flagSound ? 1.0 : 0.0;
    }

    void set (Sound& sound, double value) const
    {
        switch (kind)
        {
            case Kind::real:
                sound.*realSound = (float)value;
                return;
            case Kind::whole:
                sound.*wholeSound = (int32_t)value;
                return;
            case Kind::flag:
                sound.*flagSound = value != 0.0;
                return;
        }
    }
};

constexpr Setting real (const char* key, std::atomic<float> Pad::*onPad, float Sound::*inSound,
                        double fallback, double reset, double low, double high, const char* caption = nullptr,
                        const char* suffix = nullptr)
{
    return { .key = key,
             .kind = Kind::real,
             .real = onPad,
             .realSound = inSound,
             .fallback = fallback,
             .reset = reset,
             .low = low,
             .high = high,
             .caption = caption,
             .suffix = suffix };
}

constexpr Setting whole (const char* key, std::atomic<int32_t> Pad::*onPad, int32_t Sound::*inSound,
                         double high, bool optional = false)
{
    return { .key = key,
             .kind = Kind::whole,
             .whole = onPad,
             .wholeSound = inSound,
             .high = high,
             .optional = optional };
}

constexpr Setting flag (const char* key, std::atomic<bool> Pad::*onPad, bool Sound::*inSound = nullptr)
{
    return { .key = key, .kind = Kind::flag, .flag = onPad, .flagSound = inSound };
}

// Percent: the slider shows the fraction times 100 with this suffix.
inline constexpr const char* percent = " %";

inline constexpr auto table = std::to_array<Setting> ({
    real ("pitch", &Pad::pitch, &Sound::pitch, 0.0, 0.0, -24.0, 24.0),
    real ("level", &Pad::level, &Sound::level, 0.0, 1.0, 0.0, 1.5),
    real ("pan", &Pad::pan, &Sound::pan, 0.0, 0.0, -1.0, 1.0),
    whole ("rate", &Pad::rate, &Sound::rate, 3.0),
    flag ("reverse", &Pad::reverse, &Sound::reverse),
    flag ("loop", &Pad::loop, &Sound::loop),
    real ("fine", &Pad::fine, &Sound::fine, 0.0, 0.0, -100.0, 100.0, "Fine tune", " cents"),
    real ("start", &Pad::start, &Sound::start, 0.0, 0.0, 0.0, 0.9999, "Sample start", percent),
    real ("end", &Pad::end, &Sound::end, 1.0, 1.0, 0.0001, 1.0, "Sample end", percent),
    real ("loopStart", &Pad::loopStart, &Sound::loopStart, 0.0, 0.0, 0.0, 0.9999, "Loop start", percent),
    real ("loopEnd", &Pad::loopEnd, &Sound::loopEnd, 1.0, 1.0, 0.0001, 1.0, "Loop end", percent),
    real ("attack", &Pad::attack, &Sound::attack, 2.0, 2.0, 0.0, 2000.0, "Attack", " ms"),
    real ("decay", &Pad::decay, &Sound::decay, 0.0, 0.0, 0.0, 2000.0, "Decay", " ms"),
    real ("sustain", &Pad::sustain, &Sound::sustain, 1.0, 1.0, 0.0, 1.0, "Sustain"),
    real ("releaseMs", &Pad::releaseMs, &Sound::releaseMs, 80.0, 80.0, 5.0, 3000.0, "Release", " ms"),
    real ("cutoff", &Pad::cutoff, &Sound::cutoff, 20000.0, 20000.0, 20.0, 20000.0, "Filter cutoff", " Hz"),
    real ("resonance", &Pad::resonance, &Sound::resonance, 0.0, 0.0, 0.0, 0.95, "Resonance"),
    real ("bend", &Pad::bend, &Sound::bend, 0.0, 0.0, -24.0, 24.0, "Pitch envelope", " st"),
    real ("bendTime", &Pad::bendTime, &Sound::bendTime, 100.0, 100.0, 1.0, 2000.0, "Bend time", " ms"),
    flag ("pingPong", &Pad::pingPong, &Sound::pingPong),
    flag ("gate", &Pad::gate, &Sound::gate),
    flag ("filter", &Pad::filter, &Sound::filter),
    flag ("mute", &Pad::mute),
    flag ("solo", &Pad::solo),
    whole ("chokeGroup", &Pad::chokeGroup, &Sound::chokeGroup, TessaroEngine::maxChokeGroup, true),
    whole ("output", &Pad::output, &Sound::output, TessaroEngine::ownOutput, true),
});

// The row with key `key` (a compile-time error when there is none).
consteval const Setting& named (std::string_view key)
{
    for (const auto& setting : table)
        if (key == setting.key)
            return setting;
    throw "no pad setting with this key";
}

// Every member of Pad but its sample has a row, and every member of SoundSettings but its sample
// has one (members counted as an aggregate's initializers).
namespace check
{
struct AnyValue
{
    template <typename T>
    operator T() const;
};

template <typename T, std::size_t... I>
constexpr bool takes (std::index_sequence<I...>)
{
    return requires
    {
        T{ ((void)I, AnyValue{})... };
    };
}

template <typename T, std::size_t N = 0>
constexpr std::size_t members()
{
    if constexpr (takes<T> (std::make_index_sequence<N + 1>{}))
        return members<T, N + 1>();
    else
        return N;
}

constexpr std::size_t inSound =
    (std::size_t)std::count_if (table.begin(), table.end(), [] (const Setting& s) { return s.inSound(); });
static_assert (members<Pad>() == table.size() + 1, "a Pad member has no row in padsettings::table");
static_assert (members<Sound>() == inSound + 1, "a SoundSettings member has no row in padsettings::table");
} // namespace check
} // namespace padsettings
