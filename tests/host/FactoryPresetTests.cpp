// The factory bank as hosts meet it: every file the build made from the table, read by the VST 3
// SDK's own preset reader (the copy that comes with the framework), loaded through the framework's
// VST 3 hosting, and rendered on the demo input for its level.

#include "PluginHost.h"
#include "support/BuildPaths.h"
#include "Presets.h"
#include "tools/demo/DemoInput.h"

#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/vstpresetfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace
{
    std::vector<vorl::PresetRow> factoryTable()
    {
        juce::String error;
        auto rows = vorl::readPresetTable (juce::File (juce::String::fromUTF8 (vorl::test::presetTable())), error);
        EXPECT_TRUE (rows.has_value()) << error;
        return rows.value_or (std::vector<vorl::PresetRow> {});
    }

    juce::File factoryFile (const vorl::PresetRow& row)
    {
        return juce::File (juce::String::fromUTF8 (vorl::test::factoryPresetsDir())).getChildFile (row.name + ".vstpreset");
    }

    struct Hosted
    {
        Hosted()
        {
            juce::String error;
            loaded = vorl::loadBundle (vorl::defaultBundle(), demo::sampleRate, blockSize, error);
            EXPECT_NE (loaded.instance, nullptr) << error;
        }

        juce::AudioPluginInstance& plugin() { return *loaded.instance; }

        static constexpr int blockSize = 512;
        vorl::LoadedPlugin loaded;
    };

    double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }
}

TEST (FactoryPresets, EveryFileIsReadByTheSdkAsThisPlugInsPresetWithItsMetadata)
{
    const auto rows = factoryTable();
    ASSERT_GE (rows.size(), 20u);

    Hosted host;
    ASSERT_NE (host.loaded.instance, nullptr);
    juce::String error;
    const auto own = vorl::readPresetInfo (vorl::presetOf (host.plugin()), error);
    ASSERT_TRUE (own.has_value()) << error;

    const auto folder = juce::File (juce::String::fromUTF8 (vorl::test::factoryPresetsDir()));
    EXPECT_EQ ((size_t) folder.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), rows.size());

    for (const auto& row : rows)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (factoryFile (row).loadFileAsData (data)) << row.name;

        Steinberg::IPtr<Steinberg::MemoryStream> stream (new Steinberg::MemoryStream (data.getData(), (Steinberg::TSize) data.getSize()),
                                                         false);
        Steinberg::Vst::PresetFile file (stream);
        ASSERT_TRUE (file.readChunkList()) << row.name;

        Steinberg::char8 classID[40] {};
        file.getClassID().toString (classID);
        EXPECT_EQ (juce::String (classID).toUpperCase(), own->classID) << row.name;
        EXPECT_TRUE (file.contains (Steinberg::Vst::kComponentState)) << row.name;
        EXPECT_TRUE (file.contains (Steinberg::Vst::kControllerState)) << row.name;

        ASSERT_TRUE (file.contains (Steinberg::Vst::kMetaInfo)) << row.name;
        Steinberg::int32 size = (Steinberg::int32) file.getEntry (Steinberg::Vst::kMetaInfo)->size;
        std::vector<char> xml ((size_t) size + 1, 0);
        ASSERT_TRUE (file.readMetaInfo (xml.data(), size)) << row.name;
        const auto meta = juce::parseXML (juce::String::fromUTF8 (xml.data(), size));
        ASSERT_NE (meta, nullptr) << row.name;

        std::map<juce::String, juce::String> attributes;
        for (auto* attr : meta->getChildWithTagNameIterator ("Attr"))
            attributes[attr->getStringAttribute ("id")] = attr->getStringAttribute ("value");
        EXPECT_EQ (attributes["MediaType"], "VstPreset");
        EXPECT_EQ (attributes["PlugInName"], "Vantrel Vorl");
        EXPECT_EQ (attributes["PlugInCategory"], host.loaded.description.category);
        EXPECT_EQ (attributes["Name"], row.name);
        EXPECT_EQ (attributes["MusicalCharacter"], row.character);
    }
}

// Loaded as a host loads a preset file, each gives exactly the table's values, whatever was set
// before (the presets are loaded one after another into one instance, in a shuffled order).
TEST (FactoryPresets, LoadThroughTheHostingAsTheTableSays)
{
    auto rows = factoryTable();
    std::rotate (rows.begin(), rows.begin() + (std::ptrdiff_t) rows.size() / 2, rows.end());

    Hosted host;
    ASSERT_NE (host.loaded.instance, nullptr);

    for (const auto& row : rows)
    {
        juce::String error;
        const auto data = vorl::readPresetFile (factoryFile (row), error);
        ASSERT_TRUE (data.has_value()) << error;
        ASSERT_TRUE (vorl::loadPreset (host.plugin(), *data, error)) << row.name << ": " << error;

        for (size_t p = 0; p < ParameterSpec::count; ++p)
        {
            const auto& param = ParameterSpec::parameters[p];
            const auto* hosted = vorl::findParameter (host.plugin(), vorl::toString (param.id));
            ASSERT_NE (hosted, nullptr);
            EXPECT_EQ (vorl::plainValue (*hosted, param), row.values[p]) << row.name << ": " << param.id;
        }
    }
}

// Switching presets in a host must not jump in level: on the demo input every preset peaks
// between -12 and -1 dBFS, and its loudness (RMS over the render) lies within 3 dB of the bank's
// median.
TEST (FactoryPresets, LevelsAreMatchedOnTheDemoInput)
{
    const auto rows = factoryTable();
    const auto input = demo::makeInput();

    struct Level
    {
        juce::String name;
        double peakDb, rmsDb;
    };
    std::vector<Level> levels;

    for (const auto& row : rows)
    {
        // A fresh instance for each, as a host that loads the preset onto a new insert.
        Hosted host;
        ASSERT_NE (host.loaded.instance, nullptr);
        auto& plugin = host.plugin();
        juce::String error;
        const auto data = vorl::readPresetFile (factoryFile (row), error);
        ASSERT_TRUE (data.has_value()) << error;
        ASSERT_TRUE (vorl::loadPreset (plugin, *data, error)) << error;

        plugin.setPlayConfigDetails (2, 2, demo::sampleRate, Hosted::blockSize);
        plugin.prepareToPlay (demo::sampleRate, Hosted::blockSize);
        juce::AudioBuffer<float> block (2, Hosted::blockSize);
        juce::MidiBuffer midi;
        double peak = 0.0, sumSquares = 0.0;
        const auto total = input.getNumSamples();

        for (int start = 0; start < total; start += Hosted::blockSize)
        {
            const auto n = std::min (Hosted::blockSize, total - start);
            block.clear();
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, n);
            plugin.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const double s = block.getSample (ch, i);
                    peak = std::max (peak, std::abs (s));
                    sumSquares += s * s;
                }
        }
        plugin.releaseResources();
        levels.push_back ({ row.name, decibels (peak), decibels (std::sqrt (sumSquares / (2.0 * total))) });
    }

    std::vector<double> rms;
    for (const auto& l : levels)
        rms.push_back (l.rmsDb);
    std::sort (rms.begin(), rms.end());
    const auto median = rms.size() % 2 == 1 ? rms[rms.size() / 2] : 0.5 * (rms[rms.size() / 2 - 1] + rms[rms.size() / 2]);

    for (const auto& l : levels)
    {
        // Printed so that a new preset's output level can be set from a run.
        std::cout << l.name << ": peak " << juce::String (l.peakDb, 2) << " dBFS, RMS " << juce::String (l.rmsDb, 2) << " dBFS (median "
                  << juce::String (median, 2) << ")\n";
        EXPECT_GE (l.peakDb, -12.0) << l.name;
        EXPECT_LE (l.peakDb, -1.0) << l.name;
        EXPECT_NEAR (l.rmsDb, median, 3.0) << l.name;
    }
}

// Together the presets show the whole instrument: every chord, both feedback signs, damping from
// none to heavy, the LFO from still to fast, stereo from 0 to 180 degrees, mixes from subtle to
// fully wet.
TEST (FactoryPresets, TheBankCoversTheInstrument)
{
    const auto rows = factoryTable();
    std::set<int> chords;
    auto lowest = [&rows] (size_t p)
    { return std::min_element (rows.begin(), rows.end(), [p] (auto& a, auto& b) { return a.values[p] < b.values[p]; })->values[p]; };
    auto highest = [&rows] (size_t p)
    { return std::max_element (rows.begin(), rows.end(), [p] (auto& a, auto& b) { return a.values[p] < b.values[p]; })->values[p]; };
    bool still = false;
    for (const auto& row : rows)
    {
        chords.insert ((int) row.values[ParameterSpec::chord]);
        still = still || row.values[ParameterSpec::lfoDepth] == 0.0f;
    }

    EXPECT_EQ (chords.size(), (size_t) numChords);
    EXPECT_LT (lowest (ParameterSpec::feedback), 0.0f);
    EXPECT_GT (highest (ParameterSpec::feedback), 0.0f);
    EXPECT_EQ (lowest (ParameterSpec::damping), 0.0f);
    EXPECT_GE (highest (ParameterSpec::damping), 80.0f);
    EXPECT_TRUE (still);
    EXPECT_GE (highest (ParameterSpec::lfoRate), 5.0f);
    EXPECT_EQ (lowest (ParameterSpec::stereo), 0.0f);
    EXPECT_EQ (highest (ParameterSpec::stereo), 180.0f);
    EXPECT_LE (lowest (ParameterSpec::mix), 20.0f);
    EXPECT_EQ (highest (ParameterSpec::mix), 100.0f);
}
