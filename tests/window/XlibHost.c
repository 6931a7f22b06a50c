/* A host in plain C and Xlib that shows the plug-in's editor the way a Linux DAW does: in an X window
   of its own, not one the framework made. It loads the bundle, makes the component and its edit
   controller, connects them and hands the controller the component's state, then opens the editor
   in a child window of its top-level window (as a DAW's embedding widget sits in its plug-in
   window) and serves the editor's run loop (Steinberg::Linux::IRunLoop) from its own poll loop.

   Usage: vorl_xlib_host BUNDLE.vst3|MODULE.so [--follow grow|exact] [--lifetime SECONDS]

   It writes one line per thing that happens on stdout, words separated by spaces, "key=value"
   after the first two words:
     ready top=0x.. child=0x.. x=20 y=40 width=980 height=600
     edit begin|perform|end id=N title="Note" [value=0.5]     from its IComponentHandler
     key child|top|other press|release keysym=space send_event=0|1   every key event its windows get
   A key that reaches the embedding window and is not the host's own (space) is handed to the
   editor's window with XSendEvent, as GTK's socket hands on the keys its host has no use for.
     focus child|top in|out mode=.. detail=..
     call getSize|onSize|checkSizeConstraint|canResize ...    every IPlugView call it makes
     frame resizeView width=.. height=..                      the plug-in asks for a size
   and reads commands on stdin, one a line:
     params                 a "param index= id= title= value= text=" line for each, then "params end"
     keydown KEY CODE MODS  IPlugView::onKeyDown (KEY a UTF-16 unit, CODE a VirtualKeyCode,
     keyup KEY CODE MODS    MODS KeyModifier bits); prints "keydown ... result=N"
     size                   "size view=WxH child=WxH top=WxH min=WxH"
     echo WORD              "echo WORD" once everything before it was handled
     quit                   closes the editor, releases everything, exits 0
   End of input quits too; the process gives up after --lifetime seconds (default 300) whatever
   happens, so that a driver never waits on it forever.

   Resizing as a GTK host does (--follow grow, the default): a size the plug-in asks for with
   resizeView becomes the embedding window's minimum size and the top-level window's minimum
   (WM_NORMAL_HINTS); the top-level grows to fit it but keeps a larger size it already has, and once
   the top-level's size has settled the child takes all of it but the margins and the plug-in hears
   onSize with that allocation. --follow exact resizes the top-level to the asked size, shrinking too. */

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "../support/Vst3Interfaces.h"

enum
{
    marginLeft = 20,
    marginTop = 40, /* where a DAW puts its toolbar */
    marginRight = 20,
    marginBottom = 20,
    maxHandlers = 32
};

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

static tresult queryNothing (void* self, const char* iid, void** obj)
{
    (void) self;
    (void) iid;
    *obj = NULL;
    return noInterface;
}
static uint32_t staticRef (void* self)
{
    (void) self;
    return 1;
}

/* UTF-16 (the plug-in's strings) to UTF-8, for the log. */
static void toUtf8 (const char16* in, int length, char* out, size_t size)
{
    size_t n = 0;
    for (int i = 0; i < length && in[i] != 0 && n + 4 < size; ++i)
    {
        const unsigned c = in[i];
        if (c < 0x80)
            out[n++] = c == '"' ? '\'' : (char) c;
        else if (c < 0x800)
        {
            out[n++] = (char) (0xC0 | (c >> 6));
            out[n++] = (char) (0x80 | (c & 0x3F));
        }
        else
        {
            out[n++] = (char) (0xE0 | (c >> 12));
            out[n++] = (char) (0x80 | ((c >> 6) & 0x3F));
            out[n++] = (char) (0x80 | (c & 0x3F));
        }
    }
    out[n] = 0;
}

/* --- The plug-in's objects --- */
static Object* component;
static Object* controller;
static Object* view;
#define COMPONENT ((const ComponentMethods*) component->methods)
#define CONTROLLER ((const EditControllerMethods*) controller->methods)
#define VIEW ((const PlugViewMethods*) view->methods)

static void parameterTitle (uint32_t id, char* out, size_t size)
{
    snprintf (out, size, "?");
    const int32_t count = CONTROLLER->getParameterCount (controller);
    for (int32_t i = 0; i < count; ++i)
    {
        ParameterInfo info;
        memset (&info, 0, sizeof info);
        if (CONTROLLER->getParameterInfo (controller, i, &info) == resultOk && info.id == id)
            toUtf8 (info.title, 128, out, size);
    }
}

/* --- IHostApplication --- */
static tresult hostQuery (void* self, const char* iid, void** obj);
static tresult hostName (void* self, String128 name)
{
    (void) self;
    static const char text[] = "Vorl Xlib host";
    for (size_t i = 0; i < sizeof text; ++i)
        name[i] = (char16) text[i];
    return resultOk;
}
static tresult hostCreateInstance (void* self, char* cid, char* iid, void** obj)
{
    (void) self;
    (void) cid;
    (void) iid;
    *obj = NULL;
    return notImplemented;
}
static const struct
{
    UnknownMethods unknown;
    tresult (*getName) (void*, String128);
    tresult (*createInstance) (void*, char*, char*, void**);
} hostMethods = { { hostQuery, staticRef, staticRef }, hostName, hostCreateInstance };
static Object hostApplication = { &hostMethods };
static tresult hostQuery (void* self, const char* iid, void** obj)
{
    if (memcmp (iid, unknownIID, 16) == 0 || memcmp (iid, hostApplicationIID, 16) == 0)
    {
        *obj = self;
        return resultOk;
    }
    return queryNothing (self, iid, obj);
}

/* --- IComponentHandler: every edit, one line each --- */
static tresult handlerQuery (void* self, const char* iid, void** obj)
{
    if (memcmp (iid, unknownIID, 16) == 0 || memcmp (iid, componentHandlerIID, 16) == 0)
    {
        *obj = self;
        return resultOk;
    }
    return queryNothing (self, iid, obj);
}
static void logEdit (const char* what, uint32_t id, const double* value)
{
    char title[256];
    parameterTitle (id, title, sizeof title);
    if (value != NULL)
        printf ("edit %s id=%u title=\"%s\" value=%.6f\n", what, id, title, *value);
    else
        printf ("edit %s id=%u title=\"%s\"\n", what, id, title);
}
static tresult handlerBegin (void* self, uint32_t id)
{
    (void) self;
    logEdit ("begin", id, NULL);
    return resultOk;
}
static tresult handlerPerform (void* self, uint32_t id, double value)
{
    (void) self;
    logEdit ("perform", id, &value);
    return resultOk;
}
static tresult handlerEnd (void* self, uint32_t id)
{
    (void) self;
    logEdit ("end", id, NULL);
    return resultOk;
}
static tresult handlerRestart (void* self, int32_t flags)
{
    (void) self;
    printf ("restart flags=%d\n", flags);
    return resultOk;
}
static const struct
{
    UnknownMethods unknown;
    tresult (*beginEdit) (void*, uint32_t);
    tresult (*performEdit) (void*, uint32_t, double);
    tresult (*endEdit) (void*, uint32_t);
    tresult (*restartComponent) (void*, int32_t);
} handlerMethods = { { handlerQuery, staticRef, staticRef }, handlerBegin, handlerPerform, handlerEnd, handlerRestart };
static Object componentHandler = { &handlerMethods };

/* --- IBStream over memory: carries the component's state to the controller --- */
typedef struct
{
    const void* methods;
    char* data;
    int64_t size, capacity, position;
} MemoryStream;
static tresult streamQuery (void* self, const char* iid, void** obj)
{
    if (memcmp (iid, unknownIID, 16) == 0 || memcmp (iid, streamIID, 16) == 0)
    {
        *obj = self;
        return resultOk;
    }
    return queryNothing (self, iid, obj);
}
static tresult streamRead (void* self, void* buffer, int32_t count, int32_t* done)
{
    MemoryStream* s = self;
    int64_t n = s->size - s->position;
    if (n > count)
        n = count;
    if (n < 0)
        n = 0;
    memcpy (buffer, s->data + s->position, (size_t) n);
    s->position += n;
    if (done != NULL)
        *done = (int32_t) n;
    return resultOk;
}
static tresult streamWrite (void* self, void* buffer, int32_t count, int32_t* done)
{
    MemoryStream* s = self;
    if (count < 0)
        return resultFalse;
    if (s->position + count > s->capacity)
    {
        const int64_t capacity = (s->position + count) * 2;
        char* grown = realloc (s->data, (size_t) capacity);
        if (grown == NULL)
            return resultFalse;
        s->data = grown;
        s->capacity = capacity;
    }
    memcpy (s->data + s->position, buffer, (size_t) count);
    s->position += count;
    if (s->position > s->size)
        s->size = s->position;
    if (done != NULL)
        *done = count;
    return resultOk;
}
static tresult streamSeek (void* self, int64_t position, int32_t mode, int64_t* result)
{
    MemoryStream* s = self;
    const int64_t base = mode == 1 ? s->position : mode == 2 ? s->size : 0;
    if (base + position < 0)
        return resultFalse;
    s->position = base + position;
    if (result != NULL)
        *result = s->position;
    return resultOk;
}
static tresult streamTell (void* self, int64_t* position)
{
    *position = ((MemoryStream*) self)->position;
    return resultOk;
}
static const StreamMethods streamMethods = { { streamQuery, staticRef, staticRef }, streamRead, streamWrite, streamSeek, streamTell };

/* --- IRunLoop: the plug-in's file descriptors and timers, served from main's poll loop --- */
static struct
{
    Object* handler;
    int fd;
} eventHandlers[maxHandlers];
static struct
{
    Object* handler;
    double interval, due;
} timers[maxHandlers];

static tresult runLoopQuery (void* self, const char* iid, void** obj);
static tresult registerEventHandler (void* self, Object* handler, int fd)
{
    (void) self;
    for (int i = 0; i < maxHandlers; ++i)
        if (eventHandlers[i].handler == NULL)
        {
            eventHandlers[i].handler = handler;
            eventHandlers[i].fd = fd;
            ((const UnknownMethods*) handler->methods)->addRef (handler);
            return resultOk;
        }
    return resultFalse;
}
static tresult unregisterEventHandler (void* self, Object* handler)
{
    (void) self;
    for (int i = 0; i < maxHandlers; ++i)
        if (eventHandlers[i].handler == handler)
        {
            eventHandlers[i].handler = NULL;
            ((const UnknownMethods*) handler->methods)->release (handler);
        }
    return resultOk;
}
static tresult registerTimer (void* self, Object* handler, uint64_t milliseconds)
{
    (void) self;
    for (int i = 0; i < maxHandlers; ++i)
        if (timers[i].handler == NULL)
        {
            timers[i].handler = handler;
            timers[i].interval = (double) (milliseconds > 0 ? milliseconds : 1) * 1.0e-3;
            timers[i].due = now() + timers[i].interval;
            ((const UnknownMethods*) handler->methods)->addRef (handler);
            return resultOk;
        }
    return resultFalse;
}
static tresult unregisterTimer (void* self, Object* handler)
{
    (void) self;
    for (int i = 0; i < maxHandlers; ++i)
        if (timers[i].handler == handler)
        {
            timers[i].handler = NULL;
            ((const UnknownMethods*) handler->methods)->release (handler);
        }
    return resultOk;
}
static const struct
{
    UnknownMethods unknown;
    tresult (*registerEventHandler) (void*, Object*, int);
    tresult (*unregisterEventHandler) (void*, Object*);
    tresult (*registerTimer) (void*, Object*, uint64_t);
    tresult (*unregisterTimer) (void*, Object*);
} runLoopMethods = { { runLoopQuery, staticRef, staticRef }, registerEventHandler, unregisterEventHandler, registerTimer, unregisterTimer };
static Object runLoop = { &runLoopMethods };

/* --- The windows and IPlugFrame --- */
static Display* display;
static Window top, child;
static int followExactly;
static int topWidth, topHeight;     /* the top-level's size as the X server last told it */
static int minWidth, minHeight;     /* the child's minimum: the size the plug-in last asked for */
static int childWidth, childHeight; /* the child's allocation */
static int allocationDue;           /* a resize waits for the top-level's size to settle */
static double allocationDeadline;

static void logRect (const char* call, const ViewRect* r, tresult result)
{
    printf ("call %s width=%d height=%d result=%d\n", call, r->right - r->left, r->bottom - r->top, result);
}
static tresult viewGetSize (ViewRect* r)
{
    memset (r, 0, sizeof *r);
    const tresult result = VIEW->getSize (view, r);
    logRect ("getSize", r, result);
    return result;
}
static void viewOnSize (int width, int height)
{
    ViewRect r = { 0, 0, width, height };
    logRect ("onSize", &r, VIEW->onSize (view, &r));
}

static void setMinimumSize (int width, int height)
{
    minWidth = width;
    minHeight = height;
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize;
    hints->min_width = width + marginLeft + marginRight;
    hints->min_height = height + marginTop + marginBottom;
    XSetWMNormalHints (display, top, hints);
    XFree (hints);
}

static tresult frameQuery (void* self, const char* iid, void** obj)
{
    if (memcmp (iid, unknownIID, 16) == 0 || memcmp (iid, plugFrameIID, 16) == 0)
    {
        *obj = self;
        return resultOk;
    }
    if (memcmp (iid, runLoopIID, 16) == 0)
    {
        *obj = &runLoop;
        return resultOk;
    }
    return queryNothing (self, iid, obj);
}
static tresult runLoopQuery (void* self, const char* iid, void** obj)
{
    if (memcmp (iid, unknownIID, 16) == 0 || memcmp (iid, runLoopIID, 16) == 0)
    {
        *obj = self;
        return resultOk;
    }
    return queryNothing (self, iid, obj);
}
static tresult frameResizeView (void* self, Object* resized, ViewRect* r)
{
    (void) self;
    (void) resized;
    const int width = r->right - r->left, height = r->bottom - r->top;
    printf ("frame resizeView width=%d height=%d\n", width, height);
    if (width <= 0 || height <= 0)
        return resultFalse;

    setMinimumSize (width, height);
    int wantWidth = width + marginLeft + marginRight, wantHeight = height + marginTop + marginBottom;
    if (! followExactly)
    {
        wantWidth = wantWidth > topWidth ? wantWidth : topWidth;
        wantHeight = wantHeight > topHeight ? wantHeight : topHeight;
    }
    if (wantWidth != topWidth || wantHeight != topHeight)
        XResizeWindow (display, top, (unsigned) wantWidth, (unsigned) wantHeight);
    XFlush (display);

    /* The child's allocation follows once the window manager has had its say. */
    allocationDue = 1;
    allocationDeadline = now() + 0.25;
    return resultOk;
}
static const struct
{
    UnknownMethods unknown;
    tresult (*resizeView) (void*, Object*, ViewRect*);
} frameMethods = { { frameQuery, staticRef, staticRef }, frameResizeView };
static Object plugFrame = { &frameMethods };

/* The child takes the top-level's area but the margins, never less than its minimum, and the
   plug-in hears that allocation. */
static void allocate (void)
{
    allocationDue = 0;
    int width = topWidth - marginLeft - marginRight, height = topHeight - marginTop - marginBottom;
    width = width > minWidth ? width : minWidth;
    height = height > minHeight ? height : minHeight;
    childWidth = width;
    childHeight = height;
    XResizeWindow (display, child, (unsigned) width, (unsigned) height);
    XFlush (display);
    viewOnSize (width, height);
}

/* Xlib's own handler ends the process on any error, and the plug-in relies on its host's: without a
   window manager it asks for the WM_STATE property with an atom that does not exist yet. */
static int logXError (Display* d, XErrorEvent* e)
{
    (void) d;
    static unsigned char seen[256][256]; /* each kind once: the plug-in repeats its own */
    if (seen[e->error_code][e->request_code] != 0)
        return 0;
    seen[e->error_code][e->request_code] = 1;
    printf ("xerror code=%d request=%d resource=0x%lx\n", e->error_code, e->request_code, (unsigned long) e->resourceid);
    return 0;
}

static const char* windowName (Window w) { return w == child ? "child" : w == top ? "top" : "other"; }

// The editor's own X window: the embedding window's child.
static Window embeddedWindow (void)
{
    Window root = 0, parent = 0, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (display, child, &root, &parent, &children, &count) && count > 0)
        found = children[count - 1];
    if (children != NULL)
        XFree (children);
    return found;
}

static void handKeyToEmbeddedWindow (const XKeyEvent* key)
{
    const Window target = embeddedWindow();
    if (target == 0)
        return;

    XEvent event;
    memset (&event, 0, sizeof event);
    event.xkey = *key;
    event.xkey.window = target;
    event.xkey.subwindow = None;
    XSendEvent (display, target, False, NoEventMask, &event);
    XFlush (display);
}

static void handleXEvent (XEvent* e)
{
    switch (e->type)
    {
        case KeyPress:
        case KeyRelease:
        {
            const KeySym sym = XLookupKeysym (&e->xkey, 0);
            const char* name = XKeysymToString (sym);
            printf ("key %s %s keysym=%s send_event=%d state=%u\n", windowName (e->xkey.window), e->type == KeyPress ? "press" : "release",
                    name != NULL ? name : "none", e->xkey.send_event ? 1 : 0, e->xkey.state);

            // As GTK's socket does: a key that reaches the embedding window and is no shortcut of
            // the host's (space is its transport) goes to the embedded window, sent.
            if (e->xkey.window == child && sym != XK_space)
                handKeyToEmbeddedWindow (&e->xkey);
            break;
        }
        case FocusIn:
        case FocusOut:
            printf ("focus %s %s mode=%d detail=%d\n", windowName (e->xfocus.window), e->type == FocusIn ? "in" : "out", e->xfocus.mode,
                    e->xfocus.detail);
            break;
        case ConfigureNotify:
            if (e->xconfigure.window == top && (e->xconfigure.width != topWidth || e->xconfigure.height != topHeight))
            {
                topWidth = e->xconfigure.width;
                topHeight = e->xconfigure.height;
                printf ("top configured width=%d height=%d\n", topWidth, topHeight);
                allocationDue = 1;
                allocationDeadline = now() + 0.05;
            }
            break;
        default:
            break;
    }
}

/* --- Commands --- */
static void printParameters (void)
{
    const int32_t count = CONTROLLER->getParameterCount (controller);
    for (int32_t i = 0; i < count; ++i)
    {
        ParameterInfo info;
        memset (&info, 0, sizeof info);
        if (CONTROLLER->getParameterInfo (controller, i, &info) != resultOk)
            continue;
        char title[256], text[512];
        String128 string;
        memset (string, 0, sizeof string);
        toUtf8 (info.title, 128, title, sizeof title);
        const double value = CONTROLLER->getParamNormalized (controller, info.id);
        CONTROLLER->getParamStringByValue (controller, info.id, value, string);
        toUtf8 (string, 128, text, sizeof text);
        printf ("param index=%d id=%u title=\"%s\" value=%.6f text=\"%s\"\n", i, info.id, title, value, text);
    }
    printf ("params end\n");
}

/* Returns 0 once asked to quit. */
static int runCommand (char* line)
{
    char word[32] = "", arg[64] = "";
    int key = 0, code = 0, modifiers = 0;
    if (sscanf (line, "%31s", word) != 1)
        return 1;
    if (strcmp (word, "quit") == 0)
        return 0;
    if (strcmp (word, "params") == 0)
        printParameters();
    else if ((strcmp (word, "keydown") == 0 || strcmp (word, "keyup") == 0) && sscanf (line, "%*s %d %d %d", &key, &code, &modifiers) == 3)
    {
        const int down = strcmp (word, "keydown") == 0;
        const tresult result = down ? VIEW->onKeyDown (view, (char16) key, (int16_t) code, (int16_t) modifiers)
                                    : VIEW->onKeyUp (view, (char16) key, (int16_t) code, (int16_t) modifiers);
        printf ("%s key=%d code=%d mods=%d result=%d\n", word, key, code, modifiers, result);
    }
    else if (strcmp (word, "size") == 0)
    {
        ViewRect r;
        viewGetSize (&r);
        printf ("size view=%dx%d child=%dx%d top=%dx%d min=%dx%d\n", r.right - r.left, r.bottom - r.top, childWidth, childHeight, topWidth,
                topHeight, minWidth, minHeight);
    }
    else if (strcmp (word, "echo") == 0 && sscanf (line, "%*s %63s", arg) == 1)
        printf ("echo %s\n", arg);
    else
        printf ("error unknown command: %s\n", line);
    return 1;
}

/* --- Loading --- */
static int fail (const char* what)
{
    fprintf (stderr, "vorl_xlib_host: %s\n", what);
    return 1;
}

/* The module inside a bundle, or the module itself. */
static int findModule (const char* path, char* out, size_t size)
{
    const size_t length = strlen (path);
    if (length > 3 && strcmp (path + length - 3, ".so") == 0)
    {
        snprintf (out, size, "%s", path);
        return 1;
    }
    char folder[4096];
    snprintf (folder, sizeof folder, "%s/Contents/x86_64-linux", path);
    DIR* dir = opendir (folder);
    if (dir == NULL)
        return 0;
    int found = 0;
    for (struct dirent* entry; ! found && (entry = readdir (dir)) != NULL;)
    {
        const size_t n = strlen (entry->d_name);
        if (n > 3 && strcmp (entry->d_name + n - 3, ".so") == 0)
            found = snprintf (out, size, "%s/%s", folder, entry->d_name) > 0;
    }
    closedir (dir);
    return found;
}

static Object* queryObject (Object* object, const char* iid)
{
    Object* result = NULL;
    if (((const UnknownMethods*) object->methods)->queryInterface (object, iid, (void**) &result) != resultOk)
        return NULL;
    return result;
}
static void releaseObject (Object* object)
{
    if (object != NULL)
        ((const UnknownMethods*) object->methods)->release (object);
}

int main (int argc, char** argv)
{
    const char* bundle = NULL;
    unsigned lifetime = 300;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp (argv[i], "--follow") == 0 && i + 1 < argc)
            followExactly = strcmp (argv[++i], "exact") == 0;
        else if (strcmp (argv[i], "--lifetime") == 0 && i + 1 < argc)
            lifetime = (unsigned) atoi (argv[++i]);
        else
            bundle = argv[i];
    }
    if (bundle == NULL)
    {
        fprintf (stderr, "usage: vorl_xlib_host BUNDLE.vst3|MODULE.so [--follow grow|exact] [--lifetime SECONDS]\n");
        return 2;
    }
    setvbuf (stdout, NULL, _IOLBF, 0);
    alarm (lifetime); /* a hung plug-in or X server ends the process */

    char modulePath[4096];
    if (! findModule (bundle, modulePath, sizeof modulePath))
        return fail ("no module in the bundle");
    Vst3Module module;
    const char* error = NULL;
    if (! vst3OpenModule (modulePath, &module, &error))
        return fail (error);
    Object* factory = module.factory;
    const FactoryMethods* f = (const FactoryMethods*) factory->methods;

    /* The audio processor, then its controller: the same object, or the class it names. */
    for (int32_t i = 0; component == NULL && i < f->countClasses (factory); ++i)
    {
        ClassInfo ci;
        memset (&ci, 0, sizeof ci);
        if (f->getClassInfo (factory, i, &ci) == resultOk && strncmp (ci.category, "Audio Module Class", sizeof ci.category) == 0)
            f->createInstance (factory, ci.cid, componentIID, (void**) &component);
    }
    if (component == NULL || COMPONENT->base.initialize (component, &hostApplication) != resultOk)
        return fail ("could not make and initialise the audio processor");
    int separate = 0;
    controller = queryObject (component, editControllerIID);
    if (controller == NULL)
    {
        char cid[16];
        separate = 1;
        if (COMPONENT->getControllerClassId (component, cid) != resultOk
            || f->createInstance (factory, cid, editControllerIID, (void**) &controller) != resultOk || controller == NULL
            || CONTROLLER->base.initialize (controller, &hostApplication) != resultOk)
            return fail ("could not make and initialise the edit controller");
    }
    printf ("loaded module=\"%s\" controller=%s\n", modulePath, separate ? "separate" : "single");

    Object* componentPoint = separate ? queryObject (component, connectionPointIID) : NULL;
    Object* controllerPoint = separate ? queryObject (controller, connectionPointIID) : NULL;
    if (componentPoint != NULL && controllerPoint != NULL)
    {
        ((const ConnectionPointMethods*) componentPoint->methods)->connect (componentPoint, controllerPoint);
        ((const ConnectionPointMethods*) controllerPoint->methods)->connect (controllerPoint, componentPoint);
    }
    MemoryStream state = { &streamMethods, NULL, 0, 0, 0 };
    if (COMPONENT->getState (component, &state) == resultOk)
    {
        state.position = 0;
        CONTROLLER->setComponentState (controller, &state);
    }
    free (state.data);
    CONTROLLER->setComponentHandler (controller, &componentHandler);

    view = CONTROLLER->createView (controller, "editor");
    if (view == NULL)
        return fail ("the controller made no editor");
    if (VIEW->isPlatformTypeSupported (view, "X11EmbedWindowID") != resultOk)
        return fail ("the editor cannot be embedded in an X window");

    display = XOpenDisplay (NULL);
    if (display == NULL)
        return fail ("cannot open the X display");
    XSetErrorHandler (logXError);
    VIEW->setFrame (view, &plugFrame);
    ViewRect size;
    if (viewGetSize (&size) != resultOk || size.right - size.left <= 0 || size.bottom - size.top <= 0)
        return fail ("the editor has no size");
    childWidth = size.right - size.left;
    childHeight = size.bottom - size.top;
    topWidth = childWidth + marginLeft + marginRight;
    topHeight = childHeight + marginTop + marginBottom;

    const int screen = DefaultScreen (display);
    top = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, (unsigned) topWidth, (unsigned) topHeight, 0, 0, 0x303030);
    child = XCreateSimpleWindow (display, top, marginLeft, marginTop, (unsigned) childWidth, (unsigned) childHeight, 0, 0, 0);
    const long keys = KeyPressMask | KeyReleaseMask | FocusChangeMask;
    XSelectInput (display, top, keys | StructureNotifyMask);
    XSelectInput (display, child, keys);
    XStoreName (display, top, "Vorl Xlib host");
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint;
    wmHints->input = True;
    XSetWMHints (display, top, wmHints);
    XFree (wmHints);
    setMinimumSize (childWidth, childHeight);
    XMapWindow (display, child);
    XMapWindow (display, top);
    XSync (display, False);

    printf ("call attached result=%d\n", VIEW->attached (view, (void*) (uintptr_t) child, "X11EmbedWindowID"));
    printf ("call canResize result=%d\n", VIEW->canResize (view));
    viewGetSize (&size);
    printf ("ready top=0x%lx child=0x%lx x=%d y=%d width=%d height=%d\n", (unsigned long) top, (unsigned long) child, marginLeft, marginTop,
            childWidth, childHeight);

    /* The loop: X events, commands, the plug-in's descriptors and timers. */
    fcntl (STDIN_FILENO, F_SETFL, fcntl (STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    char input[4096];
    size_t inputLength = 0;
    int running = 1;
    while (running)
    {
        struct pollfd fds[maxHandlers + 2];
        Object* fdOwners[maxHandlers + 2];
        nfds_t n = 0;
        fds[n] = (struct pollfd) { ConnectionNumber (display), POLLIN, 0 };
        fdOwners[n++] = NULL;
        fds[n] = (struct pollfd) { STDIN_FILENO, POLLIN, 0 };
        fdOwners[n++] = NULL;
        for (int i = 0; i < maxHandlers; ++i)
            if (eventHandlers[i].handler != NULL)
            {
                fds[n] = (struct pollfd) { eventHandlers[i].fd, POLLIN, 0 };
                fdOwners[n++] = eventHandlers[i].handler;
            }

        double wait = 0.1;
        const double t = now();
        for (int i = 0; i < maxHandlers; ++i)
            if (timers[i].handler != NULL && timers[i].due - t < wait)
                wait = timers[i].due - t;
        if (allocationDue && allocationDeadline - t < wait)
            wait = allocationDeadline - t;
        if (XPending (display) > 0)
            wait = 0;
        poll (fds, n, wait > 0 ? (int) (wait * 1000.0) + 1 : 0);

        while (XPending (display) > 0)
        {
            XEvent e;
            XNextEvent (display, &e);
            handleXEvent (&e);
        }

        /* A handler may go away while another runs: call only those still registered. */
        for (nfds_t k = 2; k < n; ++k)
            if (fds[k].revents != 0)
                for (int i = 0; i < maxHandlers; ++i)
                    if (eventHandlers[i].handler == fdOwners[k] && eventHandlers[i].fd == fds[k].fd)
                    {
                        ((const EventHandlerMethods*) fdOwners[k]->methods)->onFDIsSet (fdOwners[k], fds[k].fd);
                        break;
                    }
        for (int i = 0; i < maxHandlers; ++i)
            if (timers[i].handler != NULL && timers[i].due <= now())
            {
                Object* h = timers[i].handler;
                timers[i].due = now() + timers[i].interval;
                ((const TimerHandlerMethods*) h->methods)->onTimer (h);
            }

        if (allocationDue && now() >= allocationDeadline)
            allocate();

        if (fds[1].revents != 0)
        {
            const ssize_t got = read (STDIN_FILENO, input + inputLength, sizeof input - 1 - inputLength);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                running = 0;
            else if (got > 0)
                inputLength += (size_t) got;
            char* newline;
            while (running && (newline = memchr (input, '\n', inputLength)) != NULL)
            {
                *newline = 0;
                running = runCommand (input);
                inputLength -= (size_t) (newline + 1 - input);
                memmove (input, newline + 1, inputLength);
            }
            if (inputLength == sizeof input - 1)
                inputLength = 0; /* a line too long to be a command */
        }
    }

    /* Closing, as a host does: the editor, then the instances, then the module. */
    alarm (20);
    VIEW->removed (view);
    VIEW->setFrame (view, NULL);
    releaseObject (view);
    if (componentPoint != NULL && controllerPoint != NULL)
    {
        ((const ConnectionPointMethods*) componentPoint->methods)->disconnect (componentPoint, controllerPoint);
        ((const ConnectionPointMethods*) controllerPoint->methods)->disconnect (controllerPoint, componentPoint);
    }
    releaseObject (componentPoint);
    releaseObject (controllerPoint);
    CONTROLLER->setComponentHandler (controller, NULL);
    if (separate)
        CONTROLLER->base.terminate (controller);
    releaseObject (controller);
    COMPONENT->base.terminate (component);
    releaseObject (component);
    releaseObject (factory);
    XDestroyWindow (display, top);
    XCloseDisplay (display);
    vst3CloseModule (&module);
    printf ("closed\n");
    return 0;
}
