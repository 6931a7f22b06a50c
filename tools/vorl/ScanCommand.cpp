/*
 * Finds the VST 3 plug-ins in the format's default folders and prints the name, maker and version
 * of each. The folders are searched with their subfolders, and each file found is then opened for
 * the plug-in types it holds.
 */
#include "Commands.h"
#include "PluginHost.h"

#include <iostream>

namespace vorl
{
    int runScan (const juce::StringArray& args)
    {
        if (! args.isEmpty())
            return fail ("scan: takes no arguments");

        // The folders a host searches by default, and what it finds there, as a host's scan does.
        juce::VST3PluginFormat format;
        const auto folders = format.getDefaultLocationsToSearch();
        std::cout << "folders: " << folders.toString().toStdString() << "\n";

        int found = 0;
        for (const auto& file : format.searchPathsForPlugins (folders, true, false))
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format.findAllTypesForFile (types, file);

            // Such a file is reported but adds nothing to the count.
            if (types.isEmpty())
                std::cout << file.toStdString() << ": does not load\n";

            for (auto* type : types)
            {
                std::cout << file.toStdString() << ": " << type->name.toStdString() << " by " << type->manufacturerName.toStdString() << " "
                          << type->version.toStdString() << "\n";
                // Counts types, not files: one file with two types adds 2.
                ++found;
            }
        }

        std::cout << found << (found == 1 ? " plug-in" : " plug-ins") << " found\n";
        return 0;
    }
}
