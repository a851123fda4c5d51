-- ardour-outputs.lua — the Ardour side of ardour-outputs.sh (Ardour 7, headless Lua session tool).
--
--   ardour7-lua ardour-outputs.lua build  SESSION_DIR BUNDLE
--   ardour7-lua ardour-outputs.lua export SESSION_DIR OUT.wav START-END PRESET_UUID [save] [track]
--                                        [main-only] [only=FIRST-LAST]
--   ardour7-lua ardour-outputs.lua record SESSION_DIR SECONDS
--
-- build:  a session with a MIDI track "Drums" whose instrument is the VST3 plug-in of BUNDLE, without
--         strict I/O, so the track has a port for each of the plug-in's 18 outputs ("Stereo", then
--         "Pad 1" .. "Pad 8", two channels each) and Ardour maps every one of them, and its panner
--         bypassed, so each output carries the plug-in's channel of that number; an audio track
--         "Pad 1" whose inputs are the MIDI track's outputs 3 and 4 (the plug-in's "Pad 1" bus) and
--         nothing else, and whose outputs go nowhere, so the master bus hears the main output (and
--         pads 2..8's own outputs) only; "Sync DAW" off, so the plug-in's own sequencer stays
--         quiet; a 2-bar MIDI region at 0 (120 BPM) with notes 36 (pad 1) and 38 (pad 3).
-- export: load the session, print how it is wired, optionally save it again (the plug-in's state
--         as the loaded plug-in gives it back), then export [START, END) seconds of the master bus
--         to OUT.wav. With "track" the master bus hears the audio track "Pad 1" alone first (the
--         MIDI track's outputs off the master, the audio track's outputs on it, the audio track
--         monitoring its input); with "main-only" the plug-in insert's output map keeps the
--         plug-in's outputs 1 and 2 only (as a user unticks the others in the pin map), with
--         "only=FIRST-LAST" the master bus hears the MIDI track's outputs FIRST..LAST alone. The
--         session is not saved after any of these.
-- record: load the session, record-arm the audio track "Pad 1", record from 0 for SECONDS in real
--         time, stop, save, and print the recorded region and the names of its sources (one
--         file per channel in the session's interchange/*/audiofiles).
--
-- Every result line starts with "AOUT "; a run that got to its end prints "AOUT done MODE".
-- The Dummy backend ("None (Dummy)") is used throughout.

local mode = arg[1]
local function say(...)
	local parts = {}
	for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end
	print("AOUT " .. table.concat(parts, " "))
end
local function fail(msg)
	say("error", msg)
	error(msg, 0)
end
local function basename(p) return (string.gsub(p, "^.*/", "")) end
local function dirname(p) return (string.match(p, "^(.*)/[^/]*$") or ".") end

local AUDIO = ARDOUR.DataType("audio")
local MIDI = ARDOUR.DataType("midi")
local NOGROUP = PBD.GroupControlDisposition.NoGroup

-- Beats (quarter notes from the region start, 120 BPM: 0.5 s each) and MIDI notes of the region:
-- pad 1 at 0.5 s and 2.5 s, pad 3 at 1.5 s and 3.5 s.
local NOTES = { {1, 36}, {3, 38}, {5, 36}, {7, 38} }

local function setup_backend()
	local be = AudioEngine:set_backend("None (Dummy)", "", "")
	if not be or be:isnil() then fail("cannot select the None (Dummy) backend") end
end

local function find_plugin(bundle)
	bundle = string.gsub(bundle, "/+$", "")
	for p in ARDOUR.LuaAPI.list_plugins():iter() do
		if p.type == ARDOUR.PluginType.VST3 and string.sub(p.path, 1, #bundle + 1) == bundle .. "/" then
			return p
		end
	end
	return nil
end

local function route_named(name)
	local r = Session:route_by_name(name)
	if r:isnil() then fail("no route " .. name) end
	return r
end

local function drums() return route_named("Drums") end
local function pad_track() return route_named("Pad 1") end

local function the_instrument(t)
	local proc = t:the_instrument()
	if proc:isnil() then fail("the MIDI track has no instrument") end
	local plug = proc:to_insert():plugin(0)
	if plug:isnil() then fail("the instrument processor holds no plug-in") end
	return proc, plug
end

-- "a>b,c" for each audio port of an IO: where it is connected
local function wiring(io)
	local parts = {}
	for i = 0, io:n_ports():n_audio() - 1 do
		local port = io:audio(i)
		local to = {}
		for _, other in ipairs({ "Master/audio_in 1", "Master/audio_in 2", "Pad 1/audio_in 1",
		                         "Pad 1/audio_in 2", "Drums/audio_out 3", "Drums/audio_out 4" }) do
			if port:connected_to(other) then to[#to + 1] = other end
		end
		if #to > 0 or i < 4 then
			parts[#parts + 1] = string.format("%d>%s", i + 1, #to > 0 and table.concat(to, "+") or "-")
		end
	end
	return table.concat(parts, " ")
end

local function describe_session()
	local t = drums()
	local proc, plug = the_instrument(t)
	local pi = proc:to_insert()
	local om = pi:output_map(0)
	local mapped = {}
	for i = 0, pi:natural_output_streams():n_audio() - 1 do
		local o = om:get(AUDIO, i)
		if o ~= ARDOUR.ChanMapping.Invalid then mapped[#mapped + 1] = i .. ">" .. o end
	end
	say("instrument", proc:display_name(), "strict-io=" .. tostring(t:strict_io()),
	    "panner-bypassed=" .. tostring(t:panner_shell():bypassed()),
	    "plugin-outputs=" .. pi:natural_output_streams():n_audio(),
	    "insert-outputs=" .. pi:output_streams():n_audio(), "track-outputs=" .. t:n_outputs():n_audio(),
	    "output-map=" .. table.concat(mapped, ","))
	say("wiring", "Drums out: " .. wiring(t:output()))
	local a = pad_track()
	say("wiring", "Pad 1 in: " .. wiring(a:input()) .. "; Pad 1 out: " .. wiring(a:output()))
	for i = 0, plug:parameter_count() - 1 do
		local cid, refs = plug:nth_parameter(i, true)
		local ok = refs
		if type(refs) == "table" then ok = refs[2] end
		if ok and plug:parameter_is_input(cid) and plug:parameter_label(cid) == "Sync DAW" then
			say("param", string.format("Sync DAW=%.3f", ARDOUR.LuaAPI.get_processor_param(proc, i, true)))
		end
	end
end

local function open(dir)
	setup_backend()
	local s = load_session(dir, basename(dir))
	if not s then fail("load_session failed for " .. dir) end
	say("loaded", Session:name(), "rate=" .. Session:nominal_sample_rate())
end

---------------------------------------------------------------------------------------------------

local function do_build(dir, bundle)
	setup_backend()
	if not create_session(dir, basename(dir), 48000) then fail("create_session failed for " .. dir) end
	local p = find_plugin(bundle)
	if not p then fail("no VST3 plug-in from " .. bundle .. " in Ardour's plug-in list") end
	say("plugin", "name=" .. p.name, "| vendor=" .. p.creator, "| uid=" .. p.unique_id,
	    "| audio_out=" .. p.n_outputs:n_audio(), "| midi_in=" .. p.n_inputs:n_midi())

	-- strict I/O off: the track gets as many outputs as the plug-in has (with it on, Ardour keeps
	-- the instrument to the track's two)
	local tl = Session:new_midi_track(ARDOUR.ChanCount(MIDI, 1), ARDOUR.ChanCount(AUDIO, 2),
	                                  false, p, nil, nil, 1, "Drums",
	                                  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
	                                  true, false)
	if tl:size() ~= 1 then fail("new_midi_track made " .. tl:size() .. " tracks") end
	local t = tl:front()
	local proc, plug = the_instrument(t)
	if t:n_outputs():n_audio() < 4 then
		fail("the MIDI track has " .. t:n_outputs():n_audio() .. " audio outputs, not the plug-in's " ..
		     p.n_outputs:n_audio())
	end

	-- With 18 outputs the track gets Ardour's VBAP panner (its only one for more than two outputs),
	-- which spreads each channel over neighbouring outputs (the main output's left and right come
	-- out of outputs 9 to 12, "Pad 1" out of 11 to 14): bypassed, channel n of the plug-in leaves
	-- by output n.
	t:panner_shell():set_bypassed(true)
	if not t:panner_shell():bypassed() then fail("cannot bypass the MIDI track's panner") end

	local al = Session:new_audio_track(2, 2, nil, 1, "Pad 1", ARDOUR.PresentationInfo.max_order,
	                                   ARDOUR.TrackMode.Normal, false)
	if al:size() ~= 1 then fail("new_audio_track made " .. al:size() .. " tracks") end
	local a = al:front()
	sleep(1) -- Ardour connects new ports to the master bus from another thread

	-- outputs 3 and 4 (the "Pad 1" bus) to the audio track only; the audio track to nowhere
	for c = 0, 1 do
		local out = t:output():audio(2 + c)
		out:disconnect_all()
		local rc = out:connect(a:input():audio(c):name())
		if rc ~= 0 then fail("cannot connect " .. out:name() .. " to " .. a:input():audio(c):name()) end
		a:output():audio(c):disconnect_all()
	end

	-- the plug-in's sequencer off: only the region's notes sound
	local synced = false
	for i = 0, plug:parameter_count() - 1 do
		local cid, refs = plug:nth_parameter(i, true)
		local ok = refs
		if type(refs) == "table" then ok = refs[2] end
		if ok and plug:parameter_is_input(cid) and plug:parameter_label(cid) == "Sync DAW" then
			synced = ARDOUR.LuaAPI.set_processor_param(proc, i, 0)
		end
	end
	if not synced then fail("cannot set the plug-in's Sync DAW parameter") end

	local sr = Session:nominal_sample_rate()
	local bpm = Temporal.TempoMap.read():tempo_at(Temporal.timepos_t(0)):note_types_per_minute()
	if math.abs(bpm - 120) > 1e-6 then fail("session tempo is " .. bpm .. ", not 120") end
	-- Ardour 7's Lua has no "new MIDI region" call; bouncing 2 bars of the (empty) track without
	-- processing gives an empty MIDI region with its own source.
	local r = t:bounce_range(0, 4 * sr, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(),
	                                    false, "notes")
	if r:isnil() then fail("bounce_range gave no region") end
	local pl = t:playlist()
	Session:begin_reversible_command("insert region")
	pl:to_stateful():clear_changes()
	pl:add_region(r, Temporal.timepos_t(0), 1, false, 0, 0, false)
	Session:add_stateful_diff_command(pl:to_statefuldestructible())
	Session:commit_reversible_command(nil)
	local mm = r:to_midiregion():model()
	local cmd = mm:new_note_diff_command("add notes")
	for _, n in ipairs(NOTES) do
		cmd:add(ARDOUR.LuaAPI.new_noteptr(1, Temporal.Beats(n[1], 0), Temporal.Beats(0, 480), n[2], 100))
	end
	mm:apply_command(Session, cmd)
	local count = #ARDOUR.LuaAPI.note_list(mm):table()
	if count ~= #NOTES then fail("region holds " .. count .. " notes, expected " .. #NOTES) end
	local notes = {}
	for _, n in ipairs(NOTES) do notes[#notes + 1] = string.format("%d@%.1fs", n[2], n[1] * 60 / bpm) end
	say("region", r:name(), "start=" .. r:position():samples(), "length=" .. r:length():samples(),
	    "notes=" .. table.concat(notes, ","))
	sleep(0.3)
	describe_session()
	Session:save_state("")
	say("saved", Session:path())
end

local KEEP = {} -- Ardour 7.3's SimpleExport can corrupt the heap when Lua frees it: keep it to exit

local function do_export(dir, out, range, preset, rest)
	local t_start, t_end = string.match(range or "", "^([%d.]+)-([%d.]+)$")
	if not t_start then fail("bad range " .. tostring(range) .. " (want START-END in seconds)") end
	open(dir)
	local track, save, main_only, only_from, only_to = false, false, false, nil, nil
	for _, a in ipairs(rest) do
		local f, t = string.match(a, "^only=(%d+)-(%d+)$")
		if a == "track" then track = true elseif a == "save" then save = true
		elseif a == "main-only" then main_only = true
		elseif f then only_from, only_to = tonumber(f), tonumber(t)
		else fail("bad option " .. a) end
	end
	describe_session()
	if save then
		Session:save_state("")
		say("saved", Session:path())
	end
	if track then
		local t, a = drums(), pad_track()
		for i = 0, t:output():n_ports():n_audio() - 1 do
			local port = t:output():audio(i)
			for _, m in ipairs({ "Master/audio_in 1", "Master/audio_in 2" }) do
				if port:connected_to(m) then port:disconnect(m) end
			end
		end
		for c = 0, 1 do
			if a:output():audio(c):connect("Master/audio_in " .. (c + 1)) ~= 0 then
				fail("cannot connect the audio track to the master bus")
			end
		end
		a:to_track():monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, NOGROUP)
		sleep(0.3)
		say("rewired", "Drums out: " .. wiring(t:output()) .. "; Pad 1 out: " .. wiring(a:output()) ..
		    "; Pad 1 monitoring input")
	end

	if main_only then
		-- the plug-in's outputs 1 and 2 ("Stereo") mapped, the rest left unconnected in the pin map
		local pi = drums():the_instrument():to_insert()
		local cm = ARDOUR.ChanMapping()
		cm:set(AUDIO, 0, 0)
		cm:set(AUDIO, 1, 1)
		pi:set_output_map(0, cm)
		sleep(0.3)
		describe_session()
	end
	if only_from then
		-- the master bus hears the MIDI track's outputs only_from .. only_to alone (odd ones left,
		-- even ones right)
		local t = drums()
		for i = 0, t:output():n_ports():n_audio() - 1 do
			local port = t:output():audio(i)
			port:disconnect_all()
			if i + 1 >= only_from and i + 1 <= only_to then
				port:connect("Master/audio_in " .. (i % 2 + 1))
			end
		end
		sleep(0.3)
		say("rewired", "Drums out: " .. wiring(t:output()))
	end

	local sr = Session:nominal_sample_rate()
	local e = Session:simple_export()
	KEEP[#KEEP + 1] = e
	e:set_name((string.gsub(basename(out), "%.wav$", "")))
	e:set_folder(dirname(out))
	e:set_range(math.floor(tonumber(t_start) * sr + 0.5), math.floor(tonumber(t_end) * sr + 0.5))
	if not e:set_preset(preset) then fail("export preset " .. preset .. " not found") end
	if not e:check_outputs() then fail("master bus has no outputs to export") end
	local ok = e:run_export()
	say("export", ok and "ok" or "failed", out)
	if not ok then fail("run_export failed") end
end

local function do_record(dir, seconds)
	open(dir)
	describe_session()
	local a = pad_track()
	local meter = a:peak_meter()
	Session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop,
	                       ARDOUR.TransportRequestSource.TRS_UI)
	sleep(0.5)
	a:to_track():rec_enable_control():set_value(1, NOGROUP)
	Session:maybe_enable_record(false)
	sleep(0.3)
	if a:to_track():rec_enable_control():get_value() ~= 1 then fail("the audio track does not record-arm") end
	meter:reset_max()
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	local recorded = false
	local t_end = ARDOUR.LuaAPI.monotonic_time() + seconds * 1e6
	while ARDOUR.LuaAPI.monotonic_time() < t_end do
		sleep(0.1)
		recorded = recorded or Session:actively_recording()
	end
	local pos = Session:transport_sample()
	local peak = math.max(meter:meter_level(0, ARDOUR.MeterType.MeterMaxPeak),
	                      meter:meter_level(1, ARDOUR.MeterType.MeterMaxPeak))
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	local t_stop = ARDOUR.LuaAPI.monotonic_time() + 10 * 1e6
	repeat sleep(0.2) until not Session:transport_rolling() or ARDOUR.LuaAPI.monotonic_time() > t_stop
	sleep(1) -- the butler writes the capture files and makes the region
	Session:disable_record(false, false)
	a:to_track():rec_enable_control():set_value(0, NOGROUP)
	say("roll", "recorded=" .. tostring(recorded), "position=" .. pos,
	    string.format("seconds=%.2f", pos / Session:nominal_sample_rate()),
	    string.format("track-meter-max-peak-dbfs=%.1f", peak))
	if not recorded then fail("the session did not record") end
	local pl = a:to_track():playlist()
	local n = 0
	for r in pl:region_list():iter() do
		n = n + 1
		local ar = r:to_audioregion()
		if ar:isnil() then fail("the recorded region is not audio") end
		local files = {}
		for c = 0, ar:n_channels() - 1 do
			files[#files + 1] = r:source(c):name()
		end
		say("recorded-region", r:name(), "position=" .. r:position():samples(),
		    "start=" .. r:start():samples(), "length=" .. r:length():samples(),
		    "files=" .. table.concat(files, "|"))
	end
	if n == 0 then fail("no region recorded on the audio track") end
	Session:save_state("")
	say("saved", Session:path())
end

---------------------------------------------------------------------------------------------------

if mode == "build" then
	do_build(arg[2], arg[3])
elseif mode == "export" then
	local rest = {}
	for i = 6, #arg do rest[#rest + 1] = arg[i] end
	do_export(arg[2], arg[3], arg[4], arg[5], rest)
elseif mode == "record" then
	do_record(arg[2], tonumber(arg[3]))
else
	fail("unknown mode " .. tostring(mode))
end
say("done", mode)
