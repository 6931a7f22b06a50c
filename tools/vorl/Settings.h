#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

namespace vorl
{
    // A parameter value from the command line, ready for the hosted plug-in.
    struct Setting
    {
        juce::String id;
        float normalised = 0.0f;
    };

    // Strict number parsing: the whole text must be a finite decimal number.
    std::optional<double> parseNumber (const juce::String& text);

    // Turns ID=VALUE into a normalised value for the hosted parameter, using the plug-in's own
    // ranges (plugin/ParameterSpec.h). Values are never clamped: anything outside the range is an
    // error, described in `error`.
    std::optional<Setting> parseSetting (const juce::String& arg, juce::String& error);

    // Sets the hosted plug-in's parameters; false, with `error` set, when the bundle lacks one.
    bool applySettings (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings, juce::String& error);

    // Loads the preset, when there is one, then sets the parameters on top of it.
    bool applySettings (juce::AudioPluginInstance& plugin, const std::optional<juce::MemoryBlock>& preset,
                        const std::vector<Setting>& settings, juce::String& error);

    // What the commands that run the plug-in share: the bundle, a preset to start from (a file
    // already read and checked to be a preset), parameter settings applied on top of it, --force
    // and their positional words (files, relative to the working directory).
    struct CommandLine
    {
        juce::File bundle;
        std::optional<juce::MemoryBlock> preset;
        std::vector<Setting> settings;
        bool force = false;
        juce::Array<juce::File> files;
    };

    // A command's own options. Called for every option word that is not a shared one, with a
    // function that takes the option's value; returns false and sets `error` when the option is
    // unknown or its value is wrong.
    using OptionHandler =
        std::function<bool (const juce::String& option, const std::function<std::optional<juce::String>()>& value, juce::String& error)>;

    // Parses --bundle B, --preset NAME|FILE, --set ID=VALUE (repeatable), --force and `numFiles` positional files; any
    // other option goes to `handler`. On a wrong count of files, `error` is the usage line.
    std::optional<CommandLine> parseCommandLine (const juce::StringArray& args, int numFiles, const juce::String& usage,
                                                 const OptionHandler& handler, juce::String& error);
}
