/*
 * Finds and loads the plug-in's bundle and translates between the plug-in's own parameter table
 * and the parameters a host sees. The two sides are joined by parameter name: findParameter goes
 * from an ID through the table to a name and from there to the hosted parameter. plainValue then
 * turns a hosted value into the plug-in's units with the table's range. A name that differs
 * between the table and the plug-in therefore makes its parameter impossible to find.
 */
#include "PluginHost.h"

namespace vorl
{
    juce::File defaultBundle()
    {
        // Paths relative to the program, so no folder of the machine that built it is compiled in:
        // inside a build tree (a folder above the program holds CMakeCache.txt) the bundle that tree
        // made, else the bundle installed beside the program (PREFIX/bin and PREFIX/lib/vst3).
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        // The search goes upwards, so the nearest build tree wins when one lies inside another.
        // The root folder itself is not looked at.
        for (auto dir = program.getParentDirectory(); ! dir.isRoot(); dir = dir.getParentDirectory())
        {
            if (dir.getChildFile ("CMakeCache.txt").existsAsFile())
                return dir.getChildFile (juce::String::fromUTF8 (VORL_BUILT_BUNDLE));
        }

        return program.getParentDirectory().getChildFile (juce::String::fromUTF8 (VORL_INSTALLED_BUNDLE));
    }

    juce::File moduleBinary (const juce::File& bundle)
    {
#if JUCE_WINDOWS
        if (! bundle.isDirectory())
            return bundle;

        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#else
        return bundle.getChildFile ("Contents")
            .getChildFile (juce::String (JUCE_TARGET_ARCHITECTURE_DIR))
            .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
#endif
    }

    LoadedPlugin loadBundle (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
    {
        LoadedPlugin result;

        if (! bundle.exists())
        {
            error = "no plug-in bundle at " + bundle.getFullPathName();
            return result;
        }

        // JUCE's Windows hosting opens the module file, not a bundle folder (7.0.5 refuses the
        // folder); on Linux it takes the bundle.
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
#if JUCE_WINDOWS
        format.findAllTypesForFile (types, moduleBinary (bundle).getFullPathName());
#else
        format.findAllTypesForFile (types, bundle.getFullPathName());
#endif

        if (types.isEmpty())
        {
            error = "not a loadable VST 3 bundle: " + bundle.getFullPathName();
            return result;
        }

        // Copied, because `types` owns the descriptions and deletes them when this function
        // returns.
        result.description = *types.getFirst();
        result.instance = format.createInstanceFromDescription (result.description, sampleRate, blockSize, error);

        // Keeps the promise that a result without an instance comes with a reason, even when the
        // format gave none.
        if (result.instance == nullptr && error.isEmpty())
            error = "the plug-in in " + bundle.getFullPathName() + " could not be instantiated";

        return result;
    }

    std::vector<ParameterName> parameterNames()
    {
        std::vector<ParameterName> names;
        for (const auto& p : ParameterSpec::parameters)
            names.push_back ({ toString (p.id), toString (p.name) });
        return names;
    }

    juce::NormalisableRange<float> rangeOf (const ParameterSpec::Parameter& p) { return { p.start, p.end, p.interval, p.skew }; }

    float plainValue (const juce::AudioProcessorParameter& hosted, const ParameterSpec::Parameter& p)
    {
        const auto range = rangeOf (p);
        // The hosted value is held to 0 to 1 before it is mapped. With a linear range of 0 to 10
        // in steps of 1, 0.26 maps to 2.6 and snaps to 3.
        return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, hosted.getValue())));
    }

    // Returns null for an ID that is not in the table and for a name the instance does not have.
    // The pointer belongs to the instance and is valid only as long as it lives.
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
