// --outputs: one render with every output of the instance on. A pad set to its own output sounds in
// its own file alone and the others in the main file; with no pad so set, the main file alone is
// written and holds the mix. The mix itself, as a host with the stereo output alone hears it,
// keeps every pad.
#include "Outputs.h"
#include "RenderFixture.h"

namespace
{
using renderfixture::readWav;
using renderfixture::sameBits;

// Pads 1 to 3 play, overlapping; the pads in `own` are set to their own outputs, those in `muted`
// are muted.
std::unique_ptr<juce::TemporaryFile> threePads (std::vector<int> own, std::vector<int> muted)
{
    return renderfixture::project (
        [&] (juce::ValueTree& document)
        {
            renderfixture::setPatterns (document, { 0x1111, 0x0404, 0x5555, 0, 0, 0, 0, 0 });
            for (const int pad : own)
                rawstate::padNode (document, pad).setProperty ("output", 1, nullptr);
            for (const int pad : muted)
                rawstate::padNode (document, pad).setProperty ("mute", true, nullptr);
        });
}

patternrender::Settings oneBarOf (const juce::TemporaryFile& project)
{
    auto settings = renderfixture::exactSettings();
    settings.state = project.getFile();
    settings.bars = 1.0;
    return settings;
}

// The plain render (the main output alone) of `project`.
juce::AudioBuffer<float> mixOf (const juce::TemporaryFile& project)
{
    juce::String error;
    auto audio = renderfixture::render (oneBarOf (project), error);
    EXPECT_GT (audio.getNumSamples(), 0) << error;
    return audio;
}

TEST (RenderedOutputs, GiveAPadOnItsOwnOutputAFileOfItsOwnAndLeaveItOutOfTheMain)
{
    const auto kickOwn = threePads ({ 0 }, {});
    ASSERT_NE (kickOwn, nullptr);
    juce::TemporaryFile folder;
    juce::Array<juce::File> written;
    juce::String error;
    ASSERT_TRUE (patternrender::writeOutputs (oneBarOf (*kickOwn), folder.getFile(), written, error))
        << error;
    ASSERT_EQ (written.size(), 2);
    EXPECT_EQ (written[0].getFileName(), "00-Main.wav");
    EXPECT_EQ (written[1].getFileName(), "01-Kick.wav");

    // The references: plain renders with the other pads, or the kick, muted.
    const auto withoutKick = mixOf (*threePads ({}, { 0 }));
    const auto kickAlone = mixOf (*threePads ({}, { 1, 2 }));
    ASSERT_GT (patternrender::measure (withoutKick).peak, 0.0f);
    ASSERT_GT (patternrender::measure (kickAlone).peak, 0.0f);
    EXPECT_TRUE (sameBits (readWav (written[0]), withoutKick));
    EXPECT_TRUE (sameBits (readWav (written[1]), kickAlone));

    EXPECT_TRUE (sameBits (mixOf (*kickOwn), mixOf (*threePads ({}, {}))))
        << "the mix holds the kick set to its own output";
}

// Through the program, as a user runs it.
TEST (RenderedOutputs, AreTheMixAloneWhenNoPadHasItsOwn)
{
    const auto project = threePads ({}, {});
    ASSERT_NE (project, nullptr);
    juce::TemporaryFile folder;
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (
        juce::StringArray{ TESSARO_RENDER_PROGRAM, project->getFile().getFullPathName(), "--bars", "1",
                           "--block", "375", "--outputs", folder.getFile().getFullPathName() }));
    const auto printed = program.readAllProcessOutput();
    EXPECT_EQ (program.getExitCode(), 0u) << printed;
    EXPECT_EQ (printed, "Wrote 1 output into " + folder.getFile().getFullPathName() + "\n  00-Main.wav\n");

    juce::StringArray files;
    for (const auto& entry : folder.getFile().findChildFiles (juce::File::findFilesAndDirectories, false))
        files.add (entry.getFileName());
    EXPECT_EQ (files, juce::StringArray ("00-Main.wav"));
    EXPECT_TRUE (sameBits (readWav (folder.getFile().getChildFile ("00-Main.wav")), mixOf (*project)));
}
} // namespace
