# Sourced by the scripts here that run Debian's Ardour 7 (ardour-preset.sh, ardour-gui-keys.sh): a
# private home for Ardour, the plug-in put where Ardour looks for a user's plug-ins, and Ardour's
# own VST 3 scanner run over it. Each function prints what went wrong, prefixed with $me, and
# returns 1 on a failure.

# HOME and the XDG folders in DIR, so that nothing of the caller's Ardour (its settings, its
# plug-in cache) takes part, and nothing is left behind.
ardour_home()
{
    mkdir -p "$1"
    export HOME=$1 XDG_CONFIG_HOME=$1/.config XDG_CACHE_HOME=$1/.cache XDG_DATA_HOME=$1/.local/share
}

# Copies DIR, a ~/.vst3 folder holding the bundle (as scripts/install.sh or the .tar.gz leave it),
# into the home's ~/.vst3; Ardour would take one in /usr/lib/vst3 first.
ardour_take_vst3()
{
    if [ -e "/usr/lib/vst3/Vantrel Vorl.vst3" ]; then
        echo "$me: --vst3 checks a user's install, but /usr/lib/vst3 holds one too, which Ardour would find first" >&2
        return 1
    fi
    [ -d "$1/Vantrel Vorl.vst3" ] || { echo "$me: $1 holds no 'Vantrel Vorl.vst3'" >&2; return 1; }
    cp -a "$1" "$HOME/.vst3"
}

# Ardour's hosts take plug-ins from its scanner's descriptions only, and a description only when it
# is newer than the module, to the second (a module copied in by hand this very second is not).
ardour_scan()   # BUNDLE SECONDS LOG
{
    local module
    module=$(find "$1/Contents" -name '*.so' -print -quit)
    [ $(($(date +%s) - $(stat -c %Y "$module"))) -ge 2 ] || sleep 2
    if ! LD_LIBRARY_PATH=/usr/lib/ardour7 timeout -k 5 "$2" /usr/lib/ardour7/ardour-vst3-scanner "$1" > "$3" 2>&1; then
        cat "$3"
        echo "$me: Ardour's VST 3 scanner failed on $1"
        return 1
    fi
}

# Settings that let Ardour's window start on its own: the dummy audio backend, shown and started
# at once with a saved state (else the Audio/MIDI Setup dialog asks), no first-run dialogs, and
# its OSC surface on PORT.
ardour_gui_config()   # OSC_PORT
{
    local dir=$XDG_CONFIG_HOME/ardour7
    mkdir -p "$dir"
    touch "$dir/.a7" "$dir/.nevernag"
    cat > "$dir/config" << EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="osc-port" value="$1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lm-input="" lm-output="" lm-config="0"/>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
}
