#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

const juce::StringArray& getChordNames()
{
    static const juce::StringArray names { "UNISONO", "QUINTA", "MAYOR", "MENOR", "SUS4", "SEPTIMA", "OCTAVAS" };
    return names;
}

namespace
{
    // The framework's float parameter keeps a NaN it is given (a host's normalised value, the text
    // "nan", a project holding value="nan"), shows and saves it, and one NaN in the engine's
    // feedback or gain silences the plug-in for good. Every one of those paths converts the value
    // through the parameter's range, so the range is where a non-finite value is caught: it
    // becomes the parameter's default, as if it were missing. Finite values go through a plain copy
    // of the range, so they convert, snap and skew exactly as the plain range does.
    juce::NormalisableRange<float> finiteOnly (juce::NormalisableRange<float> plain, float defaultValue)
    {
        juce::NormalisableRange<float> range (
            plain.start, plain.end,
            [plain, defaultValue] (float, float, float proportion)
            { return std::isfinite (proportion) ? plain.convertFrom0to1 (proportion) : defaultValue; },
            [plain, defaultValue] (float, float, float value)
            { return plain.convertTo0to1 (std::isfinite (value) ? value : defaultValue); },
            [plain, defaultValue] (float, float, float value)
            { return std::isfinite (value) ? plain.snapToLegalValue (value) : defaultValue; });

        // Steps and skew are also read directly (the host's step count, the text's decimal places).
        range.interval = plain.interval;
        range.skew = plain.skew;
        range.symmetricSkew = plain.symmetricSkew;
        return range;
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          const juce::String& label)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, finiteOnly (range, defaultValue),
                                                            defaultValue, juce::AudioParameterFloatAttributes().withLabel (label));
    }

    const std::atomic<float>& rawValue (const juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        auto* value = tree.getRawParameterValue (id);
        jassert (value != nullptr); // every ID in ParamIDs is in the layout below
        return *value;
    }
}

ParameterHandles::ParameterHandles (const juce::AudioProcessorValueTreeState& tree)
    : note (rawValue (tree, ParamIDs::note)),
      fine (rawValue (tree, ParamIDs::fine)),
      chord (rawValue (tree, ParamIDs::chord)),
      feedback (rawValue (tree, ParamIDs::feedback)),
      damping (rawValue (tree, ParamIDs::damping)),
      lfoRate (rawValue (tree, ParamIDs::lfoRate)),
      lfoDepth (rawValue (tree, ParamIDs::lfoDepth)),
      stereo (rawValue (tree, ParamIDs::stereo)),
      mix (rawValue (tree, ParamIDs::mix)),
      output (rawValue (tree, ParamIDs::output))
{
}

CombParams readCombParams (const ParameterHandles& h) noexcept
{
    CombParams p;
    p.pitch = h.note.load() + h.fine.load() * 0.01f;
    p.chord = (std::int32_t) h.chord.load();
    p.feedback = h.feedback.load() * 0.01f;
    p.damping = h.damping.load() * 0.01f;
    p.lfoRate = h.lfoRate.load();
    p.lfoDepth = h.lfoDepth.load() * 0.01f;
    p.stereo = h.stereo.load() / 360.0f;
    p.mix = h.mix.load() * 0.01f;
    p.outputDb = h.output.load();
    return p;
}

juce::AudioProcessorValueTreeState::ParameterLayout VantrelVorlProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    // Sharps, octave number shown, middle C (60) in octave 4: 57 is "A3". The host's length limit is
    // ignored so a name is never cut in half.
    auto noteName = [] (int value, int) { return juce::MidiMessage::getMidiNoteName (value, true, true, 4); };

    params.push_back (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { ParamIDs::note, 1 }, "Note", 24, 96, 57,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (noteName)));

    params.push_back (makeFloat (ParamIDs::fine, "Fine", { -50.0f, 50.0f, 1.0f, 1.0f }, 0.0f, "ct"));

    params.push_back (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ParamIDs::chord, 1 }, "Chord", getChordNames(), 0));

    params.push_back (makeFloat (ParamIDs::feedback, "Feedback", { -99.0f, 99.0f, 1.0f, 1.0f }, 85.0f, "%"));
    params.push_back (makeFloat (ParamIDs::damping, "Damping", { 0.0f, 100.0f, 1.0f, 1.0f }, 30.0f, "%"));
    params.push_back (makeFloat (ParamIDs::lfoRate, "LFO Rate", { 0.02f, 10.0f, 0.01f, 0.35f }, 0.4f, "Hz"));
    params.push_back (makeFloat (ParamIDs::lfoDepth, "LFO Depth", { 0.0f, 100.0f, 1.0f, 1.0f }, 0.0f, "%"));
    params.push_back (makeFloat (ParamIDs::stereo, "Stereo", { 0.0f, 180.0f, 1.0f, 1.0f }, 90.0f, "deg"));
    params.push_back (makeFloat (ParamIDs::mix, "Mix", { 0.0f, 100.0f, 1.0f, 1.0f }, 60.0f, "%"));
    params.push_back (makeFloat (ParamIDs::output, "Output", { -24.0f, 12.0f, 0.1f, 1.0f }, 0.0f, "dB"));

    return { params.begin(), params.end() };
}
