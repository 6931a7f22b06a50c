// Makes the factory bank: one .vstpreset file per row of the table, each the state the built
// plug-in itself writes once a host has set the row's ten values, taken through the framework's
// VST 3 hosting as a DAW takes it, with the metadata hosts show in their preset browsers. Every
// file is loaded back into a second instance and must give the row's values again, so no preset
// can hold a state the plug-in would not save or read differently.
//
// usage: vorl_make_presets TABLE OUTDIR [--bundle B]
// OUTDIR may be a folder the user keeps presets of their own in (VORL_FACTORY_PRESETS is theirs
// to set), so the maker touches only files it made itself: it lists them in the hidden file
// OUTDIR/.vorl-factory-presets, removes a listed file once the table no longer names it, and
// refuses to write over a file of a preset's name that it did not make (unless that file already
// holds the very bytes it would write). Files are written only when their bytes change. Any fault
// is one line on stderr and exit code 1; a fault found before writing leaves OUTDIR as it was.

#include "PluginHost.h"
#include "Presets.h"
#include "Settings.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>
#include <optional>

namespace
{
    // The list of the files the maker wrote, beside them; hidden, and not a .vstpreset, so neither
    // hosts nor the install rules (which take *.vstpreset only) pick it up.
    const char* const manifestName = ".vorl-factory-presets";
    const char* const manifestHeader =
        "# The factory presets vorl_make_presets wrote here, one file name a line. It removes or "
        "replaces only the files listed; others in this folder are never touched.";

    int fail (const juce::String& message)
    {
        std::cerr << "vorl_make_presets: " << message.toStdString() << std::endl;
        return 1;
    }

    // Two names of one file, as the file system compares them.
    bool sameFileName (const juce::String& a, const juce::String& b)
    {
        return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
    }

    bool lists (const juce::StringArray& names, const juce::String& name)
    {
        return std::any_of (names.begin(), names.end(), [&name] (const juce::String& n) { return sameFileName (n, name); });
    }

    // The file names a manifest lists; none where there is no manifest yet. A line that is not a
    // preset's bare file name (a path, a hidden file, another kind of file) stops the maker: it
    // would not remove a file of someone else's because the list was edited.
    std::optional<juce::StringArray> readManifest (const juce::File& manifest, juce::String& error)
    {
        juce::StringArray names;
        if (! manifest.exists())
            return names;

        juce::FileInputStream in (manifest);
        if (manifest.isDirectory() || ! in.openedOk())
        {
            error = "cannot read " + manifest.getFullPathName();
            return {};
        }

        juce::StringArray lines;
        lines.addLines (in.readEntireStreamAsString());
        for (int i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            if (line.isEmpty() || line.startsWithChar ('#'))
                continue;
            if (line.containsAnyOf ("/\\:") || line.startsWithChar ('.') || ! line.endsWith (".vstpreset"))
            {
                error = manifest.getFullPathName() + ":" + juce::String (i + 1) + ": '" + line + "' is not a preset's file name";
                return {};
            }
            names.addIfNotAlreadyThere (line);
        }
        return names;
    }

    // Replaces the manifest in one step (a temporary file renamed over it), so a run that stops
    // half-way leaves the old list or the new one, never a part of one. Nothing is written when
    // the list is the same.
    bool writeManifest (const juce::File& manifest, const juce::StringArray& names)
    {
        const auto text = manifestHeader + juce::String ("\n") + names.joinIntoString ("\n") + "\n";
        if (manifest.existsAsFile() && manifest.loadFileAsString() == text)
            return true;

        juce::TemporaryFile temp (manifest, juce::TemporaryFile::useHiddenFile);
        {
            juce::FileOutputStream out (temp.getFile());
            if (! out.openedOk() || ! out.writeText (text, false, false, "\n"))
                return false;
            out.flush();
            if (out.getStatus().failed())
                return false;
        }
        return temp.overwriteTargetFileWithTemporary();
    }

    struct Made
    {
        juce::String fileName;
        juce::MemoryBlock data;
    };

    int run (const juce::StringArray& args)
    {
        if (args.size() != 2 && ! (args.size() == 4 && args[2] == "--bundle"))
            return fail ("usage: vorl_make_presets TABLE OUTDIR [--bundle B]");

        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto table = cwd.getChildFile (args[0]);
        const auto outDir = cwd.getChildFile (args[1]);
        const auto bundle = args.size() == 4 ? cwd.getChildFile (args[3]) : vorl::defaultBundle();
        const auto manifest = outDir.getChildFile (manifestName);

        juce::String error;
        const auto rows = vorl::readPresetTable (table, error);
        if (! rows)
            return fail (error);

        if (outDir.existsAsFile())
            return fail (outDir.getFullPathName() + " is a file, not a folder");

        const auto listed = readManifest (manifest, error);
        if (! listed)
            return fail (error);

        // Every preset is made and checked before the folder is touched.
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        auto maker = vorl::loadBundle (bundle, sampleRate, blockSize, error);
        auto checker = vorl::loadBundle (bundle, sampleRate, blockSize, error);
        if (maker.instance == nullptr || checker.instance == nullptr)
            return fail (error);

        std::vector<Made> made;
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

            made.push_back ({ row.name + ".vstpreset", preset });
        }

        // A file of a preset's name that the list does not hold is someone else's, unless it is
        // byte for byte the preset (a bank made before there was a list, say): writing it again
        // loses nothing.
        juce::StringArray clashes;
        for (const auto& m : made)
        {
            const auto file = outDir.getChildFile (m.fileName);
            juce::MemoryBlock existing;
            if (file.exists() && ! lists (*listed, m.fileName) && ! (file.loadFileAsData (existing) && existing == m.data))
                clashes.add (file.getFullPathName());
        }
        if (! clashes.isEmpty())
            return fail ("refusing to overwrite " + clashes[0]
                         + (clashes.size() > 1 ? " and " + juce::String (clashes.size() - 1) + " more" : juce::String())
                         + ": not made by vorl_make_presets (not listed in " + manifest.getFullPathName() + "); move "
                         + (clashes.size() > 1 ? "them" : "it") + " away or choose another folder");

        if (! outDir.createDirectory())
            return fail ("cannot make the folder " + outDir.getFullPathName());

        juce::StringArray names;
        for (const auto& m : made)
            names.add (m.fileName);

        // While files are written and removed, the list holds both the old names and the new, so
        // whatever stops the run, every file the maker made stays listed as its own.
        auto during = *listed;
        for (const auto& name : names)
            if (! lists (during, name))
                during.add (name);
        if (! writeManifest (manifest, during))
            return fail ("cannot write " + manifest.getFullPathName());

        for (const auto& m : made)
        {
            const auto file = outDir.getChildFile (m.fileName);
            juce::MemoryBlock existing;
            if (! (file.loadFileAsData (existing) && existing == m.data) && ! file.replaceWithData (m.data.getData(), m.data.getSize()))
                return fail ("cannot write " + file.getFullPathName());
        }

        int removed = 0;
        for (const auto& name : *listed)
        {
            if (lists (names, name))
                continue;
            const auto stale = outDir.getChildFile (name);
            if (stale.existsAsFile())
            {
                if (! stale.deleteFile())
                    return fail ("cannot remove " + stale.getFullPathName());
                ++removed;
            }
        }

        if (! writeManifest (manifest, names))
            return fail ("cannot write " + manifest.getFullPathName());

        std::cout << "vorl_make_presets: " << names.size() << " presets in " << outDir.getFullPathName();
        if (removed > 0)
            std::cout << " (removed " << removed << " the table no longer names)";
        std::cout << std::endl;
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
