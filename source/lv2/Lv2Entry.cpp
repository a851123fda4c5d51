// The LV2 build's entry points. The framework's LV2 wrapper does the work; this thin layer around
// its descriptors adds what it lacks for the sequencer to follow the host's transport:
//
// - it reads the host's time:Position messages from each block's control input, with their
//   frames, and takes the song position from whatever the host gives: time:beat, or time:bar,
//   time:barBeat and time:beatsPerBar (what Ardour sends), in quarter notes by time:beatUnit;
// - it hands them to the processor (TessaroProcessor::hostTimeline) just before the wrapper runs the
//   block, on the same thread, so the sequencer applies each at its own frame.
//
// The instance handle a host holds is this layer's, which keeps the wrapper's handle: every entry
// that receives a handle, including the state interface and the window's instance access, passes
// the wrapper's own on. Nothing here allocates or locks while the host runs blocks.
#include "AtomWalk.h"
#include "plugin/Processor.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// The wrapper's own entry points, renamed where the wrapper is compiled (see CMakeLists.txt).
extern "C" const LV2_Descriptor* tessaroWrappedLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* tessaroWrappedLv2UiDescriptor (uint32_t index);

namespace
{
const LV2_Descriptor& wrapped()
{
    return *tessaroWrappedLv2Descriptor (0);
}

const LV2_Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (; features != nullptr && *features != nullptr; ++features)
        if (std::strcmp ((*features)->URI, uri) == 0)
            return *features;
    return nullptr;
}

// The URIDs of the position messages' vocabulary.
struct TimeUrids
{
    explicit TimeUrids (const LV2_URID_Map& map)
    {
        const auto id = [&map] (const char* uri) { return map.map (map.handle, uri); };
        object = id (LV2_ATOM__Object);
        blank = id (LV2_ATOM__Blank);
        sequence = id (LV2_ATOM__Sequence);
        atomInt = id (LV2_ATOM__Int);
        atomLong = id (LV2_ATOM__Long);
        atomFloat = id (LV2_ATOM__Float);
        atomDouble = id (LV2_ATOM__Double);
        position = id (LV2_TIME__Position);
        speed = id (LV2_TIME__speed);
        bar = id (LV2_TIME__bar);
        barBeat = id (LV2_TIME__barBeat);
        beat = id (LV2_TIME__beat);
        beatUnit = id (LV2_TIME__beatUnit);
        beatsPerBar = id (LV2_TIME__beatsPerBar);
        beatsPerMinute = id (LV2_TIME__beatsPerMinute);
    }

    LV2_URID object, blank, sequence, atomInt, atomLong, atomFloat, atomDouble;
    LV2_URID position, speed, bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute;
};

struct Instance
{
    LV2_Handle framework = nullptr;
    TessaroProcessor* processor = nullptr;
    TimeUrids urids;
    uint32_t controlPort = 0;
    const LV2_Atom_Sequence* control = nullptr;

    // A number in any of the numeric atom types; empty when absent, of another type or not finite.
    std::optional<double> number (const LV2_Atom* atom) const
    {
        if (atom == nullptr)
            return {};
        double value = 0.0;
        if (atom->type == urids.atomInt && atom->size >= sizeof (int32_t))
            value = ((const LV2_Atom_Int*)atom)->body;
        else if (atom->type == urids.atomLong && atom->size >= sizeof (int64_t))
            value = (double)((const LV2_Atom_Long*)atom)->body;
        else if (atom->type == urids.atomFloat && atom->size >= sizeof (float))
            value = ((const LV2_Atom_Float*)atom)->body;
        else if (atom->type == urids.atomDouble && atom->size >= sizeof (double))
            value = ((const LV2_Atom_Double*)atom)->body;
        else
            return {};
        if (!std::isfinite (value))
            return {};
        return value;
    }

    // What a time:Position object says: the tempo, the song position in quarter notes (from
    // time:beat, else from the bar and the beat within it), and whether the transport rolls.
    // `object` holds `bytes` bytes after its atom header, as checked against its sequence.
    HostTransport transportOf (const LV2_Atom_Object* object, uint32_t bytes) const
    {
        const LV2_Atom *speedAtom = nullptr, *barAtom = nullptr, *barBeatAtom = nullptr, *beatAtom = nullptr,
                       *unitAtom = nullptr, *perBarAtom = nullptr, *bpmAtom = nullptr;
        const std::pair<LV2_URID, const LV2_Atom**> wanted[] = {
            { urids.speed, &speedAtom },        { urids.bar, &barAtom },
            { urids.barBeat, &barBeatAtom },    { urids.beat, &beatAtom },
            { urids.beatUnit, &unitAtom },      { urids.beatsPerBar, &perBarAtom },
            { urids.beatsPerMinute, &bpmAtom },
        };
        atomwalk::eachProperty (object, bytes,
                                [&wanted] (const LV2_Atom_Property_Body& property)
                                {
                                    for (const auto& [key, atom] : wanted)
                                        if (property.key == key && *atom == nullptr)
                                            *atom = &property.value;
                                });

        HostTransport transport;
        transport.answered = true;
        transport.playing = number (speedAtom).value_or (0.0) != 0.0;
        if (const auto bpm = number (bpmAtom); bpm.has_value() && *bpm > 0.0)
            transport.bpm = *bpm;

        std::optional<double> beats = number (beatAtom);
        const auto bar = number (barAtom), barBeat = number (barBeatAtom), perBar = number (perBarAtom);
        if (!beats.has_value() && bar.has_value() && barBeat.has_value() && perBar.has_value())
            beats = *bar * *perBar + *barBeat;
        if (beats.has_value())
        {
            const auto unit = number (unitAtom);
            transport.ppq = unit.has_value() && *unit > 0.0 ? *beats * 4.0 / *unit : *beats;
        }
        if (transport.ppq.has_value() && !std::isfinite (*transport.ppq))
            transport.ppq.reset();
        return transport;
    }

    // Hands this block's position messages to the processor.
    void readControl()
    {
        auto& timeline = processor->hostTimeline;
        timeline.clearMessages();
        if (control == nullptr || control->atom.type != urids.sequence)
            return;
        atomwalk::eachEvent (*control,
                             [this, &timeline] (const LV2_Atom_Event& event)
                             {
                                 if (event.body.type != urids.object && event.body.type != urids.blank)
                                     return;
                                 if (event.body.size < sizeof (LV2_Atom_Object_Body))
                                     return;
                                 const auto* object = (const LV2_Atom_Object*)&event.body;
                                 if (object->body.otype != urids.position)
                                     return;
                                 const int64_t frame = event.time.frames;
                                 timeline.add ({ (int32_t)std::clamp<int64_t> (frame, 0, INT32_MAX),
                                                 transportOf (object, event.body.size) });
                             });
    }
};

Instance* self (LV2_Handle handle)
{
    return static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto* mapFeature = findFeature (features, LV2_URID__map);
    if (mapFeature == nullptr)
        return nullptr;

    const LV2_Handle framework = wrapped().instantiate (&wrapped(), sampleRate, bundlePath, features);
    auto* processor = TessaroProcessor::takeCreatedOnThisThread();
    if (framework == nullptr || processor == nullptr)
    {
        if (framework != nullptr)
            wrapped().cleanup (framework);
        return nullptr;
    }

    auto* instance = new Instance{ framework, processor,
                                   TimeUrids (*static_cast<const LV2_URID_Map*> (mapFeature->data)) };
    // The wrapper numbers the audio ports first, then its control input.
    instance->controlPort =
        (uint32_t)(processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels());
    (void)descriptor;
    return instance;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    if (port == self (handle)->controlPort)
        self (handle)->control = static_cast<const LV2_Atom_Sequence*> (data);
    wrapped().connect_port (self (handle)->framework, port, data);
}

void activate (LV2_Handle handle)
{
    wrapped().activate (self (handle)->framework);
}

void run (LV2_Handle handle, uint32_t frames)
{
    self (handle)->readControl();
    wrapped().run (self (handle)->framework, frames);
}

void deactivate (LV2_Handle handle)
{
    wrapped().deactivate (self (handle)->framework);
}

void cleanup (LV2_Handle handle)
{
    wrapped().cleanup (self (handle)->framework);
    delete self (handle);
}

const LV2_State_Interface& wrappedState()
{
    return *static_cast<const LV2_State_Interface*> (wrapped().extension_data (LV2_STATE__interface));
}

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                       uint32_t flags, const LV2_Feature* const* features)
{
    return wrappedState().save (self (handle)->framework, store, state, flags, features);
}

LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                          uint32_t flags, const LV2_Feature* const* features)
{
    return wrappedState().restore (self (handle)->framework, retrieve, state, flags, features);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state{ save, restore };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    // Interfaces that take no instance handle (the wrapper's Turtle writer) pass through.
    return wrapped().extension_data (uri);
}

// The window reaches the processor through the host's instance access: it gets the wrapper's
// handle, not this layer's.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    const auto* ui = tessaroWrappedLv2UiDescriptor (0);
    std::vector<LV2_Feature> translated;
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        translated.push_back (std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*f)->data != nullptr
                                  ? LV2_Feature{ (*f)->URI, self ((*f)->data)->framework }
                                  : **f);
    std::vector<const LV2_Feature*> list;
    for (const auto& f : translated)
        list.push_back (&f);
    list.push_back (nullptr);
    (void)descriptor;
    return ui->instantiate (ui, pluginUri, bundlePath, write, controller, widget, list.data());
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || tessaroWrappedLv2Descriptor (0) == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor{ wrapped().URI, instantiate, connectPort, activate,
                                            run,           deactivate,  cleanup,     extensionData };
    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* ui = tessaroWrappedLv2UiDescriptor (index);
    if (ui == nullptr)
        return nullptr;
    static const LV2UI_Descriptor descriptor{ ui->URI, instantiateUi, ui->cleanup, ui->port_event,
                                              ui->extension_data };
    return &descriptor;
}
