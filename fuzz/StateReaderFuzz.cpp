// Fuzzes the host state reader (the same bytes as a project file) with arbitrary bytes. Beyond
// not crashing, it checks that an accepted document's instrument writes a document that reads
// back, and that the audio text decoder agrees with the framework's on every text it accepts.
#include "FuzzInstrument.h"

#include "persistence/AudioText.h"
#include "persistence/DocumentLimits.h"

#include <cstdlib>

namespace
{
void checkDecoderAgainstFramework (const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int)size);
    juce::MemoryBlock ours;
    if (!audioText::decode (text, documentLimits::maxAudioBytes, ours))
        return;

    juce::MemoryBlock theirs;
    theirs.fromBase64Encoding (text);
    if (ours != theirs)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    checkDecoderAgainstFramework (data, size);

    auto& processor = fuzzing::instrument();
    const auto before = processor.padSample (0);
    processor.setStateInformation (data, (int)size);

    if (processor.padSample (0) != before)
    {
        juce::MemoryBlock written;
        processor.getStateInformation (written);
        const auto after = processor.padSample (0);
        processor.setStateInformation (written.getData(), (int)written.getSize());
        if (processor.padSample (0) == after)
            std::abort(); // the instrument wrote a document it cannot read
    }
    return 0;
}
