// Fuzzes the sample readers with arbitrary bytes through the one reading function that imports,
// kits and the state reader share: once as a file in memory (any format may open it, as in the
// state reader) and once as a file on disk whose extension the last byte picks (as in an import
// or a kit). Beyond not crashing or hanging, an accepted file must give what a sample may hold.
#include "FuzzInstrument.h"

#include "persistence/SampleLimits.h"
#include "persistence/SampleReading.h"

#include <cstdlib>

namespace
{
void check (sampleReading::Outcome outcome, const sampleReading::Decoded& decoded)
{
    if (outcome != sampleReading::Outcome::read)
        return;

    const auto channels = decoded.audio.getNumChannels();
    if (channels < 1 || channels > sampleLimits::maxChannels || !sampleLimits::isUsableRate (decoded.rate) ||
        !sampleLimits::isAcceptableLength (decoded.audio.getNumSamples(), decoded.rate, channels))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::TemporaryFile scratch;
    auto& formats = fuzzing::instrument().formatManager;

    const juce::MemoryBlock bytes (data, size);
    sampleReading::Decoded inMemory;
    check (sampleReading::read (formats, bytes, inMemory), inMemory);

    const char* extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    const auto file = scratch.getFile().withFileExtension (extensions[size > 0 ? data[size - 1] % 4 : 0]);
    file.replaceWithData (data, size);
    sampleReading::Decoded onDisk;
    check (sampleReading::read (formats, file, onDisk), onDisk);
    return 0;
}
