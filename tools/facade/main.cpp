// Draws the panel picture and writes it as a PNG:
//   tessaro_facade [output.png [preview.png width height]]
// The optional preview is the picture stretched to width by height, as the editor draws it.
#include "Facade.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& picture, const juce::File& out)
{
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;
    if (stream.openedOk() && png.writeImageToStream (picture, stream))
        return true;
    std::cerr << "could not write " << out.getFullPathName() << "\n";
    return false;
}

juce::Image stretched (const juce::Image& picture, int width, int height)
{
    juce::Image scaled (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (scaled);
    g.drawImage (picture, scaled.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    return scaled;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto picture = facade::paintFacade();
    if (!writePng (picture, cwd.getChildFile (argc > 1 ? argv[1] : "facade.png")))
        return 1;
    if (argc > 4 &&
        !writePng (stretched (picture, std::atoi (argv[3]), std::atoi (argv[4])), cwd.getChildFile (argv[2])))
        return 1;
    return 0;
}
