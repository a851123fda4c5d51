// Importing samples, loading a local kit and saving and opening projects: the dialogs and the
// paths they complete into, with the result on the status line.

#include "../persistence/LocalKit.h"
#include "../persistence/ProjectFile.h"
#include "../persistence/SampleFiles.h"
#include "Editor.h"

namespace
{
using Browser = juce::FileBrowserComponent;

// The window's four dialogs: title, the files offered and the framework's mode flags.
struct DialogKind
{
    const char* title;
    const char* pattern;
    int flags;
};

constexpr int openOneFile = Browser::openMode | Browser::canSelectFiles;

constexpr DialogKind importDialog{ "Import samples starting at the selected pad", "*.wav;*.aif;*.aiff;*.flac",
                                   openOneFile | Browser::canSelectMultipleItems };
constexpr DialogKind kitDialog{ "Load a local kit (external samples)", "*.tsrokit", openOneFile };
constexpr DialogKind saveDialog{ "Save project with samples", "*.tsro",
                                 Browser::saveMode | Browser::canSelectFiles |
                                     Browser::warnAboutOverwriting };
constexpr DialogKind openDialog{ "Open a Tessaro project", "*.tsro", openOneFile };

constexpr const char* projectExtension = ".tsro";
constexpr const char* defaultProjectName = "Tessaro.tsro";

using Completion = std::function<void (TessaroEditor&, const juce::FileChooser&)>;

// Creating the chooser destroys the previous one, whose callback then never runs, so the window
// owns one dialog at a time. The callback acts only while the window still exists.
void launch (TessaroEditor& editor, std::unique_ptr<juce::FileChooser>& fileChooser, const DialogKind& kind,
             const juce::File& initial, Completion completed)
{
    fileChooser = std::make_unique<juce::FileChooser> (kind.title, initial, kind.pattern, true, false);
    fileChooser->launchAsync (kind.flags,
                              [safe = juce::Component::SafePointer<TessaroEditor> (&editor),
                               completed = std::move (completed)] (const juce::FileChooser& chooser)
                              {
                                  if (auto* window = safe.getComponent())
                                      completed (*window, chooser);
                              });
}

// For the single-file dialogs: a closed dialog with no choice does nothing.
Completion withChosenFile (void (TessaroEditor::*action) (const juce::File&))
{
    return [action] (TessaroEditor& editor, const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();
        if (file != juce::File())
            (editor.*action) (file);
    };
}
} // namespace

//==================================================================================================
// Samples

void TessaroEditor::importFiles (const juce::StringArray& paths, int startPad)
{
    int imported = 0;
    juce::String error;
    // The pads one import loads are one step, also when a later file fails.
    history.edit ("import samples",
                  [&]
                  {
                      // An import never wraps round to the first pad; the files left over are ignored.
                      const int count = juce::jmin (paths.size(), TessaroEngine::numPads - startPad);
                      while (imported < count && sampleFiles::load (processor, startPad + imported,
                                                                    juce::File (paths[imported]), error))
                          ++imported;
                  });
    if (error.isNotEmpty())
    {
        // The pads loaded so far keep their samples.
        statusLine.setText (error, juce::dontSendNotification);
        tellOfUndoGivenUp();
        return;
    }

    selectPad (startPad);
    refresh();
    if (imported > 0)
        statusLine.setText (juce::String (imported) + " sample(s) imported / Included in the DAW project.",
                            juce::dontSendNotification);
    tellOfUndoGivenUp();
}

void TessaroEditor::chooseSample()
{
    // The pads are fixed when the dialog opens, whatever is selected while it is open.
    const int startPad = selectedPad;
    launch (*this, fileChooser, importDialog, {},
            [startPad] (TessaroEditor& editor, const juce::FileChooser& chooser)
            {
                juce::StringArray paths;
                for (const auto& file : chooser.getResults())
                    paths.add (file.getFullPathName());
                editor.importFiles (paths, startPad);
            });
}

bool TessaroEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void TessaroEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    int startPad = selectedPad;
    for (int k = 0; k < TessaroEngine::numPads; ++k)
        if (padButtons[(size_t)k].getBounds().contains (x, y))
            startPad = k;
    importFiles (files, startPad);
}

//==================================================================================================
// Kits and projects

void TessaroEditor::chooseLocalKit()
{
    launch (*this, fileChooser, kitDialog, {}, withChosenFile (&TessaroEditor::loadKitFrom));
}

void TessaroEditor::chooseProjectToSave()
{
    const auto initial =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (defaultProjectName);
    launch (*this, fileChooser, saveDialog, initial, withChosenFile (&TessaroEditor::saveProjectTo));
}

void TessaroEditor::chooseProjectToOpen()
{
    launch (*this, fileChooser, openDialog, {}, withChosenFile (&TessaroEditor::openProjectFrom));
}

void TessaroEditor::loadKitFrom (const juce::File& kit)
{
    juce::String error;
    bool loaded = false;
    history.edit ("load kit", [&] { loaded = localKit::load (processor, kit, error); });
    if (!loaded)
    {
        statusLine.setText (error, juce::dontSendNotification);
        return;
    }
    selectPad (0);
    refresh();
    statusLine.setText ("Local kit loaded / External files / Original resolution",
                        juce::dontSendNotification);
    tellOfUndoGivenUp();
}

void TessaroEditor::saveProjectTo (const juce::File& chosen)
{
    const bool saved = projectFile::save (processor, chosen.withFileExtension (projectExtension));
    statusLine.setText (saved ? "Project and samples saved." : "Save failed.", juce::dontSendNotification);
}

void TessaroEditor::openProjectFrom (const juce::File& project)
{
    bool loaded = false;
    // A host's restore on its own thread waits for the whole commit, or comes after it.
    history.edit (
        "open project",
        [&]
        {
            loaded = projectFile::load (processor, project,
                                        [this] (const auto& commit) { history.commitInstrument (commit); });
        },
        EditHistory::Scope::withParameters);
    statusLine.setText (loaded ? "Project loaded." : "Invalid project.", juce::dontSendNotification);
    tellOfUndoGivenUp();
    // A failed open changes nothing, but the window shows whatever the instrument holds either way.
    selectPad (selectedPad);
    refresh();
}
