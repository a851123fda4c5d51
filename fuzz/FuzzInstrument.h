#pragma once

// What both fuzz targets share: JUCE started once and one instrument kept across inputs. The
// instrument lets go of the samples an input replaced when the next one is installed, so memory
// stays flat over millions of runs.
#include "plugin/Processor.h"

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
} // namespace fuzzing
