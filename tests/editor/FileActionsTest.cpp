// Importing samples, dropping files, and the kit, save and open actions: first through the paths
// the dialogs complete into, called with chosen files, then through the real dialogs (the
// framework's own dialog box, used when the platform offers none).
#include "EditorFixture.h"
#include "support/AudioFixtures.h"

#include <string>

namespace
{
// Text that follows the imported count in the status line. The tests build the expected line as
// the count plus this text.
const juce::String importedText = " sample(s) imported / Included in the DAW project.";

// Every file these tests write goes into the fixture's temporary folder, named by the test.
class FileActions : public editortest::EditorTest
{
protected:
    // A short WAV file named `name`.wav, which becomes a sample named `name`.
    juce::String sampleFile (const juce::String& name)
    {
        const auto file = folder.file (name + ".wav");
        // 500 mono frames at 44.1 kHz, well inside the import limits.
        EXPECT_TRUE (fixtures::writeAudio (file, "WAV", 1, 500, 44100.0));
        return file.getFullPathName();
    }

    // One frame over the 120-second limit, at a low rate to keep the file small.
    juce::String tooLongFile()
    {
        const auto file = folder.file ("long.wav");
        // 120 seconds at 1000 Hz is 120000 frames, and one more frame puts the file just over the
        // limit.
        EXPECT_TRUE (fixtures::writeAudio (file, "WAV", 1, 120 * 1000 + 1, 1000.0));
        return file.getFullPathName();
    }

    juce::StringArray sampleFiles (int count)
    {
        juce::StringArray paths;
        for (int i = 0; i < count; ++i)
            paths.add (sampleFile ("s" + juce::String (i)));
        return paths;
    }

    juce::String sampleName (int pad) const
    {
        // A pad with no sample reads as an empty name.
        auto sample = processor->padSample (pad);
        return sample != nullptr ? sample->name : juce::String();
    }

    juce::String status() const
    {
        return parts().statusLine.getText();
    }

    void setStatus (const juce::String& text)
    {
        parts().statusLine.setText (text, juce::dontSendNotification);
    }

    fixtures::TempFolder folder;
};

//==================================================================================================
// Import

struct ImportCase
{
    std::string name;
    int startPad, files, imported;
};

void PrintTo (const ImportCase& c, std::ostream* out)
{
    *out << c.name;
}

class Import : public FileActions, public testing::WithParamInterface<ImportCase>
{
};

TEST_P (Import, FillsConsecutivePadsWithoutWrapping)
{
    const auto& c = GetParam();
    // The names are recorded before the import, so pads outside the loaded range can be shown
    // unchanged.
    std::vector<juce::String> before;
    for (int p = 0; p < 8; ++p)
        before.push_back (sampleName (p));
    // A known status line shows whether the import replaced it.
    setStatus ("earlier");

    editor->importFiles (sampleFiles (c.files), c.startPad);

    for (int p = 0; p < 8; ++p)
    {
        // Pads from startPad up to startPad + imported hold s0, s1 and so on, in order. For
        // example, three files from pad 6 put s0 on 6 and s1 on 7, and s2 is dropped rather than
        // wrapping to pad 0.
        const bool loaded = p >= c.startPad && p < c.startPad + c.imported;
        EXPECT_EQ (sampleName (p), loaded ? "s" + juce::String (p - c.startPad) : before[(size_t)p])
            << "pad " << p;
    }
    // The start pad is selected even when no file is given.
    EXPECT_EQ (parts().selectedPad, c.startPad);
    EXPECT_EQ (status(), c.imported > 0 ? juce::String (c.imported) + importedText : "earlier");
}

INSTANTIATE_TEST_SUITE_P (
    StartAndCount, Import,
    testing::Values (ImportCase{ "ThreeFromPad6LoadTwo", 6, 3, 2 }, ImportCase{ "EightFromPad0", 0, 8, 8 },
                     ImportCase{ "OneOnTheLastPad", 7, 1, 1 }, ImportCase{ "NoFilesOnlySelects", 3, 0, 0 }),
    [] (const testing::TestParamInfo<ImportCase>& importCase) { return importCase.param.name; });

TEST_F (FileActions, ImportStopsAtTheFirstFailingFileAndKeepsWhatItLoaded)
{
    editor->selectPad (5);
    // Keeps the sample pointer itself, so identity is compared rather than just the name.
    const auto padThree = processor->padSample (3);
    const juce::StringArray paths{ sampleFile ("first"), tooLongFile(), sampleFile ("third") };

    // The import starts at pad 2 while pad 5 stays selected.
    editor->importFiles (paths, 2);

    EXPECT_EQ (sampleName (2), "first");
    EXPECT_EQ (processor->padSample (3), padThree) << "neither the failing nor the next file is loaded";
    EXPECT_EQ (status(), "Maximum: 120 seconds and 30 MB per sample.");
    // After a failure the selection stays where it was, unlike a successful import, which selects
    // its start pad.
    EXPECT_EQ (parts().selectedPad, 5);
}

TEST_F (FileActions, ImportedSamplesShowOnThePadsAtOnce)
{
    editor->importFiles ({ sampleFile ("kick") }, 4);
    EXPECT_EQ (parts().padButtons[4].getButtonText(), "kick");
    // The label shows the one-based number 5 for pad index 4.
    EXPECT_EQ (parts().selectedPadLabel.getText(), "5  /  kick");
}

//==================================================================================================
// Drops

struct DropCase
{
    std::string name;
    // Derives the drop point from pad 3's bounds in the window.
    std::function<juce::Point<int> (juce::Rectangle<int> padThree)> point;
    int startPad;
};

void PrintTo (const DropCase& c, std::ostream* out)
{
    *out << c.name;
}

class Drop : public FileActions, public testing::WithParamInterface<DropCase>
{
};

TEST_P (Drop, StartsAtThePadUnderThePointOrAtTheSelectedPad)
{
    const auto& c = GetParam();
    editor->selectPad (6);
    const auto at = c.point (parts().padButtons[3].getBounds());
    ASSERT_TRUE (editor->isInterestedInFileDrag (sampleFiles (2)));

    // A drop on pad 3 starts the import there. Anywhere else it starts at the selected pad 6.
    editor->filesDropped (sampleFiles (2), at.x, at.y);

    EXPECT_EQ (sampleName (c.startPad), "s0");
    EXPECT_EQ (sampleName (c.startPad + 1), "s1");
    EXPECT_EQ (parts().selectedPad, c.startPad);
    EXPECT_EQ (status(), "2" + importedText);
}

// A rectangle's top-left corner lies inside it but its right and bottom edges do not, so the edge
// cases fall back to pad 6.
INSTANTIATE_TEST_SUITE_P (
    Points, Drop,
    testing::Values (DropCase{ "OnThePad", [] (auto r) { return r.getCentre(); }, 3 },
                     DropCase{ "TopLeftCornerIsInside", [] (auto r) { return r.getTopLeft(); }, 3 },
                     DropCase{ "RightEdgeIsOutside",
                               [] (auto r) { return juce::Point<int> (r.getRight(), r.getCentreY()); }, 6 },
                     DropCase{ "BottomEdgeIsOutside",
                               [] (auto r) { return juce::Point<int> (r.getCentreX(), r.getBottom()); }, 6 },
                     DropCase{ "OnThePictureAwayFromThePads", [] (auto) { return juce::Point<int> (20, 20); },
                               6 }),
    [] (const testing::TestParamInfo<DropCase>& dropCase) { return dropCase.param.name; });

//==================================================================================================
// Projects and kits

TEST_F (FileActions, SaveGivesTheProjectItsExtension)
{
    // "song" is saved as song.tsro, and other.tsro keeps its name. The checks below show that no
    // file is written under the bare name or under song.wav.
    for (const char* name : { "song", "song.wav", "other.tsro" })
    {
        editor->saveProjectTo (folder.file (name));
        EXPECT_EQ (status(), "Project and samples saved.") << name;
    }
    EXPECT_TRUE (folder.file ("song.tsro").existsAsFile());
    EXPECT_TRUE (folder.file ("other.tsro").existsAsFile());
    EXPECT_FALSE (folder.file ("song").exists());
    EXPECT_FALSE (folder.file ("song.wav").exists());
}

TEST_F (FileActions, SaveIntoAMissingFolderFails)
{
    // The folder "missing" is never created, so writing into it fails.
    editor->saveProjectTo (folder.file ("missing").getChildFile ("song"));
    EXPECT_EQ (status(), "Save failed.");
}

TEST_F (FileActions, OpenRestoresTheProjectAndShowsIt)
{
    processor->pads[2].pitch = 7.0f;
    editor->saveProjectTo (folder.file ("song"));
    // The state changes after the save, so only a real restore can bring pitch 7 back to both the
    // processor and the slider.
    processor->pads[2].pitch = -3.0f;
    editor->selectPad (2);

    editor->openProjectFrom (folder.file ("song.tsro"));

    EXPECT_EQ (status(), "Project loaded.");
    EXPECT_EQ (processor->pads[2].pitch.load(), 7.0f);
    EXPECT_EQ (parts().pitchSlider.getValue(), 7.0);
    EXPECT_EQ (parts().selectedPad, 2);
}

TEST_F (FileActions, FailedOpenChangesNothingButStillRefreshesTheWindow)
{
    // Text that is not a project document.
    const auto junk = folder.file ("junk.tsro");
    junk.replaceWithText ("not a project");
    editor->selectPad (1);
    processor->pads[1].pitch = 4.0f; // changed behind the window's back
    processor->pattern[0] = 0;       // the demo plays step 1 of track 1
    const auto sample = processor->padSample (1);

    // The refused file leaves the state as it was, but the window still reads it again: the slider
    // shows 4 and step 1 shows off.
    editor->openProjectFrom (junk);

    EXPECT_EQ (status(), "Invalid project.");
    EXPECT_EQ (processor->padSample (1), sample);
    EXPECT_EQ (processor->pads[1].pitch.load(), 4.0f);
    EXPECT_EQ (parts().pitchSlider.getValue(), 4.0);
    EXPECT_FALSE (parts().stepButtons[0].getToggleState());
    EXPECT_EQ (parts().selectedPad, 1);
}

TEST_F (FileActions, KitLoadSelectsTheFirstPadAndConfirms)
{
    juce::String pads;
    // Builds the kit's pads array, with entries k0.wav to k7.wav joined by commas.
    for (int p = 0; p < 8; ++p)
        pads << (p > 0 ? ", " : "") << "{ \"file\": \"k" << p << ".wav\" }";
    for (int p = 0; p < 8; ++p)
        sampleFile ("k" + juce::String (p));
    const auto kit = folder.file ("drums.tsrokit");
    // The kit file only names the sample files, which are written beside it in the same folder.
    kit.replaceWithText ("{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": [" + pads + "] }");
    editor->selectPad (4);

    editor->loadKitFrom (kit);

    EXPECT_EQ (status(), "Local kit loaded / External files / Original resolution");
    // Loading a kit selects pad 0 even though pad 4 was selected.
    EXPECT_EQ (parts().selectedPad, 0);
    EXPECT_EQ (sampleName (7), "k7");
    EXPECT_EQ (parts().padButtons[7].getButtonText(), "k7");
}

TEST_F (FileActions, FailedKitLoadShowsWhyAndKeepsTheSelection)
{
    editor->selectPad (4);
    // The kit file was never written, so the load fails and the status line says why.
    editor->loadKitFrom (folder.file ("absent.tsrokit"));
    EXPECT_EQ (status(), "Local kit not found or too large.");
    EXPECT_EQ (parts().selectedPad, 4);
}

//==================================================================================================
// The dialogs themselves

// With no window manager running, the server lacks atoms the framework names when it makes a
// top-level window, and X's default error handler would end the process over them. A desktop, a
// host, or the framework's own application class installs a handler that lets such errors pass;
// this does the same for the test process.
void ignoreXErrors()
{
    // Loaded by its file name and kept for the whole process, so the installed handler stays in
    // place.
    static juce::DynamicLibrary x11 ("libX11.so.6");
    using Handler = int (*) (void*, void*);
    // When the library or the symbol cannot be found, no handler is installed. The installed
    // handler returns 0 for every error, so the error is passed over.
    if (auto* setHandler = (Handler (*) (Handler))x11.getFunction ("XSetErrorHandler"))
        setHandler ([] (void*, void*) { return 0; });
}

class Dialogs : public FileActions
{
protected:
    void SetUp() override
    {
        // A platform dialog cannot be driven from the test, so the suite runs only with the
        // framework's own dialog box.
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "a platform dialog runs in its own process, out of the test's reach";
        // Installed before the fixture builds the processor and the editor.
        ignoreXErrors();
        FileActions::SetUp();
    }

    void TearDown() override
    {
        // A skipped SetUp never built the processor, so there is nothing to tear down.
        if (processor != nullptr)
            FileActions::TearDown();
    }

    // The dialog box that is open now, if any.
    static juce::FileChooserDialogBox* openDialog()
    {
        // The framework's dialog box runs modally, so the modal component is the dialog that is
        // open.
        return dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    }

    static juce::FileBrowserComponent* browserOf (juce::Component& parent)
    {
        // Depth-first search through the dialog's descendants for its file browser.
        for (auto* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                return browser;
            if (auto* found = browserOf (*child))
                return found;
        }
        return nullptr;
    }

    // Closes the open dialog as the user would, with the chosen file or with Cancel.
    static void close (bool choose)
    {
        // Result 1 confirms the chosen file and 0 cancels. The message loop then delivers the
        // dialog's completion to the editor.
        openDialog()->exitModalState (choose ? 1 : 0);
        editortest::runMessageLoop();
    }
};

struct DialogCase
{
    std::string name;
    std::function<void (TessaroEditor&)> open;
    const char* title;
    bool saveMode;
    // Space-separated file names the browser must accept, followed by one name it must refuse.
    const char* offered;
    const char* notOffered;
};

void PrintTo (const DialogCase& c, std::ostream* out)
{
    *out << c.name;
}

class DialogKinds : public Dialogs, public testing::WithParamInterface<DialogCase>
{
};

TEST_P (DialogKinds, OpenWithTheirTitleModeAndFiles)
{
    const auto& c = GetParam();
    c.open (*editor);
    // The dialog opens through the message queue, so the loop runs before the test looks for it.
    editortest::runMessageLoop();

    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), c.title);
    auto* browser = browserOf (*dialog);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->isSaveMode(), c.saveMode);
    for (const auto& name : juce::StringArray::fromTokens (c.offered, " ", {}))
        EXPECT_TRUE (browser->isFileSuitable (folder.file (name))) << name;
    EXPECT_FALSE (browser->isFileSuitable (folder.file (c.notOffered)));
}

// Front-panel hot spots 0, 12, 19 and 20 open the same dialogs as the buttons.
INSTANTIATE_TEST_SUITE_P (
    AllFour, DialogKinds,
    testing::Values (
        DialogCase{ "ImportButton", [] (TessaroEditor& e) { partsOf (e).importButton.triggerClick(); },
                    "Import samples starting at the selected pad", false, "a.wav b.aif c.aiff d.flac",
                    "e.tsro" },
        DialogCase{ "SampleHotSpot", [] (TessaroEditor& e) { frontPanelOf (e).runHotSpot (0); },
                    "Import samples starting at the selected pad", false, "a.wav", "e.ogg" },
        DialogCase{ "KitButton", [] (TessaroEditor& e) { partsOf (e).localKitButton.triggerClick(); },
                    "Load a local kit (external samples)", false, "a.tsrokit", "a.tsro" },
        DialogCase{ "SaveButton", [] (TessaroEditor& e) { partsOf (e).saveButton.triggerClick(); },
                    "Save project with samples", true, "a.tsro", "a.wav" },
        DialogCase{ "SongHotSpot", [] (TessaroEditor& e) { frontPanelOf (e).runHotSpot (12); },
                    "Save project with samples", true, "a.tsro", "a.wav" },
        DialogCase{ "DiskHotSpot", [] (TessaroEditor& e) { frontPanelOf (e).runHotSpot (19); },
                    "Open a Tessaro project", false, "a.tsro", "a.wav" },
        DialogCase{ "KitsHotSpot", [] (TessaroEditor& e) { frontPanelOf (e).runHotSpot (20); },
                    "Load a local kit (external samples)", false, "a.tsrokit", "a.wav" },
        DialogCase{ "OpenButton", [] (TessaroEditor& e) { partsOf (e).openButton.triggerClick(); },
                    "Open a Tessaro project", false, "a.tsro", "a.tsrokit" }),
    [] (const testing::TestParamInfo<DialogCase>& dialogCase) { return dialogCase.param.name; });

TEST_F (Dialogs, CancelledImportSelectsItsStartPadAndLeavesTheStatus)
{
    editor->selectPad (3);
    // Opens the import dialog while pad 3 is selected.
    editor->chooseSample();
    editor->selectPad (5); // chosen while the dialog is open
    setStatus ("earlier");
    const auto padThree = processor->padSample (3);
    processor->pattern[0] = 0; // behind the window's back; the demo plays step 1 of track 1

    close (false);

    // Cancelling still selects the pad the import began at and refreshes the window, but leaves
    // the status line and the samples alone.
    EXPECT_EQ (parts().selectedPad, 3);
    EXPECT_FALSE (parts().stepButtons[0].getToggleState()) << "the window was refreshed";
    EXPECT_EQ (status(), "earlier");
    EXPECT_EQ (processor->padSample (3), padThree);
}

TEST_F (Dialogs, SaveStartsAtTessaroInTheDocumentsFolderAndWritesTheChosenProject)
{
    editor->chooseProjectToSave();
    auto* browser = browserOf (*openDialog());
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The save dialog proposes Tessaro.tsro in the user's documents folder.
    EXPECT_EQ (browser->getSelectedFile (0), documents.getChildFile ("Tessaro.tsro"));

    // Points the browser at the temporary folder so the save is written there.
    browser->setRoot (folder.folder);
    browser->setFileName ("song");
    close (true);

    EXPECT_TRUE (folder.file ("song.tsro").existsAsFile());
    EXPECT_EQ (status(), "Project and samples saved.");
}

TEST_F (Dialogs, CancelledSaveOpenOrKitDoesNothing)
{
    setStatus ("earlier");
    editor->selectPad (4);
    // Each dialog is opened and cancelled in turn, and none may change the status line or the
    // selection.
    for (auto open : { &TessaroEditor::chooseLocalKit, &TessaroEditor::chooseProjectToSave,
                       &TessaroEditor::chooseProjectToOpen })
    {
        (editor.get()->*open)();
        close (false);
        EXPECT_EQ (status(), "earlier");
        EXPECT_EQ (parts().selectedPad, 4);
    }
}

TEST_F (Dialogs, ASecondDialogReplacesTheFirstWithoutRunningItsCallback)
{
    editor->selectPad (3);
    editor->chooseSample();
    editor->selectPad (5);

    // Opening the kit dialog replaces the import dialog, and the import dialog's callback must not
    // run.
    editor->chooseLocalKit();
    editortest::runMessageLoop();
    EXPECT_EQ (parts().selectedPad, 5) << "the import dialog's callback would select pad 3";
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (openDialog()->getName(), "Load a local kit (external samples)");

    close (false);
    EXPECT_EQ (parts().selectedPad, 5);
}

TEST_F (Dialogs, ClosingTheWindowTakesTheDialogWithIt)
{
    editor->chooseSample();
    // Destroying the editor while the dialog is open must close the dialog as well.
    editor.reset();
    editortest::runMessageLoop();
    EXPECT_EQ (openDialog(), nullptr);
}
} // namespace
