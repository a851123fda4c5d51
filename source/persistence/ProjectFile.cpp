// Project files: the state document's bytes, nothing around them.
#include "../engine/Processor.h"

#include "DocumentLimits.h"
#include "RegularFile.h"
#include "TreeStreamCheck.h"

bool TessaroProcessor::saveProject (const juce::File& file)
{
    juce::MemoryBlock document;
    getStateInformation (document);

    // Written beside the target and renamed over it, so an existing project is either replaced
    // whole or left as it was; the temporary file goes with `temporary` on every failure.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (!stream.openedOk() || !stream.write (document.getData(), document.getSize()))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary() && file.getSize() == (juce::int64)document.getSize();
}

bool TessaroProcessor::loadProject (const juce::File& file)
{
    if (!isRegularFile (file) || file.getSize() > (juce::int64)documentLimits::maxDocumentBytes)
        return false;

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return false;

    const auto document = treeStream::read (bytes.getData(), bytes.getSize());
    bytes.reset();
    return document.hasType ("TESSARO") && restore (document);
}
