/*
 * Takes a picture of the plug-in's editor as it looks on screen and saves it as a PNG. runSnapshot
 * parses its options through the shared parseCommandLine, checks the output path, and then opens
 * the desktop and loads the bundle. Settings are applied and noise is played before the editor
 * opens, so the picture shows the requested state with the meters moving. The window must stay up
 * until the screen has been grabbed; the file is written after it has closed. Each failure ends
 * the command through fail, with a message that starts with its name.
 */
#include "Commands.h"
#include "Desktop.h"
#include "PluginHost.h"
#include "Settings.h"

#include <cmath>
#include <iostream>

namespace vorl
{
    namespace
    {
        struct Options
        {
            juce::File output, bundle;
            std::optional<juce::MemoryBlock> preset;
            std::vector<Setting> settings;
            // The size is in points, before the desktop's scale is applied.
            int width = 980, height = 600;
            bool force = false;
        };

        std::optional<Options> parseOptions (const juce::StringArray& args, juce::String& error)
        {
            Options o;

            // Holds `o` by reference, which is fine as the handler is used just for the
            // parseCommandLine call below, while `o` is alive.
            auto own = [&o] (const juce::String& option, const std::function<std::optional<juce::String>()>& value, juce::String& err)
            {
                // `err` stays empty here, which makes parseCommandLine report an unknown option.
                if (option != "--size")
                    return false;

                auto v = value();
                if (! v)
                    return false;

                // "980x600" gives 980 and 600. In "980x600x2" the height text is "600x2", which
                // parseNumber refuses.
                const auto w = parseNumber (v->upToFirstOccurrenceOf ("x", false, true));
                const auto h = parseNumber (v->fromFirstOccurrenceOf ("x", false, true));
                // The tests for empty numbers come before the ones that dereference them. The
                // floor test refuses fractions: for 980.5 it compares 980 < 980.5. "1e3x600"
                // passes as 1000 by 600, since both are whole and in range.
                if (! v->containsChar ('x') || ! w || ! h || std::floor (*w) < *w || std::floor (*h) < *h || *w < 860 || *w > 1600
                    || *h < 540 || *h > 1000)
                {
                    err = "--size needs WIDTHxHEIGHT within 860x540 ... 1600x1000, got '" + *v + "'";
                    return false;
                }

                o.width = (int) *w;
                o.height = (int) *h;
                return true;
            };

            auto line = parseCommandLine (
                args, 1, "usage: vorl snapshot OUT.png [--bundle B] [--size WxH] [--preset NAME|FILE] [--set ID=VALUE]... [--force]", own,
                error);
            if (! line)
                return {};

            // parseCommandLine was asked for exactly one file, so the first element exists.
            o.output = line->files[0];
            o.bundle = line->bundle;
            o.preset = line->preset;
            o.settings = line->settings;
            o.force = line->force;
            return o;
        }

        // Plays half a second of plucked noise through the plug-in so that the meters and the
        // LFO show a running instrument rather than silence.
        void playSomething (juce::AudioPluginInstance& plugin, double rate, int block)
        {
            plugin.setPlayConfigDetails (2, 2, rate, block);
            plugin.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            // The fixed seed gives the same noise on each run.
            juce::Random rng (7);

            // At 48000 Hz the limit is 24000 samples; blocks of 512 make that 47 calls, 24064
            // samples in total.
            for (int pos = 0; pos < (int) (rate * 0.5); pos += block)
            {
                // processBlock leaves its output in the same buffer, so both channels are filled
                // afresh for each block.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                    {
                        // A pluck starts every 6000 samples, 125 ms at 48000 Hz. It begins within
                        // 0.3 either side of zero and decays by a factor of exp(-8), about 0.0003,
                        // before the next.
                        const auto t = (float) ((pos + i) % 6000) / 6000.0f;
                        buffer.setSample (c, i, (rng.nextFloat() - 0.5f) * 0.6f * std::exp (-8.0f * t));
                    }
                plugin.processBlock (buffer, midi);
            }
        }
    }

    int runSnapshot (const juce::StringArray& args)
    {
        juce::String error;
        auto options = parseOptions (args, error);
        if (! options)
            return fail ("snapshot: " + error);

        const auto& o = *options;

        // Tested before the check for an existing file, because a directory exists too and --force
        // would let it through.
        if (o.output.isDirectory())
            return fail ("snapshot: the output is a directory: " + o.output.getFullPathName());

        if (o.output.exists() && ! o.force)
            return fail ("snapshot: " + o.output.getFullPathName() + " exists (use --force to replace it)");

        if (! o.output.getParentDirectory().isDirectory())
            return fail ("snapshot: no such directory: " + o.output.getParentDirectory().getFullPathName());

        auto desktop = Desktop::open (error);
        if (desktop == nullptr)
            return fail ("snapshot: " + error);

        // The rate and block size match those given to playSomething below.
        auto loaded = loadBundle (o.bundle, 48000.0, 512, error);
        if (loaded.instance == nullptr)
            return fail ("snapshot: " + error);

        auto& plugin = *loaded.instance;

        if (! applySettings (plugin, o.preset, o.settings, error))
            return fail ("snapshot: " + error);

        playSomething (plugin, 48000.0, 512);

        // Declared after `loaded`, so on an early return the editor is destroyed before the
        // plug-in it belongs to.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        if (editor == nullptr)
            return fail ("snapshot: the plug-in opened no editor");

        // On a scaled desktop the editor is drawn at that scale, so the picture has that many
        // pixels per point of the editor's size.
        const auto scale = desktop->scale();
        editor->setScaleFactor ((float) scale);
        // At a scale of 1.5, 980x600 points become 1470x900 pixels.
        const auto width = juce::roundToInt (o.width * scale), height = juce::roundToInt (o.height * scale);

        // The pointer out of the way (the screen's far corner, beyond the largest editor), so no
        // knob is hovered and no tooltip opens in the picture: Windows tells a window it is under
        // the pointer as soon as it appears.
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));

        juce::Image picture;
        {
            EditorWindow window (*desktop, *editor, { 0, 0 });
            editor->setSize (width, height);

            const auto start = juce::Time::getMillisecondCounter();
            runMessageLoopUntil (
                [&] {
                    // Waits for the size and also for 800 ms of running messages, so that the
                    // editor has time to paint. The unsigned subtraction stays right when the
                    // millisecond counter wraps.
                    return juce::Time::getMillisecondCounter() - start > 800 && editor->getWidth() == width
                           && editor->getHeight() == height;
                },
                5000);

            // The wait can also end on its time limit, so the size is checked again before the
            // grab.
            if (editor->getWidth() != width || editor->getHeight() != height)
                return fail ("snapshot: the editor did not take the size " + juce::String (o.width) + "x" + juce::String (o.height));

            picture = desktop->grab (editor->getScreenBounds());
            // The processor keeps a pointer to its active editor and must be told to drop it
            // before the editor is deleted.
            plugin.editorBeingDeleted (editor.get());
            editor.reset();
        }

        if (! picture.isValid())
            return fail ("snapshot: could not read the screen");

        // Written next to the target and moved over it only when complete.
        juce::TemporaryFile temp (o.output);
        {
            // The inner scope closes the stream, so the file is complete and no longer open when
            // it is moved.
            auto stream = temp.getFile().createOutputStream();
            if (stream == nullptr || ! juce::PNGImageFormat().writeImageToStream (picture, *stream))
                return fail ("snapshot: cannot write " + o.output.getFullPathName());
        }

        if (! temp.overwriteTargetFileWithTemporary())
            return fail ("snapshot: cannot move the picture to " + o.output.getFullPathName());

        std::cout << "Wrote " << o.output.getFullPathName() << " (" << picture.getWidth() << "x" << picture.getHeight() << ")" << std::endl;
        return 0;
    }
}
