#pragma once

#include "Settings.h"
#include "plugin/ParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// Presets as VST 3 hosts keep them: .vstpreset files (a header with the plug-in's class ID, the
// component's and the controller's state as chunks, a chunk list at the end, and an optional
// chunk of XML metadata) in standard folders named after the vendor and the plug-in. The factory
// bank is made from a table (resources/presets/factory.txt) by vorl_make_presets, through the
// hosted plug-in; vorl lists presets and renders with them.
namespace vorl
{
    // One row of the factory table: a preset's name (also its file name), its character, a
    // one-line description, and the ten values in the parameters' own units.
    struct PresetRow
    {
        juce::String name, character, description;
        std::vector<Setting> settings; // host order
        ParameterSpec::Values values {};
        int line = 0;
    };

    // Reads the factory table. Any fault (an unknown column, a value out of range or between the
    // parameter's steps, an unknown chord, a duplicate name, a name that cannot be a file name)
    // gives no rows and `error` as "FILE:LINE: what is wrong".
    std::optional<std::vector<PresetRow>> readPresetTable (const juce::File& table, juce::String& error);

    // What a preset file says about itself before anything loads it.
    struct PresetInfo
    {
        juce::String classID;         // 32 hexadecimal digits, the plug-in's component class
        juce::String name, character; // from its metadata, where it has any
    };

    // Checks that `data` is a whole VST 3 preset with a component state: `error` says why not.
    std::optional<PresetInfo> readPresetInfo (const juce::MemoryBlock& data, juce::String& error);

    // The metadata chunk hosts show in their preset browsers.
    juce::String presetMetaInfo (const juce::String& pluginName, const juce::String& category, const juce::String& name,
                                 const juce::String& character);

    // `preset` with `xml` as its metadata chunk (replacing any it had); empty on failure.
    juce::MemoryBlock withMetaInfo (const juce::MemoryBlock& preset, const juce::String& xml);

    // The hosted plug-in's present state as a preset file, as the framework's VST 3 hosting writes
    // it (component and controller state, no metadata); empty if the plug-in is not a VST 3.
    juce::MemoryBlock presetOf (juce::AudioPluginInstance&);

    // Loads a preset file into the hosted plug-in. Fails, with `error` set, on a file that is not
    // a whole preset or is another plug-in's.
    bool loadPreset (juce::AudioPluginInstance&, const juce::MemoryBlock& preset, juce::String& error);

    // The standard folders a host looks in for this plug-in's presets, the user's own first.
    struct PresetFolder
    {
        juce::File folder;
        bool factory;
    };
    std::vector<PresetFolder> presetFolders();

    // NAME (a preset in the standard folders, by file name without .vstpreset, any case) or FILE
    // (a path; relative to the working directory). `error` says which was not found.
    std::optional<juce::File> findPreset (const juce::String& nameOrFile, juce::String& error);

    // A preset file read whole, checked to be a preset: `error` says why not.
    std::optional<juce::MemoryBlock> readPresetFile (const juce::File&, juce::String& error);
}
