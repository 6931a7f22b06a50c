// Makes the factory bank: one .vstpreset file per row of the table, each the state the built
// plug-in itself writes once a host has set the row's ten values, taken through the framework's
// VST 3 hosting as a DAW takes it, with the metadata hosts show in their preset browsers. Every
// file is loaded back into a second instance and must give the row's values again, so no preset
// can hold a state the plug-in would not save or read differently.
//
// usage: vorl_make_presets TABLE OUTDIR [--bundle B]
// Files are written only when their bytes change, and .vstpreset files in OUTDIR that the table
// no longer names are removed. Any fault is one line on stderr and exit code 1.

#include "PluginHost.h"
#include "Presets.h"
#include "Settings.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "vorl_make_presets: " << message.toStdString() << std::endl;
        return 1;
    }

    int run (const juce::StringArray& args)
    {
        if (args.size() != 2 && ! (args.size() == 4 && args[2] == "--bundle"))
            return fail ("usage: vorl_make_presets TABLE OUTDIR [--bundle B]");

        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto table = cwd.getChildFile (args[0]);
        const auto outDir = cwd.getChildFile (args[1]);
        const auto bundle = args.size() == 4 ? cwd.getChildFile (args[3]) : vorl::defaultBundle();

        juce::String error;
        const auto rows = vorl::readPresetTable (table, error);
        if (! rows)
            return fail (error);

        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        auto maker = vorl::loadBundle (bundle, sampleRate, blockSize, error);
        auto checker = vorl::loadBundle (bundle, sampleRate, blockSize, error);
        if (maker.instance == nullptr || checker.instance == nullptr)
            return fail (error);

        if (! outDir.createDirectory())
            return fail ("cannot make the folder " + outDir.getFullPathName());

        juce::StringArray written;
        for (const auto& row : *rows)
        {
            const auto where = table.getFileName() + ":" + juce::String (row.line) + ": " + row.name + ": ";
            if (! vorl::applySettings (*maker.instance, row.settings, error))
                return fail (where + error);

            const auto state = vorl::presetOf (*maker.instance);
            if (state.isEmpty())
                return fail (where + "the plug-in wrote no preset");

            const auto preset = vorl::withMetaInfo (state, vorl::presetMetaInfo (maker.description.name, maker.description.category,
                                                                                 row.name, row.character));
            if (preset.isEmpty())
                return fail (where + "the plug-in's preset could not be read back");

            if (! vorl::loadPreset (*checker.instance, preset, error))
                return fail (where + error);

            for (size_t p = 0; p < ParameterSpec::count; ++p)
            {
                const auto& param = ParameterSpec::parameters[p];
                const auto* hosted = vorl::findParameter (*checker.instance, vorl::toString (param.id));
                if (hosted == nullptr)
                    return fail (where + "the bundle has no parameter '" + vorl::toString (param.id) + "'");
                const auto loaded = vorl::plainValue (*hosted, param);
                if (loaded != row.values[p])
                    return fail (where + vorl::toString (param.id) + " loads as " + juce::String (loaded) + ", not "
                                 + juce::String (row.values[p]));
            }

            const auto file = outDir.getChildFile (row.name + ".vstpreset");
            juce::MemoryBlock existing;
            if (! (file.loadFileAsData (existing) && existing == preset) && ! file.replaceWithData (preset.getData(), preset.getSize()))
                return fail ("cannot write " + file.getFullPathName());
            written.add (file.getFileName());
        }

        for (const auto& stale : outDir.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
            if (! written.contains (stale.getFileName()) && ! stale.deleteFile())
                return fail ("cannot remove " + stale.getFullPathName());

        std::cout << "vorl_make_presets: " << written.size() << " presets in " << outDir.getFullPathName() << std::endl;
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::ScopedJuceInitialiser_GUI juce;
    return run (args);
}
