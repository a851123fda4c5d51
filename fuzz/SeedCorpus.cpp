// Writes the fuzzers' seed documents: real state documents of small instruments (audio as the
// writer stores it, and as FLAC, AIFF and four-channel WAV), real kit files, and short sample files
// of every basic format, some with every metadata chunk their writers know.
#include "plugin/Processor.h"
#include "support/AudioFixtures.h"
#include "support/OggVorbisCrafting.h"

#include <juce_events/juce_events.h>

namespace
{
// Asks the processor for the same bytes a host would store, so each seed is a document the state
// reader is fed in normal use.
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

// Builds an instrument with a sample on every pad whose channel count, length and rate vary with
// the pad index. For example, pad 3 gets 2 channels, 6 frames and 32000 Hz, a pitch of 3 and
// looping on.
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

    // Reads the stored state back as a tree, so each variant below starts from an unmodified copy
    // of the same document rather than from the previous variant.
    const auto document = [&processor]
    {
        const auto bytes = stateOf (processor);
        return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    };

    fixtures::TempFolder temp;
    // Each pair is a writer format and its channel count: mono FLAC, stereo AIFF and four-channel
    // WAV. This gives seeds whose audio is in formats other than the one the writer stores.
    const std::pair<const char*, int> others[] = { { "FLAC", 1 }, { "AIFF", 2 }, { "WAV", 4 } };
    for (const auto& [format, channels] : others)
    {
        const auto audioFile = temp.file ("audio");
        fixtures::writeAudio (audioFile, format, channels, 5, 44100.0);
        juce::MemoryBlock audio;
        audioFile.loadFileAsData (audio);

        auto tree = document();
        // Replaces the "audio" property of the document's fourth child with the Base64 text of the
        // file just written, leaving every other property as the writer made it.
        tree.getChild (3).setProperty ("audio", audio.toBase64Encoding(), nullptr);
        juce::MemoryBlock bytes;
        {
            // The stream is scoped so it is destroyed before the block is written out.
            juce::MemoryOutputStream stream (bytes, false);
            tree.writeToStream (stream);
        }
        // The format name is lowercased into the file name, giving "state-flac", "state-aiff" and
        // "state-wav".
        write (folder.getChildFile ("state-" + juce::String (format).toLowerCase()), bytes);
    }
}

// The paths name the files the kit fuzzer's library folder writes. They add spellings that pass
// through "." and "..", and repeat "s0.wav" and "s1.wav" so the same file is loaded on more than
// one pad.
void writeKitSeeds (const juce::File& folder)
{
    const char* files[] = { "s0.wav",   "s1.wav",          "drums/kick.flac", "hat.aiff",
                            "./s0.wav", "drums/../s1.wav", "s0.wav",          "s1.wav" };
    juce::StringArray entries;
    // Each pad's name is its path cut before the first dot, so "s0.wav" is named "s0".
    for (auto* file : files)
        entries.add ("{ \"file\": \"" + juce::String (file) + "\", \"name\": \"" +
                     juce::String (file).upToFirstOccurrenceOf (".", false, false) + "\" }");
    const auto kit = "{ \"format\": \"tessaro-local-kit\", \"version\": 1, \"pads\": [ " +
                     entries.joinIntoString (", ") + " ] }";
    folder.getChildFile ("kit").replaceWithText (kit);
    // Points one entry one folder above the library folder.
    folder.getChildFile ("kit-outside").replaceWithText (kit.replace ("hat.aiff", "../hat.aiff"));
    // String replace swaps every occurrence, so both plain "s1.wav" entries and "drums/../s1.wav"
    // all name the unreadable file. The "s1" names stay as they are.
    folder.getChildFile ("kit-broken").replaceWithText (kit.replace ("s1.wav", "broken.wav"));
}

// Metadata that makes the WAV writer add its bext, smpl, cue, LIST, acid, iXML and axml chunks and
// the AIFF writer its MARK, COMT, INST, basc and cate chunks.
juce::StringPairArray metadata()
{
    juce::StringPairArray values;
    values.set (juce::WavAudioFormat::bwavDescription, "seed");
    values.set (juce::WavAudioFormat::riffInfoTitle, "seed");
    values.set (juce::WavAudioFormat::acidBeats, "4");
    values.set (juce::WavAudioFormat::aswgContentType, "sfx");
    values.set (juce::WavAudioFormat::internationalStandardRecordingCode, "AA6Q72000047");
    // The loop (frames 4 to 20) and the cue at frame 8 lie inside the 48-frame buffers written
    // below. Labels and notes refer to cue identifier 1.
    values.set ("NumSampleLoops", "1");
    values.set ("Loop0Start", "4");
    values.set ("Loop0End", "20");
    values.set ("NumCuePoints", "1");
    values.set ("Cue0Identifier", "1");
    values.set ("Cue0Offset", "8");
    values.set ("NumCueLabels", "1");
    values.set ("CueLabel0Identifier", "1");
    values.set ("CueLabel0Text", "hit");
    values.set ("NumCueNotes", "1");
    values.set ("CueNote0Identifier", "1");
    values.set ("CueNote0Text", "note");
    values.set ("MidiUnityNote", "60");
    values.set (juce::AiffAudioFormat::appleOneShot, "1");
    values.set (juce::AiffAudioFormat::appleBeats, "4");
    values.set (juce::AiffAudioFormat::appleTag, "drums");
    return values;
}

void writeSampleSeeds (const juce::File& folder)
{
    struct Seed
    {
        const char* name;
        std::unique_ptr<juce::AudioFormat> format;
        int channels, bits;
        bool withMetadata;
    };
    // Each seed pairs a file name with a writer, channel count and bit depth. Only "wav-metadata"
    // and "aiff-metadata" get the chunks from metadata().
    Seed seeds[] = {
        { "wav-8", std::make_unique<juce::WavAudioFormat>(), 1, 8, false },
        { "wav-16", std::make_unique<juce::WavAudioFormat>(), 2, 16, false },
        { "wav-24", std::make_unique<juce::WavAudioFormat>(), 1, 24, false },
        { "wav-float", std::make_unique<juce::WavAudioFormat>(), 2, 32, false },
        { "wav-six-channels", std::make_unique<juce::WavAudioFormat>(), 6, 16, false },
        { "wav-metadata", std::make_unique<juce::WavAudioFormat>(), 1, 16, true },
        { "aiff-8", std::make_unique<juce::AiffAudioFormat>(), 1, 8, false },
        { "aiff-16", std::make_unique<juce::AiffAudioFormat>(), 2, 16, false },
        { "aiff-metadata", std::make_unique<juce::AiffAudioFormat>(), 1, 24, true },
        { "flac-16", std::make_unique<juce::FlacAudioFormat>(), 2, 16, false },
        { "flac-24", std::make_unique<juce::FlacAudioFormat>(), 1, 24, false },
        { "ogg", std::make_unique<juce::OggVorbisAudioFormat>(), 2, 16, false },
    };

    for (auto& seed : seeds)
    {
        const auto file = folder.getChildFile (seed.name);
        // A JUCE file output stream opened on an existing file writes after its end, so the old
        // file is removed first to let a rerun replace each seed rather than grow it.
        file.deleteFile();
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            seed.format->createWriterFor (stream.get(), 22050.0, (unsigned int)seed.channels, seed.bits,
                                          seed.withMetadata ? metadata() : juce::StringPairArray(), 0));
        // When the format declines this channel count, bit depth or rate, the stream is closed
        // before the empty file is removed, and no seed is left for that entry.
        if (writer == nullptr)
        {
            stream.reset();
            file.deleteFile();
            continue;
        }
        stream.release(); // the writer owns it now
        const auto audio = fixtures::makeBuffer (seed.channels, 48);
        // The writer is destroyed at the end of each pass, which finishes the file and closes the
        // stream it took over.
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Ogg Vorbis whose setup headers carry codebooks far larger than an encoder writes, chains, a
    // page inside a page, and Ogg inside RIFF: the mutations start next to each bound.
    const oggcrafting::Encoding mono{ 1, 22050, 0.0f, 48 };
    const std::pair<const char*, oggcrafting::Bytes> oggSeeds[] = {
        { "ogg-huge-book", oggcrafting::withBooks (mono, { 1L << 22 }, 1) },
        { "ogg-books-at-the-bound", oggcrafting::withBooks (mono, { 1L << 16 }, 8) },
        { "ogg-huge-dimensions", oggcrafting::withBooks (mono, { 2048, 2048, true }, 1) },
        { "ogg-many-links", oggcrafting::chained (mono, 17) },
        { "ogg-hidden-page", oggcrafting::withHiddenPage (oggcrafting::encode (mono)) },
        { "ogg-in-riff", oggcrafting::inRiff (oggcrafting::withBooks (mono, { 1L << 22 }, 1)) },
    };
    // These crafted byte strings are written as they are, with no writer involved.
    for (const auto& [name, bytes] : oggSeeds)
        folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size());
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly three folder arguments are required. Anything else prints the usage and exits with
    // status 2.
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s STATE_SEED_FOLDER KIT_SEED_FOLDER SAMPLE_SEED_FOLDER\n", argv[0]);
        return 2;
    }

    // Kept alive for the whole of main, so the processor built in writeStateSeeds and the format
    // writers run with JUCE started.
    juce::ScopedJuceInitialiser_GUI juce;
    // Relative arguments are resolved against the working directory; absolute ones are used as
    // given.
    const juce::File state (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File kit (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::File sample (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    // createDirectory also makes missing parent folders and succeeds when the folder already
    // exists.
    state.createDirectory();
    kit.createDirectory();
    sample.createDirectory();
    writeStateSeeds (state);
    writeKitSeeds (kit);
    writeSampleSeeds (sample);
    return 0;
}
