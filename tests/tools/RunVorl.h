#pragma once

// Runs the built vorl as a user does: a real process, its output streams in files.

#include "support/BuildPaths.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

#if JUCE_WINDOWS
#include <windows.h>

#include <string>
#else
#include <sys/wait.h>
#endif

namespace
{
    struct Run
    {
        int exitCode;
        juce::String out, err;
    };

    // Runs vorl (or another of the project's programs) with the arguments, each quoted for the shell, capturing both streams. `prefix` is
    // put in front of the command as it stands (a virtual X server, an environment change; POSIX
    // shells only).
    inline Run runVorl (const juce::File& dir, const juce::StringArray& args, const juce::String& prefix = {},
                        const char* program = vorl::test::vorlProgram())
    {
        const auto outFile = dir.getChildFile ("stdout.txt"), errFile = dir.getChildFile ("stderr.txt");

#if JUCE_WINDOWS
        // A process of its own, its output streams going to the two files; every argument in
        // double quotes (no test argument holds one or ends in a backslash).
        juce::ignoreUnused (prefix);
        juce::String line = juce::File (juce::String::fromUTF8 (program)).getFullPathName().quoted();
        for (const auto& a : args)
            line << " " << a.quoted();

        SECURITY_ATTRIBUTES inherited { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
        auto create = [&] (const juce::File& f)
        {
            return CreateFileW (f.getFullPathName().toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        auto out = create (outFile), err = create (errFile);

        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle (STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process {};
        std::wstring commandLine (line.toWideCharPointer());
        int exitCode = -1;

        if (CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        {
            WaitForSingleObject (process.hProcess, INFINITE);
            DWORD code = 0;
            if (GetExitCodeProcess (process.hProcess, &code))
                exitCode = (int) code;
            CloseHandle (process.hThread);
            CloseHandle (process.hProcess);
        }
        CloseHandle (out);
        CloseHandle (err);
        return { exitCode, outFile.loadFileAsString(), errFile.loadFileAsString() };
#else
        juce::String command = prefix + " " + juce::String::fromUTF8 (program).quoted ('\'');
        for (const auto& a : args)
            command << " '" << a.replace ("'", "'\\''") << "'";

        command << " >" << outFile.getFullPathName().quoted ('\'') << " 2>" << errFile.getFullPathName().quoted ('\'');

        const auto status = std::system (command.toRawUTF8());
        return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, outFile.loadFileAsString(), errFile.loadFileAsString() };
#endif
    }
}
