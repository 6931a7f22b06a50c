/* The VST 3 interfaces a host in plain C needs to load a Linux module, make its classes and show
   its editor, as laid out in memory on Linux (no COM layout, this-first calls). Shared by the
   programs that load the module with nothing but the C library (tests/package/load-probe.c,
   bench/IdleHost.c) or with Xlib besides (tests/window/XlibHost.c). */

#pragma once

#include <dlfcn.h>
#include <stdint.h>

typedef int32_t tresult;
typedef struct Unknown Unknown;

/* Results as the non-COM layout numbers them. */
enum
{
    resultOk = 0,
    resultFalse = 1,
    noInterface = -1,
    notImplemented = 3
};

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

/* Interface IDs, bytes in the order the non-COM layout uses. */
#define IID(a, b, c, d)                                                                                                                    \
    {                                                                                                                                      \
        (char) ((a) >> 24), (char) ((a) >> 16), (char) ((a) >> 8), (char) (a), (char) ((b) >> 24), (char) ((b) >> 16), (char) ((b) >> 8),  \
            (char) (b), (char) ((c) >> 24), (char) ((c) >> 16), (char) ((c) >> 8), (char) (c), (char) ((d) >> 24), (char) ((d) >> 16),     \
            (char) ((d) >> 8), (char) (d)                                                                                                  \
    }
static const char unknownIID[16] = IID (0x00000000u, 0x00000000u, 0xC0000000u, 0x00000046u);
static const char editControllerIID[16] = IID (0xDCD7BBE3u, 0x7742448Du, 0xA874AACCu, 0x979C759Eu);
static const char componentHandlerIID[16] = IID (0x93A0BEA3u, 0x0BD045DBu, 0x8E890B0Cu, 0xC1E46AC6u);
static const char connectionPointIID[16] = IID (0x70A4156Fu, 0x6E6E4026u, 0x989148BFu, 0xAA60D8D1u);
static const char hostApplicationIID[16] = IID (0x58E595CCu, 0xDB2D4969u, 0x8B6AAF8Cu, 0x36A664E5u);
static const char streamIID[16] = IID (0xC3BF6EA2u, 0x30994752u, 0x9B6BF990u, 0x1EE33E9Bu);
static const char plugViewIID[16] = IID (0x5BC32507u, 0xD06049EAu, 0xA6151B52u, 0x2B755B29u);
static const char plugFrameIID[16] = IID (0x367FAF01u, 0xAFA94693u, 0x8D4DA2A0u, 0xED0882A3u);
static const char runLoopIID[16] = IID (0x18C35366u, 0x97764F1Au, 0x9C5B8385u, 0x7A871389u);

typedef uint16_t char16; /* UTF-16 code unit */
typedef char16 String128[128];

/* IComponent, after IPluginBase. */
typedef struct
{
    PluginBaseMethods base;
    tresult (*getControllerClassId) (void*, char[16]);
    tresult (*setIoMode) (void*, int32_t);
    int32_t (*getBusCount) (void*, int32_t, int32_t);
    tresult (*getBusInfo) (void*, int32_t, int32_t, int32_t, void*);
    tresult (*getRoutingInfo) (void*, void*, void*);
    tresult (*activateBus) (void*, int32_t, int32_t, int32_t, uint8_t);
    tresult (*setActive) (void*, uint8_t);
    tresult (*setState) (void*, void*);
    tresult (*getState) (void*, void*);
} ComponentMethods;

#pragma pack(push, 4)
typedef struct
{
    uint32_t id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;
    double defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;
} ParameterInfo;
#pragma pack(pop)

typedef struct
{
    PluginBaseMethods base;
    tresult (*setComponentState) (void*, void*);
    tresult (*setState) (void*, void*);
    tresult (*getState) (void*, void*);
    int32_t (*getParameterCount) (void*);
    tresult (*getParameterInfo) (void*, int32_t, ParameterInfo*);
    tresult (*getParamStringByValue) (void*, uint32_t, double, String128);
    tresult (*getParamValueByString) (void*, uint32_t, const char16*, double*);
    double (*normalizedParamToPlain) (void*, uint32_t, double);
    double (*plainParamToNormalized) (void*, uint32_t, double);
    double (*getParamNormalized) (void*, uint32_t);
    tresult (*setParamNormalized) (void*, uint32_t, double);
    tresult (*setComponentHandler) (void*, void*);
    void* (*createView) (void*, const char*);
} EditControllerMethods;

typedef struct
{
    UnknownMethods unknown;
    tresult (*connect) (void*, void*);
    tresult (*disconnect) (void*, void*);
    tresult (*notify) (void*, void*);
} ConnectionPointMethods;

/* IBStream, which the host implements for the component's state. */
typedef struct
{
    UnknownMethods unknown;
    tresult (*read) (void*, void*, int32_t, int32_t*);
    tresult (*write) (void*, void*, int32_t, int32_t*);
    tresult (*seek) (void*, int64_t, int32_t, int64_t*);
    tresult (*tell) (void*, int64_t*);
} StreamMethods;

typedef struct
{
    int32_t left, top, right, bottom;
} ViewRect;

typedef struct
{
    UnknownMethods unknown;
    tresult (*isPlatformTypeSupported) (void*, const char*);
    tresult (*attached) (void*, void*, const char*);
    tresult (*removed) (void*);
    tresult (*onWheel) (void*, float);
    tresult (*onKeyDown) (void*, char16, int16_t, int16_t);
    tresult (*onKeyUp) (void*, char16, int16_t, int16_t);
    tresult (*getSize) (void*, ViewRect*);
    tresult (*onSize) (void*, ViewRect*);
    tresult (*onFocus) (void*, uint8_t);
    tresult (*setFrame) (void*, void*);
    tresult (*canResize) (void*);
    tresult (*checkSizeConstraint) (void*, ViewRect*);
} PlugViewMethods;

/* Steinberg::Linux::IEventHandler and ITimerHandler, which the plug-in implements, and IRunLoop,
   which the host offers through its IPlugFrame. */
typedef struct
{
    UnknownMethods unknown;
    void (*onFDIsSet) (void*, int);
} EventHandlerMethods;

typedef struct
{
    UnknownMethods unknown;
    void (*onTimer) (void*);
} TimerHandlerMethods;

/* IPlugView::onKeyDown's keyCode (VirtualKeyCodes) and modifiers (KeyModifier). */
enum
{
    virtualKeyReturn = 4,
    virtualKeyEscape = 6,
    virtualKeySpace = 7,
    virtualKeyLeft = 11,
    virtualKeyUp = 12,
    virtualKeyRight = 13,
    virtualKeyDown = 14
};

/* A Linux module opened as a host opens it: loaded, entered (ModuleEntry) and asked for its
   factory. vst3OpenModule returns 1, or 0 with `error` saying why (the module is then unloaded);
   vst3CloseModule leaves it (ModuleExit) and unloads it, once the factory has been released. */
typedef struct
{
    void* handle;
    int (*exit) (void);
    Object* factory;
} Vst3Module;

static inline int vst3OpenModule (const char* path, Vst3Module* module, const char** error)
{
    module->handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    module->exit = NULL;
    module->factory = NULL;
    if (module->handle == NULL)
    {
        *error = dlerror();
        return 0;
    }
    int (*entry) (void*) = (int (*) (void*)) dlsym (module->handle, "ModuleEntry");
    module->exit = (int (*) (void)) dlsym (module->handle, "ModuleExit");
    Object* (*getFactory) (void) = (Object * (*) (void) ) dlsym (module->handle, "GetPluginFactory");
    if (entry == NULL || module->exit == NULL || getFactory == NULL)
        *error = "the module lacks an entry point";
    else if (! entry (module->handle))
        *error = "ModuleEntry failed";
    else if ((module->factory = getFactory()) == NULL)
    {
        module->exit();
        *error = "no factory";
    }
    else
        return 1;
    dlclose (module->handle);
    module->handle = NULL;
    return 0;
}

static inline void vst3CloseModule (Vst3Module* module)
{
    module->exit();
    dlclose (module->handle);
    module->handle = NULL;
}
