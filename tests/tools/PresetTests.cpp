// Presets from the command line: the table the factory bank is made from refuses what it cannot
// make, and vorl lists presets and renders with them, refusing files that are not this plug-in's
// presets with one line.

#include "PluginHost.h"
#include "support/BuildPaths.h"
#include "Presets.h"
#include "RunVorl.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
    class Presets : public ::testing::Test
    {
    protected:
        juce::TemporaryFile tempDir;
        juce::File dir;

        void SetUp() override
        {
            dir = tempDir.getFile();
            ASSERT_TRUE (dir.createDirectory());
        }

        void TearDown() override { dir.deleteRecursively(); }

        static std::vector<vorl::PresetRow> factoryTable()
        {
            juce::String error;
            auto rows = vorl::readPresetTable (juce::File (juce::String::fromUTF8 (vorl::test::presetTable())), error);
            EXPECT_TRUE (rows.has_value()) << error;
            return rows.value_or (std::vector<vorl::PresetRow> {});
        }

        static juce::File factoryFile (const juce::String& name)
        {
            return juce::File (juce::String::fromUTF8 (vorl::test::factoryPresetsDir())).getChildFile (name + ".vstpreset");
        }

        // A table of the given rows under the factory table's header, and a run of the maker on it.
        static constexpr const char* tableHeader =
            "name | character | note | fine | chord | feedback | damping | lfoRate | lfoDepth | stereo | mix | output | description\n";
        static constexpr const char* uno = "Uno | Suave | A3 | 0 | MAYOR | 80 | 30 | 0.4 | 0 | 90 | 50 | 0 | fine\n";
        static constexpr const char* dos = "Dos | Hueco | E3 | 0 | UNISONO | -85 | 40 | 0.15 | 0 | 30 | 45 | 0 | hollow\n";

        auto makePresets (const juce::String& rows, const juce::File& out) const
        {
            const auto table = dir.getChildFile ("table.txt");
            table.replaceWithText (tableHeader + rows);
            return runVorl (dir, { table.getFullPathName(), out.getFullPathName() }, {}, vorl::test::makePresetsProgram());
        }

        // The file names the maker's list in `out` holds, sorted.
        static juce::StringArray listedIn (const juce::File& out)
        {
            juce::StringArray lines, names;
            lines.addLines (out.getChildFile (".vorl-factory-presets").loadFileAsString());
            for (const auto& line : lines)
                if (line.isNotEmpty() && ! line.startsWithChar ('#'))
                    names.add (line);
            names.sort (false);
            return names;
        }

        // Every file and folder under `root` with what it holds.
        static std::map<juce::String, juce::String> contents (const juce::File& root)
        {
            std::map<juce::String, juce::String> all;
            for (const auto& f : root.findChildFiles (juce::File::findFilesAndDirectories, true))
                all[f.getRelativePathFrom (root)] = f.isDirectory() ? "<folder>" : f.loadFileAsString();
            return all;
        }

        // The samples of a rendered file.
        static juce::AudioBuffer<float> samples (const juce::File& file)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
            juce::AudioBuffer<float> b;
            if (reader == nullptr)
                return b;
            b.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            return b;
        }

        static bool same (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
        {
            if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
                return false;
            for (int ch = 0; ch < a.getNumChannels(); ++ch)
                if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                    return false;
            return true;
        }
    };
}

// A fault in the table stops the maker with one line naming the line and the fault, and leaves
// the output folder as it was.
TEST_F (Presets, TheTableRefusesWhatItCannotMake)
{
    const juce::String header = tableHeader;
    const juce::String good = uno;

    struct Case
    {
        juce::String table;
        const char* mentions;
    };
    const Case cases[] = {
        { header + good + "Dos | Suave | A3 | 0 | MAYOR | 150 | 30 | 0.4 | 0 | 90 | 50 | 0 | x\n", "feedback" },
        { header + good + "Dos | Suave | A3 | 0 | NOVENA | 80 | 30 | 0.4 | 0 | 90 | 50 | 0 | x\n", "NOVENA" },
        { header + good + "Dos | Suave | H9 | 0 | MAYOR | 80 | 30 | 0.4 | 0 | 90 | 50 | 0 | x\n", "note" },
        { header + good + "Dos | Suave | A3 | 0 | MAYOR | 80 | 30 | 0.123 | 0 | 90 | 50 | 0 | x\n", "steps" },
        { header + good + "uno | Suave | A3 | 0 | MAYOR | 80 | 30 | 0.4 | 0 | 90 | 50 | 0 | x\n", "twice" },
        { header + good + "a/b | Suave | A3 | 0 | MAYOR | 80 | 30 | 0.4 | 0 | 90 | 50 | 0 | x\n", "file name" },
        { header + good + "Dos | Suave | A3 | 0 | MAYOR | 80 | 30 | 0.4 | 0 | 90 | 50 | 0\n", "fields" },
        { header.replace ("damping", "dampening") + good, "dampening" },
        { header.replace ("| damping ", "") + good, "damping" },
        { "# only a comment\n", "no presets" },
    };

    const auto out = dir.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    const auto kept = out.getChildFile ("Mio.vstpreset");
    kept.replaceWithText ("a user's file");

    for (const auto& c : cases)
    {
        const auto table = dir.getChildFile ("table.txt");
        table.replaceWithText (c.table);
        const auto run = runVorl (dir, { table.getFullPathName(), out.getFullPathName() }, {}, vorl::test::makePresetsProgram());
        EXPECT_NE (run.exitCode, 0) << c.table;
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << run.err;
        EXPECT_TRUE (run.err.contains (c.mentions)) << c.mentions << ": " << run.err;
        EXPECT_TRUE (run.err.contains ("table.txt")) << run.err;
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 1) << c.table;
        EXPECT_EQ (kept.loadFileAsString(), "a user's file");
    }
}

// The factory bank's own table makes the same bytes again (the release files are reproducible).
TEST_F (Presets, TheMakerWritesTheSameBytesAgain)
{
    const auto out = dir.getChildFile ("bank");
    const auto run =
        runVorl (dir, { juce::String::fromUTF8 (vorl::test::presetTable()), out.getFullPathName() }, {}, vorl::test::makePresetsProgram());
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto rows = factoryTable();
    ASSERT_EQ ((size_t) out.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), rows.size());
    for (const auto& row : rows)
    {
        juce::MemoryBlock made, built;
        ASSERT_TRUE (out.getChildFile (row.name + ".vstpreset").loadFileAsData (made)) << row.name;
        ASSERT_TRUE (factoryFile (row.name).loadFileAsData (built)) << row.name;
        EXPECT_TRUE (made == built) << row.name;
    }
}

// The maker's folder may be the user's own preset folder: it replaces and removes only the files
// it made (its list), so a user's preset beside them survives every run, and a preset the table
// drops goes on the next run.
TEST_F (Presets, TheMakerTouchesOnlyTheFilesItMade)
{
    const auto out = dir.getChildFile ("mine");
    ASSERT_TRUE (out.createDirectory());
    const auto mine = out.getChildFile ("Mio.vstpreset");
    ASSERT_TRUE (mine.replaceWithText ("a user's preset"));
    const auto unoFile = out.getChildFile ("Uno.vstpreset"), dosFile = out.getChildFile ("Dos.vstpreset");

    const auto first = makePresets (juce::String (uno) + dos, out);
    ASSERT_EQ (first.exitCode, 0) << first.err;
    EXPECT_TRUE (unoFile.existsAsFile() && dosFile.existsAsFile());
    EXPECT_EQ (listedIn (out), juce::StringArray ({ "Dos.vstpreset", "Uno.vstpreset" }));
    EXPECT_EQ (mine.loadFileAsString(), "a user's preset");

    // A listed file is the maker's to put right, whatever it holds now.
    juce::MemoryBlock made;
    ASSERT_TRUE (unoFile.loadFileAsData (made));
    ASSERT_TRUE (unoFile.replaceWithText ("spoilt"));

    const auto second = makePresets (uno, out);
    ASSERT_EQ (second.exitCode, 0) << second.err;
    EXPECT_TRUE (second.out.contains ("removed 1")) << second.out;
    EXPECT_FALSE (dosFile.exists());
    juce::MemoryBlock again;
    ASSERT_TRUE (unoFile.loadFileAsData (again));
    EXPECT_TRUE (again == made);
    EXPECT_EQ (listedIn (out), juce::StringArray ({ "Uno.vstpreset" }));
    EXPECT_EQ (mine.loadFileAsString(), "a user's preset");
    // The user's file, the preset and the list: no temporary file is left behind.
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 3) << out.getFullPathName();
}

// A file of a preset's name that the maker did not make is refused with one line and a failure,
// and nothing in or beside the folder changes; so is a list naming a file that is not a preset's
// bare name. A file that already holds the preset's very bytes (a bank made before there was a
// list) loses nothing when written again, and becomes the maker's.
TEST_F (Presets, TheMakerRefusesToOverwriteAFileItDidNotMake)
{
    const auto made = dir.getChildFile ("made");
    const auto run = makePresets (juce::String (uno) + dos, made);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    juce::MemoryBlock dosBytes;
    ASSERT_TRUE (made.getChildFile ("Dos.vstpreset").loadFileAsData (dosBytes));

    const juce::String header = "# made\n";
    struct Case
    {
        const char* what;
        juce::String list;     // the maker's list in the folder; none if empty
        juce::String dosHolds; // a Dos.vstpreset already there; none if empty
        const char* mentions;
        bool onlyWhereCaseCounts = false; // elsewhere the two names are one file, and it is listed
    };
    const Case cases[] = {
        { "no list, a user's file of a preset's name", {}, "a user's Dos", "Dos.vstpreset" },
        { "a list without it", header + "Uno.vstpreset\n", "a user's Dos", "Dos.vstpreset" },
        { "a list naming a case-changed name", header + "dos.vstpreset\n", "a user's Dos", "Dos.vstpreset", true },
        { "a list naming a file outside", header + "Uno.vstpreset\n../Mio.vstpreset\n", {}, "../Mio.vstpreset" },
        { "a list naming a hidden file", header + ".hidden.vstpreset\n", {}, ".hidden.vstpreset" },
    };

    const auto root = dir.getChildFile ("cases");
    for (const auto& c : cases)
    {
        if (c.onlyWhereCaseCounts && ! juce::File::areFileNamesCaseSensitive())
            continue;
        ASSERT_TRUE (root.deleteRecursively());
        const auto out = root.getChildFile ("out");
        ASSERT_TRUE (out.createDirectory());
        ASSERT_TRUE (root.getChildFile ("Mio.vstpreset").replaceWithText ("a user's preset beside the folder"));
        ASSERT_TRUE (out.getChildFile (".hidden.vstpreset").replaceWithText ("a user's hidden file"));
        if (c.list.isNotEmpty())
        {
            ASSERT_TRUE (out.getChildFile (".vorl-factory-presets").replaceWithText (c.list));
        }
        if (c.dosHolds.isNotEmpty())
        {
            ASSERT_TRUE (out.getChildFile ("Dos.vstpreset").replaceWithText (c.dosHolds));
        }
        const auto before = contents (root);

        const auto refused = makePresets (juce::String (uno) + dos, out);
        EXPECT_NE (refused.exitCode, 0) << c.what;
        EXPECT_EQ (refused.err.trimEnd().indexOfChar ('\n'), -1) << refused.err;
        EXPECT_TRUE (refused.err.contains (c.mentions)) << c.what << ": " << refused.err;
        EXPECT_TRUE (contents (root) == before) << c.what;
    }

    const auto adopted = dir.getChildFile ("adopted");
    ASSERT_TRUE (adopted.createDirectory());
    ASSERT_TRUE (adopted.getChildFile ("Dos.vstpreset").replaceWithData (dosBytes.getData(), dosBytes.getSize()));
    const auto taken = makePresets (juce::String (uno) + dos, adopted);
    ASSERT_EQ (taken.exitCode, 0) << taken.err;
    EXPECT_EQ (listedIn (adopted), juce::StringArray ({ "Dos.vstpreset", "Uno.vstpreset" }));
}

// vorl presets lists the factory bank and the user's own presets, and says which files are not
// presets it can load.
#if ! JUCE_WINDOWS
TEST_F (Presets, VorlListsFactoryAndUserPresets)
{
    const auto user = dir.getChildFile (".vst3/presets/Vantrel/Vantrel Vorl");
    ASSERT_TRUE (user.createDirectory());
    const auto rows = factoryTable();
    ASSERT_FALSE (rows.empty());
    ASSERT_TRUE (factoryFile (rows.front().name).copyFileTo (user.getChildFile ("Mi Sonido.vstpreset")));
    user.getChildFile ("Roto.vstpreset").replaceWithText ("not a preset");

    const auto run = runVorl (dir, { "presets" }, "HOME=" + dir.getFullPathName().quoted ('\''));
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto userPart = run.out.fromFirstOccurrenceOf ("user:", false, false).upToFirstOccurrenceOf ("factory:", false, false);
    EXPECT_TRUE (userPart.contains ("Mi Sonido")) << run.out;
    EXPECT_TRUE (userPart.contains ("Roto  (not loadable: not a VST 3 preset")) << run.out;
    for (const auto& row : rows)
        EXPECT_TRUE (run.out.contains ("  " + row.name + "  [" + row.character + "]")) << row.name << "\n" << run.out;
    EXPECT_TRUE (run.out.contains (juce::String ((int) rows.size() + 1) + " presets of Vantrel Vorl found")) << run.out;
}
#endif

// A render with a preset is the render with the preset's values set one by one, and --set goes on
// top of the preset.
TEST_F (Presets, RenderWithAPresetAndSettingsOnTop)
{
    const auto rows = factoryTable();
    ASSERT_FALSE (rows.empty());
    const auto& row = rows[rows.size() / 2];

    const auto input = dir.getChildFile ("in.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (input.createOutputStream().release(), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (2, 24000);
        juce::Random rng (9);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, i < 4800 ? rng.nextFloat() * 0.5f - 0.25f : 0.0f);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples()));
    }

    juce::StringArray byValues { "render", input.getFullPathName(), dir.getChildFile ("values.wav").getFullPathName(), "--tail", "1" };
    for (size_t p = 0; p < ParameterSpec::count; ++p)
    {
        const auto& param = ParameterSpec::parameters[p];
        auto value = param.kind == ParameterSpec::Kind::choice ? juce::String (ParameterSpec::chordNames[(int) row.values[p]])
                                                               : juce::String (row.values[p]);
        if (param.id == "feedback")
            value = "-33";
        byValues.add ("--set");
        byValues.add (vorl::toString (param.id) + "=" + value);
    }

    const auto a = runVorl (dir, byValues);
    ASSERT_EQ (a.exitCode, 0) << a.err;
    const auto b = runVorl (dir, { "render", input.getFullPathName(), dir.getChildFile ("name.wav").getFullPathName(), "--tail", "1",
                                   "--preset", row.name.toUpperCase(), "--set", "feedback=-33" });
    ASSERT_EQ (b.exitCode, 0) << b.err;
    const auto c = runVorl (dir, { "render", input.getFullPathName(), dir.getChildFile ("file.wav").getFullPathName(), "--tail", "1",
                                   "--preset", factoryFile (row.name).getFullPathName(), "--set", "feedback=-33" });
    ASSERT_EQ (c.exitCode, 0) << c.err;

    const auto reference = samples (dir.getChildFile ("values.wav"));
    EXPECT_TRUE (same (reference, samples (dir.getChildFile ("name.wav"))));
    EXPECT_TRUE (same (reference, samples (dir.getChildFile ("file.wav"))));
}

// A file that is not a preset of this plug-in is one line and a failure, and nothing is written.
TEST_F (Presets, VorlRefusesFilesThatAreNotItsPresets)
{
    const auto rows = factoryTable();
    ASSERT_FALSE (rows.empty());
    juce::MemoryBlock good;
    ASSERT_TRUE (factoryFile (rows.front().name).loadFileAsData (good));

    auto write = [this] (const char* name, const void* data, size_t size)
    {
        const auto f = dir.getChildFile (name);
        f.replaceWithData (data, size);
        return f.getFullPathName();
    };
    auto other = good;
    static_cast<char*> (other.getData())[8] = static_cast<const char*> (good.getData())[8] == 'A' ? 'B' : 'A';
    const juce::String text = "<PARAMETERS/>";

    struct Case
    {
        juce::String preset;
        const char* mentions;
    };
    const Case cases[] = {
        { write ("other.vstpreset", other.getData(), other.getSize()), "another plug-in" },
        { write ("cut.vstpreset", good.getData(), good.getSize() - 30), "cut short" },
        { write ("header.vstpreset", good.getData(), 20), "cut short" },
        { write ("text.vstpreset", text.toRawUTF8(), (size_t) text.length()), "not a VST 3 preset" },
        { dir.getChildFile ("missing.vstpreset").getFullPathName(), "missing.vstpreset" },
        { "Ninguno", "Ninguno" },
    };

    const auto input = dir.getChildFile ("in.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (input.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (1, 4800);
        b.clear();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples()));
    }
    const auto output = dir.getChildFile ("out.wav");

    for (const auto& c : cases)
    {
        const auto run = runVorl (dir, { "render", input.getFullPathName(), output.getFullPathName(), "--preset", c.preset });
        EXPECT_NE (run.exitCode, 0) << c.preset;
        EXPECT_EQ (run.err.trimEnd().indexOfChar ('\n'), -1) << run.err;
        EXPECT_TRUE (run.err.contains (c.mentions)) << c.mentions << ": " << run.err;
        EXPECT_FALSE (output.exists()) << c.preset;
    }
}
