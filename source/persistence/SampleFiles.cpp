// A sample file decoded onto a pad: refused unless it is a regular file that the header guard and
// the readers take within every limit, with the status line's message for each refusal.
#include "SampleFiles.h"

#include "RegularFile.h"
#include "SampleLimits.h"
#include "SampleReading.h"

namespace sampleFiles
{
bool load (TessaroEngine& processor, int pad, const juce::File& file, juce::String& error)
{
    // A missing file is left to the readers, which find no format for it.
    if (file.exists() && !isRegularFile (file))
    {
        error = sampleLimits::unreadableMessage;
        return false;
    }

    sampleReading::Decoded decoded;
    switch (sampleReading::read (processor.formatManager, file, decoded))
    {
        case sampleReading::Outcome::read:
            break;
        case sampleReading::Outcome::unsupported:
        case sampleReading::Outcome::unusableRate:
            error = sampleLimits::unsupportedMessage;
            return false;
        case sampleReading::Outcome::outOfLimits:
            error = sampleLimits::tooLargeMessage;
            return false;
        case sampleReading::Outcome::failed:
            error = sampleLimits::unreadableMessage;
            return false;
    }

    auto sample = TessaroEngine::makeSample (file.getFileNameWithoutExtension(), std::move (decoded.audio),
                                             decoded.rate);
    processor.resetPadSettings (pad);
    processor.install (pad, std::move (sample));
    error = {};
    return true;
}
} // namespace sampleFiles
