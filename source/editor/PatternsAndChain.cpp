// The SEQUENCE page's pattern row: the sixteen patterns (selected, playing, holding steps), copying
// the selected pattern to another, and the chain edited in place.

#include "Editor.h"

#include <algorithm>

namespace
{
// A pattern button's fill shows whether the pattern holds any set step, and its text turns green
// while that pattern plays.
constexpr juce::uint32 emptyPatternColour = 0xff262b23, usedPatternColour = 0xff4d5a42;
constexpr juce::uint32 selectedPatternColour = 0xffcf8a31;
constexpr juce::uint32 patternTextColour = 0xffe1ddca, playingPatternTextColour = 0xff8dff9e;
// Every control of the pattern row shares this height in layOutPatternsAndChain.
constexpr int rowHeight = 16;

// Only the step words are looked at, so a pattern whose velocities differ but whose steps are all
// clear counts as empty.
bool holdsSteps (const TessaroEngine::Pattern& pattern)
{
    return std::any_of (pattern.words.begin(), pattern.words.end(),
                        [] (const auto& w) { return w.load() != 0; });
}

// The chain's entries as pattern numbers, the one that plays in brackets; when more than `fits`
// entries, the `fits` around the playing one (from the first when none plays), with an ellipsis
// where entries are left out.
juce::String chainText (const std::vector<int>& chain, int playing, int fits)
{
    if (chain.empty())
        return "Chain empty";
    const int count = (int)chain.size();
    // At least one entry is shown even when `fits` is zero or negative on a narrow label, and
    // never more than the chain holds.
    const int shown = std::min (count, std::max (1, fits));
    // The window is centred on the playing entry and clamped to the chain: with 10 entries, 4
    // shown and entry 7 playing, 7 - 2 = 5 lies in 0..6, so entries 5 to 8 show, with an ellipsis
    // at each end. With none playing (-1), -3 clamps to 0.
    const int first = std::clamp (playing - shown / 2, 0, count - shown);
    juce::String text = first > 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6 ")) : juce::String();
    for (int i = first; i < first + shown; ++i)
    {
        // The chain holds pattern indices from 0; the row shows them from 1, as the pattern
        // buttons do.
        const auto number = juce::String (chain[(size_t)i] + 1);
        // Entries are separated by one space, with none after the last shown.
        text << (i == playing ? "[" + number + "]" : number) << (i + 1 < first + shown ? " " : "");
    }
    if (first + shown < count)
        text << juce::String (juce::CharPointer_UTF8 (" \xe2\x80\xa6"));
    return text;
}
} // namespace

void TessaroEditor::setupPatternsAndChain()
{
    for (int i = 0; i < TessaroEngine::numPatterns; ++i)
    {
        auto& button = patternButtons[(size_t)i];
        addAndMakeVisible (button);
        button.setButtonText (juce::String (i + 1));
        button.setTooltip ("Pattern " + juce::String (i + 1) +
                           ": select it (while playing, from the next pass); after Copy to, copy the "
                           "selected pattern here");
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (selectedPatternColour));
        // clickPattern decides from the Copy to button whether this click selects the pattern or
        // receives a copy.
        button.onClick = [this, i] { clickPattern (i); };
    }

    addAndMakeVisible (copyPatternButton);
    // Its toggle state is the armed copy mode that the next pattern click reads and clears.
    copyPatternButton.setClickingTogglesState (true);
    copyPatternButton.setTooltip ("Copy the selected pattern with its velocities: press, then click the "
                                  "pattern to copy it to");
    copyPatternButton.onClick = [this]
    {
        const auto selected = juce::String (processor.selectedPattern.load() + 1);
        statusLine.setText (copyPatternButton.getToggleState()
                                ? "Copy pattern " + selected + " to: click the pattern to copy it to"
                                : juce::String ("Copy cancelled"),
                            juce::dontSendNotification);
    };

    for (auto* button : { &chainAddButton, &chainRemoveButton, &chainClearButton })
        addAndMakeVisible (*button);
    addAndMakeVisible (chainToggle);
    addAndMakeVisible (chainLabel);
    chainToggle.setTooltip ("Play the chain: its patterns in turn, one pass each, looped");
    chainAddButton.setTooltip ("Add the selected pattern to the end of the chain");
    chainRemoveButton.setTooltip ("Remove the chain's last entry");
    chainClearButton.setTooltip ("Clear the chain");
    chainLabel.setTooltip ("The chain's patterns; the one playing in brackets");
    chainLabel.setFont (juce::Font (11.0f));
    chainLabel.setColour (juce::Label::textColourId, juce::Colour (patternTextColour));

    // Each chain edit works on a copy of the processor's chain, writes the whole result back with
    // setChain, and shows it at once.
    const auto editChain = [this] (auto change)
    {
        auto chain = processor.chainIndices();
        change (chain);
        processor.setChain (chain);
        syncPatternsAndChain();
    };
    chainAddButton.onClick = [this, editChain]
    {
        editChain (
            [this] (std::vector<int>& chain)
            {
                // A full chain takes no further entry, and nothing on the status line says so.
                if ((int)chain.size() < TessaroEngine::maxChainLength)
                    chain.push_back (processor.selectedPattern.load());
            });
    };
    chainRemoveButton.onClick = [editChain]
    {
        editChain (
            [] (std::vector<int>& chain)
            {
                // Removing from an empty chain does nothing.
                if (!chain.empty())
                    chain.pop_back();
            });
    };
    chainClearButton.onClick = [editChain] { editChain ([] (std::vector<int>& chain) { chain.clear(); }); };
    // The chain switch writes the processor's flag directly; syncPatternsAndChain sets the toggle
    // back from that flag on every call.
    chainToggle.onClick = [this] { processor.chainOn.store (chainToggle.getToggleState()); };
}

void TessaroEditor::clickPattern (int index)
{
    if (copyPatternButton.getToggleState())
    {
        // Without a notification, the copy button's own onClick does not run, so its "Copy
        // cancelled" message is not written over the copy's message.
        copyPatternButton.setToggleState (false, juce::dontSendNotification);
        copySelectedPatternTo (index);
    }
    else
    {
        processor.selectPattern (index);
        const bool running = processor.playing && !processor.paused;
        statusLine.setText ("Pattern " + juce::String (index + 1) +
                                (running ? " plays from the next pass" : " selected"),
                            juce::dontSendNotification);
    }
    // refresh shows the grid of the now-selected pattern and brings the pattern row and chain up
    // to date.
    refresh();
    grabKeyboardFocus();
}

void TessaroEditor::copySelectedPatternTo (int index)
{
    const int from = processor.selectedPattern.load();
    // By now the copy mode is already disarmed, so a click on the selected pattern simply ends it.
    if (from == index)
    {
        statusLine.setText ("Copy cancelled: that is the selected pattern", juce::dontSendNotification);
        return;
    }
    const auto& source = processor.patterns[(size_t)from];
    auto& target = processor.patterns[(size_t)index];
    // The whole copy, over every track, is one step of the history.
    history.edit ("copy pattern",
                  [&]
                  {
                      for (int t = 0; t < TessaroEngine::numPads; ++t)
                      {
                          const auto word = source.words[(size_t)t].load();
                          // Exchanging gives the target's old word, so the history receives both
                          // the old and the new word of each track. The velocities are copied by
                          // plain stores within the same edit.
                          history.notePatternWrite (index, t, target.words[(size_t)t].exchange (word), word);
                          for (int s = 0; s < TessaroEngine::numSteps; ++s)
                              target.velocities[(size_t)t][(size_t)s].store (
                                  source.velocities[(size_t)t][(size_t)s].load());
                      }
                  });
    statusLine.setText ("Pattern " + juce::String (from + 1) + " copied to " + juce::String (index + 1),
                        juce::dontSendNotification);
}

void TessaroEditor::syncPatternsAndChain()
{
    // Each control repaints itself only when what it shows changes.
    const bool running = processor.playing && !processor.paused;
    const int selected = processor.selectedPattern.load();
    // Stopped or paused, no pattern and no chain entry counts as playing, so no button takes the
    // playing text colour and no entry is bracketed.
    const int playing = running ? processor.playingPattern.load() : -1;
    for (int i = 0; i < TessaroEngine::numPatterns; ++i)
    {
        auto& button = patternButtons[(size_t)i];
        button.setToggleState (i == selected, juce::dontSendNotification);
        button.setColour (juce::TextButton::buttonColourId,
                          juce::Colour (holdsSteps (processor.patterns[(size_t)i]) ? usedPatternColour
                                                                                   : emptyPatternColour));
        // Both text colours are set so that the selected pattern also shows when it is the one
        // playing.
        const auto text = juce::Colour (i == playing ? playingPatternTextColour : patternTextColour);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }

    chainToggle.setToggleState (processor.chainOn.load(), juce::dontSendNotification);
    const int entry = running ? processor.playingChainEntry.load() : -1;
    const auto font = chainLabel.getFont();
    // The number of entries as wide as "16 " (a two-digit number and its space) that the label
    // holds, less two to leave room for the ellipses. A 200-pixel label with a 20-pixel "16 " fits
    // 10 - 2 = 8 entries.
    const int fits = (int)((float)chainLabel.getWidth() / font.getStringWidthFloat ("16 ")) - 2;
    chainLabel.setText (chainText (processor.chainIndices(), entry, fits), juce::dontSendNotification);
}

void TessaroEditor::layOutPatternsAndChain (int top, bool shown)
{
    // Sixteen buttons 24 pixels apart start at 10, and the last ends at 392, just before the Copy
    // to button at 398.
    constexpr int patternPitch = 24;
    for (int i = 0; i < TessaroEngine::numPatterns; ++i)
        patternButtons[(size_t)i].setBounds (10 + i * patternPitch, top, patternPitch - 2, rowHeight);
    copyPatternButton.setBounds (398, top, 56, rowHeight);
    chainToggle.setBounds (462, top, 62, rowHeight);
    chainAddButton.setBounds (526, top, 40, rowHeight);
    chainRemoveButton.setBounds (570, top, 58, rowHeight);
    chainClearButton.setBounds (632, top, 46, rowHeight);
    // The label takes the rest of the row up to 10 pixels from the right edge; jmax keeps its
    // width from going negative in a narrow window.
    chainLabel.setBounds (684, top, juce::jmax (0, getWidth() - 694), rowHeight);

    // The row is laid out even when hidden, so its bounds are ready when the page shows it again.
    for (auto& button : patternButtons)
        button.setVisible (shown);
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{ &copyPatternButton, &chainToggle, &chainAddButton,
                                                  &chainRemoveButton, &chainClearButton, &chainLabel })
        c->setVisible (shown);
}
