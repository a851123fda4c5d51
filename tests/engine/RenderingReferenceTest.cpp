// The engine's output, bit for bit, against the plain frame-by-frame voices of reference/: in blocks
// of every size and frame by frame, voices alone and side by side, every rate mode, loops, reverse,
// ping-pong, bends, releases, gates and stealing; named scenes and random ones from fixed seeds.
#include "reference/ReferenceVoices.h"
#include "support/EngineAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using Pad = TessaroProcessor::Pad;
using Sample = TessaroProcessor::Sample;
using Pads = std::array<Pad, TessaroProcessor::numPads>;

// Pad p is played as MIDI note noteBase + p, both in the engine's MIDI and in the reference calls,
// so the two sides always name the same note.
constexpr int noteBase = 36;

// What happens at one frame of a scene. Notes arrive as MIDI inside a block; sequencer triggers
// and setting changes come between blocks, so a block always starts at their frame.
struct Event
{
    // The first four kinds go into the block's MIDI buffer: allNotesOff as controller 123 and
    // allSoundOff as controller 120. The reference answers both with releaseAll.
    enum Kind
    {
        noteOn,
        noteOff,
        allNotesOff,
        allSoundOff,
        sequencerStep,
        change
    };

    int frame;
    Kind kind;
    // Only note and sequencer events read pad and velocity, and only change events read apply.
    int pad = 0;
    int velocity = 127;
    std::function<void (Pads&)> apply = {};

    // True for the kinds that play() handles before a block starts rather than through MIDI.
    bool betweenBlocks() const
    {
        return kind == sequencerStep || kind == change;
    }
};

// Frame order; at one frame, what comes between blocks first.
void inOrder (std::vector<Event>& events)
{
    // Events at the same frame must have the between-blocks ones first. play() consumes those only
    // while they head the list at the current frame. A note-on sorted ahead of a change at the
    // same frame would stop that loop, the block size would then clamp to zero, and the frame
    // would never advance. stable_sort keeps the written order among events of one class.
    std::stable_sort (events.begin(), events.end(),
                      [] (const Event& a, const Event& b) {
                          return a.frame != b.frame ? a.frame < b.frame
                                                    : a.betweenBlocks() && !b.betweenBlocks();
                      });
}

// Everything one run needs. setUp runs on a fresh processor after master, tempo and sync are set,
// and before the reference is built.
struct Scene
{
    double sampleRate = 48000.0;
    double tempo = 120.0;
    float master = 1.0f;
    int frames = 4000;
    std::function<void (TessaroProcessor&)> setUp;
    std::vector<Event> events; // in frame order
    uint32_t blockSeed = 1;    // the sizes of the blocks the host asks for
};

// The engine's output for every frame. After an early failure the frames past the mismatch stay
// zero.
struct Outcome
{
    std::vector<float> left, right;
    std::array<TessaroProcessor::Voice, TessaroProcessor::numVoices> voices;
};

// Compares representations, not values: -0.0f and 0.0f differ, and a NaN matches a NaN with the
// same bits.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// The parameter takes a normalised value, so the plain value is mapped through the parameter's own
// range first.
void setParameter (TessaroProcessor& processor, const char* id, float value)
{
    processor.parameters.getParameter (id)->setValueNotifyingHost (
        processor.parameters.getParameterRange (id).convertTo0to1 (value));
}

// Plays the scene through processBlock in blocks of random sizes (or of one frame) and through the
// reference voices alongside, frame by frame; the first frame where they differ fails.
Outcome play (const Scene& scene, bool frameByFrame)
{
    // The prepared maximum of 1024 frames covers the largest block drawn below, which is 700.
    TessaroProcessor processor;
    processor.prepareToPlay (scene.sampleRate, 1024);
    setParameter (processor, "master", scene.master);
    setParameter (processor, "tempo", (float)scene.tempo);
    setParameter (processor, "sync", 0.0f);
    scene.setUp (processor);

    // The reference is built after setUp, so it starts from the installed samples and the final
    // pad settings.
    reference::Voices expected (processor.pads, scene.sampleRate);
    // The reference uses the level the engine itself derived from the normalised master parameter,
    // so both sides multiply by the identical float.
    const float master = EngineTestAccess::masterLevel (processor)->load();
    Outcome outcome;
    outcome.left.resize ((size_t)scene.frames);
    outcome.right.resize ((size_t)scene.frames);

    // Block sizes depend only on blockSeed. Frame-by-frame runs draw nothing from it.
    std::mt19937 sizes (scene.blockSeed);
    size_t next = 0;
    for (int frame = 0; frame < scene.frames;)
    {
        // Changes and sequencer steps due at this frame are applied to both sides before the block
        // that starts here. A change edits processor.pads, and the reference then refreshes its
        // filters. A sequencer step sets the engine's tempo and triggers both sides with true as
        // the fourth argument, where MIDI note-ons pass false.
        for (; next < scene.events.size() && scene.events[next].frame == frame &&
               scene.events[next].betweenBlocks();
             ++next)
        {
            const auto& event = scene.events[next];
            if (event.kind == Event::change)
            {
                event.apply (processor.pads);
                expected.refreshFilters();
            }
            else
            {
                EngineTestAccess::currentTempo (processor) = scene.tempo;
                EngineTestAccess::trigger (processor, event.pad, noteBase + event.pad,
                                           (float)event.velocity / 127.0f, true);
                expected.trigger (event.pad, noteBase + event.pad, (float)event.velocity / 127.0f, true,
                                  scene.tempo);
            }
        }

        // The size is clamped to the frames left and to the next between-blocks event. For
        // example, at frame 100 with a draw of 500 and a change due at 350, the block is 250
        // frames. Since every event at the current frame was consumed above, the clamp is at least
        // 1.
        int count = frameByFrame ? 1 : std::uniform_int_distribution<int> (1, 700) (sizes);
        count = std::min (count, scene.frames - frame);
        for (size_t e = next; e < scene.events.size(); ++e)
            if (scene.events[e].betweenBlocks())
            {
                count = std::min (count, scene.events[e].frame - frame);
                break;
            }

        // MIDI events falling inside [frame, frame + count) go in at their offset from the block
        // start, all on channel 1. inBlock ends just past them.
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (2, count);
        size_t inBlock = next;
        for (; inBlock < scene.events.size() && scene.events[inBlock].frame < frame + count; ++inBlock)
        {
            const auto& event = scene.events[inBlock];
            const int at = event.frame - frame;
            const int note = noteBase + event.pad;
            if (event.kind == Event::noteOn)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)event.velocity), at);
            else if (event.kind == Event::noteOff)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), at);
            else
                midi.addEvent (
                    juce::MidiMessage::controllerEvent (1, event.kind == Event::allNotesOff ? 123 : 120, 0),
                    at);
        }
        processor.processBlock (block, midi);

        // The reference replays the same MIDI events at their exact frames before rendering each
        // frame, so it sees a note at frame f just as the engine sees it at offset f - frame.
        for (int i = 0; i < count; ++i, ++frame)
        {
            for (; next < inBlock && scene.events[next].frame == frame; ++next)
            {
                const auto& event = scene.events[next];
                if (event.kind == Event::noteOn)
                    expected.trigger (event.pad, noteBase + event.pad, (float)event.velocity / 127.0f, false,
                                      scene.tempo);
                else if (event.kind == Event::noteOff)
                    expected.noteOff (noteBase + event.pad);
                else
                    expected.releaseAll();
            }
            // Solo is read from the pads each frame and passed in, so the reference applies the
            // same solo rule the pads currently imply.
            const bool soloActive = std::any_of (processor.pads.begin(), processor.pads.end(),
                                                 [] (const Pad& p) { return p.solo.load(); });
            float left = 0.0f, right = 0.0f;
            expected.frame (soloActive, master, left, right);
            outcome.left[(size_t)frame] = block.getSample (0, i);
            outcome.right[(size_t)frame] = block.getSample (1, i);
            // The first frame whose left or right bits differ is reported with both outputs, and
            // the run stops there, so one fault yields one message.
            if (!sameBits (left, outcome.left[(size_t)frame]) ||
                !sameBits (right, outcome.right[(size_t)frame]))
            {
                ADD_FAILURE() << (frameByFrame ? "frame by frame" : "in blocks") << ", frame " << frame
                              << ": engine " << outcome.left[(size_t)frame] << ", "
                              << outcome.right[(size_t)frame] << "; reference " << left << ", " << right;
                return outcome;
            }
        }
    }

    // Sounding output alone could hide drift in voices that are silent or panned away. Every
    // voice's active flag must therefore agree, and for voices active on both sides the position,
    // increment and envelope level must match bit for bit.
    for (size_t v = 0; v < outcome.voices.size(); ++v)
    {
        const auto& engine = EngineTestAccess::voices (processor)[v];
        const auto& plain = expected.voices[v];
        EXPECT_EQ (engine.active, plain.active) << "voice " << v;
        if (engine.active && plain.active)
        {
            EXPECT_TRUE (sameBits (engine.position, plain.position))
                << "voice " << v << ": position " << engine.position << ", reference " << plain.position;
            EXPECT_TRUE (sameBits (engine.increment, plain.increment)) << "voice " << v;
            EXPECT_TRUE (sameBits (engine.envelopeLevel, plain.envelopeLevel)) << "voice " << v;
        }
        outcome.voices[v] = engine;
    }
    return outcome;
}

// Each run builds its own processor. The output must therefore match the reference both for random
// block sizes and for one-frame blocks, so the block split cannot change a single bit. The outcome
// is not used.
void expectAsTheReference (const Scene& scene)
{
    {
        SCOPED_TRACE ("in blocks");
        play (scene, false);
    }
    SCOPED_TRACE ("frame by frame");
    play (scene, true);
}

// A sample of `frames` frames at `rate` Hz, mono or stereo, of random values.
std::shared_ptr<const Sample> randomSample (std::mt19937& random, int frames, bool stereo, double rate)
{
    // Every channel gets independent uniform values in [-1, 1). These are drawn from the caller's
    // generator, so the sample is fixed by that generator's state.
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    juce::AudioBuffer<float> audio (stereo ? 2 : 1, frames);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, value (random));
    return TessaroProcessor::makeSample ("random", std::move (audio), rate);
}

//==================================================================================================
// Random scenes.

enum class Profile
{
    anything,      // every setting anywhere in its range
    loopsTogether, // bending loops of one kind, which render side by side
    shortLoops,    // loops of a few frames, often shorter than the increment
    // Looping is forced off for every pad. All other settings stay random.
    oneShots
};

// One suite case runs the seeds firstSeed to firstSeed + scenes - 1, each seed building a whole
// scene.
struct RandomCase
{
    Profile profile;
    uint32_t firstSeed;
    int scenes;
};

std::ostream& operator<< (std::ostream& os, const RandomCase& c)
{
    // Printed as the profile's number and the first seed, enough to rebuild the case.
    return os << (int)c.profile << "/" << c.firstSeed;
}

// Random settings for one pad, drawn within the ranges its controls allow.
void randomise (Pad& pad, std::mt19937& random, Profile profile)
{
    // `often` returns the neutral value half the time and otherwise a uniform draw, so scenes mix
    // plain and extreme settings. Every draw comes from `random` in a fixed order, so a pad's
    // settings depend only on its seed.
    const auto between = [&] (float low, float high)
    { return std::uniform_real_distribution<float> (low, high) (random); };
    const auto chance = [&] (double p) { return std::bernoulli_distribution (p) (random); };
    const auto often = [&] (float value, float low, float high)
    { return chance (0.5) ? value : between (low, high); };

    pad.pitch = often (0.0f, -24.0f, 24.0f);
    pad.fine = often (0.0f, -100.0f, 100.0f);
    pad.level = between (0.0f, 1.5f);
    pad.pan = often (0.0f, -1.0f, 1.0f);
    pad.start = often (0.0f, 0.0f, 0.9999f);
    pad.end = often (1.0f, 0.0001f, 1.0f);
    pad.loopStart = often (0.0f, 0.0f, 0.9999f);
    pad.loopEnd = often (1.0f, 0.0001f, 1.0f);
    pad.attack = often (0.0f, 0.0f, 30.0f);
    pad.decay = often (0.0f, 0.0f, 60.0f);
    pad.sustain = often (1.0f, 0.0f, 1.0f);
    pad.releaseMs = between (5.0f, 120.0f);
    pad.cutoff = between (20.0f, 20000.0f);
    pad.resonance = between (0.0f, 0.95f);
    pad.bend = often (0.0f, -24.0f, 24.0f);
    pad.bendTime = between (1.0f, 300.0f);
    // One of the four rate modes, 0 to 3.
    pad.rate = std::uniform_int_distribution<int> (0, 3) (random);
    pad.reverse = chance (0.3);
    pad.loop = chance (0.5);
    pad.pingPong = chance (0.4);
    pad.gate = chance (0.3);
    pad.filter = chance (0.5);
    pad.mute = chance (0.05);
    pad.solo = chance (0.05);
    // Sixty percent of pads get no choke group (0); the others get group 1 or 2.
    pad.chokeGroup = chance (0.4) ? std::uniform_int_distribution<int> (1, 2) (random) : 0;

    // The bend is kept at least half a semitone from zero in either direction, and mute and solo
    // are cleared, so every pad loops audibly with a bend.
    if (profile == Profile::loopsTogether)
    {
        pad.loop = true;
        pad.bend = chance (0.5) ? between (-24.0f, -0.5f) : between (0.5f, 24.0f);
        pad.mute = pad.solo = false;
    }
    else if (profile == Profile::shortLoops)
    {
        pad.loop = true;
        pad.pingPong = chance (0.7);
        pad.loopStart = between (0.0f, 0.9f);
        pad.loopEnd = pad.loopStart + between (0.0f, 0.05f);
        pad.pitch = between (0.0f, 24.0f);
    }
    else if (profile == Profile::oneShots)
        pad.loop = false;
}

// A change that a player or the host could make while voices sound.
std::function<void (Pads&)> randomChange (std::mt19937& random, Profile profile)
{
    // Pad, setting and value are drawn now, while the scene is built, so the returned change does
    // the same thing in both runs of the scene.
    const int pad = std::uniform_int_distribution<int> (0, TessaroProcessor::numPads - 1) (random);
    const int what = std::uniform_int_distribution<int> (0, 11) (random);
    const float value = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
    return [=] (Pads& pads)
    {
        auto& p = pads[(size_t)pad];
        switch (what)
        {
            case 0:
                p.level = 1.5f * value;
                break;
            case 1:
                p.pan = 2.0f * value - 1.0f;
                break;
            case 2:
                p.pitch = 48.0f * value - 24.0f;
                break;
            case 3:
                p.fine = 200.0f * value - 100.0f;
                break;
            case 4:
                // Bend is left alone under loopsTogether so its pads keep the nonzero bend
                // randomise gave them. Otherwise 30% of values clear it; for instance, 0.75 gives
                // 48 x 0.75 - 24 = 12 semitones.
                if (profile != Profile::loopsTogether)
                    p.bend = value < 0.3f ? 0.0f : 48.0f * value - 24.0f;
                break;
            case 5:
                p.bendTime = 1.0f + 300.0f * value;
                break;
            case 6:
                p.sustain = value;
                break;
            case 7:
                p.cutoff = 20.0f + 19980.0f * value;
                break;
            case 8:
                p.resonance = 0.95f * value;
                break;
            case 9:
                p.filter = value < 0.5f;
                break;
            case 10:
                p.pingPong = value < 0.5f;
                break;
            // what == 11 lands here and sets the attack.
            default:
                p.attack = 30.0f * value;
                break;
        }
    };
}

// Every draw comes from one generator seeded by `seed`, in a fixed order, so a seed rebuilds the
// same scene. The seed also drives the block sizes.
Scene randomScene (uint32_t seed, Profile profile)
{
    std::mt19937 random (seed);
    const auto pick = [&] (int low, int high)
    { return std::uniform_int_distribution<int> (low, high) (random); };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0 };
    const double sourceRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0 };

    Scene scene;
    scene.sampleRate = rates[pick (0, 3)];
    // Tempo is uniform between 40 and 240.
    scene.tempo = 40.0 + 200.0 * std::uniform_real_distribution<double> (0.0, 1.0) (random);
    scene.master = std::uniform_real_distribution<float> (0.2f, 1.0f) (random);
    scene.frames = pick (2000, 9000);
    scene.blockSeed = seed;

    std::vector<std::shared_ptr<const Sample>> samples;
    // Drawn for every scene, but used only under loopsTogether, where all samples then share one
    // channel count.
    const bool stereoTogether = pick (0, 1) == 1;
    for (int s = 0, count = pick (1, 3); s < count; ++s)
    {
        // Both picks in the table are drawn on every pass, used or not, which keeps later draws
        // where they are. Under loopsTogether the index starts at 3, so samples there have at
        // least 4 frames.
        const int lengths[] = { 1, 2, 3, pick (4, 40), pick (40, 3000) };
        const bool stereo = profile == Profile::loopsTogether ? stereoTogether : pick (0, 1) == 1;
        samples.push_back (randomSample (random, lengths[pick (profile == Profile::loopsTogether ? 3 : 0, 4)],
                                         stereo, sourceRates[pick (0, 4)]));
    }

    // Each pad gets its own seed here. setUp, called once per run, rebuilds identical pads from
    // fresh generators and installs the same shared sample objects.
    std::array<uint32_t, TessaroProcessor::numPads> padSeeds{};
    for (auto& s : padSeeds)
        s = (uint32_t)random();
    const bool filterTogether = pick (0, 1) == 1;
    scene.setUp = [samples, padSeeds, profile, filterTogether] (TessaroProcessor& processor)
    {
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
        {
            std::mt19937 padRandom (padSeeds[(size_t)p]);
            // Pads take the samples in turn, so with 2 samples pads 0, 2, 4 and so on share the
            // first.
            processor.install (p, samples[(size_t)p % samples.size()]);
            randomise (processor.pads[(size_t)p], padRandom, profile);
            if (profile == Profile::loopsTogether)
                processor.pads[(size_t)p].filter = filterTogether;
        }
    };

    // Between 3 and 30 events, each on a random frame, pad 0 to 7 and velocity 1 to 127. Of the 20
    // kind values, 9 give note-on, 4 note-off, 1 an all-off message, 3 a sequencer step and 3 a
    // change.
    for (int e = 0, count = pick (3, 30); e < count; ++e)
    {
        Event event{ pick (0, scene.frames - 1), Event::noteOn, pick (0, 7), pick (1, 127) };
        const int kind = pick (0, 19);
        if (kind < 9)
            event.kind = Event::noteOn;
        else if (kind < 13)
            event.kind = Event::noteOff;
        else if (kind == 13)
            event.kind = pick (0, 1) == 0 ? Event::allNotesOff : Event::allSoundOff;
        else if (kind < 17)
            event.kind = Event::sequencerStep;
        else
        {
            event.kind = Event::change;
            event.apply = randomChange (random, profile);
        }
        scene.events.push_back (event);
    }
    // Many voices from the first frame, so that voices sound together and steal from each other.
    for (int p = 0, count = pick (0, 10); p < count; ++p)
        scene.events.push_back ({ 0, Event::noteOn, pick (0, 7), pick (1, 127) });
    // Events were pushed in random frame order, and play() needs them sorted.
    inOrder (scene.events);
    return scene;
}

std::string profileName (Profile profile)
{
    // Indexed by the enum's value, so the names must stay in Profile's order.
    const char* names[] = { "Anything", "LoopsTogether", "ShortLoops", "OneShots" };
    return names[(int)profile];
}

class RandomScenes : public testing::TestWithParam<RandomCase>
{
};

TEST_P (RandomScenes, SoundBitForBitAsTheReference)
{
    const auto& c = GetParam();
    // Stops at the first failing scene, so one bad seed doesn't flood the log. The trace names
    // that seed so it can be rerun alone.
    for (int n = 0; n < c.scenes && !HasFailure(); ++n)
    {
        SCOPED_TRACE ("seed " + std::to_string (c.firstSeed + (uint32_t)n));
        expectAsTheReference (randomScene (c.firstSeed + (uint32_t)n, c.profile));
    }
}

// The four seed ranges (1000 to 1059, 2000 to 2059, 3000 to 3039, 4000 to 4029) do not overlap.
INSTANTIATE_TEST_SUITE_P (Voices, RandomScenes,
                          testing::Values (RandomCase{ Profile::anything, 1000, 60 },
                                           RandomCase{ Profile::loopsTogether, 2000, 60 },
                                           RandomCase{ Profile::shortLoops, 3000, 40 },
                                           RandomCase{ Profile::oneShots, 4000, 30 }),
                          [] (const auto& caseInfo) { return profileName (caseInfo.param.profile); });

//==================================================================================================
// Named scenes: one sample of 3000 frames at 44.1 kHz, the pads set by each case.

struct NamedScene
{
    // set runs after every pad has the shared sample and rate mode 0, so a case only states what
    // differs. frames defaults to 6000.
    const char* name;
    bool stereo;
    std::function<void (Pads&)> set;
    std::vector<Event> events;
    int frames = 6000;
};

std::ostream& operator<< (std::ostream& os, const NamedScene& c)
{
    return os << c.name;
}

class NamedScenes : public testing::TestWithParam<NamedScene>
{
};

// The sample comes from a generator seeded with 7, so every case plays the same data. The scene
// keeps the default 48 kHz output rate against the sample's 44.1 kHz.
TEST_P (NamedScenes, SoundBitForBitAsTheReference)
{
    const auto& c = GetParam();
    std::mt19937 random (7);
    const auto sample = randomSample (random, 3000, c.stereo, 44100.0);
    Scene scene;
    scene.frames = c.frames;
    scene.events = c.events;
    scene.setUp = [&] (TessaroProcessor& processor)
    {
        for (int p = 0; p < TessaroProcessor::numPads; ++p)
        {
            processor.install (p, sample);
            processor.pads[(size_t)p].rate = 0;
        }
        c.set (processor.pads);
    };
    expectAsTheReference (scene);
}

// Every pad of `pads` loops with a bend; pads of one kind render side by side.
void bendingLoops (Pads& pads, bool filter)
{
    // Every setting steps with the pad's index. For example, pad 3 gets cutoff 2100 Hz, loop 0.25
    // to 0.72, bend -7 over 75, pan -0.2, ping-pong on and reverse off.
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
    {
        auto& pad = pads[(size_t)p];
        pad.loop = true;
        pad.filter = filter;
        pad.cutoff = 900.0f + 400.0f * (float)p;
        pad.loopStart = 0.1f + 0.05f * (float)p;
        pad.loopEnd = 0.6f + 0.04f * (float)p;
        pad.bend = p % 2 == 0 ? 9.0f : -7.0f;
        pad.bendTime = 15.0f + 20.0f * (float)p;
        pad.pan = -0.8f + 0.2f * (float)p;
        pad.pingPong = p % 3 == 0;
        pad.reverse = p % 4 == 1;
    }
}

// One note-on per pad at `frame`, with velocity falling 5 per pad, so pad 3 plays at 85.
std::vector<Event> eachPadAt (int frame)
{
    std::vector<Event> events;
    for (int p = 0; p < TessaroProcessor::numPads; ++p)
        events.push_back ({ frame, Event::noteOn, p, 100 - 5 * p });
    return events;
}

// The result is sorted, so the extra events may be listed in any order.
std::vector<Event> withEvents (std::vector<Event> events, std::initializer_list<Event> more)
{
    events.insert (events.end(), more);
    inOrder (events);
    return events;
}

std::vector<NamedScene> namedScenes()
{
    std::vector<NamedScene> scenes;
    // One scene per rate mode. Pads 1 and 3 loop, pad 2 plays reversed, and every pad starts at
    // frame 0.
    for (int mode = 0; mode < 4; ++mode)
        scenes.push_back ({ mode == 0   ? "RateMode0"
                            : mode == 1 ? "RateMode1"
                            : mode == 2 ? "RateMode2"
                                        : "RateMode3",
                            false,
                            [mode] (Pads& pads)
                            {
                                for (auto& pad : pads)
                                    pad.rate = mode;
                                pads[1].loop = pads[3].loop = true;
                                pads[2].reverse = true;
                            },
                            eachPadAt (0) });
    scenes.push_back (
        { "LoopsTogetherMono", false, [] (Pads& pads) { bendingLoops (pads, false); }, eachPadAt (0) });
    // Notes start at frame 10 rather than 0. Pad 3 is released at 2500, a pan change comes between
    // blocks at 3000, and controller 123 releases the rest at 4100.
    scenes.push_back ({ "LoopsTogetherStereoFiltered", true, [] (Pads& pads) { bendingLoops (pads, true); },
                        withEvents (eachPadAt (10),
                                    { { 2500, Event::noteOff, 3 },
                                      { 3000, Event::change, 0, 0, [] (Pads& pads) { pads[5].pan = 0.9f; } },
                                      { 4100, Event::allNotesOff } }) });
    // Voices come only from sequencer steps, four at frame 0 and one at 3000, with a 15 ms
    // release.
    scenes.push_back ({ "SequencerLoopsGateAndRelease", false,
                        [] (Pads& pads)
                        {
                            bendingLoops (pads, false);
                            for (auto& pad : pads)
                                pad.releaseMs = 15.0f;
                        },
                        withEvents ({}, { { 0, Event::sequencerStep, 0 },
                                          { 0, Event::sequencerStep, 2 },
                                          { 0, Event::sequencerStep, 4 },
                                          { 0, Event::sequencerStep, 6 },
                                          { 3000, Event::sequencerStep, 1 } }) });
    // Two further note-ons at frames 200 and 201 arrive while every pad from frame 0 is still in
    // its 3 ms attack.
    scenes.push_back (
        { "NineTriggersStealTheOldest", true,
          [] (Pads& pads)
          {
              for (auto& pad : pads)
                  pad.attack = 3.0f;
          },
          withEvents (eachPadAt (0), { { 200, Event::noteOn, 5, 60 }, { 201, Event::noteOn, 6, 90 } }) });
    // At 48 kHz the 20 ms attack lasts 960 frames and the 30 ms decay ends at frame 2400. The
    // releases at 300, 1500 and 4000 therefore fall in attack, decay and sustain.
    scenes.push_back ({ "ReleaseDuringAttackDecayAndSustain", false,
                        [] (Pads& pads)
                        {
                            for (auto& pad : pads)
                            {
                                pad.loop = true;
                                pad.attack = 20.0f;
                                pad.decay = 30.0f;
                                pad.sustain = 0.4f;
                                pad.releaseMs = 25.0f;
                            }
                        },
                        withEvents (eachPadAt (0), { { 300, Event::noteOff, 0 },
                                                     { 1500, Event::noteOff, 1 },
                                                     { 4000, Event::noteOff, 2 } }) });
    // Pad 0's bend goes from 12 to 0 at frame 1000, back to 12 at 1700, and its time stretches to
    // 400 at 2300, all while the loop plays.
    scenes.push_back ({ "BendThroughZeroAndBack",
                        false,
                        [] (Pads& pads)
                        {
                            pads[0].loop = true;
                            pads[0].bend = 12.0f;
                            pads[0].bendTime = 40.0f;
                        },
                        { { 0, Event::noteOn, 0 },
                          { 1000, Event::change, 0, 0, [] (Pads& pads) { pads[0].bend = 0.0f; } },
                          { 1700, Event::change, 0, 0, [] (Pads& pads) { pads[0].bend = 12.0f; } },
                          { 2300, Event::change, 0, 0, [] (Pads& pads) { pads[0].bendTime = 400.0f; } } } });
    // Loop ends sit p/3000 of the sample's 3000 frames past 0.2, while pitch climbs 3 semitones
    // per pad and odd pads play reversed.
    scenes.push_back ({ "PingPongLoopsShorterThanTheIncrement", false,
                        [] (Pads& pads)
                        {
                            for (int p = 0; p < TessaroProcessor::numPads; ++p)
                            {
                                auto& pad = pads[(size_t)p];
                                pad.loop = pad.pingPong = true;
                                pad.loopStart = 0.2f;
                                pad.loopEnd = 0.2f + (float)p / 3000.0f; // 1 to 8 frames
                                pad.pitch = 3.0f * (float)p;
                                pad.reverse = p % 2 == 1;
                            }
                        },
                        eachPadAt (0) });
    return scenes;
}

// Each case is named by its scene name.
INSTANTIATE_TEST_SUITE_P (Voices, NamedScenes, testing::ValuesIn (namedScenes()),
                          [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });
} // namespace
