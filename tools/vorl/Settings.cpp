/*
 * Reads a command's words into a CommandLine and carries the parameter values in it to a hosted
 * plug-in. parseCommandLine walks the words from left to right; a --set goes through parseSetting,
 * which looks the parameter up in ParameterSpec and normalises its value, and a -- word that is
 * not a shared option goes to the command's own handler. Failure is an empty optional or false,
 * with the reason in `error`. Parsing takes no plug-in instance, so a command can report a
 * mistyped word before it loads one; applySettings then needs the loaded plug-in.
 */
#include "Settings.h"
#include "PluginHost.h"
#include "Presets.h"

#include <cmath>
#include <cstdlib>

namespace vorl
{
    // Strict number parsing: the whole text must be a finite decimal number.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto t = text.trim();
        // The character set keeps out forms that strtod would accept, such as "inf", "nan" and
        // "0x10".
        if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
            return {};
        // The copy has a name because `end` points into its buffer until the check below. A
        // variable called std does not hide the namespace: a name before :: is looked up without
        // regard to variables.
        const auto std = t.toStdString();
        char* end = nullptr;
        const auto value = std::strtod (std.c_str(), &end);
        // "1-2" passes the character test, but strtod stops after the 1, so `end` falls short of
        // the end of the text. "1e999" overflows to infinity and fails isfinite.
        if (end != std.c_str() + std.size() || ! std::isfinite (value))
            return {};
        return value;
    }

    // Turns ID=VALUE into a normalised value for the hosted parameter, using the plug-in's own
    // ranges. Values are never clamped here: anything outside the range is an error.
    std::optional<Setting> parseSetting (const juce::String& arg, juce::String& error)
    {
        // The split is at the first =, so "a=b=c" gives the id "a" and the value "b=c".
        const auto id = arg.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = arg.fromFirstOccurrenceOf ("=", false, false).trim();

        if (! arg.containsChar ('=') || id.isEmpty() || value.isEmpty())
        {
            error = "--set needs ID=VALUE, got '" + arg + "'";
            return {};
        }

        const auto* param = ParameterSpec::find (id.toStdString());
        if (param == nullptr)
        {
            juce::StringArray ids;
            for (const auto& entry : parameterNames())
                ids.add (entry.id);
            error = "unknown parameter '" + id + "' (one of: " + ids.joinIntoString (", ") + ")";
            return {};
        }

        const auto range = rangeOf (*param);

        if (param->kind == ParameterSpec::Kind::choice)
        {
            const juce::StringArray choices (ParameterSpec::chordNames, numChords);
            // The name must match exactly, case included. Its index in the list is the plain value
            // that the range then normalises.
            const auto index = choices.indexOf (value);
            if (index < 0)
            {
                error = id + ": '" + value + "' is not one of " + choices.joinIntoString (", ");
                return {};
            }
            return Setting { id, range.convertTo0to1 ((float) index) };
        }

        // A note is a name or a number, read as the note parameter reads it.
        std::optional<double> number;
        if (param->kind == ParameterSpec::Kind::note)
        {
            if (const auto note = ParameterSpec::parseNote (value.toStdString()))
                number = *note;
        }
        else
            number = parseNumber (value);

        // Both ways of reading leave `number` empty on failure, so one message serves notes and
        // plain numbers.
        if (! number)
        {
            error = id + ": '" + value + "' is not a value of this parameter";
            return {};
        }

        // Compared as double, before the value is narrowed to float. Both ends of the range are
        // allowed.
        if (*number < range.start || *number > range.end)
        {
            error = id + ": " + value + " is outside " + juce::String (range.start) + " ... " + juce::String (range.end)
                    + (param->unit.empty() ? "" : " " + toString (param->unit));
            return {};
        }

        return Setting { id, range.convertTo0to1 ((float) *number) };
    }

    std::optional<CommandLine> parseCommandLine (const juce::StringArray& args, int numFiles, const juce::String& usage,
                                                 const OptionHandler& handler, juce::String& error)
    {
        CommandLine line;
        line.bundle = defaultBundle();
        const auto cwd = juce::File::getCurrentWorkingDirectory();

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& a = args[i];
            // Moving `i` on here makes the loop skip the value, so in "--set --force" the second
            // word is the value and not an option. `a` still refers to the option word afterwards.
            const std::function<std::optional<juce::String>()> next = [&]() -> std::optional<juce::String>
            {
                if (i + 1 >= args.size())
                {
                    error = a + " needs a value";
                    return {};
                }
                return args[++i];
            };

            if (a == "--bundle")
            {
                auto v = next();
                if (! v)
                    return {};
                line.bundle = cwd.getChildFile (*v);
            }
            else if (a == "--set")
            {
                auto v = next();
                if (! v)
                    return {};
                auto s = parseSetting (*v, error);
                if (! s)
                    return {};
                line.settings.push_back (*s);
            }
            else if (a == "--preset")
            {
                auto v = next();
                if (! v)
                    return {};
                const auto file = findPreset (*v, error);
                if (! file)
                    return {};
                // A second --preset or --bundle replaces the first, while --set values add up in
                // order.
                line.preset = readPresetFile (*file, error);
                if (! line.preset)
                    return {};
            }
            else if (a == "--force")
            {
                line.force = true;
            }
            else if (a.startsWith ("--"))
            {
                if (! handler (a, next, error))
                {
                    // A handler that returns false without a message means it does not know the
                    // option. This relies on `error` being empty when parsing starts.
                    if (error.isEmpty())
                        error = "unknown option '" + a + "'";
                    return {};
                }
            }
            else
            {
                // A word with a single dash, such as "-x", also counts as a file.
                line.files.add (cwd.getChildFile (a));
            }
        }

        if (line.files.size() != numFiles)
        {
            error = usage;
            return {};
        }

        return line;
    }

    bool applySettings (juce::AudioPluginInstance& plugin, const std::optional<juce::MemoryBlock>& preset,
                        const std::vector<Setting>& settings, juce::String& error)
    {
        // The preset goes first, so that the single settings are laid over it and not the other
        // way round.
        if (preset && ! loadPreset (plugin, *preset, error))
            return false;
        return applySettings (plugin, settings, error);
    }

    bool applySettings (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings, juce::String& error)
    {
        // Applied in the order given, so the last of two settings for one id stands. When an id is
        // missing, the settings before it have already been made.
        for (const auto& s : settings)
        {
            auto* p = findParameter (plugin, s.id);
            if (p == nullptr)
            {
                error = "the bundle has no parameter '" + s.id + "'";
                return false;
            }
            p->setValueNotifyingHost (s.normalised);
        }
        return true;
    }
}
