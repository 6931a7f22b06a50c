#pragma once

#include <juce_core/juce_core.h>

namespace vorl
{
    // Each command takes its own arguments (after the command word) and returns the process exit
    // code. Errors are reported through fail().
    int runInfo (const juce::StringArray& args);
    int runRender (const juce::StringArray& args);
    int runSnapshot (const juce::StringArray& args);
    int runScan (const juce::StringArray& args);
    int runPresets (const juce::StringArray& args);

    // Prints "vorl: <message>" as one line on stderr and returns the exit code for a failure.
    int fail (const juce::String& message);
}
