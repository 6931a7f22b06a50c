// The VST 3 module opened with the platform's own loader and entered, as a host's scanner does,
// for the tests that talk to its factory and its classes directly.

#pragma once

#include "PluginHost.h"

#include <pluginterfaces/base/ipluginbase.h>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vorl_test
{
    // The platform's dynamic loader, as a host uses it on the module.
#if JUCE_WINDOWS
    inline void* openModule (const juce::File& file) { return LoadLibraryW (file.getFullPathName().toWideCharPointer()); }
    inline void* symbol (void* handle, const char* name) { return reinterpret_cast<void*> (GetProcAddress ((HMODULE) handle, name)); }
    inline void closeModule (void* handle) { FreeLibrary ((HMODULE) handle); }
    inline juce::String loaderError() { return "LoadLibrary failed with error " + juce::String ((int) GetLastError()); }

    // What a Windows host calls around the factory, and the three names the module exports.
    constexpr const char* entryName = "InitDll";
    constexpr const char* exitName = "ExitDll";
    using EntryFn = bool (*)();
    inline bool enter (EntryFn entry, void*) { return entry(); }
#else
    inline void* openModule (const juce::File& file) { return dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL); }
    inline void* symbol (void* handle, const char* name) { return dlsym (handle, name); }
    inline void closeModule (void* handle) { dlclose (handle); }
    inline juce::String loaderError() { return juce::String::fromUTF8 (dlerror()); }

    // Linux modules must be entered, with their handle, before their factory is asked for.
    constexpr const char* entryName = "ModuleEntry";
    constexpr const char* exitName = "ModuleExit";
    using EntryFn = bool (*) (void*);
    inline bool enter (EntryFn entry, void* handle) { return entry (handle); }
#endif

    struct Module
    {
        explicit Module (const juce::File& bundle)
        {
            handle = openModule (vorl::moduleBinary (bundle));
            if (handle == nullptr)
                return;

            if (auto entry = reinterpret_cast<EntryFn> (symbol (handle, entryName)))
                entered = enter (entry, handle);

            using FactoryFn = Steinberg::IPluginFactory* (*) ();
            if (auto getFactory = reinterpret_cast<FactoryFn> (symbol (handle, "GetPluginFactory")))
                factory = getFactory();
        }

        ~Module()
        {
            if (factory != nullptr)
                factory->release();

            using ExitFn = bool (*)();
            if (handle != nullptr)
            {
                if (auto exitFn = reinterpret_cast<ExitFn> (symbol (handle, exitName)); exitFn != nullptr && entered)
                    exitFn();
                closeModule (handle);
            }
        }

        void* handle = nullptr;
        bool entered = false;
        Steinberg::IPluginFactory* factory = nullptr;
    };

} // namespace vorl_test
