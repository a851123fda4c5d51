// Pads and their samples: publishing a sample on a pad and releasing the samples nothing reads any
// more, a pad's reset, and the sound clipboard's copy and paste.
#include "Engine.h"
#include "PadSettings.h"

namespace
{
bool isPadIndex (int pad)
{
    return pad >= 0 && pad < TessaroEngine::numPads;
}
} // namespace

std::shared_ptr<const TessaroEngine::Sample> TessaroEngine::padSample (int pad) const
{
    jassert (isPadIndex (pad));
    return retainedSamples.onPad (pad);
}

void TessaroEngine::install (int pad, std::shared_ptr<const Sample> sample)
{
    jassert (isPadIndex (pad));
    // The pad's previous reference goes only after the pad's pointer changed, and before the release.
    retainedSamples.publish (pad, pads[(size_t)pad].sample, std::move (sample)).reset();
    retainedSamples.release();
}

void TessaroEngine::releaseUnusedSamples()
{
    retainedSamples.release();
}

void TessaroEngine::resetPadSettings (int pad)
{
    if (!isPadIndex (pad))
        return;

    for (const auto& setting : padsettings::table)
        setting.store (pads[(size_t)pad], setting.reset);
    resetPads.fetch_or (1u << pad);
}

TessaroEngine::SoundSettings TessaroEngine::copySound (int pad) const
{
    jassert (isPadIndex (pad));
    SoundSettings sound;
    sound.sample = padSample (pad);
    for (const auto& setting : padsettings::table)
        if (setting.inSound())
            setting.set (sound, setting.load (pads[(size_t)pad]));
    return sound;
}

void TessaroEngine::pasteSound (int pad, const SoundSettings& s)
{
    if (s.sample == nullptr || !isPadIndex (pad))
        return;

    install (pad, s.sample);
    for (const auto& setting : padsettings::table)
        if (setting.inSound())
            setting.store (pads[(size_t)pad], setting.of (s));
}
