#include "PluginHost.h"
#include "plugin/PluginProcessor.h"

namespace vorl
{
    juce::File defaultBundle()
    {
        return juce::File (juce::String::fromUTF8 (VORL_DEFAULT_BUNDLE));
    }

    LoadedPlugin loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
    {
        LoadedPlugin result;

        if (! bundle.exists())
        {
            error = "no plug-in bundle at " + bundle.getFullPathName();
            return result;
        }

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
        {
            error = "not a loadable VST 3 bundle: " + bundle.getFullPathName();
            return result;
        }

        result.description = *types.getFirst();
        result.instance = format.createInstanceFromDescription (result.description, sampleRate, blockSize, error);

        if (result.instance == nullptr && error.isEmpty())
            error = "the plug-in in " + bundle.getFullPathName() + " could not be instantiated";

        return result;
    }

    std::vector<ParameterName> parameterNames()
    {
        // A throw-away processor is the simplest way to walk the plug-in's own layout in host order.
        VantrelVorlProcessor processor;
        std::vector<ParameterName> names;

        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                names.push_back ({ ranged->paramID, ranged->getName (1024) });

        return names;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& paramID)
    {
        for (const auto& entry : parameterNames())
            if (entry.id == paramID)
                for (auto* p : instance.getParameters())
                    if (p->getName (1024) == entry.name)
                        return p;

        return nullptr;
    }
}
