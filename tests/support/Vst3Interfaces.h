/* The VST 3 interfaces a host in plain C needs to load a Linux module and make its classes, as
   laid out in memory on Linux (no COM layout, this-first calls). Shared by the programs that load
   the module with nothing but the C library (tests/package/load-probe.c, bench/IdleHost.c). */

#pragma once

#include <stdint.h>

typedef int32_t tresult;
typedef struct Unknown Unknown;

typedef struct
{
    tresult (*queryInterface) (void*, const char*, void**);
    uint32_t (*addRef) (void*);
    uint32_t (*release) (void*);
} UnknownMethods;

typedef struct
{
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
} FactoryInfo;

typedef struct
{
    char cid[16];
    int32_t cardinality;
    char category[32];
    char name[64];
} ClassInfo;

typedef struct
{
    UnknownMethods unknown;
    tresult (*getFactoryInfo) (void*, FactoryInfo*);
    int32_t (*countClasses) (void*);
    tresult (*getClassInfo) (void*, int32_t, ClassInfo*);
    tresult (*createInstance) (void*, const char*, const char*, void**);
} FactoryMethods;

typedef struct
{
    UnknownMethods unknown;
    tresult (*initialize) (void*, void*);
    tresult (*terminate) (void*);
} PluginBaseMethods;

typedef struct
{
    const void* methods;
} Object;

/* IComponent's interface ID, bytes in the order the non-COM layout uses. */
static const char componentIID[16] = { (char) 0xE8, 0x31,        (char) 0xFF, 0x31,        (char) 0xF2, (char) 0xD5, 0x43, 0x01,
                                       (char) 0x92, (char) 0x8E, (char) 0xBB, (char) 0xEE, 0x25,        0x69,        0x78, 0x02 };
