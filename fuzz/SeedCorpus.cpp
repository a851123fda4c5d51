// Writes the fuzzers' seed documents: real state documents of small instruments (audio as the
// writer stores it, and as FLAC, AIFF and four-channel WAV) and real kit files.
#include "engine/Processor.h"
#include "support/AudioFixtures.h"

#include <juce_events/juce_events.h>

namespace
{
juce::MemoryBlock stateOf (TessaroProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

void writeStateSeeds (const juce::File& folder)
{
    TessaroProcessor processor;
    for (int i = 0; i < TessaroProcessor::numPads; ++i)
    {
        processor.install (i, TessaroProcessor::makeSample ("pad " + juce::String (i),
                                                            fixtures::makeBuffer (1 + i % 2, 3 + i),
                                                            8000.0 * (i + 1)));
        processor.pads[(size_t)i].pitch = (float)i;
        processor.pads[(size_t)i].loop = i % 2 == 1;
    }
    write (folder.getChildFile ("state"), stateOf (processor));

    const auto document = [&processor]
    {
        const auto bytes = stateOf (processor);
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    };

    fixtures::TempFolder temp;
    const std::pair<const char*, int> others[] = { { "FLAC", 1 }, { "AIFF", 2 }, { "WAV", 4 } };
    for (const auto& [format, channels] : others)
    {
        const auto audioFile = temp.file ("audio");
        fixtures::writeAudio (audioFile, format, channels, 5, 44100.0);
        juce::MemoryBlock audio;
        audioFile.loadFileAsData (audio);

        auto tree = document();
        tree.getChild (3).setProperty ("audio", audio.toBase64Encoding(), nullptr);
        juce::MemoryBlock bytes;
        {
            juce::MemoryOutputStream stream (bytes, false);
            tree.writeToStream (stream);
        }
        write (folder.getChildFile ("state-" + juce::String (format).toLowerCase()), bytes);
    }
}

void writeKitSeeds (const juce::File& folder)
{
    const char* files[] = { "s0.wav",   "s1.wav",          "drums/kick.flac", "hat.aiff",
                            "./s0.wav", "drums/../s1.wav", "s0.wav",          "s1.wav" };
    juce::StringArray entries;
    for (auto* file : files)
        entries.add ("{ \"file\": \"" + juce::String (file) + "\", \"name\": \"" +
                     juce::String (file).upToFirstOccurrenceOf (".", false, false) + "\" }");
    const auto kit = "{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": [ " +
                     entries.joinIntoString (", ") + " ] }";
    folder.getChildFile ("kit").replaceWithText (kit);
    folder.getChildFile ("kit-outside").replaceWithText (kit.replace ("hat.aiff", "../hat.aiff"));
    folder.getChildFile ("kit-broken").replaceWithText (kit.replace ("s1.wav", "broken.wav"));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s STATE_SEED_FOLDER KIT_SEED_FOLDER\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File state (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File kit (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    state.createDirectory();
    kit.createDirectory();
    writeStateSeeds (state);
    writeKitSeeds (kit);
    return 0;
}
