// What an open editor costs its host. The built bundle is loaded through JUCE's VST 3 hosting, as a
// DAW loads it, and its editor is shown in an X window; the process's CPU time (user + system,
// from getrusage) is counted while the window is held open, after it has settled. When audio
// plays, the audio thread's own CPU time is taken off, so what remains is the editor's: its
// timer, its painting and the framework's blitting to the X server (the X server's own work is in
// another process and not counted).
//
//   vorl_editor_cost [--bundle B] [--seconds S] [--repeat N] [--sizes 860x540,980x600,1600x1000]
//                    [--situations idle,playing,meters]
//
// idle:    no audio at all; nothing the editor shows changes.
// playing: noise through processBlock in real time on its own thread (48 kHz, 512-sample
//          blocks), LFO depth 100 %, feedback 90 %: the teeth sway and the meters move.
// meters:  the same with LFO depth 0: only the meters move.
//
// Every figure is CPU as % of one core. The same window holding a plain component of the same size
// is measured right before each editor figure ("blank": the host's message loop, timers and window
// on their own); "editor" is what the editor adds to that. Needs an X display (bench/editor-cost.sh runs it under its own
// Xvfb).

#include "Desktop.h"
#include "PluginHost.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace
{
    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
        return seconds (usage.ru_utime) + seconds (usage.ru_stime);
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    // Noise through the plug-in in real time: a block every 512 / 48000 s, on its own thread, as a
    // host's audio thread would call it. Publishes its own CPU time.
    class Player
    {
    public:
        explicit Player (juce::AudioPluginInstance& p) : plugin (p) {}
        ~Player() { stop(); }

        void start()
        {
            running = true;
            thread = std::thread ([this] { run(); });
        }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        double cpuSeconds() const { return cpu.load(); }

    private:
        void run()
        {
            constexpr int block = 512;
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            juce::Random rng (11);
            const auto period = std::chrono::microseconds ((int) (1.0e6 * block / 48000.0));
            auto next = std::chrono::steady_clock::now();

            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, (rng.nextFloat() - 0.5f) * 0.5f);

                plugin.processBlock (buffer, midi);
                cpu = threadCpuSeconds();
                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        juce::AudioPluginInstance& plugin;
        std::atomic<bool> running { false };
        std::atomic<double> cpu { 0.0 };
        std::thread thread;
    };

    struct Size
    {
        int width, height;
    };

    // Steps run one after another from the message loop; a step returning false is polled again.
    struct Sequence : juce::Timer
    {
        std::vector<std::function<bool()>> steps;
        size_t next = 0;

        void timerCallback() override
        {
            while (next < steps.size() && steps[next]())
                ++next;

            if (next >= steps.size())
            {
                stopTimer();
                juce::MessageManager::getInstance()->stopDispatchLoop();
            }
        }
    };

    int fail (const juce::String& message)
    {
        std::cerr << "vorl_editor_cost: " << message << std::endl;
        return 1;
    }

    bool setHosted (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& text, juce::String& error)
    {
        auto* parameter = vorl::findParameter (plugin, id);
        if (parameter == nullptr)
        {
            error = "the bundle has no parameter " + id;
            return false;
        }

        parameter->setValueNotifyingHost (parameter->getValueForText (text));
        return true;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    juce::File bundle = vorl::defaultBundle();
    double seconds = 10.0;
    int repeat = 1;
    std::vector<Size> sizes { { 860, 540 }, { 980, 600 }, { 1600, 1000 } };
    juce::StringArray situations { "idle", "playing", "meters" };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (arg == "--bundle" && hasValue)
            bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--seconds" && hasValue)
            seconds = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--repeat" && hasValue)
            repeat = juce::String (argv[++i]).getIntValue();
        else if (arg == "--sizes" && hasValue)
        {
            sizes.clear();
            for (const auto& s : juce::StringArray::fromTokens (argv[++i], ",", {}))
                sizes.push_back (
                    { s.upToFirstOccurrenceOf ("x", false, true).getIntValue(), s.fromFirstOccurrenceOf ("x", false, true).getIntValue() });
        }
        else if (arg == "--situations" && hasValue)
            situations = juce::StringArray::fromTokens (argv[++i], ",", {});
        else
            return fail ("unknown or incomplete option '" + arg + "'");
    }

    if (! (seconds > 0.0) || sizes.empty() || repeat < 1)
        return fail ("--seconds must be above 0, --repeat at least 1 and --sizes must name at least one size");

    for (const auto& s : situations)
        if (! juce::StringArray { "idle", "playing", "meters" }.contains (s))
            return fail ("unknown situation '" + s + "' (idle, playing or meters)");

    juce::String error;
    auto desktop = vorl::Desktop::open (error);
    if (desktop == nullptr)
        return fail (error);

    // On a scaled desktop (Xft.dpi) the host hands the scale to the plug-in, as the tests do.
    const auto scale = desktop->scale();
    if (scale > 1.0)
        std::printf ("desktop scale %.2f\n", scale);

    struct Run
    {
        vorl::LoadedPlugin loaded;
        std::unique_ptr<Player> player;
        std::unique_ptr<juce::Component> content;
        std::unique_ptr<vorl::EditorWindow> window;
        double cpuStart = 0.0, audioStart = 0.0;
        juce::uint32 since = 0;
    } run;

    // One instance for the whole run: the framework's hosting does not take kindly to an instance
    // destroyed while its message loop runs on.
    run.loaded = vorl::loadBundle (bundle, 48000.0, 512, error);
    if (run.loaded.instance == nullptr)
        return fail (error);

    auto& plugin = *run.loaded.instance;
    plugin.setPlayConfigDetails (2, 2, 48000.0, 512);
    plugin.prepareToPlay (48000.0, 512);

    Sequence sequence;
    int failures = 0;

    // Shows what `open` makes in a window at a size, lets it settle, then counts the CPU the process
    // spends (less the audio thread's) while it is held open, as % of one core.
    auto measure = [&] (Size size, std::function<juce::Component*()> open, std::function<void (double, bool)> report)
    {
        sequence.steps.push_back (
            [&, size, open]
            {
                run.content.reset (open());
                if (run.content == nullptr)
                {
                    ++failures;
                    std::cerr << "vorl_editor_cost: the plug-in opened no editor" << std::endl;
                    return true;
                }

                if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (run.content.get()))
                    editor->setScaleFactor ((float) scale);
                run.window = std::make_unique<vorl::EditorWindow> (*desktop, *run.content, juce::Point<int> { 0, 0 });
                run.content->setSize (juce::roundToInt (size.width * scale), juce::roundToInt (size.height * scale));
                run.since = juce::Time::getMillisecondCounter();
                return true;
            });

        // Mapped, resized and painted before counting starts.
        sequence.steps.push_back ([&run] { return juce::Time::getMillisecondCounter() - run.since >= 1500; });

        sequence.steps.push_back (
            [&]
            {
                run.window->stopWaking();
                run.cpuStart = processCpuSeconds();
                run.audioStart = run.player != nullptr ? run.player->cpuSeconds() : 0.0;
                run.since = juce::Time::getMillisecondCounter();
                return true;
            });

        sequence.steps.push_back ([&run, seconds]
                                  { return juce::Time::getMillisecondCounter() - run.since >= (juce::uint32) (seconds * 1000.0); });

        sequence.steps.push_back (
            [&, size, report]
            {
                const auto wall = (double) (juce::Time::getMillisecondCounter() - run.since) / 1000.0;
                const auto audio = run.player != nullptr ? run.player->cpuSeconds() - run.audioStart : 0.0;
                const auto cpu = processCpuSeconds() - run.cpuStart - audio;
                const auto shown = run.content != nullptr && run.content->getWidth() == juce::roundToInt (size.width * scale)
                                   && run.content->getHeight() == juce::roundToInt (size.height * scale);
                failures += shown ? 0 : 1;
                report (100.0 * cpu / wall, shown);

                if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (run.content.get()))
                    plugin.editorBeingDeleted (editor);
                run.window.reset();
                run.content.reset();
                return true;
            });
    };

    // The same window with a plain component of the same size in it: what the host, the window, the
    // message loop and the audio thread's wake-ups cost on their own. It is measured right before
    // each editor figure, in the same situation, and taken off it; with --repeat N each pair is
    // measured N times and the medians are shown.
    struct Blank : juce::Component
    {
        Blank() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    struct Figures
    {
        std::vector<double> window, blank, editor;
    };

    auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    };

    std::printf ("%-11s %-8s %8s %8s %8s   (medians of %d)\n", "size", "what", "window", "blank", "editor", repeat);

    for (const auto& situation : situations)
    {
        // Set up and (when playing) running before any window opens.
        sequence.steps.push_back (
            [&, situation]
            {
                if (situation != "idle")
                {
                    if (! setHosted (plugin, "feedback", "90", error)
                        || ! setHosted (plugin, "lfoDepth", situation == "playing" ? "100" : "0", error))
                    {
                        ++failures;
                        std::cerr << "vorl_editor_cost: " << error << std::endl;
                    }

                    run.player = std::make_unique<Player> (plugin);
                    run.player->start();
                }

                return true;
            });

        for (const auto size : sizes)
        {
            auto figures = std::make_shared<Figures>();

            for (int r = 0; r < repeat; ++r)
            {
                measure (
                    size, [] { return new Blank(); }, [figures] (double cpu, bool) { figures->blank.push_back (cpu); });
                measure (
                    size, [&plugin] { return plugin.createEditorIfNeeded(); },
                    [figures] (double cpu, bool shown)
                    {
                        figures->window.push_back (cpu);
                        figures->editor.push_back (cpu - figures->blank.back());
                        if (! shown)
                            std::printf ("(the editor did not take this size)\n");
                    });
            }

            sequence.steps.push_back (
                [figures, size, situation, median]
                {
                    std::printf ("%-11s %-8s %8.2f %8.2f %8.2f\n",
                                 (juce::String (size.width) + "x" + juce::String (size.height)).toRawUTF8(), situation.toRawUTF8(),
                                 median (figures->window), median (figures->blank), median (figures->editor));
                    std::fflush (stdout);
                    return true;
                });
        }

        sequence.steps.push_back (
            [&]
            {
                if (run.player != nullptr)
                    run.player->stop();
                run.player.reset();
                return true;
            });
    }

    sequence.startTimer (50);
    juce::MessageManager::getInstance()->runDispatchLoop();
    sequence.stopTimer();
    run.player.reset();
    plugin.releaseResources();
    run.loaded.instance.reset();

    return failures == 0 ? 0 : 1;
}
