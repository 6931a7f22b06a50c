#pragma once

// Where this build tree keeps what the tests read, write and run. The paths live in one small
// generated source (tests/CMakeLists.txt), never in a test's own files, so a checkout at another
// place compiles the tests exactly as before and the compiler cache serves them.
namespace vorl::test
{
    const char* artefactsDir();       // pictures kept for people to look at
    const char* vorlProgram();        // the command-line host, vorl
    const char* makePresetsProgram(); // the factory bank's maker, vorl_make_presets
    const char* presetTable();        // resources/presets/factory.txt
    const char* factoryPresetsDir();  // the factory bank this tree made
}
