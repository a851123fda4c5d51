// The largest instrument a user commonly builds, eight 120-second stereo 48 kHz pads, saved as a
// project and read back: its document is larger than 200 MiB and each pad's audio larger than
// 32 MiB, and it must still open.
#include "InstrumentState.h"
#include "persistence/ProjectFile.h"

#include "persistence/DocumentLimits.h"

namespace
{
using namespace persistencetest;

constexpr double rate = 48000.0;
constexpr int frames = 120 * 48000;

float tone (int pad, int channel, int frame)
{
    return 0.9f * std::sin (0.0007f * (float)frame * (float)(pad + 1) + (float)channel);
}

TEST (LargeDocument, EightTwoMinuteStereoPadsSaveAndOpenAsAProject)
{
    fixtures::TempFolder temp;
    const auto project = temp.file ("long.tsro");
    {
        Processor source;
        for (int i = 0; i < Processor::numPads; ++i)
        {
            juce::AudioBuffer<float> audio (2, frames);
            for (int c = 0; c < 2; ++c)
                for (int f = 0; f < frames; ++f)
                    audio.setSample (c, f, tone (i, c, f));
            source.install (i, Processor::makeSample ("long " + juce::String (i), std::move (audio), rate));
        }
        ASSERT_TRUE (projectFile::save (source, project));
    }
    EXPECT_GT (project.getSize(), 8 * 34560000ll * 4 / 3);
    EXPECT_LE (project.getSize(), (juce::int64)documentLimits::maxDocumentBytes);

    Processor target;
    ASSERT_TRUE (projectFile::load (target, project));
    for (int i = 0; i < Processor::numPads; ++i)
    {
        const auto sample = target.padSample (i);
        ASSERT_EQ (sample->name, "long " + juce::String (i));
        ASSERT_EQ (sample->rates[0], rate);
        ASSERT_EQ (sample->buffers[0].getNumSamples(), frames);
        for (int f = 0; f < frames; f += 4999)
            ASSERT_NEAR (sample->buffers[0].getSample (1, f), tone (i, 1, f), 1.0 / 8388608.0) << "pad " << i;
    }

    // Written again, the project is the same to the byte.
    const auto again = temp.file ("again.tsro");
    ASSERT_TRUE (projectFile::save (target, again));
    EXPECT_TRUE (again.hasIdenticalContentTo (project));
}
} // namespace
