/*
 * Lists the preset files in the plug-in's standard folders and tells which of them belong to it.
 * It loads the bundle, has the instance write one preset of its own, and takes the class ID in
 * that as the yardstick. Each .vstpreset file is then read and compared with it, and the running
 * count of matches gives the closing line.
 */
#include "Commands.h"
#include "PluginHost.h"
#include "Presets.h"
#include "Settings.h"

#include <iostream>

namespace vorl
{
    int runPresets (const juce::StringArray& args)
    {
        juce::String error;
        auto line = parseCommandLine (
            args, 0, "usage: vorl presets [--bundle B]",
            [] (const juce::String&, const std::function<std::optional<juce::String>()>&, juce::String&) { return false; }, error);
        if (! line)
            return fail ("presets: " + error);
        // The shared parser also accepts --preset, --set and --force, which would do nothing in a
        // listing, so they are refused.
        if (line->preset || ! line->settings.empty() || line->force)
            return fail ("presets: takes only --bundle");

        // The plug-in's own class, which a preset must name to be one of its presets.
        auto loaded = loadBundle (line->bundle, 48000.0, 512, error);
        if (loaded.instance == nullptr)
            return fail ("presets: " + error);
        const auto own = readPresetInfo (presetOf (*loaded.instance), error);
        if (! own)
            return fail ("presets: the plug-in could not write a preset of its own (" + error + ")");

        int found = 0;
        for (const auto& folder : presetFolders())
        {
            std::cout << (folder.factory ? "factory: " : "user:    ") << folder.folder.getFullPathName().toStdString();
            auto files = folder.folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
            files.sort();
            // A folder that does not exist is marked (none); one that exists but holds no presets
            // shows only its path.
            std::cout << (folder.folder.isDirectory() ? "" : " (none)") << "\n";

            for (const auto& file : files)
            {
                std::cout << "  " << file.getFileNameWithoutExtension().toStdString();
                juce::MemoryBlock data;
                juce::String why;
                // When the file cannot be read, `why` stays empty and the output below falls back
                // to its own wording.
                const auto info = file.loadFileAsData (data) ? readPresetInfo (data, why) : std::nullopt;
                if (! info)
                    std::cout << "  (not loadable: " << (why.isEmpty() ? "cannot be read" : why).toStdString() << ")";
                else if (info->classID != own->classID)
                    std::cout << "  (another plug-in's preset)";
                else
                {
                    if (info->character.isNotEmpty())
                        std::cout << "  [" << info->character.toStdString() << "]";
                    // Unreadable files and other plug-ins' presets are listed but not counted.
                    ++found;
                }
                std::cout << "\n";
            }
        }

        std::cout << found << (found == 1 ? " preset" : " presets") << " of " << loaded.description.name.toStdString() << " found\n";
        return 0;
    }
}
