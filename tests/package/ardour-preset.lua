-- Run by tests/package/ardour-preset.sh in Ardour's headless Lua host (ardour7-lua):
--   ardour7-lua ardour-preset.lua SESSION_DIR LABEL [once-notified] NAME=VALUE...
-- Makes a session in SESSION_DIR on the dummy audio backend, puts Vantrel Vorl on a stereo track,
-- loads the preset LABEL through Ardour's own preset loader (the path that hung for good while the
-- plug-in called back into Ardour from inside the load), and checks each NAME=VALUE: the value
-- Ardour now holds for the parameter it lists as NAME (this plug-in's values are normalised, 0 to
-- 1, as `vorl info` shows them). The values are read again a second later, once the plug-in's
-- deferred notification has reached Ardour; then the preset is loaded once more and the session
-- closed at once, while that notification may still be on its way. Any failure raises an error.
-- With once-notified the values are checked only a second later: for a plug-in whose values
-- Ardour learns from that notification alone (the JUCE 7.0.5 build's wrapper).

local tolerance = 1e-4

local session_dir, label = arg[1], arg[2]
local first, immediately = 3, true
if arg[3] == "once-notified" then
	first, immediately = 4, false
end
assert (session_dir and label and arg[first], "usage: ardour-preset.lua SESSION_DIR LABEL [once-notified] NAME=VALUE...")
local expected = {}
for i = first, #arg do
	local name, value = string.match (arg[i], "^(.-)=([-+0-9.eE]+)$")
	assert (name and tonumber (value), "not NAME=NUMBER: " .. arg[i])
	expected[#expected + 1] = { name = name, value = tonumber (value) }
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy audio backend")
assert (create_session (session_dir, "preset", 48000), "could not make a session in " .. session_dir)

local proc = ARDOUR.LuaAPI.new_plugin (Session, "Vantrel Vorl", ARDOUR.PluginType.VST3, "")
assert (not proc:isnil (), "Ardour does not find the VST 3 plug-in Vantrel Vorl")
local tracks = Session:new_audio_track (2, 2, nil, 1, "Vorl", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "could not add the plug-in to a track")
local insert = proc:to_insert ()
local plugin = insert:plugin (0)

-- The parameters Ardour lists, by name, and what it holds for each.
local index = {}
for i = 0, plugin:parameter_count () - 1 do
	if plugin:parameter_is_input (i) then
		index[plugin:parameter_label (i)] = i
	end
end
local function value_of (name)
	local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, index[name])
	return value
end
local before = {}
for _, e in ipairs (expected) do
	assert (index[e.name], "Ardour lists no parameter named " .. e.name)
	before[e.name] = value_of (e.name)
end

local preset = plugin:preset_by_label (label)
assert (preset, "Ardour finds no preset named '" .. label .. "' for Vantrel Vorl")
print ("loading preset '" .. label .. "' (" .. preset.uri .. ")")
assert (plugin:load_preset (preset), "Ardour could not load the preset '" .. label .. "'")
print ("loaded")

local function check (when)
	local wrong = {}
	for _, e in ipairs (expected) do
		local got = value_of (e.name)
		print (string.format ("  %-10s %.6f (expected %.6f, %.6f before the load) %s", e.name, got, e.value, before[e.name], when))
		if math.abs (got - e.value) > tolerance then
			wrong[#wrong + 1] = string.format ("%s is %.6f, not %.6f", e.name, got, e.value)
		end
	end
	assert (#wrong == 0, "after loading '" .. label .. "' (" .. when .. "): " .. table.concat (wrong, "; "))
end
if immediately then
	check ("just after the load")
end

-- A check that would pass without the load proves nothing.
local changed = false
for _, e in ipairs (expected) do
	if math.abs (before[e.name] - e.value) > tolerance then
		changed = true
	end
end
assert (changed, "every expected value is the one before the load: choose values the preset changes")

sleep (1)
check ("a second later")

-- The plug-in goes away while its notification of this load may still be on its way.
assert (plugin:load_preset (preset), "Ardour could not load the preset a second time")
close_session ()
print ("ardour-preset: '" .. label .. "' loaded and read back; the session closed")
