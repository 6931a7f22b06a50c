/*
 * Loads a plug-in bundle and prints what a host sees of it, as aligned text or, with --json, as
 * one JSON object. runInfo reads its arguments first, then loads the bundle through loadBundle and
 * gathers the parameters and program names once, so that both forms of output draw on the same
 * data. Bad arguments and a failed load leave through fail() before anything is written to stdout;
 * otherwise the exit code is 0.
 */
#include "Commands.h"
#include "PluginHost.h"

#include <iostream>

namespace vorl
{
    namespace
    {
        struct ParameterInfo
        {
            // The id comes from the plug-in's own table and stays empty for a hosted parameter
            // whose name the table does not hold; the other texts come from the hosted parameter.
            juce::String id, name, unit, defaultText;
            float defaultNormalised = 0.0f;
            int steps = 0;
        };

        // An enabled stereo bus named "Output" reads "Output: 2 channels (Stereo)"; for a disabled
        // bus the bracket closes with ", disabled)" instead.
        juce::String describeBus (const juce::AudioProcessor::Bus& bus)
        {
            const auto set = bus.getCurrentLayout();
            return bus.getName() + ": " + juce::String (set.size()) + " channels (" + set.getDescription()
                   + (bus.isEnabled() ? ")" : ", disabled)");
        }

        juce::var busesToJson (juce::AudioProcessor& p, bool isInput)
        {
            juce::Array<juce::var> list;
            for (int i = 0; i < p.getBusCount (isInput); ++i)
            {
                auto* bus = p.getBus (isInput, i);
                auto obj = std::make_unique<juce::DynamicObject>();
                obj->setProperty ("name", bus->getName());
                obj->setProperty ("channels", bus->getCurrentLayout().size());
                obj->setProperty ("layout", bus->getCurrentLayout().getDescription());
                obj->setProperty ("enabled", bus->isEnabled());
                // The object is reference-counted, so the var takes it over from the unique_ptr,
                // which only guards it while its properties are being set.
                list.add (juce::var (obj.release()));
            }
            return list;
        }

        juce::String pad (const juce::String& s, int width)
        {
            // At least one space is added, so a text that fills or overruns its column still
            // stands apart from the next: "abc" at width 6 gets three spaces, "abcdefgh" gets one.
            return s + juce::String::repeatedString (" ", juce::jmax (1, width - s.length()));
        }
    }

    int runInfo (const juce::StringArray& args)
    {
        bool json = false;
        juce::String bundleArg;

        for (const auto& a : args)
        {
            if (a == "--json")
                json = true;
            else if (a.startsWith ("-"))
                return fail ("info: unknown option '" + a + "'");
            else if (bundleArg.isEmpty())
                bundleArg = a;
            else
                return fail ("info: more than one bundle given");
        }

        // A relative path is taken from the working directory; getChildFile returns an absolute
        // one as it stands.
        const auto bundle = bundleArg.isEmpty() ? defaultBundle() : juce::File::getCurrentWorkingDirectory().getChildFile (bundleArg);
        juce::String error;
        // No audio is processed by this command; the rate and block size are given because
        // creating an instance asks for them.
        auto loaded = loadBundle (bundle, 48000.0, 512, error);

        if (loaded.instance == nullptr)
            return fail ("info: " + error);

        // Both references point into `loaded`, which therefore has to live until the printing is
        // done.
        auto& plugin = *loaded.instance;
        const auto& desc = loaded.description;

        std::vector<ParameterInfo> params;
        const auto ourNames = parameterNames();

        for (auto* p : plugin.getParameters())
        {
            ParameterInfo info;
            info.name = p->getName (1024);
            info.unit = p->getLabel();
            info.defaultNormalised = p->getDefaultValue();
            // The text is asked for the default value, not the present one, so it describes the
            // default whatever state the plug-in starts in.
            info.defaultText = p->getText (info.defaultNormalised, 1024);
            info.steps = p->getNumSteps();

            // The host does not see the plug-in's text IDs, so the name is the link between the
            // two lists. The generous length limit above keeps names from being cut, which would
            // spoil this comparison.
            for (const auto& entry : ourNames)
                if (entry.name == info.name)
                    info.id = entry.id;

            params.push_back (info);
        }

        juce::StringArray programs;
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            programs.add (plugin.getProgramName (i));

        if (json)
        {
            auto root = std::make_unique<juce::DynamicObject>();
            root->setProperty ("name", desc.name);
            root->setProperty ("vendor", desc.manufacturerName);
            root->setProperty ("version", desc.version);
            root->setProperty ("category", desc.category);
            root->setProperty ("format", desc.pluginFormatName);
            root->setProperty ("file", desc.fileOrIdentifier);
            root->setProperty ("inputs", busesToJson (plugin, true));
            root->setProperty ("outputs", busesToJson (plugin, false));
            root->setProperty ("tailSeconds", plugin.getTailLengthSeconds());
            root->setProperty ("acceptsMidi", plugin.acceptsMidi());
            root->setProperty ("producesMidi", plugin.producesMidi());
            root->setProperty ("hasEditor", plugin.hasEditor());

            juce::Array<juce::var> programList;
            for (const auto& name : programs)
                programList.add (name);
            root->setProperty ("programs", programList);

            juce::Array<juce::var> paramList;
            for (size_t i = 0; i < params.size(); ++i)
            {
                const auto& p = params[i];
                auto obj = std::make_unique<juce::DynamicObject>();
                // The JSON index counts from 0, as the host's parameter list does; the text table
                // below counts the same parameters from 1.
                obj->setProperty ("index", (int) i);
                obj->setProperty ("id", p.id);
                obj->setProperty ("name", p.name);
                obj->setProperty ("unit", p.unit);
                obj->setProperty ("defaultText", p.defaultText);
                obj->setProperty ("defaultNormalised", p.defaultNormalised);
                obj->setProperty ("steps", p.steps);
                paramList.add (juce::var (obj.release()));
            }
            root->setProperty ("parameters", paramList);

            // The var owns the object from here on and frees it once the text is made.
            std::cout << juce::JSON::toString (juce::var (root.release())).toStdString() << std::endl;
            return 0;
        }

        std::cout << desc.name << "\n";
        // Two spaces and a key padded to 12 characters put each value at column 15, as long as the
        // key is shorter than 12.
        auto row = [] (const juce::String& key, const juce::String& value) { std::cout << "  " << pad (key, 12) << value << "\n"; };

        row ("vendor", desc.manufacturerName);
        row ("version", desc.version);
        row ("category", desc.category);
        row ("format", desc.pluginFormatName);
        row ("file", desc.fileOrIdentifier);
        for (int i = 0; i < plugin.getBusCount (true); ++i)
            row ("input", describeBus (*plugin.getBus (true, i)));
        for (int i = 0; i < plugin.getBusCount (false); ++i)
            row ("output", describeBus (*plugin.getBus (false, i)));
        row ("tail", juce::String (plugin.getTailLengthSeconds(), 3) + " s");
        row ("midi", juce::String ("in: ") + (plugin.acceptsMidi() ? "yes" : "no") + ", out: " + (plugin.producesMidi() ? "yes" : "no"));
        row ("editor", plugin.hasEditor() ? "yes" : "no");
        juce::StringArray quoted;
        for (const auto& name : programs)
            quoted.add (name.quoted());
        // Two programs A and B print as 2 ("A", "B"); with none the row is just 0, without
        // brackets.
        row ("programs", juce::String (programs.size()) + (programs.isEmpty() ? "" : " (" + quoted.joinIntoString (", ") + ")"));

        // The widths given to pad here must match those in the row loop below, or the headings no
        // longer stand above their columns.
        std::cout << "\nParameters\n  " << pad ("#", 4) << pad ("id", 10) << pad ("name", 11) << pad ("unit", 6) << pad ("default", 10)
                  << "normalised\n";

        for (size_t i = 0; i < params.size(); ++i)
        {
            const auto& p = params[i];
            // A parameter without a known id shows "-" here, so that the column is not blank; the
            // JSON keeps the empty string.
            std::cout << "  " << pad (juce::String ((int) i + 1), 4) << pad (p.id.isEmpty() ? "-" : p.id, 10) << pad (p.name, 11)
                      << pad (p.unit, 6) << pad (p.defaultText, 10) << juce::String (p.defaultNormalised, 4) << "\n";
        }

        return 0;
    }
}
