/*
 * Loads an LV2 bundle with lilv, describes the plug-ins in it, and drives one instance of a
 * plug-in through processing, state and an embedded X11 interface. `World::Impl` owns the lilv
 * world and a process-local URID table, and each `Instance::Impl` borrows it for mapping and port
 * lookups. A block runs in a fixed order: `forgeInput` writes queued parameters, positions and
 * MIDI into the shared atom input buffer and resets the atom output buffer. Then
 * `lilv_instance_run` fills the two connected audio outputs, which `run` copies out. `instantiate`
 * connects every port before activating, so an instance that exists has already passed `connect`.
 */
#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <lv2/instance-access/instance-access.h>

#include <cassert>
#include <chrono>
#include <cmath>
#include <thread>

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace lv2host
{
std::string builtBundle()
{
    // The bundle path is fixed when the code is compiled, through a macro.
    return TESSARO_LV2_BUNDLE;
}

std::string pluginUri()
{
    // The plug-in URI is likewise a compile-time macro; `describe`, `instantiate` and the
    // parameter property URIs all build on it.
    return TESSARO_LV2_URI;
}

namespace
{
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";

// A URI node that frees itself.
struct Node
{
    // Owns the node, and the deleted copy constructor keeps two copies from freeing it twice; the
    // implicit conversion lets it be passed wherever lilv takes a `const LilvNode*`.
    Node (LilvWorld* world, const char* uri) : node (lilv_new_uri (world, uri)) {}
    ~Node()
    {
        lilv_node_free (node);
    }
    Node (const Node&) = delete;
    operator const LilvNode*() const
    {
        return node;
    }
    LilvNode* node;
};

std::string text (const LilvNode* node)
{
    // Turns a missing node into an empty string, so optional properties such as a missing label
    // read as "".
    return node != nullptr ? lilv_node_as_string (node) : "";
}
} // namespace

struct World::Impl
{
    LilvWorld* world = lilv_world_new();
    // IDs start at 1 because LV2 keeps URID 0 as "no URID"; mapping "a" then "b" gives 1 and 2,
    // and mapping "a" again gives 1.
    std::vector<std::string> uris; // URID n is uris[n - 1]
    // The C callbacks carry `this` as their handle and forward to `map`/`unmap`, so the features
    // are only valid while this Impl lives at the same address.
    LV2_URID_Map mapFeature{ this, [] (LV2_URID_Map_Handle self, const char* uri)
                             { return static_cast<Impl*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature{ this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid)
                                 { return static_cast<Impl*> (self)->unmap (urid); } };

    ~Impl()
    {
        lilv_world_free (world);
    }

    LV2_URID map (const std::string& uri)
    {
        // A linear search keeps each URI at one ID for the life of the world.
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID)(i + 1);
        uris.push_back (uri);
        return (LV2_URID)uris.size();
    }

    const char* unmap (LV2_URID urid) const
    {
        // IDs of 0 or beyond the table give nullptr rather than reading out of range.
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    const LilvPlugin* find (const std::string& uri) const
    {
        const Node node (world, uri.c_str());
        const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        // Loads the plug-in's own data files, so properties that `describe` reads later, such as
        // parameters and presets, can be found by querying the world.
        if (plugin != nullptr)
            lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));
        return plugin;
    }

    std::vector<Port> ports (const LilvPlugin* plugin) const
    {
        const Node input (world, LV2_CORE__InputPort), audio (world, LV2_CORE__AudioPort),
            control (world, LV2_CORE__ControlPort), atom (world, LV2_ATOM__AtomPort),
            midi (world, LV2_MIDI__MidiEvent);

        std::vector<Port> result;
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            Port p;
            p.symbol = text (lilv_port_get_symbol (plugin, port));
            p.input = lilv_port_is_a (plugin, port, input);
            // The checks run in order, so a port typed as both audio and control counts as audio;
            // anything that is none of the three becomes `other`, which `connect` refuses.
            p.kind = lilv_port_is_a (plugin, port, audio)     ? Port::Kind::audio
                     : lilv_port_is_a (plugin, port, atom)    ? Port::Kind::atom
                     : lilv_port_is_a (plugin, port, control) ? Port::Kind::control
                                                              : Port::Kind::other;
            // Only atom ports can be flagged as taking MIDI; a control port never sets it.
            p.takesMidi = p.kind == Port::Kind::atom && lilv_port_supports_event (plugin, port, midi);
            result.push_back (p);
        }
        return result;
    }
};

World::World (const std::string& bundle) : impl (std::make_unique<Impl>())
{
    auto path = bundle;
    // lilv needs a directory URI that ends in '/', so "x.lv2" becomes "x.lv2/"; an empty path
    // becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    LilvNode* bundleUri = lilv_new_file_uri (impl->world, nullptr, path.c_str());
    lilv_world_load_bundle (impl->world, bundleUri);
    lilv_node_free (bundleUri);
}

World::~World() = default;

std::optional<Description> World::describe (const std::string& uri) const
{
    const LilvPlugin* plugin = impl->find (uri);
    // An unknown URI gives an empty optional, not a partly filled description.
    if (plugin == nullptr)
        return {};

    Description description;
    LilvNode* name = lilv_plugin_get_name (plugin);
    description.name = text (name);
    lilv_node_free (name);
    description.ports = impl->ports (plugin);

    const Node writable (impl->world, LV2_PATCH__writable), label (impl->world, rdfsLabel);
    // Each parameter is an object of a `patch:writable` statement on the plug-in's URI; its
    // `rdfs:label` becomes the caption, or "" when it has none.
    LilvNodes* parameters =
        lilv_world_find_nodes (impl->world, lilv_plugin_get_uri (plugin), writable, nullptr);
    LILV_FOREACH (nodes, i, parameters)
    {
        LilvNode* caption = lilv_world_get (impl->world, lilv_nodes_get (parameters, i), label, nullptr);
        description.parameterLabels.push_back (text (caption));
        lilv_node_free (caption);
    }
    lilv_nodes_free (parameters);

    const Node preset (impl->world, LV2_PRESETS__Preset);
    // Presets are listed by URI, in the order lilv returns them.
    LilvNodes* related = lilv_plugin_get_related (plugin, preset);
    LILV_FOREACH (nodes, i, related)
    description.presets.push_back (text (lilv_nodes_get (related, i)));
    lilv_nodes_free (related);

    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    // The classes of every UI are flattened into a single list, so one UI with two classes adds
    // two entries.
    LILV_FOREACH (uis, i, uis)
    {
        const LilvNodes* classes = lilv_ui_get_classes (lilv_uis_get (uis, i));
        LILV_FOREACH (nodes, j, classes)
        description.uiClasses.push_back (text (lilv_nodes_get (classes, j)));
    }
    lilv_uis_free (uis);
    return description;
}

//==================================================================================================

struct Instance::Impl
{
    World::Impl& world;
    const LilvPlugin* plugin;
    int blockSize;
    LilvInstance* instance = nullptr;

    // The features a plug-in built with JUCE requires: URID mapping, bounded block lengths and the
    // block-length options.
    int32_t maxBlock, minBlock = 1, sequenceSize = 1 << 16;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStore;
    // Null-terminated pointers into `featureStore`; that vector is not resized afterwards, so the
    // pointers stay valid.
    std::vector<const LV2_Feature*> features;

    std::array<std::vector<float>, 2> audioOut;
    std::vector<float> controls; // by port index; only control ports are connected to theirs
    int enabledPort = -1;        // the lv2:enabled control's index
    // Stored as uint64_t so the atom buffers are 8-byte aligned, as atom sequences need.
    std::vector<uint64_t> atomIn, atomOut;
    // Parameter changes queued by `setParameter` until the next block sends them.
    std::vector<std::pair<std::string, float>> pendingParameters;

    Impl (World::Impl& w, const LilvPlugin* p, int frames)
        : world (w), plugin (p), blockSize (frames), maxBlock (frames)
    {
        const auto intType = world.map (LV2_ATOM__Int);
        for (const auto& [key, value] : { std::pair{ LV2_BUF_SIZE__maxBlockLength, &maxBlock },
                                          std::pair{ LV2_BUF_SIZE__minBlockLength, &minBlock },
                                          std::pair{ LV2_BUF_SIZE__sequenceSize, &sequenceSize } })
            options.push_back (
                { LV2_OPTIONS_INSTANCE, 0, world.map (key), sizeof (int32_t), intType, value });
        // The zeroed entry ends the options array, as the options feature needs.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

        featureStore = { { LV2_URID__map, &world.mapFeature },
                         { LV2_URID__unmap, &world.unmapFeature },
                         { LV2_OPTIONS__options, options.data() },
                         { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        for (auto& feature : featureStore)
            features.push_back (&feature);
        features.push_back (nullptr);
    }

    ~Impl()
    {
        if (instance != nullptr)
        {
            // The instance is deactivated before it is freed.
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // Connects every port; false when the plug-in has ports this host does not drive.
    bool connect()
    {
        // Needs `instance` set already, because each branch connects a port of it.
        const auto ports = world.ports (plugin);
        controls.assign (ports.size(), 0.0f);
        std::vector<float> defaults (ports.size());
        // Only defaults are asked for; ports without a default come back as NaN and are set to 0
        // below.
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        // 65536 bytes make 8192 words for each atom buffer.
        atomIn.assign ((size_t)sequenceSize / sizeof (uint64_t), 0);
        atomOut.assign ((size_t)sequenceSize / sizeof (uint64_t), 0);
        size_t audioOutputs = 0;
        int atomInputs = 0;
        for (uint32_t i = 0; i < ports.size(); ++i)
        {
            const auto& port = ports[i];
            // Only the first two audio outputs are taken; a third, or any audio input, falls
            // through to the final `else` and fails the connection.
            if (port.kind == Port::Kind::audio && !port.input && audioOutputs < audioOut.size())
            {
                audioOut[audioOutputs].assign ((size_t)blockSize, 0.0f);
                lilv_instance_connect_port (instance, i, audioOut[audioOutputs++].data());
            }
            else if (port.kind == Port::Kind::atom)
            {
                atomInputs += port.input ? 1 : 0;
                // Every atom input shares `atomIn` and every atom output shares `atomOut`.
                lilv_instance_connect_port (instance, i, port.input ? atomIn.data() : atomOut.data());
            }
            else if (port.kind == Port::Kind::control)
            {
                controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                // Found by the symbol "enabled"; `setEnabled` only acts when this index is set.
                if (port.symbol == "enabled")
                    enabledPort = (int)i;
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else
                return false;
        }
        // Accepts only plug-ins with exactly two audio outputs and exactly one atom input.
        return audioOutputs == 2 && atomInputs == 1;
    }

    // Embeds the interface of `descriptor` in a new host window on `display` and runs it.
    std::optional<Instance::Window> embed (Display* display, const LV2UI_Descriptor& descriptor,
                                           const char* bundle, int milliseconds)
    {
        const ::Window parent =
            XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 900, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        Instance::Window seen;
        // Records the size the interface asks for through the resize feature; 0 tells it the
        // request was taken.
        LV2UI_Resize resize{ &seen, [] (LV2UI_Feature_Handle self, int width, int height)
                             {
                                 static_cast<Instance::Window*> (self)->askedWidth = width;
                                 static_cast<Instance::Window*> (self)->askedHeight = height;
                                 return 0;
                             } };
        const LV2_Feature access{ LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) };
        const LV2_Feature parentFeature{ LV2_UI__parent, reinterpret_cast<void*> (parent) };
        const LV2_Feature resizeFeature{ LV2_UI__resize, &resize };
        // Copies the host features without their null terminator, adds the three interface
        // features, then ends the list with a new null.
        std::vector<const LV2_Feature*> uiFeatures (features.begin(), features.end() - 1);
        for (const auto* feature : { &access, &parentFeature, &resizeFeature })
            uiFeatures.push_back (feature);
        uiFeatures.push_back (nullptr);

        LV2UI_Widget widget = nullptr;
        LV2UI_Handle ui = descriptor.instantiate (
            &descriptor, pluginUri().c_str(), bundle,
            [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, this, &widget,
            uiFeatures.data());
        if (ui != nullptr)
        {
            // The interface runs its event loop from the host's idle calls.
            const auto* idle =
                static_cast<const LV2UI_Idle_Interface*> (descriptor.extension_data (LV2_UI__idleInterface));
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
            // Calls idle about every 10 ms for the whole given time; with no idle interface it
            // only waits.
            while (std::chrono::steady_clock::now() < until)
            {
                if (idle != nullptr)
                    idle->idle (ui);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }

            XSync (display, False);
            // The widget handle of an X11 interface is its X window ID.
            const auto child = (::Window) reinterpret_cast<uintptr_t> (widget);
            XWindowAttributes attributes;
            ::Window root = 0, parentOfChild = 0, *children = nullptr;
            unsigned int count = 0;
            if (child != 0 && XGetWindowAttributes (display, child, &attributes) != 0 &&
                XQueryTree (display, child, &root, &parentOfChild, &children, &count) != 0)
            {
                seen.width = attributes.width;
                seen.height = attributes.height;
                // Counts as embedded only if the widget's parent is the host window and the widget
                // is viewable.
                seen.embedded = parentOfChild == parent && attributes.map_state == IsViewable;
            }
            if (children != nullptr)
                XFree (children);
            // The interface is cleaned up before the parent window it lives in is destroyed.
            descriptor.cleanup (ui);
        }

        XDestroyWindow (display, parent);
        XSync (display, False);
        // Empty when the interface would not instantiate; otherwise the size seen and the size
        // asked for.
        return ui != nullptr ? std::optional (seen) : std::nullopt;
    }

    // One time:Position object at the forge's current event.
    void forgePosition (LV2_Atom_Forge& forge, const Position& position)
    {
        const bool ardour = position.shape == Position::Shape::barAndBeat;
        // Beats of the bar's unit from the song's start, and the bar they lie in.
        const double beats = position.beat * position.beatUnit / 4.0;
        const double bar = std::floor (beats / position.beatsPerBar);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, world.map (LV2_TIME__Position));
        // When `ardour` is set, frame and barBeat are written instead of beat; the other shapes
        // write beat and no frame.
        if (ardour)
        {
            lv2_atom_forge_key (&forge, world.map (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, position.hostFrame);
        }
        lv2_atom_forge_key (&forge, world.map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, position.playing ? 1.0f : 0.0f);
        // The speed-only shape stops after speed, so it never carries bar, tempo or metre.
        if (position.shape == Position::Shape::speedOnly)
        {
            lv2_atom_forge_pop (&forge, &object);
            return;
        }
        if (!ardour)
        {
            lv2_atom_forge_key (&forge, world.map (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, position.beat);
        }
        lv2_atom_forge_key (&forge, world.map (LV2_TIME__bar));
        lv2_atom_forge_long (&forge, (int64_t)bar);
        if (ardour)
        {
            lv2_atom_forge_key (&forge, world.map (LV2_TIME__barBeat));
            lv2_atom_forge_float (&forge, (float)(beats - bar * position.beatsPerBar));
        }
        lv2_atom_forge_key (&forge, world.map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, position.beatUnit);
        lv2_atom_forge_key (&forge, world.map (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, position.beatsPerBar);
        lv2_atom_forge_key (&forge, world.map (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&forge, (float)position.bpm);
        lv2_atom_forge_pop (&forge, &object);
    }

    // The block's input sequence in frame order; at the same frame the positions come first, then
    // parameter changes (all at frame 0), then the MIDI events.
    void forgeInput (const std::vector<MidiEvent>& midi, const std::vector<Position>& positions)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &world.mapFeature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()),
                                   atomIn.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        auto position = positions.begin();
        auto event = midi.begin();
        bool parametersSent = false;
        // Merges positions and MIDI by frame, so each list is assumed to be sorted by frame; the
        // `!parametersSent` term makes the loop run at least once, so the parameter queue is
        // cleared even in a block with no events.
        while (position != positions.end() || event != midi.end() || !parametersSent)
        {
            const uint32_t next = std::min (position != positions.end() ? position->frame : UINT32_MAX,
                                            event != midi.end() ? event->frame : UINT32_MAX);
            // Positions at frame 0 go before the parameters; later positions wait until the
            // parameters are out, which happens as soon as no frame-0 position is left.
            if (position != positions.end() && position->frame == next && (parametersSent || next == 0))
            {
                lv2_atom_forge_frame_time (&forge, position->frame);
                forgePosition (forge, *position++);
            }
            else if (!parametersSent)
            {
                for (const auto& [id, value] : pendingParameters)
                {
                    lv2_atom_forge_frame_time (&forge, 0);
                    LV2_Atom_Forge_Frame object;
                    lv2_atom_forge_object (&forge, &object, 0, world.map (LV2_PATCH__Set));
                    lv2_atom_forge_key (&forge, world.map (LV2_PATCH__property));
                    // The property URI is the plug-in URI, a colon and the id, so an id "gain"
                    // gives "<plugin URI>:gain".
                    lv2_atom_forge_urid (&forge, world.map (pluginUri() + ":" + id));
                    lv2_atom_forge_key (&forge, world.map (LV2_PATCH__value));
                    lv2_atom_forge_float (&forge, value);
                    lv2_atom_forge_pop (&forge, &object);
                }
                // Queued changes are sent once only, in the next block.
                pendingParameters.clear();
                parametersSent = true;
            }
            else
            {
                lv2_atom_forge_frame_time (&forge, event->frame);
                lv2_atom_forge_atom (&forge, (uint32_t)event->bytes.size(), world.map (LV2_MIDI__MidiEvent));
                lv2_atom_forge_write (&forge, event->bytes.data(), (uint32_t)event->bytes.size());
                ++event;
            }
        }
        lv2_atom_forge_pop (&forge, &sequence);

        // The output port's size tells the plug-in how much room it has to write into.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        // The plug-in overwrites this header as it writes, so it is reset before every block.
        out->atom.size = (uint32_t)(atomOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        out->atom.type = world.map (LV2_ATOM__Chunk);
    }
};

std::unique_ptr<Instance> World::instantiate (const std::string& uri, double sampleRate, int blockSize)
{
    const LilvPlugin* plugin = impl->find (uri);
    if (plugin == nullptr)
        return nullptr;

    // Built on the heap so that the option and feature pointers into it stay fixed.
    auto state = std::make_unique<Instance::Impl> (*impl, plugin, blockSize);
    state->instance = lilv_plugin_instantiate (plugin, sampleRate, state->features.data());
    // Gives null when the URI is unknown, the plug-in fails to instantiate, or `connect` refuses
    // its ports; activation only follows a full connection.
    if (state->instance == nullptr || !state->connect())
        return nullptr;
    lilv_instance_activate (state->instance);
    return std::make_unique<Instance> (std::move (state));
}

Instance::Instance (std::unique_ptr<Impl> state) : impl (std::move (state)) {}

Instance::~Instance() = default;

void Instance::setParameter (const std::string& id, float value)
{
    // Nothing is sent until the next `run`, which sends it at frame 0 and clears the queue.
    impl->pendingParameters.emplace_back (id, value);
}

std::array<std::vector<float>, 2> Instance::run (const std::vector<MidiEvent>& midi, int frames,
                                                 std::optional<Position> position)
{
    // A single optional position becomes a list of none or one.
    return run (midi, frames,
                position.has_value() ? std::vector<Position>{ *position } : std::vector<Position>{});
}

void Instance::setEnabled (bool enabled)
{
    // Does nothing when the plug-in has no "enabled" port; since that port reads `controls`
    // directly, the value counts from the next block.
    if (impl->enabledPort >= 0)
        impl->controls[(size_t)impl->enabledPort] = enabled ? 1.0f : 0.0f;
}

std::array<std::vector<float>, 2> Instance::run (const std::vector<MidiEvent>& midi, int frames,
                                                 const std::vector<Position>& positions)
{
    // Blocks longer than the size given at instantiation would overrun the audio buffers.
    assert (frames <= impl->blockSize);
    impl->forgeInput (midi, positions);
    lilv_instance_run (impl->instance, (uint32_t)frames);

    std::array<std::vector<float>, 2> result;
    for (size_t c = 0; c < result.size(); ++c)
        result[c].assign (impl->audioOut[c].begin(), impl->audioOut[c].begin() + frames);
    return result;
}

std::string Instance::saveState (const std::string& directory)
{
    // lilv asks for the control inputs' values by symbol; they live in `controls`, by port index.
    const auto portValue = [] (const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void*
    {
        auto& me = *static_cast<Impl*> (self);
        LilvNode* name = lilv_new_string (me.world.world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (me.plugin, name);
        lilv_node_free (name);
        if (port == nullptr)
            return nullptr;
        *size = sizeof (float);
        *type = me.world.map (LV2_ATOM__Float);
        return &me.controls[lilv_port_get_index (me.plugin, port)];
    };

    auto& w = impl->world;
    LilvState* state = lilv_state_new_from_instance (
        impl->plugin, impl->instance, &w.mapFeature, nullptr, nullptr, nullptr, directory.c_str(), portValue,
        impl.get(), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, impl->features.data());
    if (state == nullptr)
        return {};
    const int failed = lilv_state_save (w.world, &w.mapFeature, &w.unmapFeature, state, nullptr,
                                        directory.c_str(), "state.ttl");
    lilv_state_free (state);
    // Gives the path of the written "state.ttl", or an empty string when building or saving the
    // state fails.
    return failed != 0 ? std::string() : directory + "/state.ttl";
}

std::optional<Instance::Window> Instance::openWindow (int milliseconds)
{
    auto& w = impl->world;
    const Node x11 (w.world, LV2_UI__X11UI);
    const LilvUI* ui = nullptr;
    LilvUIs* uis = lilv_plugin_get_uis (impl->plugin);
    // When several UIs are X11 UIs, the last in the list is used.
    LILV_FOREACH (uis, i, uis)
    if (lilv_ui_is_a (lilv_uis_get (uis, i), x11))
        ui = lilv_uis_get (uis, i);

    // A display is opened only when an X11 UI exists, so without one the result stays empty.
    Display* display = ui != nullptr ? XOpenDisplay (nullptr) : nullptr;
    std::optional<Window> result;
    if (display != nullptr)
    {
        // Xlib's error handler is one for the whole process: while the window is open, errors on
        // any connection are ignored, as the framework's own handler does, instead of Xlib's
        // default ending the process.
        const auto previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
        const std::string uri = lilv_node_as_uri (lilv_ui_get_uri (ui));
        // RTLD_NOW resolves every symbol at load, so a library with missing symbols fails here
        // rather than later.
        if (void* library = dlopen (binary, RTLD_NOW))
        {
            using Entry = const LV2UI_Descriptor* (*)(uint32_t);
            const auto entry = reinterpret_cast<Entry> (dlsym (library, "lv2ui_descriptor"));
            // Asks for descriptors by index until the list ends with null or one whose URI matches
            // has been embedded.
            for (uint32_t i = 0; entry != nullptr && !result; ++i)
            {
                const LV2UI_Descriptor* descriptor = entry (i);
                if (descriptor == nullptr)
                    break;
                if (uri == descriptor->URI)
                    result = impl->embed (display, *descriptor, bundle, milliseconds);
            }
            // The library is closed only after `embed` has cleaned up the interface.
            dlclose (library);
        }
        lilv_free (binary);
        lilv_free (bundle);
        XCloseDisplay (display);
        // Xlib's handler is put back only after the display is closed, so errors raised while
        // closing are ignored too.
        XSetErrorHandler (previousHandler);
    }
    lilv_uis_free (uis);
    return result;
}

bool Instance::restoreState (const std::string& stateFile)
{
    auto& w = impl->world;
    // False only when the file cannot be loaded; the restore itself reports nothing back, so true
    // means the state was parsed and applied.
    LilvState* state = lilv_state_new_from_file (w.world, &w.mapFeature, nullptr, stateFile.c_str());
    if (state == nullptr)
        return false;
    lilv_state_restore (state, impl->instance, nullptr, nullptr, 0, impl->features.data());
    lilv_state_free (state);
    return true;
}
} // namespace lv2host
