#pragma once

namespace vorl
{
    // The product's version, "X.Y.Z", as CMakeLists.txt (or the build's VORL_VERSION) sets it. It
    // lives in one generated source file (plugin/Version.cpp.in), so building another version
    // recompiles that file and the framework's format wrappers, and nothing else.
    extern const char* const versionString;
} // namespace vorl
