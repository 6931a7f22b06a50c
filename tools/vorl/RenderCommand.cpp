/*
 * Renders an audio file through the hosted plug-in into a two-channel, 32-bit float WAV file. The
 * arguments become one set of options, the paths are checked, and the plug-in is loaded and given
 * its settings before any output is opened. Then one sample position moves through the input and
 * the tail block by block: due parameter changes come first, then the input, the processing, the
 * quiet check and the write. The total length may shrink during the loop, which is how a quiet
 * tail ends it. The result is moved to its final name last.
 */
#include "Commands.h"
#include "PluginHost.h"
#include "Settings.h"
#include "WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vorl
{
    namespace
    {
        struct Options
        {
            juce::File input, output, bundle;
            std::optional<juce::MemoryBlock> preset;
            std::vector<Setting> settings;
            int blockSize = 512;
            // Empty means that --tail was not given, which turns on the stop at silence; a given 0
            // is different and ends the output with the input.
            std::optional<double> tailSeconds;
            bool force = false;

            // Parameter changes during the render (--at SECONDS ID=VALUE), in the order given.
            struct Change
            {
                double seconds;
                Setting setting;
            };
            std::vector<Change> changes;
        };

        std::optional<Options> parseOptions (const juce::StringArray& args, juce::String& error)
        {
            Options o;

            // Handles the options that only this command has. It captures `o` by reference and
            // fills it while parseCommandLine runs, so `o` has to exist before that call.
            auto own = [&o] (const juce::String& option, const std::function<std::optional<juce::String>()>& value, juce::String& err)
            {
                if (option == "--at")
                {
                    // --at takes two arguments, so value() is called twice, and the order of the
                    // calls is their order on the command line: seconds, then ID=VALUE.
                    auto when = value();
                    if (! when)
                        return false;
                    const auto seconds = parseNumber (*when);
                    if (! seconds || *seconds < 0 || *seconds > 3600)
                    {
                        err = "--at needs seconds from 0 to 3600, got '" + *when + "'";
                        return false;
                    }
                    auto what = value();
                    if (! what)
                        return false;
                    auto setting = parseSetting (*what, err);
                    if (! setting)
                        return false;
                    o.changes.push_back ({ *seconds, *setting });
                    return true;
                }

                // Leaves without setting `err` or calling value(), so an option that is not
                // handled here uses up no argument.
                if (option != "--block" && option != "--tail")
                    return false;

                auto v = value();
                if (! v)
                    return false;

                const auto n = parseNumber (*v);

                if (option == "--block")
                {
                    // The floor test turns away fractions: 512.5 has the floor 512, which is less.
                    // With the range tested too, the cast to int below loses nothing.
                    if (! n || *n < 1 || *n > 65536 || std::floor (*n) < *n)
                    {
                        err = "--block needs a whole number of samples from 1 to 65536, got '" + *v + "'";
                        return false;
                    }
                    o.blockSize = (int) *n;
                }
                else
                {
                    if (! n || *n < 0 || *n > 3600)
                    {
                        err = "--tail needs seconds from 0 to 3600, got '" + *v + "'";
                        return false;
                    }
                    o.tailSeconds = *n;
                }

                return true;
            };

            auto line = parseCommandLine (
                args, 2,
                "usage: vorl render IN OUT [--bundle B] [--preset NAME|FILE] [--set ID=VALUE]... [--at SECONDS ID=VALUE]... [--block N] "
                "[--tail SECONDS] [--force]",
                own, error);
            if (! line)
                return {};

            // The 2 passed to the parser asks for two file arguments, and these two indexes rely
            // on it.
            o.input = line->files[0];
            o.output = line->files[1];
            o.bundle = line->bundle;
            o.preset = line->preset;
            o.settings = line->settings;
            o.force = line->force;
            return o;
        }

        // Compares the files behind symbolic links, so an output that links to the input counts as
        // the input itself.
        bool sameFile (const juce::File& a, const juce::File& b)
        {
            auto resolve = [] (juce::File f) { return f.isSymbolicLink() ? f.getLinkedTarget() : f; };
            return resolve (a) == resolve (b);
        }

        bool stderrIsTerminal()
        {
#if JUCE_WINDOWS
            return _isatty (_fileno (stderr)) != 0;
#else
            return isatty (STDERR_FILENO) != 0;
#endif
        }

        // Draws a bar on stderr, which leaves stdout to the final message. It stays silent when
        // stderr is redirected or when the render is 5 seconds or shorter, which is up to 240000
        // samples at 48000 Hz.
        class Progress
        {
        public:
            Progress (juce::int64 total, double sampleRate)
                : totalSamples (total),
                  enabled (stderrIsTerminal() && total > (juce::int64) (5.0 * sampleRate))
            {
            }

            void update (juce::int64 done)
            {
                if (! enabled)
                    return;
                // Integer division rounds down, so 100 appears only when `done` reaches the total.
                // The jmax keeps an empty render from dividing by zero.
                const auto percent = (int) (100 * done / juce::jmax ((juce::int64) 1, totalSamples));
                // Redraws only when the whole percentage changes, not for every block.
                if (percent == lastPercent)
                    return;
                lastPercent = percent;
                // At 37 percent, 40 * 37 / 100 gives 14 filled cells and leaves 26 dots. The
                // carriage return then draws each bar over the one before.
                const int width = 40, filled = width * percent / 100;
                std::cerr << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), '.') << "] "
                          << percent << "%" << std::flush;
            }

            ~Progress()
            {
                // Ends the bar's line, but only if a bar was drawn; lastPercent is still -1
                // otherwise.
                if (enabled && lastPercent >= 0)
                    std::cerr << "\n";
            }

        private:
            juce::int64 totalSamples;
            bool enabled;
            int lastPercent = -1;
        };
    }

    int runRender (const juce::StringArray& args)
    {
        juce::String error;
        auto options = parseOptions (args, error);
        if (! options)
            return fail ("render: " + error);

        const auto& o = *options;

        if (! o.input.existsAsFile())
            return fail ("render: no such input file: " + o.input.getFullPathName());

        // Tested before --force is looked at, so --force cannot get past it.
        if (sameFile (o.input, o.output))
            return fail ("render: the output would overwrite the input: " + o.output.getFullPathName());

        if (o.output.isDirectory())
            return fail ("render: the output is a directory: " + o.output.getFullPathName());

        if (o.output.exists() && ! o.force)
            return fail ("render: " + o.output.getFullPathName() + " exists (use --force to replace it)");

        // The temporary file is created in this directory too, so it has to exist already.
        if (! o.output.getParentDirectory().isDirectory())
            return fail ("render: no such directory: " + o.output.getParentDirectory().getFullPathName());

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (o.input));

        if (reader == nullptr)
            return fail ("render: cannot read audio from " + o.input.getFullPathName());

        if (reader->numChannels < 1 || reader->sampleRate <= 0)
            return fail ("render: " + o.input.getFullPathName() + " holds no audio channels");

        const auto sampleRate = reader->sampleRate;
        auto loaded = loadBundle (o.bundle, sampleRate, o.blockSize, error);
        if (loaded.instance == nullptr)
            return fail ("render: " + error);

        auto& plugin = *loaded.instance;

        if (! applySettings (plugin, o.preset, o.settings, error))
            return fail ("render: " + error);

        // A change takes effect with the first block that starts at or after its time, as a host's
        // automation reaches a plug-in between blocks. The parameters are checked before anything
        // is written.
        struct PendingChange
        {
            juce::int64 sample;
            Setting setting;
        };
        std::vector<PendingChange> changes;
        for (const auto& c : o.changes)
        {
            if (findParameter (plugin, c.setting.id) == nullptr)
                return fail ("render: the bundle has no parameter '" + c.setting.id + "'");
            // Rounding up means that a change never comes early: 0.5 s at 48000 Hz is sample
            // 24000, and with blocks of 512 it is applied at the block starting at 24064.
            changes.push_back ({ (juce::int64) std::ceil (c.seconds * reader->sampleRate), c.setting });
        }
        // The sort is stable, so of two changes to one parameter at the same sample, the one given
        // later is applied last and wins.
        std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
        auto nextChange = changes.begin();

        // Without --tail the tail runs until the output has stayed below -120 dBFS for 100 ms, and
        // at most as long as the plug-in says it can ring; --tail renders exactly that long.
        const auto tailSeconds = o.tailSeconds.value_or (plugin.getTailLengthSeconds());
        const auto inputSamples = reader->lengthInSamples;
        const auto tailSamples = (juce::int64) std::llround (tailSeconds * sampleRate);
        auto totalSamples = inputSamples + tailSamples;
        const auto stopsWhenQuiet = ! o.tailSeconds.has_value();
        constexpr float quiet = 1.0e-6f; // -120 dBFS
        const auto quietSamplesToStop = (juce::int64) std::llround (0.1 * sampleRate);
        juce::int64 quietSamples = 0;

        // Written next to the target and moved over it only when complete, so a failed render
        // never leaves a half-written file or touches an existing one.
        juce::TemporaryFile temp (o.output);
        {
            auto stream = temp.getFile().createOutputStream();
            if (stream == nullptr)
                return fail ("render: cannot write to " + o.output.getParentDirectory().getFullPathName());

            auto writer = createWavWriter (std::move (stream), sampleRate, 2, 32);
            if (writer == nullptr)
                return fail ("render: cannot create a WAV writer for " + juce::String (sampleRate) + " Hz");

            plugin.setPlayConfigDetails (2, 2, sampleRate, o.blockSize);
            plugin.prepareToPlay (sampleRate, o.blockSize);

            juce::AudioBuffer<float> buffer (2, o.blockSize);
            juce::MidiBuffer midi;
            Progress progress (totalSamples, sampleRate);

            for (juce::int64 pos = 0; pos < totalSamples;)
            {
                // Applies all changes that have fallen due since the last block. The iterator only
                // moves forward, which needs the sorted order. A change timed after the last
                // block's start is never applied.
                for (; nextChange != changes.end() && nextChange->sample <= pos; ++nextChange)
                    findParameter (plugin, nextChange->setting.id)->setValueNotifyingHost (nextChange->setting.normalised);

                // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488.
                const auto n = (int) juce::jmin ((juce::int64) o.blockSize, totalSamples - pos);
                buffer.setSize (2, n, false, false, true);
                // The buffer still holds the last block's output, so without this the tail would
                // feed that back into the plug-in.
                buffer.clear();

                if (pos < inputSamples)
                {
                    // In the block where the input ends, only this many samples are read and the
                    // rest stay silent.
                    const auto fromInput = (int) juce::jmin ((juce::int64) n, inputSamples - pos);
                    reader->read (&buffer, 0, fromInput, pos, true, true);
                    // Gives the plug-in a mono input on both channels.
                    if (reader->numChannels == 1)
                        buffer.copyFrom (1, 0, buffer, 0, 0, fromInput);
                }

                plugin.processBlock (buffer, midi);
                midi.clear();

                // In the tail, the render ends with the sample that completes 100 ms below -120 dBFS.
                auto keep = n;
                if (stopsWhenQuiet)
                    for (int i = 0; i < n; ++i)
                    {
                        const auto loud = std::abs (buffer.getSample (0, i)) >= quiet || std::abs (buffer.getSample (1, i)) >= quiet;
                        // Counting starts after the input, so silence within it never ends the
                        // render, and the count carries over from block to block. At 48000 Hz,
                        // with 96000 input samples and a silent tail, the 4800th quiet sample is
                        // number 100799; in the block at 100352 that makes `keep` 448 and the
                        // total 100800.
                        quietSamples = loud || pos + i < inputSamples ? 0 : quietSamples + 1;
                        if (quietSamples == quietSamplesToStop)
                        {
                            keep = i + 1;
                            // With the total set to the end of the kept samples, `pos` reaches it
                            // below and the loop condition ends the render.
                            totalSamples = pos + keep;
                            break;
                        }
                    }

                if (! writer->writeFromAudioSampleBuffer (buffer, 0, keep))
                    return fail ("render: writing " + o.output.getFullPathName() + " failed");

                pos += keep;
                progress.update (pos);
            }

            plugin.releaseResources();
        }

        // The writer went out of scope with the block above, so the file is finished and closed
        // before it is moved. On the earlier returns, `temp` deletes the temporary file when it is
        // destroyed.
        if (! temp.overwriteTargetFileWithTemporary())
            return fail ("render: cannot move the result to " + o.output.getFullPathName());

        std::cout << "Wrote " << o.output.getFullPathName() << " (" << juce::String ((double) totalSamples / sampleRate, 2) << " s at "
                  << sampleRate << " Hz, 32-bit float)" << std::endl;
        return 0;
    }
}
