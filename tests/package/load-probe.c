/* Loads a Linux VST 3 module as a host does and makes one instance of its audio processor, using
   nothing but the C library, so that it runs where only the module's own needs are met.
   Usage: load-probe MODULE.so
   Prints the factory's vendor and each class; exits 0 once an audio processor was created,
   initialised and released, 1 otherwise (with one line saying why). */

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "../support/Vst3Interfaces.h"

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf (stderr, "usage: load-probe MODULE.so\n");
        return 2;
    }

    Vst3Module module;
    const char* error = NULL;
    if (! vst3OpenModule (argv[1], &module, &error))
    {
        fprintf (stderr, "load-probe: %s\n", error);
        return 1;
    }
    Object* factory = module.factory;
    const FactoryMethods* f = (const FactoryMethods*) factory->methods;

    FactoryInfo info;
    memset (&info, 0, sizeof info);
    f->getFactoryInfo (factory, &info);
    printf ("vendor: %.64s\n", info.vendor);

    int created = 0;
    const int32_t count = f->countClasses (factory);
    for (int32_t i = 0; i < count; ++i)
    {
        ClassInfo ci;
        memset (&ci, 0, sizeof ci);
        if (f->getClassInfo (factory, i, &ci) != 0)
            continue;
        printf ("class: %.64s (%.32s)\n", ci.name, ci.category);

        if (strncmp (ci.category, "Audio Module Class", sizeof ci.category) != 0)
            continue;

        Object* component = NULL;
        if (f->createInstance (factory, ci.cid, componentIID, (void**) &component) != 0 || component == NULL)
        {
            fprintf (stderr, "load-probe: could not create %.64s\n", ci.name);
            break;
        }
        const PluginBaseMethods* c = (const PluginBaseMethods*) component->methods;
        if (c->initialize (component, NULL) == 0)
        {
            c->terminate (component);
            created = 1;
            printf ("created and initialised: %.64s\n", ci.name);
        }
        else
            fprintf (stderr, "load-probe: %.64s did not initialise\n", ci.name);
        c->unknown.release (component);
    }

    f->unknown.release (factory);
    vst3CloseModule (&module);

    if (! created)
        fprintf (stderr, "load-probe: no audio processor was created\n");
    return created ? 0 : 1;
}
