// The vorl command line as a user runs it: a real process, real files.

#include "RunVorl.h"
#include "support/HostedParams.h"
#include "WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A mono 16-bit file: a noise burst, then silence.
    void writeMonoWav (const juce::File& file, double rate, int samples)
    {
        file.deleteFile();
        auto writer = vorl::createWavWriter (file.createOutputStream(), rate, 1, 16);
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (1, samples);
        juce::Random rng (5);
        for (int i = 0; i < samples; ++i)
            b.setSample (0, i, i < samples / 4 ? rng.nextFloat() - 0.5f : 0.0f);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (b, 0, samples));
    }

    std::unique_ptr<juce::AudioFormatReader> reader (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    class Render : public ::testing::Test
    {
    protected:
        juce::TemporaryFile tempDir;
        juce::File dir, input;

        void SetUp() override
        {
            dir = tempDir.getFile();
            ASSERT_TRUE (dir.createDirectory());
            input = dir.getChildFile ("in put.wav");
            writeMonoWav (input, 44100.0, 22050);
        }

        void TearDown() override { dir.deleteRecursively(); }
    };
}

TEST_F (Render, WritesTheProcessedInputAndTailAsStereoFloat)
{
    const auto output = dir.getChildFile ("out.wav");
    const juce::StringArray settings { "note=C#4", "chord=MAYOR", "feedback=-40", "lfoRate=0.4", "lfoDepth=60", "mix=80" };

    juce::StringArray args { "render", input.getFullPathName(), output.getFullPathName(), "--tail", "0.25", "--block", "300" };
    for (const auto& s : settings)
        args.addArray (juce::StringArray { "--set", s });

    const auto run = runVorl (dir, args);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.err.isEmpty()) << run.err; // no progress bar: stderr is not a terminal

    auto out = reader (output);
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (out->numChannels, 2u);
    EXPECT_EQ (out->sampleRate, 44100.0);
    EXPECT_EQ (out->bitsPerSample, 32u);
    EXPECT_TRUE (out->usesFloatingPointData);
    EXPECT_EQ (out->lengthInSamples, 22050 + 11025);

    // The same settings, typed as text into an instance of the bundle loaded here (so converted by
    // the plug-in's own text entry, not the command line's), drive the plain engine. The plug-in's
    // text entry takes note numbers only; the note name is the command line's convenience.
    juce::String error;
    auto loaded = vorl::loadBundle (vorl::defaultBundle(), 44100.0, 300, error);
    ASSERT_NE (loaded.instance, nullptr) << error;
    auto mirrored = settings;
    mirrored.set (0, "note=61");
    for (const auto& s : mirrored)
    {
        auto* p = vorl::findParameter (*loaded.instance, s.upToFirstOccurrenceOf ("=", false, false));
        ASSERT_NE (p, nullptr) << s;
        p->setValueNotifyingHost (p->getValueForText (s.fromFirstOccurrenceOf ("=", false, false)));
    }
    const auto params = referenceParamsFrom (*loaded.instance);
    EXPECT_FLOAT_EQ (params.pitch, 61.0f);

    auto in = reader (input);
    const auto total = (int) out->lengthInSamples;
    juce::AudioBuffer<float> expected (2, total), rendered (2, total);
    expected.clear();
    in->read (&expected, 0, (int) in->lengthInSamples, 0, true, false);
    expected.copyFrom (1, 0, expected, 0, 0, total);
    out->read (&rendered, 0, total, 0, true, true);

    reference::Engine plain;
    plain.prepare (44100.0);
    for (int pos = 0; pos < total; pos += 300)
    {
        const auto n = std::min (300, total - pos);
        plain.process (expected.getWritePointer (0, pos), expected.getWritePointer (1, pos), n, params);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_NEAR (rendered.getSample (c, i), expected.getSample (c, i), 1.0e-6f) << c << " " << i;

    // The combs ring on after the noise burst has stopped, and the output runs to the tail's end.
    EXPECT_GT (rendered.getMagnitude (0, 22050 / 4, 500), 1.0e-3f);
    EXPECT_EQ (rendered.getMagnitude (0, 22050 + 11025 - 100, 100), expected.getMagnitude (0, 22050 + 11025 - 100, 100));
}

// Without --tail the render ends once the output has stayed below -120 dBFS for 100 ms, and never
// later than the plug-in's reported tail: quickly at the defaults, much later, but not cut, at 99 %
// feedback.
TEST_F (Render, WithoutTailEndsOnceTheOutputHasStayedQuiet)
{
    juce::String error;
    auto loaded = vorl::loadBundle (vorl::defaultBundle(), 44100.0, 512, error);
    ASSERT_NE (loaded.instance, nullptr) << error;
    const auto longest = 22050 + (juce::int64) std::llround (loaded.instance->getTailLengthSeconds() * 44100.0);

    juce::int64 lengths[2] {};
    const juce::StringArray settings[] = { {}, { "--set", "feedback=99", "--set", "damping=0" } };
    for (int k = 0; k < 2; ++k)
    {
        const auto output = dir.getChildFile ("tail" + juce::String (k) + ".wav");
        auto args = juce::StringArray { "render", input.getFullPathName(), output.getFullPathName() };
        args.addArray (settings[k]);
        const auto run = runVorl (dir, args);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        auto out = reader (output);
        ASSERT_NE (out, nullptr);
        const auto total = (int) out->lengthInSamples;
        lengths[k] = total;
        ASSERT_GE (total, 22050 + 4410);
        EXPECT_LT (total, longest);

        // The last 100 ms are below -120 dBFS, and they start where the output fell below it or,
        // if it was quiet already, where the input ended.
        juce::AudioBuffer<float> b (2, total);
        out->read (&b, 0, total, 0, true, true);
        auto peak = [&] (int start, int n) { return std::max (b.getMagnitude (0, start, n), b.getMagnitude (1, start, n)); };
        EXPECT_LT (peak (total - 4410, 4410), 1.0e-6f) << k;
        EXPECT_TRUE (total == 22050 + 4410 || peak (total - 4411, 1) >= 1.0e-6f) << k;
    }

    EXPECT_LT (lengths[0], 22050 + 44100); // the defaults ring out within a second
    EXPECT_GT (lengths[1], 22050 + 88200); // 99 % feedback rings for seconds
}

// A change during the render (--at) reaches the plug-in with the first block that starts at or after
// its time: until then the output is that of a render without it, from then on it is not.
TEST_F (Render, ChangesAParameterFromTheFirstBlockAtItsTime)
{
    const auto plain = dir.getChildFile ("plain.wav"), changed = dir.getChildFile ("changed.wav");
    const juce::StringArray common { "--block", "300", "--tail", "0.1", "--set", "mix=20", "--set", "chord=MAYOR" };

    auto args = juce::StringArray { "render", input.getFullPathName(), plain.getFullPathName() };
    args.addArray (common);
    ASSERT_EQ (runVorl (dir, args).exitCode, 0);

    // 0.1 s at 44.1 kHz is sample 4410: the block of 300 starting at 4500 is the first to hear it.
    args = { "render", input.getFullPathName(), changed.getFullPathName(), "--at", "0.1", "mix=100" };
    args.addArray (common);
    const auto run = runVorl (dir, args);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    auto a = reader (plain), b = reader (changed);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    ASSERT_EQ (a->lengthInSamples, b->lengthInSamples);
    const auto total = (int) a->lengthInSamples;
    juce::AudioBuffer<float> x (2, total), y (2, total);
    a->read (&x, 0, total, 0, true, true);
    b->read (&y, 0, total, 0, true, true);

    auto firstDifference = [&]
    {
        for (int i = 0; i < total; ++i)
            for (int c = 0; c < 2; ++c)
                if (x.getSample (c, i) != y.getSample (c, i))
                    return i;
        return -1;
    };
    EXPECT_EQ (firstDifference(), 4500);
}

TEST_F (Render, RefusesBadInputWithOneLineAndTouchesNothing)
{
    const auto existing = dir.getChildFile ("existing.wav");
    existing.replaceWithText ("keep me");
    const auto fresh = dir.getChildFile ("fresh.wav");
    const auto in = input.getFullPathName(), keep = existing.getFullPathName(), out = fresh.getFullPathName();
    const auto garbage = dir.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not audio");

    struct Case
    {
        juce::StringArray args;
        const char* mentions;
    };
    const Case cases[] = {
        { { "render", in, out, "--set", "colour=red" }, "colour" },
        { { "render", in, out, "--set", "feedback=150" }, "feedback" },
        { { "render", in, out, "--set", "chord=NOVENA" }, "NOVENA" },
        { { "render", in, out, "--set", "note=H9" }, "note" },
        { { "render", in, out, "--set", "mix" }, "mix" },
        { { "render", in, out, "--block", "0" }, "--block" },
        { { "render", in, out, "--tail", "-1" }, "--tail" },
        { { "render", in, out, "--at", "-1", "mix=20" }, "--at" },
        { { "render", in, out, "--at", "0.1", "colour=red" }, "colour" },
        { { "render", in, out, "--at", "0.1" }, "--at" },
        { { "render", in, out, "--bundle", dir.getChildFile ("none.vst3").getFullPathName() }, "none.vst3" },
        { { "render", dir.getChildFile ("missing.wav").getFullPathName(), out }, "missing.wav" },
        { { "render", garbage.getFullPathName(), out }, "garbage.wav" },
        { { "render", in, in, "--force" }, "overwrite" },
        { { "render", in, keep }, "--force" },
        { { "render", in, keep, "--set", "feedback=150", "--force" }, "feedback" },
        { { "render", in }, "usage" },
    };

    for (const auto& c : cases)
    {
        const auto run = runVorl (dir, c.args);
        const auto what = c.args.joinIntoString (" ");
        EXPECT_NE (run.exitCode, 0) << what;
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << what << ": " << run.err;
        EXPECT_TRUE (run.err.contains (c.mentions)) << what << ": " << run.err;
        EXPECT_FALSE (fresh.exists()) << what;
        EXPECT_EQ (existing.loadFileAsString(), "keep me") << what;
        EXPECT_TRUE (input.existsAsFile());
        ASSERT_EQ (reader (input)->lengthInSamples, 22050) << what;
    }

    // With --force the existing file is replaced by a complete render.
    const auto run = runVorl (dir, { "render", in, keep, "--force", "--tail", "0" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_EQ (reader (existing)->lengthInSamples, 22050);
    EXPECT_EQ (dir.getChildFile ("existing.wav").getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

// vorl snapshot: the hosted editor in a window on a virtual X server, saved as a picture, at the
// size the editor opens with (no resize after the window appears) and at an asked size.
TEST_F (Render, SnapshotSavesTheEditorAtTheAskedSize)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "an X server's snapshot; the Windows build's snapshots are compared with Linux's by scripts/test-windows.sh";
#endif
    const juce::String xvfb = "xvfb-run -a -s '-screen 0 1700x1100x24'";

    struct Size
    {
        juce::StringArray args;
        int width, height;
        juce::Point<int> chordBoxOutline, litMeterSegment;
    };
    const Size sizes[] = {
        { {}, 980, 600, { 32, 454 + 15 }, { 882 + 14, 92 + 450 - 5 } },
        { { "--size", "860x540" }, 860, 540, { 32, 394 + 15 }, { 762 + 14, 92 + 390 - 5 } },
    };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        const auto picture = dir.getChildFile ("editor-" + juce::String (size.width) + ".png");
        juce::StringArray args { "snapshot", picture.getFullPathName(), "--set", "chord=MAYOR" };
        args.addArray (size.args);

        const auto run = runVorl (dir, args, xvfb);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto image = juce::ImageFileFormat::loadFrom (picture);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), size.width);
        EXPECT_EQ (image.getHeight(), size.height);
        EXPECT_EQ (image.getPixelAt (36, 200), juce::Colour (0xff0a0c10)); // the display's background
        EXPECT_EQ (image.getPixelAt (size.chordBoxOutline.x, size.chordBoxOutline.y), juce::Colour (0xff7a87a3));
        EXPECT_EQ (image.getPixelAt (size.litMeterSegment.x, size.litMeterSegment.y), juce::Colour (0xffffc46a));
    }

    struct Case
    {
        juce::StringArray args;
        juce::String prefix;
        const char* mentions;
    };
    const auto picture = dir.getChildFile ("editor-860.png"); // written above: replaced only with --force
    const Case cases[] = {
        { { "snapshot", picture.getFullPathName() }, xvfb, "--force" },
        { { "snapshot", dir.getChildFile ("b.png").getFullPathName(), "--size", "700x500" }, xvfb, "--size" },
        { { "snapshot", dir.getChildFile ("b.png").getFullPathName(), "--set", "mix=300" }, xvfb, "mix" },
        { { "snapshot", dir.getChildFile ("b.png").getFullPathName() }, "env -u DISPLAY", "DISPLAY" },
        { { "snapshot", dir.getChildFile ("no/such/dir/b.png").getFullPathName() }, xvfb, "no such directory" },
    };
    const auto before = picture.loadFileAsString();
    for (const auto& c : cases)
    {
        const auto failed = runVorl (dir, c.args, c.prefix);
        const auto what = c.args.joinIntoString (" ");
        EXPECT_NE (failed.exitCode, 0) << what;
        EXPECT_TRUE (failed.err.contains (c.mentions)) << what << ": " << failed.err;
        EXPECT_EQ (failed.err.trimEnd().indexOfChar ('\n'), -1) << what << ": " << failed.err;
    }
    EXPECT_EQ (picture.loadFileAsString(), before);
    EXPECT_FALSE (dir.getChildFile ("b.png").exists());
}
