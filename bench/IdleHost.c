/* What a loaded plug-in costs a host that asks nothing of it: loads a Linux VST 3 module as a host
   does, using nothing but the C library, makes and initialises its audio processor and its edit
   controller, and then
   - sleeps SECONDS and reports the whole process's CPU time (as % of one core) and context
     switches per second over that time (getrusage, every thread of the process), and of those
     the voluntary ones, a thread blocking again after it woke: its wake-ups (the involuntary rest
     are preemptions, which other programs on the machine cause);
   - then, ROUNDS times, calls the controller's setComponentState and measures how long the
     plug-in takes to call the host's restartComponent back: a message the plug-in posts to its
     own message thread and handles there, from posting to handling (a plug-in that calls back
     from inside setComponentState is reported as such, with no delay to measure).
   No host run loop is offered, so the plug-in's message thread runs on its own, as in a host whose
   editor for it was never opened.

   The quiet stretch starts SETTLE seconds after the processor was made: the framework's
   parameter-state timer runs at 10 Hz at first and backs off to 2 Hz over its first seconds, a
   start-up cost, not what a loaded instance costs from then on.

   Usage: vorl_idle_host MODULE.so [SECONDS [ROUNDS [SETTLE]]]      (defaults 10, 200 and 10)
   Last, it times the release of the instances and ModuleExit, which stop the plug-in's message
   thread (shutdown_ms).
   Prints one line of figures, "key=value" separated by spaces, and exits 0; 1 with one line on
   stderr when the module cannot be loaded. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include "../tests/support/Vst3Interfaces.h"

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/* --- The host's IComponentHandler: records when restartComponent arrives. --- */
static sem_t restarted;
static atomic_int insideCall;
static atomic_int calledInside;
static _Atomic double restartTime;
static pthread_t hostThread;

static tresult handlerQuery (void* self, const char* iid, void** obj)
{
    if (memcmp (iid, unknownIID, 16) == 0 || memcmp (iid, componentHandlerIID, 16) == 0)
    {
        *obj = self;
        return resultOk;
    }
    *obj = NULL;
    return noInterface;
}
static uint32_t handlerRef (void* self)
{
    (void) self;
    return 1;
}
static tresult handlerEdit (void* self, uint32_t id)
{
    (void) self;
    (void) id;
    return resultOk;
}
static tresult handlerPerform (void* self, uint32_t id, double value)
{
    (void) self;
    (void) id;
    (void) value;
    return resultOk;
}
static tresult handlerRestart (void* self, int32_t flags)
{
    (void) self;
    (void) flags;
    restartTime = now();
    /* On the host's own thread while setComponentState runs: called from inside it. */
    if (atomic_load (&insideCall) && pthread_equal (pthread_self(), hostThread))
        atomic_store (&calledInside, 1);
    sem_post (&restarted);
    return resultOk;
}
static const struct
{
    UnknownMethods unknown;
    tresult (*beginEdit) (void*, uint32_t);
    tresult (*performEdit) (void*, uint32_t, double);
    tresult (*endEdit) (void*, uint32_t);
    tresult (*restartComponent) (void*, int32_t);
} handlerMethods = { { handlerQuery, handlerRef, handlerRef }, handlerEdit, handlerPerform, handlerEdit, handlerRestart };
static Object handler = { &handlerMethods };

static int fail (const char* what)
{
    fprintf (stderr, "vorl_idle_host: %s\n", what);
    return 1;
}

static Object* create (Object* factory, const char* category)
{
    const FactoryMethods* f = (const FactoryMethods*) factory->methods;
    for (int32_t i = 0; i < f->countClasses (factory); ++i)
    {
        ClassInfo ci;
        memset (&ci, 0, sizeof ci);
        if (f->getClassInfo (factory, i, &ci) != resultOk || strncmp (ci.category, category, sizeof ci.category) != 0)
            continue;
        Object* object = NULL;
        const char* iid = strcmp (category, "Audio Module Class") == 0 ? componentIID : editControllerIID;
        if (f->createInstance (factory, ci.cid, iid, (void**) &object) == resultOk && object != NULL)
        {
            if (((const PluginBaseMethods*) object->methods)->initialize (object, NULL) == resultOk)
                return object;
            ((const PluginBaseMethods*) object->methods)->unknown.release (object);
        }
    }
    return NULL;
}

static int compareDoubles (const void* a, const void* b)
{
    const double x = *(const double*) a, y = *(const double*) b;
    return (x > y) - (x < y);
}

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 5)
    {
        fprintf (stderr, "usage: vorl_idle_host MODULE.so [SECONDS [ROUNDS [SETTLE]]]\n");
        return 2;
    }
    const double seconds = argc > 2 ? atof (argv[2]) : 10.0;
    const int rounds = argc > 3 ? atoi (argv[3]) : 200;
    const double settleSeconds = argc > 4 ? atof (argv[4]) : 10.0;
    if (! (seconds > 0.0 && seconds <= 3600.0) || rounds < 1 || rounds > 100000 || ! (settleSeconds >= 0.0 && settleSeconds <= 3600.0))
        return fail ("SECONDS must be above 0 and at most 3600, ROUNDS from 1 to 100000, SETTLE from 0 to 3600");
    hostThread = pthread_self();

    Vst3Module module;
    const char* error = NULL;
    if (! vst3OpenModule (argv[1], &module, &error))
        return fail (error);
    Object* factory = module.factory;

    Object* component = create (factory, "Audio Module Class");
    Object* controller = create (factory, "Component Controller Class");
    if (component == NULL || controller == NULL)
        return fail ("could not make and initialise the audio processor and its controller");
    const EditControllerMethods* c = (const EditControllerMethods*) controller->methods;
    sem_init (&restarted, 0, 0);
    c->setComponentHandler (controller, &handler);

    /* Let start-up work settle, then measure a quiet stretch. */
    struct timespec settle = { (time_t) settleSeconds, (long) ((settleSeconds - (double) (time_t) settleSeconds) * 1.0e9) };
    while (nanosleep (&settle, &settle) != 0 && errno == EINTR)
    {
    }
    struct rusage before, after;
    getrusage (RUSAGE_SELF, &before);
    const double start = now();
    struct timespec quiet = { (time_t) seconds, (long) ((seconds - (double) (time_t) seconds) * 1.0e9) };
    while (nanosleep (&quiet, &quiet) != 0 && errno == EINTR)
    {
    }
    const double elapsed = now() - start;
    getrusage (RUSAGE_SELF, &after);

    const double cpu = (double) (after.ru_utime.tv_sec - before.ru_utime.tv_sec) + (double) (after.ru_stime.tv_sec - before.ru_stime.tv_sec)
                       + (double) (after.ru_utime.tv_usec - before.ru_utime.tv_usec) * 1.0e-6
                       + (double) (after.ru_stime.tv_usec - before.ru_stime.tv_usec) * 1.0e-6;
    const long wakeups = after.ru_nvcsw - before.ru_nvcsw;
    const long switches = wakeups + (after.ru_nivcsw - before.ru_nivcsw);

    /* From posting to handling: setComponentState, then the host hears restartComponent. */
    double* delays = calloc ((size_t) rounds, sizeof (double));
    int measured = 0, lost = 0;
    for (int i = 0; i < rounds && delays != NULL; ++i)
    {
        atomic_store (&insideCall, 1);
        const double posted = now();
        c->setComponentState (controller, NULL);
        atomic_store (&insideCall, 0);
        if (atomic_load (&calledInside))
            break;

        struct timespec limit;
        clock_gettime (CLOCK_REALTIME, &limit);
        limit.tv_sec += 2;
        if (sem_timedwait (&restarted, &limit) != 0)
        {
            ++lost;
            continue;
        }
        delays[measured++] = restartTime - posted;
        /* Apart, so that each is a message of its own. */
        const struct timespec gap = { 0, 2 * 1000 * 1000 };
        nanosleep (&gap, NULL);
    }

    printf ("seconds=%.2f cpu_percent=%.3f switches_per_second=%.1f wakeups_per_second=%.1f", elapsed, 100.0 * cpu / elapsed,
            (double) switches / elapsed, (double) wakeups / elapsed);
    if (atomic_load (&calledInside))
        printf (" restart=inside_the_call");
    else if (measured == 0)
        printf (" restart=never lost=%d", lost);
    else
    {
        qsort (delays, (size_t) measured, sizeof (double), compareDoubles);
        printf (" restart_delay_median_us=%.1f restart_delay_p99_us=%.1f restart_delay_max_us=%.1f rounds=%d lost=%d",
                delays[measured / 2] * 1.0e6, delays[(measured * 99) / 100] * 1.0e6, delays[measured - 1] * 1.0e6, measured, lost);
    }
    free (delays);

    /* Releasing the last instance and leaving the module stops the plug-in's message thread. */
    const double closing = now();
    ((const PluginBaseMethods*) controller->methods)->terminate (controller);
    ((const PluginBaseMethods*) controller->methods)->unknown.release (controller);
    ((const PluginBaseMethods*) component->methods)->terminate (component);
    ((const PluginBaseMethods*) component->methods)->unknown.release (component);
    ((const FactoryMethods*) factory->methods)->unknown.release (factory);
    vst3CloseModule (&module);
    printf (" shutdown_ms=%.3f\n", (now() - closing) * 1.0e3);
    return 0;
}
