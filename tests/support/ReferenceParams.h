#pragma once

#include "plugin/Parameters.h"
#include "reference/FromCombParams.h"

// The settings the plug-in runs with for the present parameter values, for the plain engine.
inline reference::Params referenceParamsFrom (const juce::AudioProcessorValueTreeState& tree)
{
    return reference::fromCombParams (readCombParams (ParameterHandles (tree)));
}
