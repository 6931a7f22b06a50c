#pragma once

#include "PluginHost.h"
#include "reference/FromCombParams.h"

#include <stdexcept>

// The settings a hosted instance runs with for its parameters' present values, for the plain
// engine: each normalised value the host holds, read in the plug-in's own units as the plug-in
// reads it.
inline reference::Params referenceParamsFrom (juce::AudioPluginInstance& plugin)
{
    ParameterSpec::Values values {};
    for (std::size_t i = 0; i < ParameterSpec::count; ++i)
    {
        const auto& entry = ParameterSpec::parameters[i];
        const auto* hosted = vorl::findParameter (plugin, vorl::toString (entry.id));
        if (hosted == nullptr)
            throw std::runtime_error ("host sees no parameter " + std::string (entry.id));
        values[i] = vorl::plainValue (*hosted, entry);
    }
    return reference::fromCombParams (ParameterSpec::toCombParams (values));
}
