// The program shows how far its renders are on standard error while that is a terminal, and keeps
// standard error free of progress when it goes to a pipe or a file.
#include "ChildProgram.h"
#include "RenderFixture.h"

namespace
{
std::vector<std::string> renderBoth (const juce::File& project, const juce::File& mix,
                                     const juce::File& stems)
{
    return { TESSARO_RENDER_PROGRAM,
             project.getFullPathName().toStdString(),
             "--bars",
             "1",
             "--out",
             mix.getFullPathName().toStdString(),
             "--stems",
             stems.getFullPathName().toStdString() };
}

TEST (Progress, RewritesOneLineOnATerminalAndStaysOffAPipe)
{
    const auto project = renderfixture::project (
        [] (juce::ValueTree& document) {
            renderfixture::setPatterns (document, { 0x0101, 0, 0x1010, 0, 0, 0, 0, 0 });
        });
    ASSERT_NE (project, nullptr);
    juce::TemporaryFile mix (".wav"), stems;

    const auto shown =
        childprogram::runInTerminal (renderBoth (project->getFile(), mix.getFile(), stems.getFile()));
    ASSERT_EQ (shown.exitCode, 0) << shown.errors;
    // The terminal turns each line's end into a carriage return and a new line.
    const auto mixLine = "Rendering " + mix.getFile().getFullPathName().toStdString() + ": ";
    for (const auto& expected :
         { "\r" + mixLine + "0%\r" + mixLine + "1%\r", "\r" + mixLine + "100%\r\n",
           std::string ("\rRendering stems: 50%\r"), std::string ("\rRendering stems: 100%\r\n") })
        EXPECT_NE (shown.errors.find (expected), std::string::npos) << expected << " in " << shown.errors;
    EXPECT_EQ (shown.errors.find ("101%"), std::string::npos);

    const auto piped =
        childprogram::runPiped (renderBoth (project->getFile(), mix.getFile(), stems.getFile()));
    EXPECT_EQ (piped.exitCode, 0) << piped.errors;
    EXPECT_EQ (piped.errors, "");
}
} // namespace
