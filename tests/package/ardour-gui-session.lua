-- Run by tests/package/ardour-gui-keys.sh in Ardour's headless Lua host (ardour7-lua):
--   ardour7-lua ardour-gui-session.lua SESSION_DIR NAME
-- Makes the session NAME in SESSION_DIR on the dummy audio backend, with one stereo track carrying
-- Vantrel Vorl, saves it and prints "plug-in ROUTE_ID PROCESSOR_ID": the IDs Ardour's window
-- names the plug-in's window by. Any failure raises an error.

local session_dir, name = arg[1], arg[2]
assert (session_dir and name, "usage: ardour-gui-session.lua SESSION_DIR NAME")

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy audio backend")
assert (create_session (session_dir, name, 48000), "could not make a session in " .. session_dir)

local proc = ARDOUR.LuaAPI.new_plugin (Session, "Vantrel Vorl", ARDOUR.PluginType.VST3, "")
assert (not proc:isnil (), "Ardour does not find the VST 3 plug-in Vantrel Vorl")
local tracks = Session:new_audio_track (2, 2, nil, 1, "Vorl", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "could not add the plug-in to a track")

Session:save_state ("", false, false, false, false, false)
print ("plug-in " .. track:to_stateful ():id ():to_s () .. " " .. proc:to_stateful ():id ():to_s ())
close_session ()
