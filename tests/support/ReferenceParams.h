#pragma once

#include "plugin/Parameters.h"
#include "reference/StraightComb.h"

// The engine's per-block settings worked out from a parameter tree's raw values by the rules of
// the parameter table (note + cents, percent to fractions, degrees to a fraction of a cycle), for
// feeding the plain engine the same settings the plug-in runs with.
inline reference::Params referenceParamsFrom (juce::AudioProcessorValueTreeState& tree)
{
    auto raw = [&tree] (const juce::String& id) { return tree.getRawParameterValue (id)->load(); };

    reference::Params p;
    p.pitch = raw (ParamIDs::note) + raw (ParamIDs::fine) * 0.01f;
    p.chord = (int32_t) raw (ParamIDs::chord);
    p.feedback = raw (ParamIDs::feedback) * 0.01f;
    p.damping = raw (ParamIDs::damping) * 0.01f;
    p.lfoRate = raw (ParamIDs::lfoRate);
    p.lfoDepth = raw (ParamIDs::lfoDepth) * 0.01f;
    p.stereo = raw (ParamIDs::stereo) / 360.0f;
    p.mix = raw (ParamIDs::mix) * 0.01f;
    p.outputDb = raw (ParamIDs::output);
    return p;
}
