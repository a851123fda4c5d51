#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A small LV2 host over Debian's lilv for the tests: finds the plug-in in the built Tessaro.lv2
// bundle, describes its ports, parameters and window, runs an instance block by block with MIDI and
// parameter messages on its atom input, and saves and restores its state the way a host's session
// does. Single-threaded: call everything from one thread.
//
// The interface uses no JUCE or lilv types: JUCE's modules put a bundled copy of the LV2 and lilv
// headers on the include path, and this host is built against the system's.
namespace lv2host
{
// Path of the LV2 bundle this build produced, and the URI its plug-in is published under.
std::string builtBundle();
std::string pluginUri();

struct Port
{
    enum class Kind
    {
        audio,
        atom,
        control,
        other
    };
    std::string symbol;
    bool input = false;
    Kind kind = Kind::other;
    bool takesMidi = false; // an atom port that supports MIDI events
};

struct Description
{
    std::string name;
    std::vector<Port> ports;
    std::vector<std::string> parameterLabels; // the parameters a host may write
    std::vector<std::string> uiClasses;       // the window classes of its user interfaces
    std::vector<std::string> presets;         // the URIs of the presets the bundle publishes for it
};

struct MidiEvent
{
    uint32_t frame = 0; // within the block
    std::vector<uint8_t> bytes;
};

// A time:Position message: where the host's transport is at frame `frame` of the block.
struct Position
{
    double beat = 0.0; // quarter notes from the start of the song
    double bpm = 120.0;
    bool playing = true;
    uint32_t frame = 0; // within the block

    // What the message holds. withBeat: time:beat with speed, bar, beatUnit, beatsPerBar and
    // beatsPerMinute. barAndBeat: Ardour's shape, time:frame, speed, bar, barBeat, beatUnit,
    // beatsPerBar and beatsPerMinute but no time:beat; its bars have beatsPerBar beats of a
    // 1/beatUnit note. speedOnly: a host that knows no bars and beats, time:speed alone.
    enum class Shape
    {
        withBeat,
        barAndBeat,
        speedOnly
    } shape = Shape::withBeat;
    int beatUnit = 4;
    float beatsPerBar = 4.0f;
    int64_t hostFrame = 0; // time:frame, the transport's position in frames
};

class Instance;

// A lilv world holding only the given bundle (never copies installed in the user's folders), with
// the URID map its instances share.
class World
{
public:
    explicit World (const std::string& bundle);
    ~World();

    // The plug-in published under `uri` in the bundle; empty when there is none.
    std::optional<Description> describe (const std::string& uri) const;

    // A running instance with stereo output and one atom input; nullptr when the plug-in is missing
    // or refuses to instantiate.
    std::unique_ptr<Instance> instantiate (const std::string& uri, double sampleRate, int blockSize);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

class Instance
{
public:
    ~Instance();

    // Sets the parameter `id` to its plain value at the start of the next block.
    void setParameter (const std::string& id, float value);

    // Runs one block of `frames` frames (at most the block size) with `midi` and, when given, the
    // host's position messages (in frame order); the two channels.
    std::array<std::vector<float>, 2> run (const std::vector<MidiEvent>& midi, int frames,
                                           std::optional<Position> position = {});
    std::array<std::vector<float>, 2> run (const std::vector<MidiEvent>& midi, int frames,
                                           const std::vector<Position>& positions);

    // Sets the lv2:enabled control (false: the host bypasses the plug-in) from the next block on.
    void setEnabled (bool enabled);

    // Saves the instance's state as a session file in `directory`; its path, empty on failure.
    std::string saveState (const std::string& directory);
    // Restores a state file written by saveState(); false when lilv cannot read it.
    bool restoreState (const std::string& stateFile);

    // What openWindow() saw of the plug-in's window.
    struct Window
    {
        bool embedded = false;               // an X window inside the host's, shown
        int width = 0, height = 0;           // the plug-in's window as the X server has it
        int askedWidth = 0, askedHeight = 0; // the size it asked the host for
    };

    // Opens the plug-in's X11 user interface the way a host embeds it (the DSP instance through
    // instance access, a host window on $DISPLAY as its parent), runs its idle callback for about
    // `milliseconds`, looks at its window and closes it. Empty when no display or no interface.
    std::optional<Window> openWindow (int milliseconds);

    struct Impl;
    explicit Instance (std::unique_ptr<Impl>);

private:
    std::unique_ptr<Impl> impl;
};
} // namespace lv2host
