#pragma once

// What both fuzz targets share: JUCE started once, one instrument kept across inputs, and the
// samples each input installed dropped afterwards, so that memory stays flat over millions of runs
// (nothing else runs in the process, so nothing can still be playing them).
#include "engine/Processor.h"

#include <juce_events/juce_events.h>

namespace fuzzing
{
inline TessaroProcessor& instrument()
{
    static juce::ScopedJuceInitialiser_GUI* juce = new juce::ScopedJuceInitialiser_GUI();
    static TessaroProcessor* processor = new TessaroProcessor();
    juce::ignoreUnused (juce);
    return *processor;
}

inline void forgetReleasedSamples (TessaroProcessor& processor)
{
    processor.retainedSamples.clear();
}
} // namespace fuzzing
