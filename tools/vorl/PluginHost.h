#pragma once

#include "plugin/ParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>
#include <vector>

namespace vorl
{
    // The bundle this build tree produced, or for an installed program the bundle installed with it;
    // the default for every command.
    juce::File defaultBundle();

    // The binary a host loads from a VST 3 module: on Linux the shared object inside the bundle
    // (Contents/x86_64-linux/NAME.so); on Windows the module itself when it is a single file, else
    // the one inside the bundle folder (Contents/x86_64-win/NAME.vst3).
    juce::File moduleBinary (const juce::File& bundle);

    struct LoadedPlugin
    {
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    // Loads the first plug-in of a .vst3 bundle through JUCE's VST 3 hosting. On failure the result
    // has no instance and `error` says why in one line.
    LoadedPlugin loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

    // Finds a hosted parameter by its plug-in parameter ID ("note", "lfoRate", ...). The VST 3
    // host sees only numeric IDs, so the ID is mapped through the parameter's name, which the
    // plug-in's parameter table knows.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& paramID);

    struct ParameterName
    {
        juce::String id, name;
    };

    // The plug-in's parameter IDs and names, in host order.
    std::vector<ParameterName> parameterNames();

    inline juce::String toString (std::string_view text) { return juce::String (text.data(), text.size()); }

    // The range the plug-in maps a parameter's normalised values onto.
    juce::NormalisableRange<float> rangeOf (const ParameterSpec::Parameter&);

    // A hosted parameter's present value in the plug-in's own units, snapped to its steps, as the
    // plug-in itself reads it.
    float plainValue (const juce::AudioProcessorParameter& hosted, const ParameterSpec::Parameter&);
}
