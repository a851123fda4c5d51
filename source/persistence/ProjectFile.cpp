// Project files: the state document's bytes, nothing around them.
#include "ProjectFile.h"

#include "DocumentLimits.h"
#include "RegularFile.h"
#include "TreeStreamCheck.h"

bool projectFile::save (TessaroEngine& engine, const juce::File& file)
{
    juce::MemoryBlock document;
    // The whole document is built in memory before any file is opened, so a failure while writing
    // it leaves the existing project untouched.
    stateDocument::write (engine, document);

    // The temporary file goes with `temporary` on every failure.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (!stream.openedOk() || !stream.write (document.getData(), document.getSize()))
            return false;
        stream.flush();
        // Checked after the flush, since bytes that fail to reach disk would otherwise let a short
        // temporary replace the project.
        if (stream.getStatus().failed())
            return false;
    }

    // The size is compared after the rename, so a mismatch returns false although the target is
    // already replaced.
    return temporary.overwriteTargetFileWithTemporary() && file.getSize() == (juce::int64)document.getSize();
}

std::optional<stateDocument::StagedInstrument> projectFile::read (TessaroEngine& engine,
                                                                  const juce::File& file)
{
    // The size is checked before loading, so an oversized file is never read into memory.
    if (!isRegularFile (file) || file.getSize() > (juce::int64)documentLimits::maxDocumentBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return std::nullopt;

    const auto document = treeStream::read (bytes.getData(), bytes.getSize());
    // Frees the raw bytes before staging, so they and the staged instrument are not held at once.
    bytes.reset();
    return stateDocument::stage (engine, document);
}

bool projectFile::load (TessaroEngine& engine, const juce::File& file,
                        const stateDocument::CommitThrough& through)
{
    const auto staged = read (engine, file);
    if (staged)
        stateDocument::commitThrough (engine, *staged, through);
    return staged.has_value();
}
