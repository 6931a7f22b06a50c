// vorl: a small command-line host for the plug-in. It loads the .vst3 bundle through JUCE's own
// VST 3 hosting, the same code path a JUCE-based DAW uses, so what it reports is what a host sees.

#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    const char* const usage =
        "usage: vorl <command> [options]\n"
        "\n"
        "commands:\n"
        "  info [BUNDLE] [--json]   what a host sees: identity, buses, tail, programs, parameters\n"
        "  render IN OUT [--bundle B] [--preset NAME|FILE] [--set ID=VALUE]... [--at SECONDS ID=VALUE]...\n"
        "         [--block N] [--tail SECONDS] [--force]\n"
        "                           processes an audio file (WAV, AIFF, FLAC) through the plug-in and\n"
        "                           writes a 32-bit float WAV; values are the parameter's own text\n"
        "                           (--set chord=MAYOR --set feedback=-40 --set note=C#4), applied on\n"
        "                           top of the preset; --at changes a parameter during the render,\n"
        "                           from the first block that starts at or after SECONDS\n"
        "  snapshot OUT.png [--bundle B] [--size WxH] [--preset NAME|FILE] [--set ID=VALUE]... [--force]\n"
        "                           opens the plug-in's editor in a window (needs an X display) and\n"
        "                           saves a picture of it\n"
        "  presets [--bundle B]     lists the plug-in's presets in the standard folders (factory and\n"
        "                           the user's own); --preset takes one by name or a .vstpreset file\n"
        "  scan                     lists the VST 3 plug-ins a host finds in the standard folders\n"
        "\n"
        "BUNDLE defaults to the bundle this build made, or for an installed vorl the installed one.\n";
}

namespace vorl
{
    // Returns the exit code, so that a command can print its message and leave with a single
    // `return fail (...)`.
    int fail (const juce::String& message)
    {
        std::cerr << "vorl: " << message.toStdString() << std::endl;
        return 1;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The empty test comes first, so args[0] is read when there is a word. Asking for help exits
    // with 0; giving no command prints the same text but exits with 2, so a script sees it as a
    // usage error.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::cout << usage;
        return args.isEmpty() ? 2 : 0;
    }

    // A copy and not a reference, since the next line removes the word from the array. The
    // commands then receive just their own words.
    const auto command = args[0];
    args.remove (0);

    // Starts JUCE's GUI and message system for as long as the command runs, and shuts it down when
    // main returns. Help has already returned by now, so it works without any of this.
    juce::ScopedJuceInitialiser_GUI juce;

    if (command == "info")
        return vorl::runInfo (args);

    if (command == "render")
        return vorl::runRender (args);

    if (command == "snapshot")
        return vorl::runSnapshot (args);

    if (command == "presets")
        return vorl::runPresets (args);

    if (command == "scan")
        return vorl::runScan (args);

    // The 1 that fail returns is dropped here: an unknown command exits with 2, like an empty
    // command line.
    vorl::fail ("unknown command '" + command + "' (try vorl --help)");
    return 2;
}
