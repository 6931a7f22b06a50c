#pragma once

#include "plugin/PluginProcessor.h"

#include <optional>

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

    // "C4" is MIDI note 60; sharps ("C#4") and flats ("Db4") are accepted.
    std::optional<int> parseNoteName (const juce::String& text);

    // Turns ID=VALUE into a normalised value for the hosted parameter, using the plug-in's own
    // ranges (`reference` is a local processor that knows them). Values are never clamped: anything
    // outside the range is an error, described in `error`.
    std::optional<Setting> parseSetting (const juce::String& arg, VantrelVorlProcessor& reference, juce::String& error);
}
