#include "plugin/Parameters.h"
#include "plugin/PluginProcessor.h"

#include <cmath>

const juce::StringArray& getChordNames()
{
    static const juce::StringArray names (ParameterSpec::chordNames, numChords);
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

    juce::String text (std::string_view s) { return juce::String (s.data(), s.size()); }

    // The note reads what it shows and what a person types, a name ("A3", "Db2") or a number,
    // whether it comes from the knob's value box, a host's parameter editor or a screen reader.
    // The framework's interface cannot refuse a text, so one that is no note gives the value the
    // parameter has, instead of the framework's reading of it as 0, the bottom of the range.
    class NoteParameter final : public juce::AudioParameterInt
    {
    public:
        using juce::AudioParameterInt::AudioParameterInt;

        float getValueForText (const juce::String& t) const override
        {
            const auto note = ParameterSpec::parseNote (t.toStdString());
            if (! note)
                return convertTo0to1 ((float) get());

            return convertTo0to1 ((float) juce::jlimit (getRange().getStart(), getRange().getEnd(), *note));
        }
    };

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
    return ParameterSpec::toCombParams ({ h.note.load(), h.fine.load(), h.chord.load(), h.feedback.load(), h.damping.load(),
                                          h.lfoRate.load(), h.lfoDepth.load(), h.stereo.load(), h.mix.load(), h.output.load() });
}

juce::AudioProcessorValueTreeState::ParameterLayout VantrelVorlProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    // Sharps, octave number shown, middle C (60) in octave 4: 57 is "A3". The host's length limit is
    // ignored so a name is never cut in half.
    auto noteName = [] (int value, int) { return juce::MidiMessage::getMidiNoteName (value, true, true, 4); };

    for (const auto& entry : ParameterSpec::parameters)
    {
        const auto id = text (entry.id), name = text (entry.name);

        switch (entry.kind)
        {
            case ParameterSpec::Kind::note:
                params.push_back (
                    std::make_unique<NoteParameter> (juce::ParameterID { id, 1 }, name, (int) entry.start, (int) entry.end,
                                                     (int) entry.defaultValue,
                                                     juce::AudioParameterIntAttributes().withStringFromValueFunction (noteName)));
                break;

            case ParameterSpec::Kind::choice:
                params.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, getChordNames(),
                                                                                (int) entry.defaultValue));
                break;

            case ParameterSpec::Kind::number:
                params.push_back (
                    makeFloat (id, name, { entry.start, entry.end, entry.interval, entry.skew }, entry.defaultValue, text (entry.unit)));
                break;
        }
    }

    return { params.begin(), params.end() };
}
