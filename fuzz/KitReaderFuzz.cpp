// Fuzzes the local kit reader with arbitrary kit text, in a library folder holding a few real
// samples (mono, stereo, in a subfolder, FLAC and AIFF) and one broken file.
#include "FuzzInstrument.h"
#include "persistence/LocalKit.h"

#include "support/AudioFixtures.h"

namespace
{
struct Library
{
    Library()
    {
        fixtures::writeAudio (folder.file ("s0.wav"), "WAV", 1, 64, 44100.0);
        fixtures::writeAudio (folder.file ("s1.wav"), "WAV", 2, 48, 48000.0, 24);
        folder.file ("drums").createDirectory();
        fixtures::writeAudio (folder.file ("drums/kick.flac"), "FLAC", 1, 32, 22050.0);
        fixtures::writeAudio (folder.file ("hat.aiff"), "AIFF", 2, 16, 96000.0);
        folder.file ("broken.wav").replaceWithText ("RIFF....WAVEfmt nonsense");
    }

    fixtures::TempFolder folder;
    juce::File kit = folder.file ("kit.tsrokit");
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Library library;
    auto& processor = fuzzing::instrument();

    library.kit.replaceWithData (data, size);
    juce::String error;
    localKit::load (processor, library.kit, error);
    return 0;
}
