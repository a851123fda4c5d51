// Project files: the state document's bytes on disk, replaced whole or not at all.
#include "persistence/ProjectFile.h"
#include "InstrumentState.h"

#include "persistence/DocumentLimits.h"

#include <filesystem>

namespace
{
using namespace persistencetest;

// The project path sits in the fixture's temporary folder. No file exists there until a test
// writes one.
class ProjectFile : public DistinctInstrument
{
protected:
    juce::File project = temp.file ("song.tsro");
};

TEST_F (ProjectFile, HoldsExactlyTheStateBytes)
{
    // The saved file must equal the state bytes exactly, with nothing added before or after them.
    ASSERT_TRUE (projectFile::save (source, project));
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (project.loadFileAsData (onDisk));
    EXPECT_EQ (onDisk, stateOf (source));
}

TEST_F (ProjectFile, OpensAsTheSameInstrumentAsTheHostState)
{
    ASSERT_TRUE (projectFile::save (source, project));
    // The file is then loaded twice: once through projectFile::load and once as a host would pass
    // it to setStateInformation. Both results must match each other and the source.
    ASSERT_TRUE (projectFile::load (target, project));

    Processor viaHost;
    juce::MemoryBlock onDisk;
    // The return value is not checked here because the save above has already been asserted.
    project.loadFileAsData (onDisk);
    viaHost.setStateInformation (onDisk.getData(), (int)onDisk.getSize());

    EXPECT_EQ (stateOf (target), stateOf (viaHost));
    EXPECT_EQ (stateOf (target), stateOf (source));
}

TEST_F (ProjectFile, OpeningStopsAPlayingPattern)
{
    ASSERT_TRUE (projectFile::save (source, project));
    // The pattern is set to play at step 3. Opening a project must leave it stopped with the step
    // at -1.
    target.playing = true;
    target.currentStep = 3;
    ASSERT_TRUE (projectFile::load (target, project));
    EXPECT_FALSE (target.playing.load());
    EXPECT_EQ (target.currentStep.load(), -1);
}

TEST_F (ProjectFile, IgnoresBytesAfterTheDocument)
{
    auto bytes = stateOf (source);
    // Eight bytes of text follow the document, and the load must still succeed.
    bytes.append ("trailing", 8);
    ASSERT_TRUE (project.replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_TRUE (projectFile::load (target, project));
}

TEST_F (ProjectFile, SavingOverAProjectReplacesItWhole)
{
    // A zero-filled file twice the state's size is written first. An exact match afterwards shows
    // that no stale tail remains. A count of one entry shows that no temporary file is left beside
    // it.
    juce::MemoryBlock larger (stateOf (source).getSize() * 2, true);
    ASSERT_TRUE (project.replaceWithData (larger.getData(), larger.getSize()));
    ASSERT_TRUE (projectFile::save (target, project));

    juce::MemoryBlock onDisk;
    project.loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, stateOf (target));
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (ProjectFile, AFailedSaveLeavesWhatWasThere)
{
    // A save does not create a missing parent folder.
    const auto missingFolder = temp.file ("nowhere").getChildFile ("song.tsro");
    EXPECT_FALSE (projectFile::save (source, missingFolder));
    EXPECT_FALSE (missingFolder.getParentDirectory().exists());

    const auto folderInTheWay = temp.file ("taken.tsro");
    folderInTheWay.createDirectory();
    folderInTheWay.getChildFile ("inside").replaceWithText ("kept");
    // A folder at the target path makes the save fail and keeps its contents. findFiles does not
    // count folders, so 0 means no stray file is left in the temporary folder.
    EXPECT_FALSE (projectFile::save (source, folderInTheWay));
    EXPECT_EQ (folderInTheWay.getChildFile ("inside").loadFileAsString(), "kept");
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0)
        << "a temporary file was left";
}

struct UnopenableCase
{
    const char* label;
    // Prepares the project path. It may build a valid document from source and then spoil it.
    std::function<void (const juce::File& project, Processor& source)> make;
};

std::ostream& operator<< (std::ostream& os, const UnopenableCase& c)
{
    return os << c.label;
}

class Unopenable : public ProjectFile, public testing::WithParamInterface<UnopenableCase>
{
};

TEST_P (Unopenable, LeavesTheInstrumentUnchanged)
{
    GetParam().make (project, source);
    // Playback is switched on before the snapshot, so even stopping the pattern would count as a
    // change after a failed open.
    target.playing = true;
    const auto before = snapshot (target);
    EXPECT_FALSE (projectFile::load (target, project));
    EXPECT_EQ (snapshot (target), before);
}

void writeDocument (const juce::File& file, const juce::ValueTree& document)
{
    // The document is written without checking the result; the load's refusal is what the case
    // tests.
    const auto bytes = bytesOf (document);
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

INSTANTIATE_TEST_SUITE_P (
    Files, Unopenable,
    testing::Values (UnopenableCase{ "missing", [] (auto&, auto&) {} },
                     UnopenableCase{ "empty", [] (auto& f, auto&) { f.create(); } },
                     UnopenableCase{ "text", [] (auto& f, auto&) { f.replaceWithText ("not a project\n"); } },
                     UnopenableCase{ "folder", [] (auto& f, auto&) { f.createDirectory(); } },
                     UnopenableCase{ "largerThanAnyDocument",
                                     [] (auto& f, auto& s)
                                     {
                                         projectFile::save (s, f);
                                         // resize_file pads a valid save with zero bytes to one
                                         // byte over the document limit, so the case fails on size
                                         // alone.
                                         std::filesystem::resize_file (f.getFullPathName().toStdString(),
                                                                       documentLimits::maxDocumentBytes + 1);
                                     } },
                     UnopenableCase{ "treeOfAnotherType",
                                     [] (auto& f, auto& s)
                                     {
                                         juce::ValueTree other ("PROJECT");
                                         // The content is the same, but the root type is
                                         // different.
                                         other.copyPropertiesAndChildrenFrom (documentOf (s), nullptr);
                                         writeDocument (f, other);
                                     } },
                     UnopenableCase{ "versionTwo",
                                     [] (auto& f, auto& s)
                                     {
                                         auto document = documentOf (s);
                                         // Only the version is changed, to 2.
                                         document.setProperty ("version", 2, nullptr);
                                         writeDocument (f, document);
                                     } },
                     UnopenableCase{ "sevenPads",
                                     [] (auto& f, auto& s)
                                     {
                                         auto document = documentOf (s);
                                         // Removing pad 0 leaves seven pads, one fewer than the
                                         // saved document holds.
                                         document.removeChild (padNode (document, 0), nullptr);
                                         writeDocument (f, document);
                                     } },
                     UnopenableCase{ "cutShort",
                                     [] (auto& f, auto& s)
                                     {
                                         const auto bytes = stateOf (s);
                                         // The last 10 bytes are dropped, which cuts the document
                                         // off before its end.
                                         f.replaceWithData (bytes.getData(), bytes.getSize() - 10);
                                     } }),
    labelOf);
} // namespace
