/*
 * Loads the instrument bundle into a plug-in instance and drives it as a host would, so that a
 * pattern can be bounced to audio. openInstance checks the settings first, then loads the bundle,
 * restores the saved state, picks the pattern or chain and sets Sync DAW, tempo and swing, in that
 * order. render feeds processBlock one block at a time from a play head placed at hostBeat of each
 * block's first frame, and passes every block to a sink. renderWav supplies a sink that creates
 * the WAV file on the first block, meters the main pair and removes the file again if anything
 * fails.
 */
#include "PatternRender.h"
#include "RawState.h"
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace patternrender
{
namespace
{
// Looks the parameter up by its displayed name and gives false, with the missing name in `error`,
// when there is no such parameter.
bool setParameter (juce::AudioPluginInstance& instance, const juce::String& name, float value,
                   juce::String& error)
{
    auto* parameter = pluginhost::parameterNamed (instance, name);
    if (parameter == nullptr)
    {
        error = "The instrument has no parameter \"" + name + "\".";
        return false;
    }
    // A hosted VST3 parameter takes normalised values and knows nothing of the plug-in's ranges:
    // the plug-in itself turns the plain value, as text, into its normalised form.
    parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (value)));
    return true;
}

// Whether the instance took `state`. The instrument either reads a document whole or changes
// nothing, and a VST3 host is not told which; so when the instance comes back as it was, the
// state is set again over a different starting point: a document that was read ends both times in
// the same place, one that was refused stays where it started.
bool takesState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    const auto before = rawstate::get (instance);
    rawstate::set (instance, state);
    if (rawstate::get (instance) != before)
        return true;

    // Flips bit 0 of pad 0's pattern word, so the instance now surely differs from `before`.
    rawstate::set (instance, rawstate::edited (instance,
                                               [] (juce::ValueTree& document)
                                               {
                                                   auto pad = rawstate::padNode (document, 0);
                                                   pad.setProperty ("pattern", (int)pad["pattern"] ^ 1,
                                                                    nullptr);
                                               }));
    rawstate::set (instance, state);
    // A state that was read lands where the first set left it, which equals `before`. A refused
    // state leaves the flipped document, which does not.
    return rawstate::get (instance) == before;
}

// Chooses what plays through the instance's own document: the pattern selected with the chain off,
// or the chain on.
void choosePatterns (juce::AudioPluginInstance& instance, const Settings& settings)
{
    // With neither option given, the restored or fresh document keeps its own selection and chain
    // switch.
    if (!settings.pattern.has_value() && !settings.chain.has_value())
        return;
    rawstate::set (
        instance,
        rawstate::edited (instance,
                          [&] (juce::ValueTree& document)
                          {
                              auto sequence = document.getOrCreateChildWithName ("SEQUENCE", nullptr);
                              if (settings.pattern.has_value())
                              {
                                  sequence.setProperty ("selected", *settings.pattern, nullptr);
                                  sequence.setProperty ("chainOn", false, nullptr);
                              }
                              // This runs after the pattern branch, so when both options are given
                              // chainOn ends true while `selected` still holds the pattern.
                              if (settings.chain.has_value())
                              {
                                  juce::StringArray numbers;
                                  for (const int number : *settings.chain)
                                      numbers.add (juce::String (number));
                                  // Stored as numbers separated by spaces: a chain of {1, 3, 2}
                                  // becomes "1 3 2".
                                  sequence.setProperty ("chain", numbers.joinIntoString (" "), nullptr);
                                  sequence.setProperty ("chainOn", true, nullptr);
                              }
                          }));
}

bool restoreState (juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    // A missing file and one that cannot be loaded give the same message.
    if (!file.existsAsFile() || !file.loadFileAsData (state))
    {
        error = "Unable to read " + file.getFullPathName();
        return false;
    }
    if (takesState (instance, state))
        return true;

    // A document's stream opens with its type's name and a zero byte.
    const juce::MemoryBlock documentType ("TESSARO", 8);
    // Used only to word the message: a stream shorter than the 8 bytes, or one with a different
    // start, is reported as not a project at all.
    const bool isDocument =
        state.getSize() >= documentType.getSize() &&
        std::memcmp (state.getData(), documentType.getData(), documentType.getSize()) == 0;
    error = file.getFullPathName() +
            (isDocument ? " is damaged: the instrument could not read it." : " is not a Tessaro project.");
    return false;
}
} // namespace

namespace
{
// The most frames render() is asked for: far beyond any file, and within 64 bits at every step.
constexpr double mostFrames = 4.0e18;
} // namespace

// Runs the checks in order and returns the first message that applies, so a bad rate is reported
// before a bad pattern.
juce::String settingsProblem (const Settings& settings)
{
    // Written as !(x > 0) so that NaN tempo or bars are refused too.
    if (settings.blockSize < 1 || !(settings.tempo > 0.0) || !(settings.bars > 0.0))
        return "Bars, tempo and block size must be positive.";
    const auto wavRates = juce::WavAudioFormat().getPossibleSampleRates();
    // An exact comparison of a whole-hertz int with the double rate: 44100.5 matches nothing and
    // is refused.
    if (std::none_of (wavRates.begin(), wavRates.end(),
                      [&] (int rate) { return rate == settings.sampleRate; }))
    {
        juce::StringArray rates;
        for (const int rate : wavRates)
            rates.add (juce::String (rate));
        // Joins every rate but the last with ", " and puts " or " before the last, ending "...
        // 352800 or 384000 Hz."
        return "Unable to render at " + juce::String (settings.sampleRate) +
               " Hz: a WAV file is written at " + rates.joinIntoString (", ", 0, rates.size() - 1) + " or " +
               rates[rates.size() - 1] + " Hz.";
    }
    // Also catches a NaN or infinite product. For scale, 30000 bars at 48000 Hz and 120 BPM is
    // only 2.88e9 frames.
    if (!(settings.bars * 4.0 * framesPerBeat (settings) < mostFrames))
        return "The render would be too long to count its frames.";
    const auto inBank = [] (int number) { return number >= 1 && number <= 16; };
    if (settings.pattern.has_value() && !inBank (*settings.pattern))
        return "The pattern must be 1 to 16.";
    // An empty chain, more than 64 entries, or any entry outside 1..16 is refused with the same
    // message.
    if (settings.chain.has_value() && (settings.chain->empty() || settings.chain->size() > 64 ||
                                       !std::all_of (settings.chain->begin(), settings.chain->end(), inBank)))
        return "The chain must hold 1 to 64 patterns, each 1 to 16.";
    return {};
}

juce::String wavSizeProblem (const Settings& settings, int bitsPerSample, const juce::String& file)
{
    // Two channels: 24 bits give 6 bytes a frame and 32 give 8.
    const juce::int64 bytesPerFrame = 2 * bitsPerSample / 8;
    const juce::int64 bytes = totalFrames (settings) * bytesPerFrame;
    if (bytes <= mostWavBytes)
        return {};
    // The bars that fit: the whole frames within mostWavBytes, divided by the frames in a bar. At
    // 48000 Hz and 120 BPM a bar is 96000 frames.
    const auto bars =
        (juce::int64)std::floor ((double)(mostWavBytes / bytesPerFrame) / (4.0 * framesPerBeat (settings)));
    return file + " would take " + juce::File::descriptionOfSizeInBytes (bytes) +
           ", more than the 4 GiB a WAV file holds: at " + juce::String (settings.sampleRate, 0) +
           " Hz and " + juce::String (settings.tempo) + " BPM at most " + juce::String (bars) + " bars fit.";
}

std::unique_ptr<juce::AudioPluginInstance> openInstance (const Settings& settings, juce::String& error)
{
    // Settings are checked before the bundle is loaded, so bad settings never load the instrument.
    if (error = settingsProblem (settings); error.isNotEmpty())
        return {};

    auto instance =
        pluginhost::load (settings.bundle, settings.sampleRate, settings.blockSize, error,
                          settings.padOutputs ? pluginhost::Outputs::all : pluginhost::Outputs::main);
    if (instance == nullptr)
        return {};

    // A default File means no state: the fresh instance plays its own demo.
    if (settings.state != juce::File() && !restoreState (*instance, settings.state, error))
        return {};
    // Comes after the restore, so the choice edits the restored document and is not overwritten by
    // it.
    choosePatterns (*instance, settings);

    // Sync DAW makes the pattern follow the play head's position. The tempo is passed as its plain
    // BPM value, and the plug-in turns that text into its normalised form.
    if (!setParameter (*instance, "Sync DAW", 1.0f, error) ||
        !setParameter (*instance, "Tempo", (float)settings.tempo, error))
        return {};
    if (settings.swing.has_value() && !setParameter (*instance, "Swing", *settings.swing, error))
        return {};
    return instance;
}

double framesPerBeat (const Settings& settings)
{
    return settings.sampleRate * 60.0 / settings.tempo;
}

juce::int64 totalFrames (const Settings& settings)
{
    // Rounded up so a fractional bar still gets its last frame: 0.25 bars at 8000 Hz and 120 BPM
    // is 0.25 × 4 × 4000 = 4000 frames.
    return (juce::int64)std::ceil (settings.bars * 4.0 * framesPerBeat (settings));
}

double hostBeat (const Settings& settings, juce::int64 frame)
{
    // Frame 24000 at 48000 Hz and 120 BPM is quarter note 1.0.
    return (double)frame / framesPerBeat (settings);
}

bool render (const Settings& settings, const BlockSink& sink, juce::String& error, const Progress& progress)
{
    auto instance = openInstance (settings, error);
    if (instance == nullptr)
        return false;

    const auto total = totalFrames (settings);
    // Two channels for the main output alone; with padOutputs, two more for each pad.
    const int channels = instance->getTotalNumOutputChannels();
    juce::AudioBuffer<float> block (channels, settings.blockSize);
    juce::MidiBuffer midi;

    pluginhost::TestPlayHead head;
    head.bpm = settings.tempo;
    head.isPlaying = true;
    instance->setPlayHead (&head);

    bool finished = true;
    // Stops as soon as the sink refuses a block. With 4000 frames and blocks of 512, seven blocks
    // cover 3584 frames and the eighth holds 416.
    for (juce::int64 done = 0; done < total && finished; done += settings.blockSize)
    {
        const int frames = (int)std::min ((juce::int64)settings.blockSize, total - done);
        // The play head reports the quarter note of the block's first frame.
        head.ppq = hostBeat (settings, done);
        // The hosting layer clears the output channels before each call, and the instrument
        // writes every frame of them.
        block.setSize (channels, frames, false, false, true);
        // No MIDI is sent in, and anything the instance left in the buffer is dropped before the
        // next block.
        midi.clear();
        instance->processBlock (block, midi);
        finished = sink (block);
        if (progress)
            progress (done + frames, total);
    }

    // Detached before `head`, a local, goes out of scope.
    instance->setPlayHead (nullptr);
    instance->releaseResources();
    return finished;
}

bool renderWav (const Settings& settings, const juce::File& file, int bitsPerSample, Levels& levels,
                juce::String& error, const Progress& progress)
{
    std::unique_ptr<WavWriter> writer;
    bool created = false;
    LevelMeter meter;
    // The file is created only once a block exists, so a failing openInstance never touches it.
    // `created` makes sure only one attempt is made, and a null writer then fails every block.
    const auto writeBlock = [&] (const juce::AudioBuffer<float>& block)
    {
        if (!created)
        {
            writer = WavWriter::create (file, settings.sampleRate, bitsPerSample);
            created = true;
        }
        // The main output, the first two channels.
        meter.add (block.getReadPointer (0), block.getNumSamples());
        meter.add (block.getReadPointer (1), block.getNumSamples());
        if (writer != nullptr && writer->write (block))
            return true;
        error = "Unable to write " + file.getFullPathName();
        return false;
    };
    bool rendered = render (settings, writeBlock, error, progress);
    // Finishes the file only after a full render; a render that gave no writer counts as a write
    // failure.
    if (rendered && (writer == nullptr || !writer->finish()))
    {
        error = "Unable to write " + file.getFullPathName();
        rendered = false;
    }
    // The writer is destroyed before the file may be deleted below.
    writer.reset();
    if (!rendered)
    {
        // Deletes only a file this call tried to create, so a file that was already there survives
        // a failure in openInstance.
        if (created)
            file.deleteFile();
        return false;
    }
    // `levels` is written only on success.
    levels = meter.levels();
    return true;
}

} // namespace patternrender
