// Long renders: the program streams the mix and the stems to their files, so its memory stays that
// of a short render however long the piece.
#include "ChildProgram.h"
#include "RenderFixture.h"

namespace
{
// The peak memory of the program rendering `bars` of a one-pad project to a mix and its stem.
long peakKiBRendering (const juce::File& project, int bars)
{
    juce::TemporaryFile mix (".wav"), stems;
    const auto finished = childprogram::runPiped (
        { TESSARO_RENDER_PROGRAM, project.getFullPathName().toStdString(), "--bars", std::to_string (bars),
          "--out", mix.getFile().getFullPathName().toStdString(), "--stems",
          stems.getFile().getFullPathName().toStdString() });
    EXPECT_EQ (finished.exitCode, 0) << finished.errors;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (mix.getFile()));
    EXPECT_TRUE (reader != nullptr && reader->lengthInSamples == (juce::int64)bars * 96000);
    EXPECT_TRUE (stems.getFile().getChildFile ("02-Snare.wav").existsAsFile());
    return finished.peakKiB;
}

// 100 bars are 200 s: held in memory as floats, mix and stem would each take 73 MiB more than one bar.
TEST (LongRender, KeepsTheMemoryOfAShortRender)
{
    const auto project = renderfixture::project (
        [] (juce::ValueTree& document) {
            renderfixture::setPatterns (document, { 0, 0x1111, 0, 0, 0, 0, 0, 0 });
        });
    ASSERT_NE (project, nullptr);
    const long shortRender = peakKiBRendering (project->getFile(), 1);
    const long longRender = peakKiBRendering (project->getFile(), 100);
    ASSERT_GT (shortRender, 0);
    EXPECT_LT (longRender - shortRender, 8 * 1024)
        << shortRender << " KiB for one bar, " << longRender << " KiB for 100";
}
} // namespace
